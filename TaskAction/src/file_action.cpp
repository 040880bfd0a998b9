#include "TaskAction/file_action.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <new>
#include <string>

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

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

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
  std::string real = qyx::RealPath(m_strFilePath);
  // Writing through a link replaces the file it points at, not the link.
  if (char* resolved = ::realpath(real.c_str(), nullptr)) {
    real = resolved;
    ::free(resolved);
  }

  // An existing target keeps its permissions; a folder is refused.
  mode_t mode = 0644;
  struct stat st;
  if (::stat(real.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) {
      qyxTrace(2, "--TaskAction: %s is not a file", m_strFilePath.c_str());
      SetTaskActionErrorType(TA_FILE_OPEN_FAILED);
      return false;
    }
    mode = st.st_mode & 07777;
  }

  std::string temp = real + ".XXXXXX";
  FdCloser file{::mkstemp(&temp[0])};
  if (file.fd < 0) {
    qyxTrace(2, "--TaskAction: can not open file %s", m_strFilePath.c_str());
    SetTaskActionErrorType(TA_FILE_OPEN_FAILED);
    return false;
  }
  bool ok = ::fchmod(file.fd, mode) == 0 &&
            WriteAll(file.fd, m_strFileContent.data(), m_strFileContent.size()) &&
            ::fsync(file.fd) == 0;
  int fd = file.fd;
  file.fd = -1;
  ok = (::close(fd) == 0) && ok;
  ok = ok && ::rename(temp.c_str(), real.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    qyxTrace(2, "--TaskAction: write file %s failed", m_strFilePath.c_str());
    SetTaskActionErrorType(TA_FILE_OPEN_FAILED);
    return false;
  }
  SetTaskActionErrorType(TA_NO_ERROR);
  return true;
}

}  // namespace NS_TA
