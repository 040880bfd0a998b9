/*
 * Turns directory error ids into message texts and remembers one current id for the whole process.
 * A caller stores the id with SetErrorId, and the text is looked up later, when it is asked for.
 * The table is filled once at construction, and the Sorvel_ functions go through the one
 * singleton.
 */
#include "Sorvel/rerror.h"

#include "shared/errorids.h"

namespace NS_CU {

CRError& CRError::GetInstance() { return *qyx::Singleton<CRError>::Get(); }

void CRError::ReleaseInstance() { qyx::Singleton<CRError>::Release(); }

CRError::CRError()
    : m_mapError{{DIR_ERR_GROUP_NAME_EXISTS, "Group name already existed!"},
                 {DIR_ERR_CONTACT_NAME_EXISTS, "Contact name already existed!"},
                 {DIR_ERR_INVALID_GROUP_ID, "Invalid group id!"},
                 {DIR_ERR_GROUP_NOT_FOUND, "Group not existed!"},
                 {DIR_ERR_CONTACT_NOT_FOUND, "Contact not existed!"},
                 {DIR_ERR_CONTACT_LIST_FULL, "Contact list is full!"},
                 {DIR_ERR_BLACKLIST_FULL, "Sorry,Only 30 Blacklists are allowed!"},
                 {DIR_ERR_GROUP_LIST_FULL, "Group list is full!"},
                 {DIR_ERR_NOT_LOCAL, "Contact is not local!"},
                 {DIR_ERR_NOT_BLACK, "Contact is not black!"},
                 {DIR_ERR_SYNCING, "Contact is syncing!"},
                 {DIR_ERR_NO_MEMORY, "Fail to alloc memory!"},
                 {DIR_ERR_ARGS, "Args Error!"}} {}

// Takes an id without checking it against the table; the returned previous id lets a caller
// restore it afterwards.
int CRError::SetErrorId(int id) {
  int previous = m_nCurrentId;
  m_nCurrentId = id;
  return previous;
}

std::string CRError::RGetErrorInfo() const {
  auto it = m_mapError.find(m_nCurrentId);
  // An id without a text gives an empty string here, whereas RGetStringByErrorId answers
  // "Undefined Error!" for the same id.
  return it == m_mapError.end() ? std::string() : it->second;
}

std::string CRError::RGetStringByErrorId(int id) const {
  auto it = m_mapError.find(id);
  return it == m_mapError.end() ? std::string("Undefined Error!") : it->second;
}

}  // namespace NS_CU

int Sorvel_SetErrorId(int id) { return NS_CU::CRError::GetInstance().SetErrorId(id); }

std::string Sorvel_GetErrorInfo() { return NS_CU::CRError::GetInstance().RGetErrorInfo(); }

std::string Sorvel_RGetStringByErrorId(int id) {
  return NS_CU::CRError::GetInstance().RGetStringByErrorId(id);
}
