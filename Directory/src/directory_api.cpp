// The directory's function interface, its message handlers and the GUI
// notifications of configuration changes.
#include "Directory/directory_api.h"

#include "Directory/contact_general_model.h"
#include "Sorvel/mediafile.h"
#include "contact_import.h"
#include "dialing_shortcut.h"
#include "ldap/ldap_api.h"
#include "qyx/file.h"
#include "qyx/trace.h"
#include "qyxmsghandler/qyxmsghandler.h"
#include "shared/menu/menu_title_manager.h"

#pragma weak MenuTitle_SetTitle

namespace NS_DIRECTORY {

namespace {

// Connects the directory's controllers to the rest of the phone, with query functions on one side
// and message handlers on the other. Queries fetch the controller afresh and, when there is none,
// fall back to a neutral value such as 0 or an empty string. Directory_RegisterMessage hooks up
// OnDirectoryMessage, which reloads what a configuration change touched and notifies the GUI, and
// OnTimerOut, which passes timer ids to the group and contact controllers. Two replaceable service
// pointers supply the menu titles and the LDAP switch.
IDirectoryMenuTitles* g_pMenuTitles = nullptr;
IDirectoryLdap* g_pLdap = nullptr;

const char* const kRemoteListAction = "OpenDirectoryPage(remote_contact_list.xml)";
const char* const kBroadSoftListAction = "OpenDirectoryPage(broadsoft_contact_list.xml)";

// Without an installed service the titles go to the menu library's title
// table (resolved in the host; a process without menus leaves the weak name
// null and the title is only traced).
void SetMenuTitle(const std::string& action, const std::string& title) {
  if (g_pMenuTitles) {
    g_pMenuTitles->SetTitle(action, title);
  } else if (&MenuTitle_SetTitle != nullptr) {
    MenuTitle_SetTitle(action.c_str(), title.c_str());
  } else {
    qyxTrace(2, "Directory: no menu title service for [%s]", action.c_str());
  }
}

// The items are reloaded before the message goes out, so a receiver that reacts at once finds the
// new ones. The message is sent whatever the reload returned.
void ReloadShortcuts() {
  CDirectoryShortcut::GetInstance().ReloadConfigure();
  QyxMsgHandler_NotifyApp(false, DIRECTORY_MSG_SHORTCUT_RELOADED, 0, 0);
}

}  // namespace

// The pointer is stored without taking ownership, so the service has to stay alive while it is
// installed; null brings the menu library back.
void SetMenuTitleService(IDirectoryMenuTitles* service) { g_pMenuTitles = service; }
IDirectoryMenuTitles* GetMenuTitleService() { return g_pMenuTitles; }
// Not owned either; null hands the question back to the process's LDAP library.
void SetLdapService(IDirectoryLdap* service) { g_pLdap = service; }
IDirectoryLdap* GetLdapService() { return g_pLdap; }

// wParam selects the kind of change, and lParam matters to case 38 alone. The result goes back
// both as the reply to the sender and as the return value; 0 covers a failed reload as well as a
// case that sets no result.
int OnDirectoryMessage(QYX_MsgQueueHelper::msgObject& msg) {
  qyxTrace(3, "message(0x%x), wparam(0x%x), lparam(0x%x)", msg.message, static_cast<unsigned>(msg.wParam),
           static_cast<unsigned>(msg.lParam));
  int result = 0;
  switch (msg.wParam) {
    case 8:
      qyxTrace(3, "--Local contact: begin to reload contact and group.");
      if (CContactGeneralController* c = CContactGeneralController::GetInstance())
        c->ReloadGroupAndItemByHttp();
      // The 1 only acknowledges the request; it does not depend on how the reload ends.
      result = 1;
      break;
    case 35:
    case 67:
      qyxTrace(3, "OnDirectoryMessage Handle ST_SUPERSEARCH");
      ReloadShortcuts();
      break;
    case 38:
      // The request itself answers 12 while the background reload runs and
      // notifies 1720 after a 0.
      result = XPortFactory::RunRequest(static_cast<int>(msg.lParam));
      break;
    case 39:
      qyxTrace(3, "Begin to reload romote config file!");
      // Without a controller nothing is touched, the menu title included, and the reply stays 0.
      if (CContactRemoteController* remote = CContactRemoteController::GetInstance()) {
        const bool ok = remote->ReloadConfigure();
        // The title is read after the reload so that it reflects the new configuration, and it is
        // set even when the reload reported a failure.
        std::string title = Directory_GetRemoteDisplayName();
        if (title.empty()) title = "Remote DIR";
        SetMenuTitle(kRemoteListAction, title);
        if (ok) {
          QyxMsgHandler_NotifyApp(false, DIRECTORY_MSG_REMOTE_RELOADED, 0, 0);
          // The remote shortcut is shown only while a remote phone book is configured, so this
          // reload can add it to the dialing screen or remove it.
          ReloadShortcuts();
        }
        result = ok ? 1 : 0;
      }
      break;
    case 41:
      qyxTrace(3, "Begin to reload broadsoft config file!");
      if (CContactBroadSoftController* bs = CContactBroadSoftController::GetInstance()) {
        const bool ok = bs->ReloadConfigure();
        std::string title = Directory_GetBroadSoftDisplayName();
        if (title.empty()) title = "BroadSoft PhoneBook";
        SetMenuTitle(kBroadSoftListAction, title);
        // No shortcut reload follows here: whether the BroadSoft shortcuts are shown depends on
        // the BDDirectoryShowSwitch setting, not on what was just reloaded.
        if (ok) QyxMsgHandler_NotifyApp(false, DIRECTORY_MSG_BROADSOFT_RELOADED, 0, 0);
        result = ok ? 1 : 0;
      }
      break;
    case 66:
      qyxTrace(3, "--Contact, Black list show changed, begin to post message.");
      // Nothing is reloaded for this change; the message is all that happens, and the reply stays
      // 0.
      QyxMsgHandler_NotifyApp(false, DIRECTORY_MSG_LOCAL_CHANGED, 0, 0);
      break;
    default:
      break;
  }
  msg.ReplyMessage(result);
  qyxTrace(3, "Directory: -------------- refObj.lResult: %d", static_cast<int>(msg.GetReply()));
  return result;
}

int OnTimerOut(QYX_MsgQueueHelper::msgObject& msg) {
  if (msg.message != DIRECTORY_MSG_THREAD_TIMER) return -1;
  const unsigned timerId = static_cast<unsigned>(msg.wParam);
  CContactGroupController* groups = CContactGroupController::GetInstance();
  CContactGeneralController* contacts = CContactGeneralController::GetInstance();
  // Each result is stored before the two are combined, so the contact controller gets the timer id
  // even when the group controller returned false.
  const bool groupSaved = groups && groups->OnTimeoutSaveGroup(timerId);
  const bool contactSaved = contacts && contacts->OnTimeoutSaveContact(timerId);
  return groupSaved && contactSaved ? 0 : -1;
}

}  // namespace NS_DIRECTORY

using NS_DIRECTORY::CContactBroadSoftController;
using NS_DIRECTORY::CContactRemoteController;

// ---- registration and life cycle ------------------------------------------------

int Directory_RegisterMessage() {
  // Each message has its own handler, and OnTimerOut still checks the message id and answers
  // anything else with -1. The 1 returned below does not reflect the outcome of the registrations.
  QyxMsgHandler_RegisterMsgHandle(DIRECTORY_MSG_CONFIG_CHANGED, DIRECTORY_MSG_CONFIG_CHANGED,
                                  &NS_DIRECTORY::OnDirectoryMessage);
  QyxMsgHandler_RegisterMsgHandle(DIRECTORY_MSG_THREAD_TIMER, DIRECTORY_MSG_THREAD_TIMER,
                                  &NS_DIRECTORY::OnTimerOut);
  return 1;
}

int Directory_PreLoadConfigureFile() {
  // Asking for the instance is the whole step; no load is called here, and only a null instance
  // gives 0.
  return NS_DIRECTORY::CContactGeneralModel::GetInstance() != nullptr ? 1 : 0;
}

int Directory_ReloadConfigureFile() {
  CContactGroupController* groups = CContactGroupController::GetInstance();
  CContactGeneralController* contacts = CContactGeneralController::GetInstance();
  // Groups come first, then contacts, and the second reload runs even if the first one fails. The
  // answer is 1 only when both succeed, so a 0 may still mean that one of them was reloaded.
  const bool groupOk = groups && groups->ReloadGroupXml();
  const bool contactOk = contacts && contacts->ReloadContactXml();
  return groupOk && contactOk ? 1 : 0;
}

int Directory_UnInit() {
  CContactGroupController* groups = CContactGroupController::GetInstance();
  CContactGeneralController* contacts = CContactGeneralController::GetInstance();
  // Both saves are attempted before the results are joined, so a failed group save does not keep
  // the contacts from being written.
  const bool groupOk = groups && groups->SaveGroupToXml();
  const bool contactOk = contacts && contacts->SaveContactToXml();
  return groupOk && contactOk ? 1 : 0;
}

// ---- queries ----------------------------------------------------------------------

int Directory_IsRemoteContactConfigured() {
  CContactRemoteController* remote = CContactRemoteController::GetInstance();
  return remote && remote->IsRemotePhoneBookConfigured() ? 1 : 0;
}

int Directory_IsBroadSoftContactConfigured() {
  CContactBroadSoftController* bs = CContactBroadSoftController::GetInstance();
  return bs && bs->IsBroadSoftPhoneBookConfigured() ? 1 : 0;
}

// Without an installed switch the process's LDAP library answers (resolved
// in the host; a process without it leaves the weak name null: LDAP is off).
#pragma weak Ldap_IsOn
int Directory_IsLdapContactConfigured() {
  NS_DIRECTORY::IDirectoryLdap* ldap = NS_DIRECTORY::GetLdapService();
  // An installed service has the last word: when it says off, the library is not asked.
  if (ldap != nullptr) return ldap->IsOn() ? 1 : 0;
  // The address test has to stay to the left of the call, because calling an unresolved weak
  // function would crash the process.
  return &Ldap_IsOn != nullptr && Ldap_IsOn() ? 1 : 0;
}

int Directory_IsOtherLocalContactConfigured() {
  // The checks stop at the first directory that is configured, so LDAP is asked only when the
  // other two say no.
  return Directory_IsRemoteContactConfigured() || Directory_IsBroadSoftContactConfigured() ||
                 Directory_IsLdapContactConfigured()
             ? 1
             : 0;
}

int Directory_GetGroupList(ContactGroupListData* list) {
  CContactGroupController* groups = CContactGroupController::GetInstance();
  return groups && groups->GetGroupList(list, false) ? 1 : 0;
}

int Directory_IsBlackContact(const char* number) {
  CContactGeneralController* contacts = CContactGeneralController::GetInstance();
  return contacts && contacts->IsBlackContactNumber(number) ? 1 : 0;
}

bool Directory_GetContactDataByNumber(ContactGeneralItemData* out, const char* number) {
  CContactGeneralController* contacts = CContactGeneralController::GetInstance();
  return contacts && contacts->GetContactDataByNumber(out, number);
}

std::string Directory_GetContactRingByNumber(const char* number, const char* second) {
  // The empty string stands for a null number and for a missing controller alike, so the caller
  // cannot tell these from a lookup that found no ring.
  if (number == nullptr) return "";
  CContactGeneralController* contacts = CContactGeneralController::GetInstance();
  return contacts ? contacts->GetContactRingByNumber(number, second) : "";
}

std::string Directory_GetContactNameByNumber(const char* number) {
  if (number == nullptr) return "";
  CContactGeneralController* contacts = CContactGeneralController::GetInstance();
  return contacts ? contacts->GetContactNameByPhoneNumber(number) : "";
}

std::string Directory_GetContactImageByNumber(const char* number, const char* second) {
  std::string image;
  CContactGeneralController* contacts = CContactGeneralController::GetInstance();
  if (contacts && number != nullptr) image = contacts->GetContactImageByNumber(number, second);
  // Unlike the ring and name lookups, this one replaces an empty result. A path whose file no
  // longer exists is treated like no image, so the GUI is given the default picture instead of a
  // dead path.
  if (image.empty() || !QYX_MiscHelper::pathFileExist(image)) image = Sorvel_GetDefaultContactImage();
  return image;
}

int Directory_GetGIdByGName(const std::string& groupName) {
  CContactGroupController* groups = CContactGroupController::GetInstance();
  // The -1 matches the search entry points, which reject a negative group id.
  return groups ? groups->GetGIdByGName(groupName) : -1;
}

bool Directory_SearchWithMutlNumberAsync(ContactGeneralSearchItemListData* list, const char* groupName,
                                         const char* key, NS_TA::CTaskActionCallbackBase* callback) {
  // Name and key are checked here because the book's search takes std::string, and building one
  // from a null pointer is undefined. The callback is required too, since the rows are delivered
  // through it and not in list, which only carries the window to fetch.
  if (list == nullptr || groupName == nullptr || key == nullptr || callback == nullptr) return false;
  CContactGeneralController* contacts = CContactGeneralController::GetInstance();
  return contacts && contacts->SearchWithMutlNumberAsync(list, groupName, key, callback);
}

std::string Directory_GetGroupGeneralImage() {
  // The path is fixed and its existence is not checked here.
  return std::string("/phone/resource/default/") + "general_group.png";
}

std::string Directory_GetContactGeneralImage() {
  return std::string("/phone/resource/default/") + "general_contact.png";
}

bool Directory_GetAllConfiguredItemName(std::list<std::string>* names) {
  if (names == nullptr) return false;
  CContactRemoteController* remote = CContactRemoteController::GetInstance();
  if (remote == nullptr) return false;
  // The list is cleared only after both checks, so a false return leaves the caller's names as
  // they were.
  names->clear();
  const int count = remote->GetTotalConfigurableItemCount();
  // Slots that are not configured are skipped, so a position in the list is not a slot number:
  // with slots 0 and 2 of 3 configured, the second name belongs to slot 2.
  for (int i = 0; i < count; ++i)
    if (remote->IsItemConfigured(i)) names->push_back(remote->GetConfiguredItemName(i));
  return true;
}

std::string Directory_GetRemoteGroupName(int slot) {
  CContactRemoteController* remote = CContactRemoteController::GetInstance();
  return remote ? remote->GetConfiguredItemName(slot) : "";
}

std::string Directory_GetBroadSoftGroupName(int slot) {
  CContactBroadSoftController* bs = CContactBroadSoftController::GetInstance();
  return bs ? bs->GetConfiguredItemName(slot) : "";
}

std::string Directory_GetBroadSoftConfiguredItemNameInConfigured(int n) {
  CContactBroadSoftController* bs = CContactBroadSoftController::GetInstance();
  return bs ? bs->GetConfiguredItemNameInConfigured(n) : "";
}

std::string Directory_GetRemoteDisplayName() {
  CContactRemoteController* remote = CContactRemoteController::GetInstance();
  // An empty name is returned as it is; the fallback title is put in by OnDirectoryMessage, so
  // another caller has to bring its own.
  return remote ? remote->GetDisplayName() : "";
}

std::string Directory_GetBroadSoftDisplayName() {
  CContactBroadSoftController* bs = CContactBroadSoftController::GetInstance();
  return bs ? bs->GetDisplayName() : "";
}

bool Directory_SearchRemoteWithMultNumber(RemoteSearchListData* list) {
  CContactRemoteController* remote = CContactRemoteController::GetInstance();
  return remote && remote->SearchWithMultNumber(list);
}

bool Directory_SearchRemoteWithOneNumber(RemoteSearchListData* list) {
  CContactRemoteController* remote = CContactRemoteController::GetInstance();
  return remote && remote->SearchWithOneNumber(list);
}

std::string Directory_GetRemoteContactNameByNumber(const std::string& number) {
  CContactRemoteController* remote = CContactRemoteController::GetInstance();
  // Only the remote phone book is asked; a name held in the local contacts is not looked for here.
  return remote ? remote->GetContactNameByNumber(number) : "";
}

bool Directory_GetShortcutList(DirShortcutListData* list) {
  // The singleton is made on first use, so there is no null case to handle. GetShortcutList reads
  // the XML file again once the requested window is accepted, so the call costs a file load on the
  // caller's thread.
  return CDirectoryShortcut::GetInstance().GetShortcutList(list);
}

std::string Directory_GetGroupNameByIndex(int index) {
  CContactGeneralController* contacts = CContactGeneralController::GetInstance();
  // The index is resolved by the contact controller, whereas the blacklist test below goes to the
  // group controller.
  return contacts ? contacts->GetGroupNameByIndex(index) : "";
}

bool Directory_IsBlacklistIndex(int index) {
  CContactGroupController* groups = CContactGroupController::GetInstance();
  // False also covers a missing group controller, so it does not prove that the index names an
  // ordinary group.
  return groups && groups->IsBlacklistIndex(index);
}
