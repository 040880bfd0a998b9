#include "Sorvel/rerror.h"

#include <mutex>

namespace NS_CU {
namespace {
std::mutex g_errorLock;
CRError* g_error = nullptr;
}  // namespace

CRError& CRError::GetInstance() {
  std::lock_guard<std::mutex> lock(g_errorLock);
  if (g_error == nullptr) g_error = new CRError();
  return *g_error;
}

void CRError::ReleaseInstance() {
  std::lock_guard<std::mutex> lock(g_errorLock);
  delete g_error;
  g_error = nullptr;
}

CRError::CRError()
    : m_mapError{{-1, "Group name already existed!"},
                 {-2, "Contact name already existed!"},
                 {-3, "Invalid group id!"},
                 {-4, "Group not existed!"},
                 {-5, "Contact not existed!"},
                 {-7, "Contact list is full!"},
                 {-8, "Sorry,Only 30 Blacklists are allowed!"},
                 {-9, "Group list is full!"},
                 {-10, "Contact is not local!"},
                 {-12, "Contact is not black!"},
                 {-13, "Contact is syncing!"},
                 {-50, "Fail to alloc memory!"},
                 {-100, "Args Error!"}} {}

int CRError::SetErrorId(int id) {
  int previous = m_nCurrentId;
  m_nCurrentId = id;
  return previous;
}

std::string CRError::RGetErrorInfo() const {
  auto it = m_mapError.find(m_nCurrentId);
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
