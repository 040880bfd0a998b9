// Which titles are translated, by kind, title and click action.
#include "Glavin/titletranslate.h"

#include <gtest/gtest.h>

namespace {

// Checks from a table whether a title gets translated. Under kind 0 the click action decides, and
// for the list pages the title has a say too; kinds 2 and 3 go by the title, and the rows of kinds
// 7 and -1 expect translation whatever the title.
struct Case {
  int type;
  const char* title;
  const char* action;
  bool translated;
};

}  // namespace

TEST(TitleTranslate, Table) {
  // Rows sharing an action show where the title matters: with remote_contact_list.xml, "Remote
  // DIR" is translated and "Company" is not. The contact number is matched as a whole, not by its
  // first digit: local_contact_1 is translated, local_contact_12 is not.
  const Case cases[] = {
      {0, "Group", "OpenSubPage(local_contact_3)", true},
      {0, "Group", "OpenSubPage(local_contact_1)", true},
      {0, "Group", "OpenSubPage(local_contact_5)", true},
      {0, "Family", "OpenSubPage(local_contact_6)", false},
      {0, "Family", "OpenSubPage(local_contact_12)", false},
      {0, "Family", "OpenSubPage(local_contact_)", false},
      {1, "Family", "OpenSubPage(local_contact_12)", false},
      {0, "Remote DIR", "OpenSubPage(remote_phonebook_1)", false},
      {0, "Ours", "OpenSubPage(broadsoft_phonebook_2)", false},
      {0, "LDAP", "OpenSubPage(my_ldap_book)", false},
      {0, "Logs", "OpenSubPage(broadsoft_calllog_1)", false},
      {0, "Settings", "OpenSubPage(setting_basic)", true},
      {0, "Remote DIR", "OpenDirectoryPage(remote_contact_list.xml)", true},
      {0, "Company", "OpenDirectoryPage(remote_contact_list.xml)", false},
      {0, "BroadSoft PhoneBook", "OpenDirectoryPage(broadsoft_contact_list.xml)", true},
      {0, "Enterprise", "OpenDirectoryPage(broadsoft_contact_list.xml)", false},
      {0, "LDAP", "OpenDirectoryPage(ldpa_contact_list.xml)", true},
      {0, "Corp", "OpenDirectoryPage(ldpa_contact_list.xml)", false},
      {0, "Contacts", "OpenDirectoryPage(local_contact_list.xml)", true},
      {0, "Broadsoft CallLog", "OpenCallLogPage(broadsoft_calllog_list.xml)", true},
      {0, "Hosted", "OpenCallLogPage(broadsoft_calllog_list.xml)", false},
      {0, "History", "OpenCallLogPage(local_log)", true},
      {0, "Dial", "EnterDial(123)", true},
      {0, "Plain", "not a click action", true},
      {0, "Plain", "", true},
      {2, "Broadsoft CallLog", "", true},
      {2, "BroadSoft CallLog", "", false},  // case-sensitive
      {2, "Local", "", false},
      {3, "Remote DIR", "", true},
      {3, "LDAP", "", true},
      {3, "BroadSoft PhoneBook", "", true},
      {3, "Local Contacts", "", true},
      {3, "Group Manager", "", true},
      {3, "Favorites", "", true},
      {3, "", "", false},
      {3, "Company", "", false},
      {7, "", "OpenSubPage(remote_phonebook_1)", true},
      {-1, "Company", "", true},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, so one run reports each failing row, and the
  // message tells which row it was.
  for (const Case& c : cases)
    EXPECT_EQ(IsNeedTranslateByAction(static_cast<TRAN_TEXT_TYPE>(c.type), c.title, c.action), c.translated)
        << c.type << " / " << c.title << " / " << c.action;
}
