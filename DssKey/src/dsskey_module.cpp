/*
 * Holds one bank of keys and the table of creator functions that builds keys by type code. Key
 * types register a creator, loading or updating a bank then creates, initialises and fills the
 * keys, and each new key is shown on the UI. The bank owns the keys in its list, so code that
 * replaces one must delete the old one. Replacements are created before the old key goes, which
 * keeps a slot filled when creation fails.
 */
#include "DssKey/dsskey_module.h"

#include <map>

#include "Account/account.h"
#include "Directory/directory_api.h"
#include "DssKey/dsskey_dir_keys.h"
#include "DssKey/dsskey_line_keys.h"
#include "DssKey/dsskey_remote_keys.h"
#include "qyx/trace.h"
#include "velmora/talklogic.h"

namespace {

// A function-local table exists from its first use, so creators can register during static
// initialisation whatever order the source files are initialised in.
std::map<int, DssKeyCreator>& Creators() {
  static std::map<int, DssKeyCreator> table;
  return table;
}

}  // namespace

// The first creator for a code wins: emplace leaves an existing entry alone and the result is
// false.
bool DssKey_RegisterCreator(DssKey_Type code, DssKeyCreator creator) {
  if (creator == nullptr || !DssKey_IsValidType(code)) return false;
  return Creators().emplace(code, creator).second;
}

bool DssKey_HasCreator(DssKey_Type code) { return Creators().count(code) != 0; }

// Unlike registration, this replaces an existing entry, and a null creator removes it. The earlier
// creator is returned so that the caller can put it back.
DssKeyCreator DssKey_SetCreator(DssKey_Type code, DssKeyCreator creator) {
  if (!DssKey_IsValidType(code)) return nullptr;
  auto it = Creators().find(code);
  DssKeyCreator before = it == Creators().end() ? nullptr : it->second;
  if (creator == nullptr) {
    if (it != Creators().end()) Creators().erase(it);
  } else {
    Creators()[code] = creator;
  }
  return before;
}

CBaseModule::CBaseModule(int moduleType)
    : m_iModuleType(moduleType), m_switches(DssKeyDisplaySwitches::ReadFromConfig()) {}

CBaseModule::~CBaseModule() { ClearKeyList(); }

// The caller owns the new key and must call InitDssKey before using it, because the creator is
// given neither index nor module.
CDssKey* CBaseModule::CreateDsskey(DssKey_Type code) {
  auto it = Creators().find(code);
  if (it == Creators().end()) {
    qyxTrace(2, "[DSSKEY][***Warning:CreateDsskey()***] Invalid Dsskey Type [%d]", code);
    return nullptr;
  }
  return it->second();
}

CDssKey* CBaseModule::CreateDefaultDsskey(int index) {
  CDssKey* key = CreateDsskey(DT_NA);
  if (key != nullptr) key->InitDssKey(index, this);
  return key;
}

DssKeyLoadResult CBaseModule::LoadFromFile() { return DssKey_LoadBank(*this); }

// The list is emptied before the keys are deleted, so a lookup made from a key's destructor finds
// no key that is already gone.
void CBaseModule::ClearKeyList() {
  std::vector<CDssKey*> keys;
  keys.swap(m_keys);
  for (CDssKey* key : keys) delete key;
}

CDssKey* CBaseModule::GetDSSKey(int index) const {
  if (index < 0 || index >= static_cast<int>(m_keys.size())) return nullptr;
  return m_keys[static_cast<std::size_t>(index)];
}

// Only stores the pointer. The caller deletes the previous key, and an index outside the list is
// ignored without taking over the new one.
void CBaseModule::SetDSSKey(int index, CDssKey* key) {
  if (index < 0 || index >= static_cast<int>(m_keys.size())) return;
  m_keys[static_cast<std::size_t>(index)] = key;
}

void CBaseModule::ShowKey(CDssKey* key) {
  if (key == nullptr) return;
  DssKeyLogicData record;
  key->SetDataForUI(&record, true);
  ShowDsskey(&record);
}

// Appends to the list, so keys have to be added in index order for GetDSSKey to find them by
// index.
void CBaseModule::AddKey(int index, DssKey_Type code, QYX_FileHelper::xmlElement* itemdata) {
  CDssKey* key = CreateDsskey(code);
  if (key == nullptr) key = CreateDefaultDsskey(index);  // a full load repairs the code first
  if (key == nullptr) return;
  m_keys.push_back(key);
  // Index and module are set before loading, so LoadFromFile can rely on them.
  key->InitDssKey(index, this);
  key->LoadFromFile(itemdata);
  ShowKey(key);
}

// Replaces one existing key from its XML item. A type without a creator becomes an N/A key.
void CBaseModule::UpdateKeyInfo(QYX_FileHelper::xmlElement* item, int index) {
  if (item == nullptr || index < 0 || index >= GetKeyNum() || GetDSSKey(index) == nullptr) return;
  const DssKey_Type code = DssKey_ReadItemType(item);
  CDssKey* key = CreateDsskey(code);
  if (key != nullptr) {
    key->InitDssKey(index, this);
    key->LoadFromFile(item->FindChildElement("itemdata"));
  } else {
    key = CreateDefaultDsskey(index);
  }
  if (key == nullptr) return;  // nothing to put there: the old key stays
  delete GetDSSKey(index);
  SetDSSKey(index, key);
  ShowKey(key);
}

// Stops at the first key that takes the timer.
bool CBaseModule::OnTimer(unsigned timerId) {
  for (CDssKey* key : m_keys)
    if (key != nullptr && key->OnTimer(timerId)) return true;
  return false;
}

void CBaseModule::SetDataListToUI(std::list<DssKeyLogicData>& list) {
  list.clear();
  for (CDssKey* key : m_keys) {
    DssKeyLogicData record;
    // An empty slot still adds a blank record, so list positions match key positions.
    if (key != nullptr) key->SetDataForUI(&record, true);
    list.push_back(record);
  }
}

bool CBaseModule::IsBlackListShow(QYX_FileHelper::xmlElement* item) const {
  return DssKey_IsBlackListShow(item, BlackListSwitch());
}

void CBaseModule::HideDsskey(DssKey_Type code) {
  if (code != DT_LOCALGROUP && code != DT_BSGROUP) return;
  for (int i = 0; i < static_cast<int>(m_keys.size()); ++i) {
    CDssKey* key = m_keys[static_cast<std::size_t>(i)];
    if (key == nullptr || key->GetDsskeyType() != code) continue;
    // Only local group keys that select the blacklist are hidden; for the other type, each key of
    // that type is.
    if (code == DT_LOCALGROUP) {
      auto* group = dynamic_cast<CDssKeyLocalGroup*>(key);
      if (group == nullptr || !Directory_IsBlacklistIndex(group->GetSelectedIndex())) continue;
    }
    DsskeyInstead(i);
  }
}

// position is the slot in the list, while the new key takes over the index its predecessor
// carried.
void CBaseModule::DsskeyInstead(int position) {
  CDssKey* old = GetDSSKey(position);
  if (old == nullptr) return;
  const int index = old->GetDsskeyIndex();
  CDssKey* key = CreateDefaultDsskey(index);
  if (key == nullptr) return;  // no default key: the old one stays
  delete old;
  SetDSSKey(position, key);
  ShowKey(key);
}

// Compares the account in use, so a line key without a fixed account can match too. Without a bind
// manager the first matching key counts as free.
CDssKey* CBaseModule::GetUnboundLineDsskey(CAccount* account) const {
  if (account == nullptr) return nullptr;
  CDsskeyBindManager* binds = GetBindManagerInstance();
  for (CDssKey* key : m_keys) {
    auto* line = dynamic_cast<CDssKeyLine*>(key);
    if (line == nullptr || line->GetRealBindAccount() != account->GetAccountId()) continue;
    if (binds == nullptr || binds->GetSessionByDsskey(line) == nullptr) return line;
  }
  return nullptr;
}

void CBaseModule::ResetBLFListDsskeyByLineId(int accountId) {
  for (CDssKey* key : m_keys) {
    if (key == nullptr) break;
    if (key->GetDsskeyType() != DT_BLFLIST) continue;
    auto* list = dynamic_cast<CDssKeyBLFList*>(key);
    // The key stays in its slot and keeps its type; only its list data is reset.
    if (list != nullptr && list->GetLineID() == accountId) list->ResetDsskeyInfo();
  }
}
