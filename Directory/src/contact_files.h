#pragma once
// Reading and writing the two files of the local address book.
#include <list>
#include <string>

#include "Directory/contact_general_model.h"

namespace NS_DIRECTORY {

extern const char kContactDataDir[];   // "/config/data/"
extern const char kGroupFileName[];    // "contact_group_list.xml"
extern const char kContactFileName[];  // "contact_list.xml"
// Largest contact file read or written (the writer refuses to write more).
extern const long kMaxContactFileSize;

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
