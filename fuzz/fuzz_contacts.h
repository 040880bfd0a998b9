#pragma once
// Shared by the local address book's harnesses: the names in the book and
// the check that a reload keeps every one of them.
#include <set>
#include <string>

#include "Directory/contact_general_model.h"
#include "fuzz_common.h"

namespace fuzz_contacts {

using Model = NS_DIRECTORY::CContactGeneralModel;

inline std::set<std::string> Names(const Model& m) {
  std::set<std::string> names;
  for (const auto& c : m.ContactListForRead()) names.insert(c->m_strDisplayName);
  return names;
}

// Releases the book, loads it again from its files, checks that every name
// it held is there and releases it.
inline void CheckReloadKeepsNames(const Model& book) {
  const std::set<std::string> before = Names(book);
  Model::ReleaseInstance();
  const std::set<std::string> after = Names(*Model::GetInstance());
  for (const std::string& n : before) FUZZ_CHECK(after.count(n) == 1);
  Model::ReleaseInstance();
}

}  // namespace fuzz_contacts
