// libFuzzer harness: the local address book's two files. The first byte
// picks which file the rest of the input becomes (the other is a valid
// one); the book loads, still has its fixed groups (a contact can be added
// at once), and after a restart every contact it held is there again: a
// saved book loads again. A contact file read one record at a time gives
// what the whole document gives.
#include <list>
#include <set>
#include <string>

#include "Directory/contact_general_model.h"
#include "contact_files.h"
#include "fuzz_common.h"
#include "fuzz_contacts.h"
#include "service_double.h"

namespace {

using fuzz_contacts::Model;

const char kGroups[] =
    "<?xml version='1.0' encoding='utf-8' ?>\n<root_group><group id_name=\"0\" display_name=\"All Contacts\" "
    "read_only=\"1\"/><group id_name=\"2\" display_name=\"Work\"/><group id_name=\"1\" "
    "display_name=\"Blacklist\" "
    "read_only=\"1\"/></root_group>\n";
const char kContacts[] =
    "<?xml version='1.0' encoding='utf-8' ?>\n<root_contact><contact display_name=\"Ann\" "
    "office_number=\"1\" "
    "group_id_name=\"2\"/></root_contact>\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  fuzzing::UseTemporaryRoot();
  fuzzing::MakeDirs("/config/data");
  for (const char* f : {"contact_group_list.xml", "contact_list.xml"}) {
    const std::string real = qyx::RealPath(std::string("/config/data/") + f);
    ::unlink(real.c_str());
    ::unlink((real + ".bad").c_str());
  }
  const bool groupFile = (data[0] & 1) != 0;
  fuzzing::WriteFile("/config/data/contact_group_list.xml",
                     groupFile ? std::string(reinterpret_cast<const char*>(data + 1), size - 1) : kGroups);
  fuzzing::WriteFile("/config/data/contact_list.xml",
                     groupFile ? kContacts : std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  if (!groupFile) {
    // Read one record at a time or as one document: the same contacts (every
    // field, in order) or the same refusal.
    std::list<Model::ItemData> records;
    std::list<Model::ItemData> whole;
    const int a = NS_DIRECTORY::ReadContactFile("/config/data/contact_list.xml", &records, false);
    const int b = NS_DIRECTORY::ReadContactFile("/config/data/contact_list.xml", &whole, true);
    FUZZ_CHECK(a == b);
    FUZZ_CHECK(records.size() == whole.size());
    for (auto r = records.begin(), w = whole.begin(); r != records.end(); ++r, ++w) {
      FUZZ_CHECK(r->m_strDisplayName == w->m_strDisplayName && r->m_strOfficeNumber == w->m_strOfficeNumber &&
                 r->m_strMobileNumber == w->m_strMobileNumber && r->m_strOtherNumber == w->m_strOtherNumber &&
                 r->m_strRing == w->m_strRing && r->m_strPhoto == w->m_strPhoto &&
                 r->m_strNameKey == w->m_strNameKey && r->m_nLine == w->m_nLine &&
                 r->m_nSelectedPhoto == w->m_nSelectedPhoto && r->m_nGroupId == w->m_nGroupId &&
                 r->m_bFavorate == w->m_bFavorate);
    }
  }
  {
    directory_test::ServiceDoubles services;
    Model* book = Model::GetInstance();
    FUZZ_CHECK(book->MyGName2Id("All Contacts") == 0);
    FUZZ_CHECK(book->MyGName2Id("Blacklist") == 1);
    ContactGeneralItemData added;
    added.m_strDisplayName = "Fuzz \x01 added";
    added.m_strOfficeNumber = "1\r2";
    const bool fits = book->GetCurrentContactCount() < book->GetMaxContactCount();
    const int at = book->AddContact("All Contacts", added);
    if (fits) FUZZ_CHECK(at >= 0);
    fuzz_contacts::CheckReloadKeepsNames(*book);
  }
  return 0;
}
