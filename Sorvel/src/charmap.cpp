/*
 * Turns letters into the digits of a phone keypad. The constructor builds the letter table once,
 * and ToMapped looks up each character of a text in it.
 */
#include "Sorvel/charmap.h"

#include <cctype>

namespace NS_CU {

CCharMap& CCharMap::GetInstance() { return *qyx::Singleton<CCharMap>::Get(); }

void CCharMap::ReleaseInstance() { qyx::Singleton<CCharMap>::Release(); }

CCharMap::CCharMap() {
  static const struct {
    char digit;
    const char* letters;
  } kGroups[] = {{'2', "ABC"}, {'3', "DEF"},  {'4', "GHI"}, {'5', "JKL"},
                 {'6', "MNO"}, {'7', "PQRS"}, {'8', "TUV"}, {'9', "WXYZ"}};
  for (const auto& group : kGroups) {
    for (const char* p = group.letters; *p != '\0'; ++p) {
      m_mapChar[*p] = group.digit;
      // tolower needs a value in the unsigned char range, hence the cast. Both cases of a letter
      // get the same digit.
      m_mapChar[static_cast<char>(std::tolower(static_cast<unsigned char>(*p)))] = group.digit;
    }
  }
}

const char* CCharMap::MyFind(char c) const {
  auto it = m_mapChar.find(c);
  return it == m_mapChar.end() ? nullptr : &it->second;
}

char* CCharMap::MyFind(char c) {
  auto it = m_mapChar.find(c);
  return it == m_mapChar.end() ? nullptr : &it->second;
}

// Characters without an entry are copied as they are, so the length stays the same: "Call-7b"
// becomes "2255-72".
std::string CCharMap::ToMapped(const std::string& text) const {
  std::string result;
  result.reserve(text.size());
  for (char c : text) {
    const char* digit = MyFind(c);
    result.push_back(digit != nullptr ? *digit : c);
  }
  return result;
}

}  // namespace NS_CU

std::string Sorvel_ToKeyString(const std::string& text) {
  return NS_CU::CCharMap::GetInstance().ToMapped(text);
}
