// The menu controller: click actions and page types turned into the calls
// of the page layer and the main program that open them.
//
// MENU_SETUP_BUILD compiles the reduced controller of the setup program's
// menu library (Pavrik): only the page layer opens pages, there are no
// directory, call-log or LDAP screens and no message handler, and the
// generator is made with the controller, so its fixed titles of the setup
// pages replace what the menu files say before any page is shown.
#include "shared/menu/menu_controller.h"

#include "Menu/menu_generator.h"
#include "Menu/menu_model.h"
#include "prelvin/prelvin.h"
#include "qyx/msgqueue.h"
#include "qyx/singleton.h"
#include "qyx/trace.h"
#include "qyxmsghandler/qyxmsghandler.h"
#include "ressic/ressic.h"
#include "shared/menu/menu_title_manager.h"
#ifndef MENU_SETUP_BUILD
#include "Directory/directory_api.h"
#include "Olvane/zero_api.h"
#include "ldap/ldap_api.h"
#include "velmora/velmora.h"
#endif

namespace NS_MENU {

namespace {

// The one verb that names no screen itself. DoAction has the generator look at such an action
// before it compares any other verb.
constexpr const char* kOpenDynamic = "OpenDynamic";
constexpr const char* kPageTypeError = "CMenuController::EnterPageByType page type error!";
#ifndef MENU_SETUP_BUILD
// Message id the handler is registered for and unregistered with; both calls must use the same
// value, or the registration would outlive the controller's teardown.
constexpr unsigned int kConfigChanged = 0x10007;
constexpr unsigned int kLdapConfigClass = 35;
// Sent to the program once the LDAP title has been replaced. Its last argument is 1 while an LDAP
// directory is configured, otherwise 0.
constexpr unsigned int kLdapTitleChanged = 0x7E4;
constexpr const char* kEnterFavorites = "EnterFavorites";
// Must match the generator's kLdapContacts character for character, because titles are stored and
// found by the whole action text.
constexpr const char* kLdapListAction = "OpenDirectoryPage(ldpa_contact_list.xml)";
#endif

// Splits an action into its two parts: "OpenDynamic(directory)" gives the verb "OpenDynamic" and
// the argument "directory". False means the text did not parse, and callers then stop before
// reading either output.
bool Split(const std::string& action, std::string* verb, std::string* argument) {
  return Ressic_ParseActionInfo(verb, argument, action);
}

// The concrete action of a dynamic one, from the dynamic menu generator
// (in the setup build every dynamic action resolves to nothing).
std::string Dynamic2Concrete(const std::string& action) {
  // In the full library this can be the first use of the generator. Creating it sets its fixed
  // titles over those the menu files registered for the same actions.
  return CMenuGenerator::GetInstance()->Dynamic2Concrete(action);
}

}  // namespace

CMenuController* CMenuController::m_pMenuController = nullptr;

CMenuController* CMenuController::GetInstance() { return qyx::Singleton<CMenuController>::Get(); }

void CMenuController::ReleaseInstance() { qyx::Singleton<CMenuController>::Release(); }

#ifdef MENU_SETUP_BUILD

// The generator right after the menu files: its fixed titles of the setup
// pages replace what the files registered for the same actions.
bool CMenuController::MyInit() {
  m_pModel = new CMenuModel();
  CMenuGenerator::GetInstance();
  return true;
}

bool CMenuController::MyFinal() {
  // Teardown runs in the reverse order of MyInit.
  CMenuGenerator::ReleaseInstance();
  delete m_pModel;
  // The getters test this pointer, so without a model they answer with an empty record, an empty
  // string or -1.
  m_pModel = nullptr;
  return true;
}

bool CMenuController::MyRegisterMessage() { return false; }

bool CMenuController::MyUnRegisterMessage() { return false; }

int CMenuController::MyOnLdapMessage(QYX_MsgQueueHelper::msgObject& /*msg*/) { return 0; }

// Opens menus, pages and sub pages through the page layer. True for a directory, call-log or dial
// verb only means the action was recognised, since nothing opens for it.
bool CMenuController::DoAction(const std::string& action) {
  std::string verb;
  std::string argument;
  if (!Split(action, &verb, &argument)) return false;
  if (verb == kOpenDynamic) {
    // The reduced generator answers each dynamic action with an empty string, so the action is
    // reported as not handled.
    Dynamic2Concrete(action);
    return false;
  }
  if (verb == menuaction::kOpenMenu) return Prelvin_CreateMenu(action, false);
  if (verb == menuaction::kOpenPage) return MyEnterPageByString(action);
  if (verb == menuaction::kOpenSubPage) return MyEnterSubPageByString(action);
  // No directory, call-log or dial screen in the setup program.
  return verb == menuaction::kOpenDirectoryPage || verb == menuaction::kOpenCallLogPage ||
         verb == menuaction::kEnterDial;
}

// Only the zero-touch setup page counts as a page type here.
bool CMenuController::IsPageValid(int pageType) { return pageType == 111; }

// Makes its own range test because IsPageValid accepts a single type in this build. The result
// only tells whether the type was in range: 117 gives false, while 50 logs the warning and still
// gives true.
bool CMenuController::EnterPageByType(int pageType, int param) {
  if (pageType < 1 || pageType > 116) {
    QYX_WARNING(false, kPageTypeError);
    return false;
  }
  if (pageType == 1) {
    Prelvin_CreateMenu("", false);
  } else if (pageType == 108) {
    SubMenuData data("OpenPage(call_forward_list.xml)", param);
    data.m_bFlag = true;
    Prelvin_CreatePage(data);
  } else if ((pageType >= 100 && pageType <= 103) || pageType == 105 || pageType == 106 || pageType == 109 ||
             pageType == 110) {
    // Screens of the main program: nothing to open.
  } else {
    QYX_WARNING(false, kPageTypeError);
  }
  return true;
}

// The directory's select mode has no directory to open.
bool CMenuController::EnterDirFormDsskey(CMenuCallback* /*callback*/) { return false; }

bool CMenuController::ExitDirFormDsskey() {
  ClearDsskeyFlag();
  return false;
}

bool CMenuController::MyEnterPageByString(const std::string& action) {
  // Calibration is a dialog rather than a page of the page layer, so it is turned away before
  // Prelvin_CreatePage sees it.
  if (action == "OpenPage(calibration)") return false;
  return Prelvin_CreatePage(SubMenuData(action));
}

bool CMenuController::MyEnterMenuByString(const std::string& action, bool flag) {
  return Prelvin_CreateMenu(action, flag);
}

bool CMenuController::MyEnterDirectoryPageByString(const std::string& /*action*/) { return true; }

bool CMenuController::MyEnterCallLogPageByString(const std::string& /*action*/) { return true; }

bool CMenuController::MyEnterDialByString(const std::string& /*action*/) { return true; }

#else  // the full library

// The result is that of the handler registration alone; the model exists even when false is
// returned.
bool CMenuController::MyInit() {
  m_pModel = new CMenuModel();
  return MyRegisterMessage();
}

bool CMenuController::MyFinal() {
  delete m_pModel;
  m_pModel = nullptr;
  return MyUnRegisterMessage();
}

bool CMenuController::MyRegisterMessage() {
  // Any nonzero answer counts as registered.
  return QyxMsgHandler_RegisterMsgHandle(kConfigChanged, kConfigChanged, &CMenuController::MyOnLdapMessage) !=
         0;
}

bool CMenuController::MyUnRegisterMessage() {
  return QyxMsgHandler_UnregisterMsgHandle(kConfigChanged, kConfigChanged,
                                           &CMenuController::MyOnLdapMessage) != 0;
}

// Keeps the LDAP page title in step with the configuration. It returns 1 when the message was used
// and 0 when it was left alone.
int CMenuController::MyOnLdapMessage(QYX_MsgQueueHelper::msgObject& msg) {
  qyxTrace(3, "CMenuController::MyOnLdapMessage 0x[%x] 0x[%x]", msg.message,
           static_cast<unsigned int>(msg.wParam));
  if (msg.message != kConfigChanged || msg.wParam != kLdapConfigClass) return 0;
  std::string name = Ldap_GetName();
  // The same fallback the generator registers at its start, so an unnamed directory has one title
  // whichever of the two ran last.
  if (name.empty()) name = "LDAP";
  CMenuTitleManager::GetInstance()->SetTitle(kLdapListAction, name);
  // Sent after SetTitle, so a receiver that looks the title up in response gets the new one.
  QyxMsgHandler_NotifyApp(false, kLdapTitleChanged, 0, Directory_IsLdapContactConfigured() ? 1 : 0);
  return 1;
}

// Resolves a dynamic action first and then dispatches on the verb of the result. With only local
// contacts configured, "OpenDynamic(directory)" becomes
// "OpenDirectoryPage(local_contact_list.xml)" and ends in DM_EnterLocalDir(0).
bool CMenuController::DoAction(const std::string& action) {
  std::string verb;
  std::string argument;
  if (!Split(action, &verb, &argument)) return false;
  std::string concrete = action;
  if (verb == kOpenDynamic) {
    if (action == "OpenDynamic(directory)") {
      // Opening the directory the normal way ends a selection begun by EnterDirFormDsskey. With
      // the flag left set, MyEnterDirectoryPageByString would switch select mode on again with the
      // old callback.
      ClearDsskeyFlag();
      DM_SetSelectMode(false, nullptr);
    }
    concrete = Dynamic2Concrete(action);
  }
  // Split again, because verb and argument still describe the dynamic action. An argument the
  // generator does not know yields an empty string, which ends in false here or below.
  if (!Split(concrete, &verb, &argument)) return false;
  if (verb == menuaction::kOpenMenu) return MyEnterMenuByString(concrete, false);
  if (verb == menuaction::kOpenPage) return MyEnterPageByString(concrete);
  if (verb == menuaction::kOpenDirectoryPage) return MyEnterDirectoryPageByString(concrete);
  if (verb == menuaction::kOpenCallLogPage) return MyEnterCallLogPageByString(concrete);
  if (verb == menuaction::kOpenSubPage) return MyEnterSubPageByString(concrete);
  if (verb == menuaction::kEnterDial) return MyEnterDialByString(concrete);
  if (verb == kEnterFavorites) {
    DM_EnterFavorateUI();
    return true;
  }
  return false;
}

#endif  // MENU_SETUP_BUILD

// Accepts every long press without opening anything.
bool CMenuController::DoLongAction(const std::string& /*action*/) const { return true; }

// Chooses between the generator's shared list and a list read from a menu file. The record only
// borrows its list: a generated one is emptied by the next dynamic request, a file's list belongs
// to the model.
MenuItemListData CMenuController::GetMenuListByClickAction(const std::string& action) const {
  MenuItemListData data;
  std::string verb;
  std::string argument;
  if (action.empty() || m_pModel == nullptr || !Split(action, &verb, &argument)) return data;
  CMenuGenerator* generator = CMenuGenerator::GetInstance();
  // Asked before the menu files, so a dynamic action does not fall back to a file of the same
  // name, even when the generator builds nothing.
  if (generator->MayDynamicCreate(action)) {
    generator->GetMenuListByClickAction(&data, action);
    return data;
  }
  data.m_strClickAction = action;
  // The argument is the file name: "OpenMenu(dss_key_list.xml)" looks up "dss_key_list.xml". The
  // pointer is null when no such file was listed at load.
  data.m_pItemList = m_pModel->GetMenuListByXmlFileName(argument);
  return data;
}

// Asks the title manager and not the model, because the generator and the LDAP handler change
// titles after the files are loaded.
std::string CMenuController::GetTitleByClickAction(const std::string& action) const {
  return CMenuTitleManager::GetInstance()->GetTitleByClickAction(action);
}

std::string CMenuController::GetPriviledgeByClickAction(const std::string& action) const {
  return m_pModel == nullptr ? std::string() : m_pModel->GetPriviledgeByClickAction(action);
}

int CMenuController::GetIndexByPageEnum(int pageType) {
  return m_pModel == nullptr ? -1 : m_pModel->GetIndexByPageEnum(pageType);
}

#ifndef MENU_SETUP_BUILD

bool CMenuController::IsPageValid(int pageType) {
  if (pageType >= 1 && pageType <= 116) return true;
  QYX_WARNING(false, kPageTypeError);
  return false;
}

// True means the type was in range, not that a screen opened, as the results of the calls below
// are dropped. Type 104 reaches the default branch, logs the warning and still returns true.
bool CMenuController::EnterPageByType(int pageType, int param) {
  if (!IsPageValid(pageType)) return false;
  switch (pageType) {
    case 1:
      Prelvin_CreateMenu("", false);
      break;
    case 100:
      DM_EnterLocalDir(param);
      break;
    case 101:
      DM_EnterRemoteDir(param);
      break;
    case 102:
      DM_EnterBroadSoftUI(param);
      break;
    case 103:
      DM_EnterLDAPDir(param);
      break;
    case 105:
      DM_EnterFavorateUI();
      break;
    case 106:
      CallLogUI_CreatePage("OpenCallLogPage(local_call_log_list.xml)", param);
      break;
    case 107:
      CallLogUI_CreatePageBST("OpenCallLogPage(broadsoft_calllog_list.xml)", param);
      break;
    case 108: {
      SubMenuData data("OpenPage(call_forward_list.xml)", param);
      // Set on this route only; MyEnterPageByString sends the same page out with the flag as
      // constructed.
      data.m_bFlag = true;
      Prelvin_CreatePage(data);
      break;
    }
    case 109:
      MessageUI_CreatePage("OpenPage(text_message_list.xml)", param);
      break;
    case 110:
      Prelvin_CreatePage(SubMenuData("OpenPage(voice_mail_list.xml)", param));
      break;
    case 111:
      zero_Enter();
      break;
    default:
      QYX_WARNING(false, kPageTypeError);
      break;
  }
  return true;
}

// Opens the directory for picking an entry, which is reported through the callback. The flag and
// callback are stored only once the action has parsed, so an earlier failure leaves the previous
// state alone.
bool CMenuController::EnterDirFormDsskey(CMenuCallback* callback) {
  if (callback == nullptr) return false;
  const std::string action = Dynamic2Concrete("OpenDynamic(directory)");
  std::string verb;
  std::string argument;
  if (!Split(action, &verb, &argument)) return false;
  m_bDsskeyFlag = true;
  m_pCallback = callback;
  // Calls the page layer directly, since MyEnterMenuByString would clear the flag just set. The
  // flag has to last until a directory is chosen from this menu and MyEnterDirectoryPageByString
  // reads it.
  if (verb == menuaction::kOpenMenu) return Prelvin_CreateMenu(action, true);
  if (verb == menuaction::kOpenDirectoryPage) return MyEnterDirectoryPageByString(action);
  return false;
}

// Closes what EnterDirFormDsskey opened. The result is false on each path, so it does not tell
// whether anything was closed.
bool CMenuController::ExitDirFormDsskey() {
  ClearDsskeyFlag();
  const std::string action = Dynamic2Concrete("OpenDynamic(directory)");
  std::string verb;
  std::string argument;
  if (!Split(action, &verb, &argument)) return false;
  if (verb == menuaction::kOpenMenu) {
    // The directory lies on top of the menu it was chosen from, so it is left first.
    DM_ExitDirectory();
    Prelvin_ExitMenu();
  } else if (verb == menuaction::kOpenDirectoryPage) {
    DM_ExitDirectory();
  }
  return false;
}

#endif  // !MENU_SETUP_BUILD

// Flag and callback change together, so no later directory page is given a callback from an ended
// selection. The directory's own select mode is not touched; callers switch that off themselves.
void CMenuController::ClearDsskeyFlag() {
  m_bDsskeyFlag = false;
  m_pCallback = nullptr;
}

#ifndef MENU_SETUP_BUILD

// An ordinary menu ends any selection in progress, both here and in the directory.
bool CMenuController::MyEnterMenuByString(const std::string& action, bool flag) {
  ClearDsskeyFlag();
  DM_SetSelectMode(false, nullptr);
  return Prelvin_CreateMenu(action, flag);
}

// Three pages have their own entry functions and are matched by their whole action text; the rest
// go to the page layer.
bool CMenuController::MyEnterPageByString(const std::string& action) {
  if (action == "OpenPage(calibration)") return Calibration_CreateDlg(0);
  if (action == "OpenPage(help_list.xml)") return SettingUI_OpenHelpPage();
  if (action == "OpenPage(olvane)") {
    zero_Enter();
    return true;
  }
  return Prelvin_CreatePage(SubMenuData(action));
}

bool CMenuController::MyEnterDirectoryPageByString(const std::string& action) {
  // Select mode has to be on before the directory opens. Without the flag the mode is left as it
  // is.
  if (m_bDsskeyFlag) DM_SetSelectMode(true, m_pCallback);
  if (action == "OpenDirectoryPage(local_contact_list.xml)") return DM_EnterLocalDir(0);
  if (action == "OpenDirectoryPage(remote_contact_list.xml)") return DM_EnterRemoteDir(0);
  if (action == "OpenDirectoryPage(broadsoft_contact_list.xml)") return DM_EnterBroadSoftUI(0);
  if (action == kLdapListAction) return DM_EnterLDAPDir(0);
  qyxTrace(3, "CMenuController::MyEnterDirectoryPageByString Wrong ation[%s]", action.c_str());
  return false;
}

#endif  // !MENU_SETUP_BUILD

bool CMenuController::MyEnterSubPageByString(const std::string& action) {
  return Prelvin_CreateSubPage(action);
}

#ifndef MENU_SETUP_BUILD

bool CMenuController::MyEnterCallLogPageByString(const std::string& action) {
  // Passes the whole action, not just its argument.
  return CallLogUI_CreatePage(action, 0);
}

bool CMenuController::MyEnterDialByString(const std::string& /*action*/) {
  // The action's argument plays no part; each dial action opens the same screen.
  talkLogic_EnterDialUI("", -1, true);
  return true;
}

#endif  // !MENU_SETUP_BUILD

}  // namespace NS_MENU
