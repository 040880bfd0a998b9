#pragma once
// Ressic, the common helpers of the phone's libraries: texts (trimming,
// splitting, replacing, comparing, converting, formatting), click actions
// ("Verb(argument)" and numbered page names), paged windows, and folder
// listings.
//
// Folders are logical device paths, listed through qyx::RealPath; paths that
// come back are logical too. Lists are filled by appending: a list is never
// emptied here, callers pass the list they want filled. Every function
// refuses bad arguments (null pointers, negative numbers) with false, an
// empty text or a negative id, and never crashes on them.
#include <list>
#include <string>

// ---- Texts ---------------------------------------------------------------

// Every occurrence of `from` in `text` replaced by `to`, scanning left to
// right; replaced text is not searched again. An empty `from` changes nothing.
std::string Ressic_TranslateString(const std::string& text, const std::string& from, const std::string& to);

// Trim modes: 1 leading characters, 2 trailing characters, 3 both ends.
enum { RESSIC_TRIM_LEFT = 1, RESSIC_TRIM_RIGHT = 2, RESSIC_TRIM_BOTH = 3 };

// `text` without the characters of the set `chars` at the ends named by mode.
// An empty set or mode 0 returns the text unchanged.
std::string Ressic_TrimString(const std::string& text, const std::string& chars, int mode);

// The same with the white-space set: space, tab, line feed, carriage return,
// vertical tab and form feed.
std::string Ressic_TrimWhitespaceFromString(const std::string& text, int mode);

// Split `text` at every occurrence of `separator` and append the pieces in
// order; empty pieces (two separators in a row, a separator at an end) are
// kept. False, with nothing appended, for an empty separator or an empty text.
bool Ressic_ParseStringBySeparator(std::list<std::string>& list, const std::string& text,
                                   const std::string& separator);
bool Ressic_ParseStringBySeparator(std::list<std::string>* list, const std::string& text,
                                   const std::string& separator);

// Compare the part of `a` that begins at `start` and is `length` characters
// long (cut at the end of `a`) with the whole of `b`: 0 when equal, negative
// when the part sorts before `b`, positive after it. With `caseSensitive`
// false, which is what every caller of the system passes, ASCII letters are
// compared without regard to case, for sorting and for prefix tests alike:
// Ressic_StringCompare(field, key, 0, key.size(), false) == 0 means that the
// field begins with the key in any case. A negative start counts as 0, a
// negative length as "up to the end of a".
int Ressic_StringCompare(const std::string& a, const std::string& b, int start, int length,
                         bool caseSensitive);

// True when text begins with key, ASCII case ignored (the prefix test of the
// searches).
inline bool Ressic_StringBeginsWith(const std::string& text, const std::string& key) {
  return Ressic_StringCompare(text, key, 0, static_cast<int>(key.size()), false) == 0;
}

// Conversion kinds of Ressic_StringConvert.
enum { RESSIC_CONVERT_LOWER = 1 };

// `text` converted: kind 1 turns ASCII upper-case letters into lower case
// (search keys are converted so before they are compared). Any other kind
// returns the text unchanged, with a warning.
std::string Ressic_StringConvert(const std::string& text, int kind);

// printf-style formatting into a new text of any length; empty for a null
// format or an encoding error.
std::string Ressic_FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Removes, in place, every character that is not valid in a dialled
// number. The valid set, chosen once for every number the phone dials into
// a SIP address ("sip:<number>@<server>"): ASCII letters and digits (SIP user
// parts may be names), the dial codes' '*' and '#', '+' for international
// numbers, and '.', '-' and '_'. Everything else goes: blanks, control
// characters, bytes above 127 and the characters that would change the
// address ('@', ':', ';', '?', '&', '=', '<', '>', '/', '"', '%' ...).
void RemoveInvalidChar(std::string& number);

// ---- Click actions -------------------------------------------------------

// Split an action "Verb(argument)" into its verb and argument. The verb is the
// text before the first '(' and must be one or more letters, digits or '_';
// the action must end with ')'; the argument is everything in between (it may
// be empty or hold parentheses itself). False, with verb and argument left as
// they were, for any other text or a null pointer.
bool Ressic_ParseActionInfo(std::string* verb, std::string* argument, const std::string& action);

// The number of a numbered page, counted from 0. `pattern` is the page's fixed
// name with a final "x" standing for a number counted from 1
// ("local_contact_x", "account_x", "call_log_x"). The action matches when it
// ends with the pattern's fixed part followed by that number, alone or as the
// argument of a click action: "local_contact_3" and
// "OpenSubPage(local_contact_3)" give 2. The fixed part must start the action
// or follow a character other than a letter, digit or '_' (so "call_log_x"
// does not match "OpenSubPage(broadsoft_call_log_1)"). The result is n - 1;
// -1 when the action does not match, the number is missing, 0 or too large,
// or the pattern does not end in "x".
int Ressic_ParseIdByClickAction(const std::string& action, const std::string& pattern);

// ---- Paged windows -------------------------------------------------------

// The half-open window [from, to) of positions to deliver when a caller asks
// for `count` rows beginning at position `fromIndex` of a list of `total`
// rows:
//  - count 0 means every row from fromIndex on: [fromIndex, total);
//  - otherwise the window is [fromIndex, fromIndex + count) clipped to total;
//  - refused (false, from and to left as they were): a null pointer, a
//    negative fromIndex, count or total, and an empty window, that is
//    fromIndex at or past total (an empty list is always refused).
bool Ressic_GetFromAndToIndex(int* from, int* to, int fromIndex, int count, int total);

// ---- Folder listings -----------------------------------------------------

// Append the regular files of one folder (not its sub-folders) whose name ends
// in one of the comma-separated suffixes (".png,.jpg,.bmp,.gif"; compared
// without regard to ASCII case; an empty filter takes every file). With
// fullPath the entries are logical paths (the folder, one '/', the name),
// otherwise bare names. Names are in ascending byte order; hidden files (a
// name beginning with '.', such as the temporary files of an unfinished
// write) are left out. `reserved` has no effect: no caller needs a second
// option. False when the list is null or the folder cannot be read.
bool Ressic_FindFilesInDirectory(std::list<std::string>* list, const std::string& directory,
                                 const std::string& filter, bool fullPath, bool reserved);
bool Ressic_FindFilesInDirectory(std::list<std::string>& list, const std::string& directory,
                                 const std::string& filter, bool fullPath, bool reserved);

// Append the sub-folders of one folder, as logical paths without a trailing
// slash (fullPath) or as bare names; ascending byte order, hidden folders
// left out. False when the list is null or the folder cannot be read.
bool Ressic_FindDirectoryInDirectory(std::list<std::string>* list, const std::string& directory,
                                     bool fullPath);
bool Ressic_FindDirectoryInDirectory(std::list<std::string>& list, const std::string& directory,
                                     bool fullPath);

// ---- Contact files -------------------------------------------------------
// A contact file to import into the local address book is one of three XML
// formats, told apart by their top-level elements and attribute names:
//  0  "contactData" holding "groupinfo" and groups of contacts with
//     "sDisplayName" (also an empty "contactData" without any of the marks);
//  1  "contactData" holding groups with "sGroupName" and contacts with
//     "sLocalRename";
//  2  "root_group" / "root_contact" at the top level, or inside the wrapper
//     "omrik_contact".
// Paths are logical (put under the root prefix when the file is read).

enum {
  RESSIC_CONTACT_FILE_UNKNOWN = -1,  // unreadable, not well-formed or none of the three
  RESSIC_CONTACT_FILE_PRAGLE = 0,
  RESSIC_CONTACT_FILE_QUESSA = 1,
  RESSIC_CONTACT_FILE_RUVIK = 2,
};

// The format of the file (the whole file is parsed), or -1.
int Ressic_ParseContactFileType(const std::string& path);

// Codes of the capacity check (0: the file fits).
enum {
  RESSIC_CONTACT_FILE_FITS = 0,
  RESSIC_CONTACT_FILE_INVALID = 1,  // unreadable, malformed or of no known format
  RESSIC_CONTACT_FILE_TOO_MANY_GROUPS = 2,
  RESSIC_CONTACT_FILE_TOO_MANY_CONTACTS = 3,
  RESSIC_CONTACT_FILE_TOO_MANY_BLACKLIST = 4,
};

// Whether the file, imported into an emptied book, stays within the limits:
// maxGroups counts every group including the book's two fixed ones ("All
// Contacts", "Blacklist"), which the file's groups of those names reuse;
// maxContacts counts the contacts outside the Blacklist, maxBlacklist those
// inside it. Names are counted once (the book refuses a second contact or
// group of a name) and nameless entries not at all. A contact's unknown
// group name counts as a new group. Negative limits are refused (1).
int Ressic_CanContactFileImported(const std::string& path, int maxGroups, int maxContacts, int maxBlacklist);
