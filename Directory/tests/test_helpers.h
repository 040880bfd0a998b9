/*
 * Builds contact and group records for tests and flattens a model's lists into strings, so one
 * comparison checks both content and order.
 */
#pragma once
#include <sys/stat.h>

#include <string>

#include "Directory/contact_general_model.h"
#include "service_double.h"
#include "testkit/temp_root.h"

namespace directory_test {

using Model = NS_DIRECTORY::CContactGeneralModel;

inline const char* kGroupFile = "/config/data/contact_group_list.xml";
inline const char* kContactFile = "/config/data/contact_list.xml";

inline ContactGeneralItemData Contact(const std::string& name, const std::string& office = "",
                                      const std::string& mobile = "", const std::string& other = "") {
  ContactGeneralItemData c;
  c.m_strDisplayName = name;
  c.m_strOfficeNumber = office;
  c.m_strMobileNumber = mobile;
  c.m_strOtherNumber = other;
  return c;
}

inline ContactGroupData Group(const std::string& name, const std::string& ring = "") {
  ContactGroupData g;
  g.m_strDisplayName = name;
  g.m_strRing = ring;
  return g;
}

// Groups A and B give "A|B"; an empty list gives an empty string, and leading empty names add no
// separator.
inline std::string GroupNames(const Model& m) {
  std::string s;
  for (const auto& g : m.GroupListForRead()) s += (s.empty() ? "" : "|") + g->m_strDisplayName;
  return s;
}

inline std::string ContactNames(const Model& m) {
  std::string s;
  for (const auto& c : m.ContactListForRead()) s += (s.empty() ? "" : "|") + c->m_strDisplayName;
  return s;
}

// Returns the first match in list order, or null; the model keeps ownership, so the pointer lasts
// no longer than its entry.
inline const Model::ItemData* FindContact(const Model& m, const std::string& name) {
  for (const auto& c : m.ContactListForRead())
    if (c->m_strDisplayName == name) return c.get();
  return nullptr;
}

// For a non-root user, mode 0555 stops files being created, renamed or deleted in the directory,
// though existing ones stay writable in place.
inline void SetWritable(const std::string& logicalDir, bool writable) {
  chmod(testkit::Real(logicalDir).c_str(), writable ? 0755 : 0555);
}

}  // namespace directory_test
