#pragma once
// Import of contact files into the local address book, and its export.
//
// A file to import is exchanged through /config/data/contact_xported.xml
// (the default path). Three formats are read: two older ones (CXPortPragle,
// CXPortQuessa) and the current one (CXPortRuvik), which is also what an
// export writes. Everything runs on the GUI thread, directly on the book.
//
// An import parses the whole file before it touches the book: a file that
// cannot be read, is not well-formed or lacks its format's top-level
// element changes nothing (in memory or on disk) and gives 1. Ring and
// picture paths read from a file are kept only when they name a file
// directly in one of the media folders of their kind (a hidden path with a
// bare file name, or a real path that lies there once "." and ".." are
// resolved and links followed); any other path is stored empty.
#include <memory>
#include <string>

namespace NS_DIRECTORY {

// Result codes of the imports and the export.
enum {
  XPORT_OK = 0,
  XPORT_INVALID_FILE = 1,  // type unknown, unreadable, malformed, root missing
  XPORT_NO_OBJECT = 7,     // current format with an empty path; no export object
  XPORT_RELOADING = 12,    // the background reload runs
  XPORT_NO_MODEL = 17,     // the address book does not exist
};

struct XPortDocument;  // a parsed contact file

class CXPortBase {
 public:
  CXPortBase() = default;
  virtual ~CXPortBase();
  CXPortBase(const CXPortBase&) = delete;
  CXPortBase& operator=(const CXPortBase&) = delete;

  // The whole import: capacity check (with check), then the file is parsed;
  // only a readable file of this format empties the book (contacts without
  // keepContacts, groups - down to the two fixed ones - without keepGroups)
  // and is read into it; both lists are then marked dirty (saved, 1720).
  // 12 while the background reload runs; nothing is changed then.
  virtual int Import(const char* path, bool keepContacts, bool keepGroups, bool check);
  // Reads the file into the book as it is (no emptying, nothing marked dirty):
  // this format's Parse, then its Read.
  virtual int Import(const char* path) { return ParseAndRead(path); }

  // The book written in the current format: 0, 1 without a book or when the
  // file could not be written.
  int Export(const char* path);
  void BeforeImport(bool keepContacts, bool keepGroups);
  void AfterImport();

 protected:
  // Reads and parses the file and checks this format's top-level element:
  // 0, or the format's code (nothing is changed).
  virtual int Parse(const char* path, XPortDocument* doc) = 0;
  // Puts a parsed file into the book.
  virtual int Read(const XPortDocument& doc) = 0;
  // Parse and Read.
  int ParseAndRead(const char* path);
};

class CXPortPragle : public CXPortBase {
 protected:
  int Parse(const char* path, XPortDocument* doc) override;
  int Read(const XPortDocument& doc) override;
};

class CXPortQuessa : public CXPortBase {
 protected:
  int Parse(const char* path, XPortDocument* doc) override;
  int Read(const XPortDocument& doc) override;
};

class CXPortRuvik : public CXPortBase {
 protected:
  int Parse(const char* path, XPortDocument* doc) override;
  int Read(const XPortDocument& doc) override;
};

class XPortFactory {
 public:
  // "/config/data/contact_xported.xml"
  static const std::string& DefaultPath();
  // A null or empty path is the default path. The format is told by
  // Ressic_ParseContactFileType; 1 for none of the three.
  static int ImportByPath(const char* path, bool keepContacts, bool keepGroups, bool check);
  static int ExportToPath(const char* path);
  // An import or export request of the configuration class 38 (lParam the
  // operation: 0 and 3 replace, 1 export, 2 append, 4 replace after the
  // capacity check, others nothing), with its traces; 12 while the
  // background reload runs, otherwise the result, and 1720 after a 0.
  static int RunRequest(int operation);
};

// The path kept from an imported file: the real path of hidden or real
// `text` when it names a file directly in a folder of `kind`, else "".
std::string XPortCheckedPath(const std::string& text, int kind);

}  // namespace NS_DIRECTORY
