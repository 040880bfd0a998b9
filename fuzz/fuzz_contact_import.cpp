// libFuzzer harness: contact import (type detection, capacity check and the
// three readers). The first byte picks the request (replace, append, or
// replace after the capacity check), the rest is contact_xported.xml. A
// refused import changes nothing; an append keeps the contacts there were;
// and whatever the import put into the book is there after a restart.
#include <set>
#include <string>

#include "Directory/contact_general_model.h"
#include "contact_import.h"
#include "fuzz_common.h"
#include "fuzz_contacts.h"
#include "service_double.h"

namespace {

using fuzz_contacts::Model;
using fuzz_contacts::Names;

std::set<std::string> Groups(const Model& m) {
  std::set<std::string> names;
  for (const auto& g : m.GroupListForRead()) names.insert(g->m_strDisplayName);
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  fuzzing::UseTemporaryRoot();
  fuzzing::WriteFile("/config/data/contact_group_list.xml",
                     "<root_group><group id_name='0' display_name='All Contacts' read_only='1'/>"
                     "<group id_name='2' display_name='Work'/>"
                     "<group id_name='1' display_name='Blacklist' read_only='1'/></root_group>");
  fuzzing::WriteFile("/config/data/contact_list.xml",
                     "<root_contact><contact display_name='Ann' office_number='8' group_id_name='2'/>"
                     "<contact display_name='Bob' office_number='9'/></root_contact>");
  fuzzing::WriteFile("/config/data/contact_xported.xml", data + 1, size - 1);
  static const int kOperations[] = {0, 2, 4};
  const int operation = kOperations[data[0] % 3];
  {
    directory_test::ServiceDoubles services;
    Model* book = Model::GetInstance();
    const std::set<std::string> names = Names(*book);
    const std::set<std::string> groups = Groups(*book);
    const int result = NS_DIRECTORY::XPortFactory::RunRequest(operation);
    if (result != 0) {
      FUZZ_CHECK(Names(*book) == names);
      FUZZ_CHECK(Groups(*book) == groups);
    } else if (operation == 2) {
      for (const std::string& n : names) FUZZ_CHECK(Names(*book).count(n) == 1);
    }
    fuzz_contacts::CheckReloadKeepsNames(*book);
  }
  return 0;
}
