#pragma once
// Reading and writing the two files of the local address book.
#include <tinyxml.h>

#include <list>
#include <string>

#include "Directory/contact_general_model.h"

namespace NS_DIRECTORY {

extern const char kContactDataDir[];   // "/config/data/"
extern const char kGroupFileName[];    // "contact_group_list.xml"
extern const char kContactFileName[];  // "contact_list.xml"
// Largest contact file read or written (the writer refuses to write more).
extern const long kMaxContactFileSize;
extern const char kAllContacts[];  // "All Contacts", the name of group 0
extern const char kBlacklist[];    // "Blacklist", the name of group 1

// Reads a book file (at most kMaxContactFileSize bytes) as
// qyx::ReadTinyXmlText does: the text is UTF-8, checked, and followed by
// spare NUL bytes. A file declaring an encoding other than UTF-8 is read as
// ISO-8859-1 and converted; *encoding is the one TinyXML parses the text
// with. False when missing (*missing set), unreadable, too large or refused.
// The start-up load and the background reload read both files with it.
bool ReadBookText(const std::string& path, std::string* text, bool* missing, TiXmlEncoding* encoding);

// The order in which the book takes the groups read from a group file: the
// fixed groups 0 and 1 first, with their fixed names (*renamed tells
// whether one had another), then the others, each part in file order.
// A missing fixed group is added after the file's fixed ones, before the
// others, so a group of another id holding "All Contacts" or "Blacklist" is
// the one left out as a taken name. Returns the first of the others.
std::list<CContactGeneralModel::GroupData>::iterator FixedGroupsFirst(
    std::list<CContactGeneralModel::GroupData>* groups, bool* renamed);

enum ContactFileStatus {
  CONTACT_FILE_OK = 0,
  CONTACT_FILE_MISSING = 1,
  CONTACT_FILE_DAMAGED = 2,  // exists, but cannot be parsed or lacks its root
};

// Read with TinyXML, in document order. Paths are logical.
ContactFileStatus ReadGroupFile(const std::string& path, std::list<CContactGeneralModel::GroupData>* out);
// The contact file is read one record at a time when its text has the
// usual shape (the whole document is never built); any other text is read
// as one document, with the same contacts or the same refusal either way.
// wholeDocument asks for the one-document read; *byRecords tells which was
// used (both for tests).
ContactFileStatus ReadContactFile(const std::string& path, std::list<CContactGeneralModel::ItemData>* out,
                                  bool wholeDocument = false, bool* byRecords = nullptr);

// The seed group file (five groups), written with TinyXML.
bool WriteSeedGroupFile(const std::string& path);

// Written with RapidXml's printer, atomically. False when not written (the
// old file is then as it was). The book writes its own lists; the background
// save action writes the copies it holds.
bool WriteGroupFile(const std::string& path, const CContactGeneralModel::GroupList& groups);
bool WriteContactFile(const std::string& path, const CContactGeneralModel::ContactList& contacts);
bool WriteGroupFile(const std::string& path, const std::list<CContactGeneralModel::GroupData>& groups);
bool WriteContactFile(const std::string& path, const std::list<CContactGeneralModel::ItemData>& contacts);

// A ring or picture path between the files' hidden form and the real one.
std::string HiddenToReal(const std::string& hidden, int kind);
std::string RealToHidden(const std::string& real, int kind);

// Move a damaged file aside (path + ".bad", or ".bad.<n>" when that name is
// taken) so that nothing overwrites it. The new logical path, empty on failure.
std::string MoveFileAside(const std::string& path);

}  // namespace NS_DIRECTORY
