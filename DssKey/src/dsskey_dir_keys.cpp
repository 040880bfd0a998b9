/*
 * Implements the keys that open a directory page or the XML browser. Initialising the file's
 * constants registers a creator for each key type; a created key then takes its label, and its
 * index or value where it has one, from an itemdata element through LoadFromFile. OnKeyPress acts
 * on those stored values, and SetDataForUI copies them into a display record. The group and LDAP
 * keys must pass a call check before they open a page, while Favorites and the XML browser do
 * without it.
 */
#include "DssKey/dsskey_dir_keys.h"

#include "Directory/directory_api.h"
#include "DssKey/dsskey_file.h"
#include "DssKey/dsskey_module.h"
#include "XmlBrowser/xmlbrowser_api.h"
#include "qyx/trace.h"
#include "shared/menu/menu_controller.h"
#include "velmora/talklogic.h"
#include "velmora/velmora.h"

namespace {

constexpr int kPageLocalGroup = 100;
constexpr int kPageRemotePhonebook = 101;
constexpr int kPageHostedDirectory = 102;
constexpr int kPageLdap = 103;
constexpr int kPageFavorites = 105;

template <class T>
CDssKey* Make() {
  return new T();
}

// The registration is a side effect of initialising this constant, so no function has to be called
// for it. The && chain runs in order and stops at the first creator that returns false.
const bool kRegistered = DssKey_RegisterCreator(DT_LOCALGROUP, &Make<CDssKeyLocalGroup>) &&
                         DssKey_RegisterCreator(DT_XMLGROUP, &Make<CDssKeyXMLGroup>) &&
                         DssKey_RegisterCreator(DT_BSGROUP, &Make<CDssKeyBSGroup>) &&
                         DssKey_RegisterCreator(DT_LDAP, &Make<CDssKeyLDAP>) &&
                         DssKey_RegisterCreator(DT_FAVORITES, &Make<CDssKeyFavorites>) &&
                         DssKey_RegisterCreator(DT_XMLBROWSER, &Make<CDssKeyXMLBrowser>);

// The call gate of the group and LDAP keys: during a call only while the
// dial screen is up.
bool MayOpenDirectory() {
  // With no session the manager is not consulted; during a call a missing manager counts as no
  // permission.
  if (!talkLogic_SessionExist(false)) return true;
  CTalklogicManager* logic = GetLogicManagerInstance();
  return logic != nullptr && logic->BeDialRoutine();
}

bool EnterPage(int page, int param) {
  NS_MENU::CMenuController* menu = NS_MENU::CMenuController::GetInstance();
  return menu != nullptr && menu->EnterPageByType(page, param);
}

// Label and selected position of a group key's itemdata. "selectedindex" is
// the number at the start of its text (0 for none); the local and remote
// group keys read a negative one as 0.
void ReadGroup(int type, const QYX_FileHelper::xmlElement* itemdata, bool keepNegative, std::string* label,
               int* selected) {
  (void)kRegistered;
  // Without itemdata both outputs keep what they held, so a key retains its earlier label and
  // index.
  if (itemdata == nullptr) return;
  // A stored -2 becomes 0 for the local and remote groups but stays -2 when keepNegative is set,
  // as the hosted directory key does.
  const DssKeyItemData d = DssKey_ReadItemData(type, itemdata);
  *label = d.label;
  *selected = d.selectedIndex < 0 && !keepNegative ? 0 : d.selectedIndex;
}

// The display label: configured, else (for the display) the directory's
// name, else the marked default. Without useDefaultLabel the directory is
// not asked.
template <class Lookup>
std::string GroupLabel(const std::string& configured, bool useDefaultLabel, Lookup lookup,
                       const char* fallback) {
  // An empty result is possible only here, when nothing is configured and the caller did not ask
  // for a default.
  if (!configured.empty() || !useDefaultLabel) return configured;
  const std::string name = lookup();
  // With no name found, "Local Group" becomes "?`11Local Group", the length-prefixed form that
  // AddTranslateFlag builds.
  return name.empty() ? AddTranslateFlag(fallback) : name;
}

// Status is not set here; CDssKey::UpdateStatus writes it after SetDataForUI has returned.
void FillCommon(const CDssKey& key, DssKeyLogicData* record) {
  record->m_iType = key.GetDsskeyType();
  record->m_iIndex = key.GetDsskeyIndex();
}

std::string PlainLabel(const std::string& configured, bool useDefaultLabel, const char* fallback) {
  return configured.empty() && useDefaultLabel ? AddTranslateFlag(fallback) : configured;
}

void ReadLabel(int type, const QYX_FileHelper::xmlElement* itemdata, std::string* label) {
  if (itemdata == nullptr) return;
  *label = DssKey_ReadItemData(type, itemdata).label;
}

}  // namespace

// ---- Local group --------------------------------------------------------------------

void CDssKeyLocalGroup::LoadFromFile(QYX_FileHelper::xmlElement* itemdata) {
  ReadGroup(m_iType, itemdata, false, &m_strLabel, &m_iSelectedIndex);
}

bool CDssKeyLocalGroup::OnKeyPress() {
  if (!MayOpenDirectory()) return false;
  // The key dialog is destroyed only once the page is open, so a failed press does not touch it.
  if (!EnterPage(kPageLocalGroup, m_iSelectedIndex)) return false;
  dsskeyUI_DestroyDsskeyDlg();
  return true;
}

void CDssKeyLocalGroup::SetDataForUI(DssKeyLogicData* record, bool useDefaultLabel) {
  if (record == nullptr) return;
  FillCommon(*this, record);
  record->m_iSelectedIndex = m_iSelectedIndex;
  const int selected = m_iSelectedIndex;
  record->m_strLabel = GroupLabel(
      m_strLabel, useDefaultLabel, [selected] { return Directory_GetGroupNameByIndex(selected); },
      "Local Group");
}

// ---- Remote phonebook ---------------------------------------------------------------

void CDssKeyXMLGroup::LoadFromFile(QYX_FileHelper::xmlElement* itemdata) {
  ReadGroup(m_iType, itemdata, false, &m_strLabel, &m_iSelectedIndex);
}

bool CDssKeyXMLGroup::OnKeyPress() {
  if (!MayOpenDirectory()) return false;
  const bool opened = EnterPage(kPageRemotePhonebook, m_iSelectedIndex);
  // Unlike in the local group key, the dialog is destroyed even if the page did not open; the
  // saved result still tells the caller.
  dsskeyUI_DestroyDsskeyDlg();
  return opened;
}

void CDssKeyXMLGroup::SetDataForUI(DssKeyLogicData* record, bool useDefaultLabel) {
  if (record == nullptr) return;
  qyxTrace(3, "*****************m_iSelectedIndex(%d)", m_iSelectedIndex);
  FillCommon(*this, record);
  record->m_iSelectedIndex = m_iSelectedIndex;
  const int selected = m_iSelectedIndex;
  record->m_strLabel = GroupLabel(
      m_strLabel, useDefaultLabel, [selected] { return Directory_GetRemoteGroupName(selected); },
      "XML Group");
}

// ---- Hosted directory ---------------------------------------------------------------

void CDssKeyBSGroup::LoadFromFile(QYX_FileHelper::xmlElement* itemdata) {
  // Passing true keeps a negative index, which then goes unchanged to the page and to the name
  // lookup.
  ReadGroup(m_iType, itemdata, true, &m_strLabel, &m_iSelectedIndex);
}

bool CDssKeyBSGroup::OnKeyPress() {
  if (!MayOpenDirectory()) return false;
  // The dialog is destroyed before the page is entered, so this happens whether or not the page
  // opens.
  dsskeyUI_DestroyDsskeyDlg();
  return EnterPage(kPageHostedDirectory, m_iSelectedIndex);
}

void CDssKeyBSGroup::SetDataForUI(DssKeyLogicData* record, bool useDefaultLabel) {
  if (record == nullptr) return;
  FillCommon(*this, record);
  record->m_iSelectedIndex = m_iSelectedIndex;
  const int selected = m_iSelectedIndex;
  record->m_strLabel = GroupLabel(
      m_strLabel, useDefaultLabel,
      [selected] { return Directory_GetBroadSoftConfiguredItemNameInConfigured(selected); },
      "BroadSoft Group");
}

// ---- LDAP -----------------------------------------------------------------------------

void CDssKeyLDAP::LoadFromFile(QYX_FileHelper::xmlElement* itemdata) {
  ReadLabel(m_iType, itemdata, &m_strLabel);
}

bool CDssKeyLDAP::OnKeyPress() {
  if (!MayOpenDirectory()) return false;
  // This check precedes EnterPage so that a press without a configured LDAP directory changes
  // neither page nor dialog.
  if (!Directory_IsLdapContactConfigured()) return false;
  if (!EnterPage(kPageLdap, 0)) return false;
  dsskeyUI_DestroyDsskeyDlg();
  return true;
}

void CDssKeyLDAP::SetDataForUI(DssKeyLogicData* record, bool useDefaultLabel) {
  if (record == nullptr) return;
  FillCommon(*this, record);
  record->m_strLabel = PlainLabel(m_strLabel, useDefaultLabel, "LDAP");
}

// ---- Favourites -----------------------------------------------------------------------

void CDssKeyFavorites::LoadFromFile(QYX_FileHelper::xmlElement* itemdata) {
  ReadLabel(m_iType, itemdata, &m_strLabel);
}

bool CDssKeyFavorites::OnKeyPress() {
  // There is no call check here: this key tries to open its page during a call as well.
  if (!EnterPage(kPageFavorites, 0)) return false;
  dsskeyUI_DestroyDsskeyDlg();
  return true;
}

void CDssKeyFavorites::SetDataForUI(DssKeyLogicData* record, bool useDefaultLabel) {
  if (record == nullptr) return;
  FillCommon(*this, record);
  record->m_strLabel = PlainLabel(m_strLabel, useDefaultLabel, "Favorites");
}

// ---- XML browser ----------------------------------------------------------------------

void CDssKeyXMLBrowser::LoadFromFile(QYX_FileHelper::xmlElement* itemdata) {
  if (itemdata == nullptr) return;
  const DssKeyItemData d = DssKey_ReadItemData(m_iType, itemdata);
  m_strValue = d.value;
  m_strLabel = d.label;
}

bool CDssKeyXMLBrowser::OnKeyPress() {
  // Without a value there is nothing to open; with one the result is true whatever the browser
  // does, since the outcome of the call is not examined.
  if (m_strValue.empty()) return false;
  xmlbrowser_Enter(m_strValue.c_str(), true);  // the browser may decline during a call
  return true;
}

void CDssKeyXMLBrowser::SetDataForUI(DssKeyLogicData* record, bool useDefaultLabel) {
  if (record == nullptr) return;
  FillCommon(*this, record);
  record->m_strValue = m_strValue;
  record->m_strLabel = PlainLabel(m_strLabel, useDefaultLabel, "XML Browser");
}
