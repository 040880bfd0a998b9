// Which titles are translated.
#include "Glavin/titletranslate.h"

#include "ressic/ressic.h"
#include "shared/menu/menu_records.h"

namespace {

// The fixed part of a numbered sub-page pattern ("local_contact_x" gives
// "local_contact_").
std::string FixedPart(const char* pattern) {
  std::string text = pattern;
  // Removes a single trailing 'x' only; a pattern without one is kept whole.
  if (!text.empty() && text.back() == 'x') text.pop_back();
  return text;
}

const std::string kLocalContact = FixedPart(menuaction::kLocalContactPattern);
const std::string kRemotePhonebook = FixedPart(menuaction::kRemotePhonebookPattern);
const std::string kBroadSoftPhonebook = FixedPart(menuaction::kBroadSoftPhonebookPattern);
const std::string kBroadSoftCallLog = FixedPart(menuaction::kBroadSoftCallLogPattern);
const std::string kLdap = "ldap";

// These file names are compared with the whole action argument, so every character counts.
const std::string kRemoteContactFile = "remote_contact_list.xml";
const std::string kBroadSoftContactFile = "broadsoft_contact_list.xml";
const std::string kLdapContactFile = "ldpa_contact_list.xml";
const std::string kBroadSoftCallLogFile = "broadsoft_calllog_list.xml";

// Titles are compared exactly, including upper and lower case.
const std::string kTitleRemoteDir = "Remote DIR";
const std::string kTitleLdap = "LDAP";
const std::string kTitleBroadSoftPhoneBook = "BroadSoft PhoneBook";
const std::string kTitleLocalContacts = "Local Contacts";
const std::string kTitleGroupManager = "Group Manager";
const std::string kTitleFavorites = "Favorites";
const std::string kTitleBroadSoftCallLog = "Broadsoft CallLog";

// Finds the part anywhere in the text, not only at its start.
bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Decides from the action behind a title. The answer is true unless the action leads to one of the
// contact, phonebook, LDAP or call log pages singled out below, where the title may be a name that
// must stay as it is.
bool ByAction(const std::string& title, const std::string& action) {
  std::string verb;
  std::string argument;
  // An action that cannot be parsed says nothing about the title, so the title is translated.
  if (!Ressic_ParseActionInfo(&verb, &argument, action)) return true;
  if (verb == menuaction::kOpenSubPage) {
    if (Contains(argument, kLocalContact)) {
      // Only the five built-in contact groups have names to translate.
      const std::string group =
          argument.size() > kLocalContact.size() ? argument.substr(kLocalContact.size()) : "";
      // Compared as text, so "local_contact_3" gives true, while "local_contact_12" or a missing
      // number gives false.
      return group == "1" || group == "2" || group == "3" || group == "4" || group == "5";
    }
    // The title plays no part here: an argument containing one of these parts always gives false.
    return !(Contains(argument, kRemotePhonebook) || Contains(argument, kBroadSoftPhonebook) ||
             Contains(argument, kLdap) || Contains(argument, kBroadSoftCallLog));
  }
  if (verb == menuaction::kOpenDirectoryPage) {
    // For these three files only the standard title is translated. Another title on the same file,
    // such as a name given to one phonebook, gives false.
    if (argument == kRemoteContactFile) return title == kTitleRemoteDir;
    if (argument == kBroadSoftContactFile) return title == kTitleBroadSoftPhoneBook;
    if (argument == kLdapContactFile) return title == kTitleLdap;
    return true;
  }
  if (verb == menuaction::kOpenCallLogPage) {
    if (argument == kBroadSoftCallLogFile) return title == kTitleBroadSoftCallLog;
    return true;
  }
  return true;
}

}  // namespace

// The text type picks the rule. Menu items and action titles are judged by their action, call log
// and directory titles by a fixed list that ignores the action, and any other type is translated.
bool IsNeedTranslateByAction(TRAN_TEXT_TYPE type, const std::string& title, const std::string& action) {
  switch (static_cast<int>(type)) {
    case TRAN_TEXT_MENU_ITEM:
    case TRAN_TEXT_ACTION_TITLE:
      return ByAction(title, action);
    case TRAN_TEXT_CALLLOG_TITLE:
      return title == kTitleBroadSoftCallLog;
    case TRAN_TEXT_DIRECTORY_TITLE:
      return title == kTitleRemoteDir || title == kTitleLdap || title == kTitleBroadSoftPhoneBook ||
             title == kTitleLocalContacts || title == kTitleGroupManager || title == kTitleFavorites;
    default:
      return true;
  }
}
