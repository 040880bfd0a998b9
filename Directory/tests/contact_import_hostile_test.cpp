// Hostile contact files and values: an import never puts into the book what
// its files cannot hold, the writer never writes what its reader refuses,
// and a value with CR, a NUL or invalid UTF-8 survives a save and a restart
// (as written) without costing the other contacts.
#include <gtest/gtest.h>

#include <string>

#include "contact_import.h"
#include "qyx/trace.h"
#include "qyx/xmlinput.h"
#include "test_helpers.h"

using namespace directory_test;
using NS_DIRECTORY::XPortFactory;

namespace {

const char kXport[] = "/config/data/contact_xported.xml";

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

std::string Ruvik(const std::string& contact, const std::string& group = "Imported") {
  return "<?xml version='1.0' encoding='utf-8' ?>\n<root_group><group display_name=\"" + group +
         "\"/></root_group>\n<root_contact><contact display_name=\"" + contact +
         "\" office_number=\"5\" group_id_name=\"" + group + "\"/></root_contact>\n";
}

class HostileImport : public ::testing::Test {
 protected:
  void SetUp() override {
    testkit::WriteFile(kGroupFile,
                       "<root_group><group id_name='0' display_name='All Contacts' read_only='1'/>"
                       "<group id_name='1' display_name='Blacklist' read_only='1'/></root_group>");
    testkit::WriteFile(kContactFile,
                       "<root_contact><contact display_name='Ann' office_number='8'/>"
                       "<contact display_name='Bob' office_number='9'/></root_contact>");
    services.reset(new ServiceDoubles());
    book = Model::GetInstance();
    ASSERT_EQ(ContactNames(*book), "Ann|Bob");
  }
  void TearDown() override {
    Model::ReleaseInstance();
    services.reset();
  }
  void Restart() {
    Model::ReleaseInstance();
    book = Model::GetInstance();
  }
  std::unique_ptr<ServiceDoubles> services;
  Model* book = nullptr;
};

}  // namespace

TEST_F(HostileImport, AppendOfAHostileFileIsRefusedAndTheBookSurvivesARestart) {
  struct Case {
    const char* name;
    std::string file;
  } cases[] = {
      {"invalid UTF-8 in a name", Ruvik("Eve\xE0")},
      {"invalid UTF-8 in a group name", Ruvik("Eve", "G\xFF")},
      {"lead byte at the end", Ruvik("Eve") + "\xF0"},
      {"quote trick", "<root_contact><1\">" + Repeat("<a>", 65000)},
      {"deep nesting", "<root_contact>" + Repeat("<contact>", 70000)},
  };
  for (const Case& c : cases) {
    testkit::WriteFile(kXport, c.file);
    qyx::TraceClear();
    EXPECT_EQ(XPortFactory::RunRequest(2), NS_DIRECTORY::XPORT_INVALID_FILE) << c.name;  // append
    EXPECT_EQ(ContactNames(*book), "Ann|Bob") << c.name;
    EXPECT_EQ(GroupNames(*book), "All Contacts|Blacklist") << c.name;
    Restart();
    EXPECT_EQ(ContactNames(*book), "Ann|Bob") << c.name;
    EXPECT_TRUE(qyx::IsValidUtf8(testkit::ReadFile(kContactFile))) << c.name;
  }
  // A replacing import of such a file does not empty the book either.
  testkit::WriteFile(kXport, Ruvik("Eve\xE0"));
  EXPECT_EQ(XPortFactory::RunRequest(0), NS_DIRECTORY::XPORT_INVALID_FILE);
  EXPECT_EQ(ContactNames(*book), "Ann|Bob");
}

TEST_F(HostileImport, FileDeclaringLatin1IsConvertedAndLoadsAgain) {
  testkit::WriteFile(
      kXport,
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<root_group><group display_name=\"K\xF6ln\"/>"
      "</root_group><root_contact><contact display_name=\"J\xFCrgen\" group_id_name=\"K\xF6ln\"/>"
      "</root_contact>");
  EXPECT_EQ(XPortFactory::RunRequest(2), 0);
  Restart();
  EXPECT_EQ(ContactNames(*book), "Ann|Bob|J\xC3\xBCrgen");
  EXPECT_EQ(GroupNames(*book), "All Contacts|K\xC3\xB6ln|Blacklist");
}

TEST_F(HostileImport, ValuesTheFilesCannotHoldAsIsStillSaveAndLoad) {
  // CR survives as a character reference; a NUL ends the value as the
  // reader would; invalid UTF-8 is written repaired; nothing else is lost.
  ASSERT_GE(book->AddContact("All Contacts", Contact("Cr", "1\r2", "3\r\n4")), 0);
  ASSERT_GE(book->AddContact("All Contacts", Contact(std::string("Nul\0tail", 8), "7")), 0);
  ASSERT_GE(book->AddContact("All Contacts", Contact("Odd\xE0", "8")), 0);
  const std::string file = testkit::ReadFile(kContactFile);
  EXPECT_NE(file.find("1&#13;2"), std::string::npos) << file;
  EXPECT_EQ(file.find('\r'), std::string::npos);
  EXPECT_EQ(file.find('\0'), std::string::npos);
  EXPECT_TRUE(qyx::IsValidUtf8(file));

  Restart();
  EXPECT_EQ(ContactNames(*book), "Ann|Bob|Cr|Nul|Odd\xEF\xBF\xBD");
  const Model::ItemData* cr = FindContact(*book, "Cr");
  ASSERT_NE(cr, nullptr);
  EXPECT_EQ(cr->m_strOfficeNumber, "1\r2");
  EXPECT_EQ(cr->m_strMobileNumber, "3\r\n4");

  // The export writes the same way and imports back, also what the book
  // holds from before the restart.
  ASSERT_GE(book->AddContact("All Contacts", Contact("Late\xE0", "9")), 0);
  EXPECT_EQ(XPortFactory::RunRequest(1), 0);
  EXPECT_TRUE(qyx::IsValidUtf8(testkit::ReadFile(kXport)));
  EXPECT_EQ(testkit::ReadFile(kXport).find('\r'), std::string::npos);
  EXPECT_EQ(XPortFactory::RunRequest(0), 0);
  cr = FindContact(*book, "Cr");
  ASSERT_NE(cr, nullptr);
  EXPECT_EQ(cr->m_strOfficeNumber, "1\r2");
  EXPECT_NE(FindContact(*book, "Late\xEF\xBF\xBD"), nullptr);
}
