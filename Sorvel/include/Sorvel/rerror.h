#pragma once
// Directory error texts and the current error id of the local address book.
#include <map>
#include <string>

#include "qyx/singleton.h"

namespace NS_CU {

class CRError {
 public:
  static CRError& GetInstance();
  static void ReleaseInstance();

  // Make the id the current error; returns the previous current id.
  int SetErrorId(int id);
  // Text of the current error id, empty when it has no text.
  std::string RGetErrorInfo() const;
  // Text of the given id, "Undefined Error!" when it has no text.
  std::string RGetStringByErrorId(int id) const;

 private:
  friend class qyx::Singleton<CRError>;
  CRError();
  ~CRError() = default;
  CRError(const CRError&) = delete;
  CRError& operator=(const CRError&) = delete;

  std::map<int, std::string> m_mapError;
  int m_nCurrentId = 0;
};

}  // namespace NS_CU

int Sorvel_SetErrorId(int id);
std::string Sorvel_GetErrorInfo();
std::string Sorvel_RGetStringByErrorId(int id);
