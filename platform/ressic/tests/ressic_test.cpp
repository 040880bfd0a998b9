/*
 * Tests the window rule, the text helpers, the click actions and the folder listings, mostly
 * through tables of inputs and expected results. Where a call may be refused, the outputs are
 * preset to a marker, and the rows expect the marker back; this checks that refusal leaves them
 * alone. Lists are flattened to one text before comparison, which checks content, order and empty
 * pieces at once. The listing test creates its own files and folders first and then reads them
 * through the same logical paths.
 */
#include "ressic/ressic.h"

#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "testkit/temp_root.h"

namespace {

// Puts each entry in angle brackets, so an empty piece stays visible: a, an empty text and b give
// "<a><><b>", while an empty list gives "".
std::string Joined(const std::list<std::string>& l) {
  std::string out;
  for (const std::string& s : l) out += "<" + s + ">";
  return out;
}

// Reduces a comparison result to -1, 0 or 1, because the header promises only its sign.
int Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

}  // namespace

// The rows cover both sides of each edge: position 4 of 5 is the last row that can be asked for,
// position 5 is already refused. In the row (1, 2147483647, 16777215) the sum is 2147483648, one
// more than a 32-bit int holds, and must still be clipped to 16777215.
TEST(RessicWindow, RuleAtItsEdges) {
  struct Case {
    int fromIndex, count, total;
    bool ok;
    int from, to;
  } cases[] = {
      {0, 0, 5, true, 0, 5},  // count 0: the whole list
      {2, 0, 5, true, 2, 5},  // count 0 from a later position: the rest
      {0, 3, 5, true, 0, 3},
      {2, 3, 5, true, 2, 5},     // exactly to the end
      {2, 10, 5, true, 2, 5},    // clipped to the total
      {4, 1, 5, true, 4, 5},     // last row
      {5, 1, 5, false, -7, -7},  // from at the total: empty
      {6, 0, 5, false, -7, -7},  // from past the total
      {0, 0, 0, false, -7, -7},  // empty list, even for "everything"
      {0, 1, 0, false, -7, -7},
      {-1, 3, 5, false, -7, -7},                     // negative from
      {0, -1, 5, false, -7, -7},                     // negative count
      {0, 5, -1, false, -7, -7},                     // negative total
      {1, 2147483647, 16777215, true, 1, 16777215},  // no overflow near INT_MAX
      {2147483646, 2147483647, 2147483647, true, 2147483646, 2147483647},
  };
  for (const Case& c : cases) {
    // -7 is never a valid bound, so finding it afterwards proves that a refused call wrote
    // nothing.
    int from = -7, to = -7;
    EXPECT_EQ(Ressic_GetFromAndToIndex(&from, &to, c.fromIndex, c.count, c.total), c.ok)
        << c.fromIndex << "," << c.count << "," << c.total;
    EXPECT_EQ(from, c.from) << c.fromIndex << "," << c.count << "," << c.total;
    EXPECT_EQ(to, c.to) << c.fromIndex << "," << c.count << "," << c.total;
  }
  // The window itself is valid in both calls, so the null pointer alone must cause the refusal.
  int x = 0;
  EXPECT_FALSE(Ressic_GetFromAndToIndex(nullptr, &x, 0, 0, 5));
  EXPECT_FALSE(Ressic_GetFromAndToIndex(&x, nullptr, 0, 0, 5));
}

// In "a%b%" the inserted "%25" itself holds a '%'; searching it again would never finish.
// "$mac$mac" has two matches side by side, so the second begins exactly where the search resumes.
TEST(RessicText, TranslateReplacesEveryOccurrenceOnce) {
  struct Case {
    const char *text, *from, *to, *out;
  } cases[] = {
      {"a%b%", "%", "%25", "a%25b%25"},  // inserted text is not searched again
      {"1 POUND 2 POUND", "POUND", "#", "1 # 2 #"},
      {"$mac$mac", "$mac", "00-11", "00-1100-11"},
      {"aaa", "aa", "b", "ba"},  // left to right, no overlap
      {"Config:ring1.wav", "Config:", "/data/userdata/sound/", "/data/userdata/sound/ring1.wav"},
      {"abc", "", "x", "abc"},  // empty "from" changes nothing
      {"abc", "b", "", "ac"},
      {"", "a", "b", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Ressic_TranslateString(c.text, c.from, c.to), c.out) << c.text;
}

// The all-blank rows test the case where no character is left to keep, with mode 3 and with mode
// 1. "\t a \t" stays whole although it holds blanks, since trimming stops at the tab, which is not
// in the set.
TEST(RessicText, TrimByModeAndSet) {
  struct Case {
    const char* text;
    const char* chars;
    int mode;
    const char* out;
  } cases[] = {
      {"  a b  ", " ", 3, "a b"},     {"  a b  ", " ", 1, "a b  "}, {"  a b  ", " ", 2, "  a b"},
      {"  a b  ", " ", 0, "  a b  "}, {"     ", " ", 3, ""},        {"     ", " ", 1, ""},
      {"\t a \t", " ", 3, "\t a \t"},  // only the given set
      {"xyaxy", "xy", 3, "a"},        {"abc", "", 3, "abc"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Ressic_TrimString(c.text, c.chars, c.mode), c.out) << c.text << c.mode;
  // The blank between words would stay as well: only the ends are trimmed, here of all six
  // white-space characters.
  EXPECT_EQ(Ressic_TrimWhitespaceFromString(" \t\r\n SIP-T46 \r\n\v\f", 3), "SIP-T46");
  EXPECT_EQ(Ressic_TrimWhitespaceFromString("\t x ", 1), "x ");
}

// A text with k separators gives k + 1 pieces: " a " has two, at 0 and 2, and gives an empty
// piece, "a" and an empty piece. Pieces are not trimmed, so "a, b" keeps the blank before b.
TEST(RessicText, SplitKeepsEveryPiece) {
  struct Case {
    const char *text, *sep;
    bool ok;
    const char* out;
  } cases[] = {
      {"key=OK key=F1", " ", true, "<key=OK><key=F1>"},
      {"a  b", " ", true, "<a><><b>"},  // empty piece between two separators
      {" a ", " ", true, "<><a><>"},
      {"single", " ", true, "<single>"},
      {"a, b,,c", ",", true, "<a>< b><><c>"},
      {"a::b", "::", true, "<a><b>"},
      {"", " ", false, ""},
      {"abc", "", false, ""},
  };
  for (const Case& c : cases) {
    // A new list for every row, because the function appends and earlier pieces would otherwise
    // remain.
    std::list<std::string> list;
    EXPECT_EQ(Ressic_ParseStringBySeparator(&list, c.text, c.sep), c.ok) << c.text;
    EXPECT_EQ(Joined(list), c.out) << c.text;
  }
  std::list<std::string> kept{"old"};
  EXPECT_TRUE(Ressic_ParseStringBySeparator(kept, "x y", " "));
  EXPECT_EQ(Joined(kept), "<old><x><y>");  // appended, never emptied
  // The cast selects the pointer overload, the one that can be given a null list.
  EXPECT_FALSE(Ressic_ParseStringBySeparator(static_cast<std::list<std::string>*>(nullptr), "x", " "));
}

// "Carl" against "bob" shows that folding matters for order: the raw 'C' (67) is below 'b' (98),
// but 'c' (99) is above it. "[x" fixes the direction of the folding: '[' is 91, below 'a' (97) but
// above 'A' (65), so folding to upper case would reverse the result. In the case-sensitive row,
// start 2 reaches "Abc", and 'A' sorts before 'a'.
TEST(RessicText, CompareIgnoresAsciiCaseForPrefixAndOrder) {
  struct Case {
    const char *a, *b;
    int start, length;
    bool cs;
    int sign;
  } cases[] = {
      // prefix tests: (field, key, 0, length of key, false)
      {"Alice", "ali", 0, 3, false, 0},
      {"alice", "ALI", 0, 3, false, 0},
      {"Alice", "alx", 0, 3, false, -1},
      {"Al", "alice", 0, 5, false, -1},  // a field shorter than the key never matches
      {"5551234", "555", 0, 3, false, 0},
      {"", "", 0, 0, false, 0},
      {"abc", "", 0, 0, false, 0},  // the empty key is a prefix of everything
      // ordering: (a, b, 0, length of b, false) as less-than
      {"bob", "Carl", 0, 4, false, -1},
      {"Carl", "bob", 0, 3, false, 1},
      {"Bob", "Bo", 0, 2, false, 0},
      {"Bo", "Bob", 0, 3, false, -1},
      {"[x", "a", 0, 1, false, -1},  // '[' sorts before letters of either case
      // start inside a and the case-sensitive form
      {"xxAbc", "abc", 2, 3, false, 0},
      {"xxAbc", "abc", 2, 3, true, -1},
      {"abc", "abc", 0, 3, true, 0},
      {"abc", "bc", 9, 2, false, -1},    // start past the end: an empty part
      {"abc", "abc", -4, -1, false, 0},  // negative start and length: the whole text
  };
  for (const Case& c : cases)
    EXPECT_EQ(Sign(Ressic_StringCompare(c.a, c.b, c.start, c.length, c.cs)), c.sign) << c.a << " vs " << c.b;
}

TEST(RessicText, ConvertAndFormat) {
  EXPECT_EQ(Ressic_StringConvert("John SMITH 12#", 1), "john smith 12#");
  // Kind 7 is not defined, so the text must come back with its capitals.
  EXPECT_EQ(Ressic_StringConvert("AbC", 7), "AbC");
  EXPECT_EQ(Ressic_FormatString("%d Missed", 3), "3 Missed");
  EXPECT_EQ(Ressic_FormatString("%s%s", "/boot/", "bin/Pentrow.exx &"), "/boot/bin/Pentrow.exx &");
  // Long enough to show that the result is not cut at a fixed buffer size: 5000 characters plus
  // the two brackets.
  std::string big(5000, 'z');
  EXPECT_EQ(Ressic_FormatString("<%s>", big.c_str()), "<" + big + ">");
  EXPECT_EQ(Ressic_FormatString(nullptr), "");
}

// The verb ends at the first '(' and the argument at the last character. "OpenPage(a(b))" has the
// parenthesis at 8 and a length of 14, so the argument is 14 - 8 - 2 = 4 characters, "a(b)". A
// blank after the closing parenthesis or inside the verb is enough for a refusal.
TEST(RessicAction, ParseActionInfo) {
  struct Case {
    const char* action;
    bool ok;
    const char *verb, *arg;
  } cases[] = {
      {"OpenMenu(menu_list.xml)", true, "OpenMenu", "menu_list.xml"},
      {"OpenSubPage(call_log_1)", true, "OpenSubPage", "call_log_1"},
      {"OpenDynamic(directory)", true, "OpenDynamic", "directory"},
      {"EnterDial(123)", true, "EnterDial", "123"},
      {"OpenPage()", true, "OpenPage", ""},
      {"OpenPage(a(b))", true, "OpenPage", "a(b)"},
      {"OpenPage", false, "-", "-"},
      {"", false, "-", "-"},
      {"(x)", false, "-", "-"},
      {"OpenPage(x", false, "-", "-"},
      {"OpenPage(x) ", false, "-", "-"},
      {"Open Page(x)", false, "-", "-"},
  };
  for (const Case& c : cases) {
    // A dash is no possible result of the accepted rows, so it shows that a refused action left
    // both texts untouched.
    std::string verb = "-", arg = "-";
    EXPECT_EQ(Ressic_ParseActionInfo(&verb, &arg, c.action), c.ok) << c.action;
    EXPECT_EQ(verb, c.verb) << c.action;
    EXPECT_EQ(arg, c.arg) << c.action;
  }
  std::string v;
  EXPECT_FALSE(Ressic_ParseActionInfo(&v, nullptr, "A(b)"));
}

// "OpenSubPage(local_contact_12)" checks that all trailing digits are read: 12 - 1 = 11. With
// "item_x" the text "item_" is found at 9 in "line_key_item_3", but the '_' before it makes the
// name a longer one. "local_contact_1x" has no digits at its end, and the eleven digits of
// 99999999999 exceed the nine allowed.
TEST(RessicAction, IdByClickAction) {
  struct Case {
    const char *action, *pattern;
    int id;
  } cases[] = {
      {"local_contact_1", "local_contact_x", 0},
      {"OpenSubPage(local_contact_3)", "local_contact_x", 2},
      {"OpenSubPage(local_contact_12)", "local_contact_x", 11},
      {"OpenSubPage(remote_phonebook_1)", "remote_phonebook_x", 0},
      {"OpenSubPage(broadsoft_phonebook_6)", "broadsoft_phonebook_x", 5},
      {"OpenSubPage(call_log_5)", "call_log_x", 4},
      {"OpenSubPage(broadsoft_calllog_2)", "broadsoft_calllog_x", 1},
      {"OpenPage(account_2)", "account_x", 1},
      {"OpenSubPage(line_key_item_3)", "line_key_item_x", 2},
      {"OpenSubPage(line_key_item_3)", "item_x", -1},  // part of a longer name
      {"OpenSubPage(memory_key_item_3)", "line_key_item_x", -1},
      {"OpenSubPage(broadsoft_call_log_1)", "call_log_x", -1},
      {"OpenSubPage(local_contact_)", "local_contact_x", -1},   // no number
      {"OpenSubPage(local_contact_0)", "local_contact_x", -1},  // numbers count from 1
      {"OpenSubPage(local_contact_1x)", "local_contact_x", -1},
      {"OpenSubPage(local_contact_99999999999)", "local_contact_x", -1},
      {"OpenCallLogPage(local_call_log_list.xml)", "call_log_x", -1},
      {"", "call_log_x", -1},
      {"call_log_1", "call_log_", -1},  // pattern must end in x
      {"1", "x", -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Ressic_ParseIdByClickAction(c.action, c.pattern), c.id) << c.action << " / " << c.pattern;
}

// The setup mixes suffix case, a foreign suffix, hidden entries and a folder whose name ends in
// ".png", so that each exclusion has something to exclude. The row with the empty filter is the
// one that proves hidden files are dropped, since ".a.png.Ab12Cd" matches none of the suffixes
// anyway. ".png, .gif" needs the blank trimmed to find c.gif.
TEST(RessicListing, FilesBySuffixAndFolders) {
  testkit::WriteFile("/phone/resource/img/b.PNG", "x");
  testkit::WriteFile("/phone/resource/img/a.png", "x");
  testkit::WriteFile("/phone/resource/img/c.gif", "x");
  testkit::WriteFile("/phone/resource/img/notes.txt", "x");
  testkit::WriteFile("/phone/resource/img/.a.png.Ab12Cd", "x");  // unfinished write
  testkit::MakeDirs("/phone/resource/img/sub.png");              // a folder, not a file
  testkit::MakeDirs("/phone/resource/img/.hidden");

  struct Case {
    const char* filter;
    bool full;
    const char* out;
  } cases[] = {
      {".png,.jpg,.bmp,.gif", false, "<a.png><b.PNG><c.gif>"},
      {".png, .gif", true,
       "</phone/resource/img/a.png></phone/resource/img/b.PNG></phone/resource/img/c.gif>"},
      {"", false, "<a.png><b.PNG><c.gif><notes.txt>"},
      {".xml", false, ""},
  };
  for (const Case& c : cases) {
    std::list<std::string> list;
    // The folder is passed with a trailing slash, yet the full paths must contain a single one
    // before the name.
    EXPECT_TRUE(Ressic_FindFilesInDirectory(&list, "/phone/resource/img/", c.filter, c.full, false))
        << c.filter;
    EXPECT_EQ(Joined(list), c.out) << c.filter;
  }

  std::list<std::string> folders;
  EXPECT_TRUE(Ressic_FindDirectoryInDirectory(&folders, "/phone/resource/img/", true));
  EXPECT_EQ(Joined(folders), "</phone/resource/img/sub.png>");  // logical, no trailing slash
  // Needed because the listing appends; the entry from the first call would otherwise appear
  // again.
  folders.clear();
  EXPECT_TRUE(Ressic_FindDirectoryInDirectory(folders, "/phone/resource/img", false));
  EXPECT_EQ(Joined(folders), "<sub.png>");

  // Starts with an entry to prove that a folder that cannot be read neither adds to the list nor
  // empties it.
  std::list<std::string> none{"kept"};
  EXPECT_FALSE(Ressic_FindFilesInDirectory(&none, "/phone/missing", "", true, false));
  EXPECT_FALSE(Ressic_FindDirectoryInDirectory(&none, "/phone/missing", true));
  EXPECT_EQ(Joined(none), "<kept>");
  EXPECT_FALSE(
      Ressic_FindFilesInDirectory(static_cast<std::list<std::string>*>(nullptr), "/phone", "", true, false));
}

TEST(RessicText, RemoveInvalidCharKeepsTheDialSet) {
  // The fields are std::string because one input holds a null character: "\000" ends after three
  // octal digits, the '4' is a character of its own, and the explicit length 7 keeps what follows
  // the null.
  const struct {
    std::string in, out;
  } cases[] = {
      {"*68 100", "*68100"},
      {"+49 (30) 123-45.6_7#", "+4930123-45.6_7#"},
      {"park@evil.test;transport=tcp", "parkevil.testtransporttcp"},
      {"<sip:1\"00>?a&b=c/%20", "sip100abc20"},
      {std::string("1\n2\t3\0004", 7) + "\xc3\xa9", "1234"},
      {"", ""},
      {" @:;", ""},
  };
  for (const auto& c : cases) {
    // The function edits its argument in place, so each row works on a copy and the original stays
    // available for the message.
    std::string s = c.in;
    RemoveInvalidChar(s);
    EXPECT_EQ(c.out, s) << c.in;
  }
}
