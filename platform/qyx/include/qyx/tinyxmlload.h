#pragma once
// TinyXML documents read safely: every TinyXML parse of the system goes
// through these two functions instead of TiXmlDocument::LoadFile or Parse.
//
// The text is prepared first (qyx::PrepareXmlText: UTF-8 made valid, the
// nesting bounded, markup that parsers could read differently refused) and
// handed to TinyXML in a buffer with spare NUL bytes after its end. Reading
// a file also turns CR LF and a lone CR into LF, as TinyXML's own file
// loading does; a CR that must survive is written as "&#13;".
#include <tinyxml.h>

#include <string>

#include "qyx/xmlfile.h"
#include "qyx/xmlinput.h"

namespace qyx {

// Parses the text into doc. False when the text is refused (trace naming
// what) or TinyXML reports an error (doc->Error() is then set).
bool ParseTinyXml(TiXmlDocument* doc, std::string text, const char* what);

enum XmlFileRead {
  XML_FILE_READ = 0,
  XML_FILE_MISSING = 1,     // no such file
  XML_FILE_UNREADABLE = 2,  // not a regular file, a read error, or over the size bound
};

// Reads a whole file (logical path, under the root prefix) of at most
// maxSize bytes into *text.
XmlFileRead ReadXmlFileText(const std::string& logicalPath, std::string* text,
                            long maxSize = QYX_FileHelper::kMaxXmlFileSize);

// The first half of LoadTinyXmlFile: reads the file, turns its line ends
// into LF and prepares the text as ParseTinyXml does, followed by spare NUL
// bytes (counted in its size): text->c_str() is then ready for TinyXML.
// False (*missing set when there is no file, text empty) as LoadTinyXmlFile.
bool ReadTinyXmlText(const std::string& logicalPath, std::string* text,
                     long maxSize = QYX_FileHelper::kMaxXmlFileSize, bool* missing = nullptr);

// The second half: parses a text made ready by ReadTinyXmlText into doc.
// False with a trace when TinyXML reports an error. The encoding is
// TinyXML's (by default taken from the text's BOM or declaration).
bool ParseReadyTinyXml(TiXmlDocument* doc, const std::string& text, const char* what,
                       TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING);

// Reads the file and parses it as ParseTinyXml does. False when missing
// (*missing set), unreadable, too large, refused or not well-formed.
bool LoadTinyXmlFile(TiXmlDocument* doc, const std::string& logicalPath,
                     long maxSize = QYX_FileHelper::kMaxXmlFileSize, bool* missing = nullptr);

}  // namespace qyx
