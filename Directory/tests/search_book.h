#pragma once
// A book with the real search caches (the test doubles for everything else)
// and a plain scan of it to compare the searches with.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "Sorvel/charmap.h"
#include "contact_search.h"
#include "kolbrin/kolbrin_test.h"
#include "test_helpers.h"

namespace directory_test {

struct SearchBook : ServiceDoubles {
  SearchBook() {
    kolbrin_TestReset();
    NS_DIRECTORY::SetSearchCacheProvider(nullptr);  // the local search's own caches
  }
};

// The test's own keypad digits of a name (the E.161 letter groups written
// out here, not the product's map): each letter becomes its key's digit,
// every other byte stays.
inline std::string KeypadDigits(const std::string& name) {
  static const char* const kGroups[] = {"abc", "def", "ghi", "jkl", "mno", "pqrs", "tuv", "wxyz"};
  std::string out = name;
  for (char& c : out) {
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    for (int key = 0; key < 8; ++key)
      for (const char* l = kGroups[key]; *l; ++l)
        if (lower == *l) c = static_cast<char>('2' + key);
  }
  return out;
}

inline bool StartsWithNoCase(const std::string& field, const std::string& key) {
  if (field.size() < key.size()) return false;
  for (size_t i = 0; i < key.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(field[i])) !=
        std::tolower(static_cast<unsigned char>(key[i])))
      return false;
  return true;
}

// The matches of key in group, by a walk over the whole book: in number
// mode the number matches first, then the name-key matches; in name mode
// the display-name matches; each part in book order.
inline std::vector<std::string> PlainScan(const Model& book, int group, const std::string& key) {
  std::vector<std::string> numbers, names;
  if (key.empty()) return numbers;
  const bool numberMode = std::isdigit(static_cast<unsigned char>(key[0])) || key[0] == '*' || key[0] == '#';
  for (const auto& c : book.ContactListForRead()) {
    const bool member = c->m_nGroupId == group || (group == 0 && c->m_nGroupId != 1);
    if (!member) continue;
    if (numberMode) {
      if (StartsWithNoCase(c->m_strOfficeNumber, key) || StartsWithNoCase(c->m_strMobileNumber, key) ||
          StartsWithNoCase(c->m_strOtherNumber, key))
        numbers.push_back(c->m_strDisplayName);
      else if (StartsWithNoCase(KeypadDigits(c->m_strDisplayName), key))
        names.push_back(c->m_strDisplayName);
    } else if (StartsWithNoCase(c->m_strDisplayName, key)) {
      numbers.push_back(c->m_strDisplayName);
    }
  }
  numbers.insert(numbers.end(), names.begin(), names.end());
  return numbers;
}

inline std::vector<std::string> Names(const std::list<ContactGeneralItemData>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(r.m_strDisplayName);
  return out;
}

inline std::multiset<std::string> AsSet(const std::vector<std::string>& v) { return {v.begin(), v.end()}; }

}  // namespace directory_test
