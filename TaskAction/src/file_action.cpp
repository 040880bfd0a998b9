#include "TaskAction/file_action.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <new>
#include <string>

#include "qyx/file.h"
#include "qyx/root.h"
#include "qyx/trace.h"

namespace NS_TA {

namespace {

// Closes a descriptor on every path out.
struct FdCloser {
  int fd;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

CFileAction::CFileAction(const std::string& path) : m_strFilePath(path) {}
CFileAction::~CFileAction() = default;

bool CFileAction::Exec() { return IsRead() ? Read() : Write(); }

bool CFileAction::ReadLocalFile() {
  if (m_strFilePath.empty()) {
    SetTaskActionErrorType(TA_FILE_PATH_EMPTY);
    return false;
  }
  const std::string real = qyx::RealPath(m_strFilePath);
  FdCloser file{::open(real.c_str(), O_RDONLY | O_CLOEXEC)};
  struct stat st;
  // Only regular files are read: a folder or a device is not a file here.
  if (file.fd < 0 || ::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    qyxTrace(2, "--TaskAction: can not open file %s", m_strFilePath.c_str());
    SetTaskActionErrorType(TA_FILE_OPEN_FAILED);
    return false;
  }
  if (st.st_size <= 0) {
    SetTaskActionErrorType(TA_FILE_EMPTY);
    return false;
  }
  std::string buffer;
  try {
    buffer.resize(static_cast<std::size_t>(st.st_size));
  } catch (const std::exception&) {
    SetTaskActionErrorType(TA_MEMORY_ERROR);
    return false;
  }
  std::size_t got = 0;
  while (got < buffer.size()) {
    ssize_t n = ::read(file.fd, &buffer[got], buffer.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the file shrank while being read: keep what is there
    got += static_cast<std::size_t>(n);
  }
  if (got == 0) {
    SetTaskActionErrorType(TA_FILE_EMPTY);
    return false;
  }
  buffer.resize(got);
  // The content is the text up to the first zero byte.
  std::size_t nul = buffer.find('\0');
  if (nul != std::string::npos) buffer.resize(nul);
  m_strFileContent.swap(buffer);
  SetTaskActionErrorType(TA_NO_ERROR);
  return true;
}

CLocalFileAction::CLocalFileAction(const std::string& path) : CFileAction(path) {
  SetRequestType(TA_REQUEST_LOCAL_FILE);
}

CLocalFileAction::~CLocalFileAction() = default;

bool CLocalFileAction::Exec() { return CFileAction::Exec(); }

bool CLocalFileAction::Read() { return ReadLocalFile(); }

bool CLocalFileAction::Write() {
  if (m_strFilePath.empty()) {
    SetTaskActionErrorType(TA_FILE_PATH_EMPTY);
    return false;
  }
  if (m_strFileContent.empty()) {
    SetTaskActionErrorType(TA_FILE_NOTHING_TO_WRITE);
    return false;
  }
  // Writing through a link replaces the file it points at, not the link; an
  // existing target keeps its permissions (a folder is refused); a missing
  // folder is not made.
  qyx::AtomicWriteOptions options;
  options.createFolders = false;
  options.followLinks = true;
  if (!qyx::WriteFileAtomic(m_strFilePath, m_strFileContent.data(), m_strFileContent.size(), options)) {
    qyxTrace(2, "--TaskAction: write file %s failed", m_strFilePath.c_str());
    SetTaskActionErrorType(TA_FILE_OPEN_FAILED);
    return false;
  }
  SetTaskActionErrorType(TA_NO_ERROR);
  return true;
}

}  // namespace NS_TA
