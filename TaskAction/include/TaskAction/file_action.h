#pragma once
// File actions: a path and a content string, read or written by Exec()
// according to the read flag.
#include <string>

#include "TaskAction/taskaction.h"

namespace NS_TA {

class CFileAction : public CTaskAction {
 public:
  explicit CFileAction(const std::string& path);
  ~CFileAction() override;

  // IsRead() ? Read() : Write()
  bool Exec() override;
  virtual bool Read() = 0;
  virtual bool Write() = 0;

  const std::string& GetFilePath() const { return m_strFilePath; }
  void SetFilePath(const std::string& path) {
    if (m_strFilePath != path) m_strFilePath = path;
  }
  const std::string& GetFileContent() const { return m_strFileContent; }
  void SetFileContent(const std::string& content) {
    if (m_strFileContent != content) m_strFileContent = content;
  }

 protected:
  // Reads the local file at m_strFilePath (a logical path) into the content.
  // Result codes: 0, 42 empty path, 43 not openable, 45 empty, 40 no memory.
  // The content is the file's text up to its first zero byte. On failure the
  // content is left as it was.
  bool ReadLocalFile();

  std::string m_strFilePath;
  std::string m_strFileContent;
};

// Read or write a local file (request type 1). The path is logical (/config,
// /tmp ...) and put under the root prefix when the file is touched.
class CLocalFileAction : public CFileAction {
 public:
  explicit CLocalFileAction(const std::string& path);
  ~CLocalFileAction() override;

  bool Exec() override;
  // 0 success; 42 empty path; 43 cannot be opened; 45 empty file; 40 no memory.
  bool Read() override;
  // 0 success; 42 empty path; 44 empty content (file untouched); 43 the file
  // could not be created or written. The new content is written to a
  // temporary file beside the target and renamed over it, so a failed write
  // leaves an existing file as it was.
  bool Write() override;
};

}  // namespace NS_TA
