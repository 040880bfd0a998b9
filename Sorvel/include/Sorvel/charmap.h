#pragma once
// Keypad letter map: every letter of the keypad groups maps to the digit of
// its key, so a typed digit string can be matched against names.
#include <map>
#include <string>

#include "qyx/singleton.h"

namespace NS_CU {

class CCharMap {
 public:
  static CCharMap& GetInstance();
  static void ReleaseInstance();

  // The key string of a text: each mapped letter replaced by its digit, every
  // other byte kept as it is and where it is.
  std::string ToMapped(const std::string& text) const;

  // The digit stored for a character, or null when it has none.
  const char* MyFind(char c) const;
  char* MyFind(char c);

 private:
  friend class qyx::Singleton<CCharMap>;
  CCharMap();
  ~CCharMap() = default;
  CCharMap(const CCharMap&) = delete;
  CCharMap& operator=(const CCharMap&) = delete;

  std::map<char, char> m_mapChar;
};

}  // namespace NS_CU

std::string Sorvel_ToKeyString(const std::string& text);
