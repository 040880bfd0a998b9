/*
 * Draws keys for the line-key and memory-key modules and passes account state changes on to their
 * keys. Both handlers walk m_keys, pick out line keys by cast and type code, and then either give
 * a key the state of the account it is bound to or let a key without a real account refresh its
 * own information. The two differ in which case is tried first.
 */
#include "DssKey/dsskey_modules.h"

#include "Account/accountmanager.h"
#include "DssKey/dsskey_line_keys.h"
#include "qyx/trace.h"
#include "velmora/velmora.h"

namespace {

CAccount* AccountById(int id) { return CAccountManager::GetInstance().GetAccountByAccountId(id); }

}  // namespace

void CLineKeyModule::ShowDsskey(DssKeyLogicData* record) {
  if (record != nullptr) dsskeyUI_RefreshDsskey(record, DMT_LINEKEY_MODULE);
}

void CMemKeyModule::ShowDsskey(DssKeyLogicData* record) {
  if (record != nullptr) dsskeyUI_RefreshDsskey(record, DMT_MEMKEY_MODULE);
}

CDssKey* CLineKeyModule::CreateDefaultDsskey(int index) {
  CDssKey* key = CreateDsskey(DT_LINE);
  if (key == nullptr) return nullptr;
  key->InitDssKey(index, this);
  if (auto* line = dynamic_cast<CDssKeyLine*>(key)) line->SetLine(index);
  return key;
}

bool CLineKeyModule::OnLineStateChange(QYX_MsgQueueHelper::msgObject& msg) {
  const int id = static_cast<int>(msg.wParam);
  for (CDssKey* key : m_keys) {
    auto* line = dynamic_cast<CDssKeyLine*>(key);
    if (line == nullptr || line->GetDsskeyType() != DT_LINE) continue;
    // The missing real account is tested before the binding, so such a key refreshes its info even
    // when its bound account equals the id.
    if (line->GetRealAccount() < 0) {
      line->UpdateLineInfo();
    } else if (line->GetRealBindAccount() == id) {
      if (CAccount* account = AccountById(id)) line->UpdateLineStatus(account->GetAccountState());
    }
  }
  return true;
}

bool CMemKeyModule::OnLineStateChange(QYX_MsgQueueHelper::msgObject& msg) {
  const int id = static_cast<int>(msg.wParam);
  for (CDssKey* key : m_keys) {
    auto* line = dynamic_cast<CDssKeyLine*>(key);
    if (line == nullptr || line->GetDsskeyType() != DT_LINE) continue;
    qyxTrace(2, "------change account state, id = %d", id);
    // Here the binding is tested first; a null pointer, from no match or no such account, leads on
    // to the -1 test below.
    CAccount* account = line->GetRealBindAccount() == id ? AccountById(id) : nullptr;
    if (account != nullptr) {
      line->UpdateLineStatus(account->GetAccountState());
    } else if (line->GetRealAccount() == -1) {
      line->UpdateLineInfo();
    }
  }
  return true;
}
