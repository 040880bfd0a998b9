/*
 * Implements an unassigned key that opens a key list page, a line key that follows an account, and
 * a speed-dial key that calls a stored number. Creator functions enter them in the type table
 * during static initialisation, so a key bank can build them by type code. Loading fills a key
 * from its XML item, and presses and UI requests then work from those fields. A line key keeps an
 * account id and looks up the account and any bound session afresh for each press or status query.
 */
#include "DssKey/dsskey_line_keys.h"

#include "Account/accountmanager.h"
#include "DssKey/dsskey_file.h"
#include "DssKey/dsskey_module.h"
#include "ondrel/ondrel.h"
#include "prelvin/prelvin.h"
#include "qyx/trace.h"
#include "velmora/talklogic.h"
#include "velmora/velmora.h"

namespace {

CAccount* AccountById(int id) { return CAccountManager::GetInstance().GetAccountByAccountId(id); }

// Without a bind manager a key counts as unbound, so its status falls back to the account state
// and a press takes the unbound path.
CBaseSession* BoundSession(CDssKeyBindSession* key) {
  CDsskeyBindManager* binds = GetBindManagerInstance();
  return binds ? binds->GetSessionByDsskey(key) : nullptr;
}

// The end of a handled press: back to idle, then the talk window redrawn
// unless a session cleared the flag.
void PressFinish(bool redraw) {
  Ondrel_ReturnToIdle();
  if (!redraw) return;
  CTalklogicManager* logic = GetLogicManagerInstance();
  if (logic != nullptr) logic->UpdateWnd(0);
}

std::string Attribute(const QYX_FileHelper::xmlElement* e, const char* name) {
  return std::string(e->GetAttributeValue(name).c_str());
}

CDssKey* MakeNA() { return new CDssKeyNA(); }
CDssKey* MakeLine() { return new CDssKeyLine(); }
CDssKey* MakeSpeedDial() { return new CDssKeySpeedDial(); }

// Registration is a side effect of initialising this constant. The chain runs from left to right,
// so a refused code stops the registrations after it.
const bool kRegistered = DssKey_RegisterCreator(DT_NA, &MakeNA) &&
                         DssKey_RegisterCreator(DT_LINE, &MakeLine) &&
                         DssKey_RegisterCreator(DT_SPEEDDIAL, &MakeSpeedDial);

}  // namespace

// ---- N/A ------------------------------------------------------------------------------

void CDssKeyNA::LoadFromFile(QYX_FileHelper::xmlElement*) { (void)kRegistered; }

// A press during a session is handed back as unhandled. Otherwise the key dialog is closed before
// the page opens, and m_iIndex tells the page which key was pressed.
bool CDssKeyNA::OnKeyPress() {
  if (talkLogic_SessionExist(false)) return false;
  dsskeyUI_DestroyDsskeyDlg();
  // A key without a module gets the memory key page.
  const bool line = m_pModule != nullptr && m_pModule->GetModuleType() == DMT_LINEKEY_MODULE;
  Prelvin_CreatePage(
      SubMenuData(line ? "OpenPage(line_key_list.xml)" : "OpenPage(memory_key_list.xml)", m_iIndex));
  return true;
}

void CDssKeyNA::SetDataForUI(DssKeyLogicData* record, bool) {
  if (record == nullptr) return;
  record->m_iType = m_iType;
  record->m_iIndex = m_iIndex;
  record->m_strLabel = m_strLabel;
}

// ---- Line ------------------------------------------------------------------------------

void CDssKeyLine::LoadFromFile(QYX_FileHelper::xmlElement* itemdata) {
  if (itemdata == nullptr) return;
  // A negative id means no fixed account; UpdateLineInfo then picks one.
  m_iAccount = DssKey_LineToAccount(DT_LINE, Attribute(itemdata, "line"));
  UpdateLineInfo();
}

// Sets both ids but leaves label and status as they were; UpdateLineInfo is what refreshes those.
void CDssKeyLine::SetLine(int id) {
  m_iAccount = id;
  m_iRealBindAccount = id;
}

// Folds several account states into one key status: 2 and 5 both give REGISTERED, for example. A
// state without a case gives UNKNOWN, while -1 and 6 give NONE.
int CDssKeyLine::MapLineState(LINE_STATE state) {
  qyxTrace(2, "--------------MapLineState = %d", state);
  switch (state) {
    case -1:
    case 6:
      return DSSKEY_LINE_STATUS_NONE;
    case 0:
      return DSSKEY_LINE_STATUS_DISABLED;
    case 1:
    case 7:
      return DSSKEY_LINE_STATUS_STATE1;
    case 2:
    case 5:
      return DSSKEY_LINE_STATUS_REGISTERED;
    default:
      return DSSKEY_LINE_STATUS_UNKNOWN;
  }
}

// A bound session outranks the account state.
void CDssKeyLine::UpdateLineStatus(LINE_STATE state) {
  UpdateStatus(BoundSession(this) != nullptr ? DSSKEY_LINE_STATUS_SESSION : MapLineState(state));
}

void CDssKeyLine::UpdateLineDsskeyStatus() {
  CAccount* account = AccountById(m_iRealBindAccount);
  // A missing account is passed on as 6, which MapLineState turns into NONE, the same answer
  // GetStatus gives for it.
  UpdateLineStatus(account != nullptr ? account->GetAccountState() : 6);
}

// m_iAccount keeps the configured choice, m_iRealBindAccount the account in use. If m_iAccount is
// -1 and account 2 is the first usable one, the real id becomes 2 while m_iAccount stays -1, so
// the next call chooses again.
void CDssKeyLine::UpdateLineInfo() {
  m_strLabel.clear();
  if (m_iAccount < 0) {
    qyxTrace(2, "---CDssKeyLine::UpdateLineInfo Account = %d", m_iAccount);
    // Cleared first, so the key refers to no account when none is usable.
    m_iRealBindAccount = -1;
    CAccount* account = CAccountManager::GetInstance().GetUsableAccount(true);
    if (account != nullptr) {
      m_iRealBindAccount = account->GetAccountId();
      m_strLabel = GetLabelFromAccount(account);
      qyxTrace(2, "--CDssKeyLine::UpdateLineInfo()----first usable account id = %d, label = %s",
               m_iRealBindAccount, m_strLabel.c_str());
    } else {
      qyxTrace(2, "-----------no found account");
    }
  } else {
    m_iRealBindAccount = m_iAccount;
    CAccount* account = AccountById(m_iAccount);
    if (account != nullptr) m_strLabel = GetLabelFromAccount(account);
  }
  UpdateLineDsskeyStatus();
  qyxTrace(2, "------UpdateLineInfo------m_strLabel = %s", m_strLabel.c_str());
}

std::string CDssKeyLine::GetLabelFromAccount(CAccount* account) const {
  if (account == nullptr) return AddTranslateFlag("Line") + " 1";
  qyxTrace(2, "---CDssKeyLine::GetLabelFromAccount--state = %d", account->GetAccountState());
  if (account->GetAccountState() == 0)
    return AddTranslateFlag("Line") + " " + std::to_string(account->GetAccountId() + 1);
  return account->GetLabel();
}

std::string CDssKeyLine::GetLabelOfRealAccount() const {
  return GetLabelFromAccount(AccountById(m_iRealBindAccount));
}

// Looks at the account before the session, so a key without an account reports NONE even with a
// session bound to it.
int CDssKeyLine::GetStatus() {
  CAccount* account = AccountById(m_iRealBindAccount);
  if (account == nullptr) return DSSKEY_LINE_STATUS_NONE;
  if (BoundSession(this) != nullptr) return DSSKEY_LINE_STATUS_SESSION;
  return MapLineState(account->GetAccountState());
}

void CDssKeyLine::SetDataForUI(DssKeyLogicData* record, bool) {
  if (record == nullptr) return;
  record->m_iType = m_iType;
  record->m_iIndex = m_iIndex;
  // Built from the account at request time, not from m_strLabel, so a changed account label shows
  // without reloading the key.
  record->m_strLabel = GetLabelOfRealAccount();
  record->m_iAccount = GetRealAccount();
  record->m_iStatus = GetStatus();
  qyxTrace(3, "*****logic*****status(%d)", record->m_iStatus);
}

std::string CDssKeyLine::GetCallOutNumber() {
  CAccount* account = AccountById(m_iAccount);
  if (account != nullptr && account->GetBLAType() == 2) return account->GetBLANumber();
  return std::string();
}

// The focused session decides what a press means. With none, the dial screen opens for this key.
// An unbound key, or one bound to the focused session, goes to that session; a key bound to
// another session switches to it.
bool CDssKeyLine::OnKeyPress() {
  CAccount* account = AccountById(m_iRealBindAccount);
  if (account != nullptr) {
    const int bla = account->GetBLAType();
    if (bla == 1) return false;
    if (bla == 2) return true;
  }
  CSessionManager* sessions = GetSessionManagerInstance();
  CBaseSession* focused = sessions ? sessions->GetFocusedSession() : nullptr;
  bool redraw = true;
  if (focused == nullptr) {
    talkLogic_EnterDialUI(static_cast<void*>(this));
    PressFinish(redraw);
    return true;
  }
  CBaseSession* bound = BoundSession(this);
  bool handled;
  if (bound == nullptr) {
    handled = focused->ProcessUnboundDsskey(this, redraw);
  } else if (bound == focused) {
    handled = focused->ProcessBoundDsskey(this, redraw);
  } else {
    // A focused session was found, so sessions cannot be null here. This step has to run before
    // the bound session takes over.
    sessions->ProcessBeforeSwitchSession();
    handled = bound->SwitchToBoundDsskey(this, redraw);
  }
  if (handled) PressFinish(redraw);
  return handled;
}

// ---- Speed dial ---------------------------------------------------------------------------

void CDssKeySpeedDial::LoadFromFile(QYX_FileHelper::xmlElement* itemdata) {
  if (itemdata == nullptr) return;
  const DssKeyItemData d = DssKey_ReadItemData(DT_SPEEDDIAL, itemdata);
  m_iAccount = d.account;
  m_strValue = d.value;
  m_strLabel = d.label;
}

bool CDssKeySpeedDial::OnKeyPress() {
  if (m_strValue.empty()) return false;
  return CallOutByDsskey();
}

void CDssKeySpeedDial::SetDataForUI(DssKeyLogicData* record, bool useDefaultLabel) {
  if (record == nullptr) return;
  record->m_iType = m_iType;
  record->m_iIndex = m_iIndex;
  // The number replaces the label only if the caller asks for it and no label is set: value 2001
  // with an empty label shows 2001.
  record->m_strLabel = useDefaultLabel && m_strLabel.empty() ? m_strValue : m_strLabel;
  record->m_strValue = m_strValue;
  record->m_iAccount = GetRealAccount();
}
