#pragma once
// XML files of the base library: a document read from and written to a file.
//
// Paths are logical device paths (/config/..., /phone/...); they are put
// under the root prefix (qyx::RealPath) only where the file is opened.
// Loading refuses files over kMaxXmlFileSize and documents nested deeper
// than kMaxXmlDepth, with a trace; the text is checked and made valid UTF-8
// first (qyx/xmlinput.h), and a document without declaration that is not
// UTF-8 is read as ISO-8859-1, so that what is saved again loads again. Saving is atomic: the text goes to a
// temporary file in the same folder, is flushed to disk, then renamed over
// the target, so a reader sees the old file or the new one, never a part.
#include "qyx/xmlinput.h"
#include "qyx/xmltree.h"

namespace QYX_FileHelper {

constexpr long kMaxXmlFileSize = 4L * 1024 * 1024;
constexpr int kMaxXmlDepth = qyx::kMaxXmlNesting;

class xmlFile : public xmlDocument {
 public:
  xmlFile() = default;
  ~xmlFile() override;

  // Reads and parses the file; non-zero when parsed. On failure the tree is
  // empty. The path is kept for SaveToFile.
  int LoadFromFile(const char* path);

  // Writes the document (with its declaration, or a UTF-8 one when it was
  // read without) to the path, or to the path it was loaded from when path
  // is null; non-zero when written. A declaration read from a damaged file
  // (not of the plain form version/encoding/standalone) is written as a
  // clean one. A document whose text would not load back as this tree (up
  // to white space and empty or neighbouring texts) is not written: 0, a
  // trace, the file stays as it was.
  int SaveToFile(const char* path = nullptr);

  const char* GetFilePath() const { return m_strFilePath; }

 private:
  xmlString m_strFilePath;
};

}  // namespace QYX_FileHelper
