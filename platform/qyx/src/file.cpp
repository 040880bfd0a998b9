/*
 * Reads, lists and replaces files. Paths are logical and go through RealPath before any system
 * call, except in ReadWholeFile and the helpers of the first unnamed namespace, which take real
 * ones. Saving ends in WriteFileAtomic, which fills a temporary file beside the target and renames
 * it into place, so a reader finds either the old content or the new. Lists of names are appended
 * to the caller's vector.
 */
#include "qyx/file.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "qyx/root.h"
#include "qyx/trace.h"

namespace qyx {
namespace {

// Process-wide and sticky: while it is true, each WriteFileAtomic call that gets as far as the
// rename returns false there.
std::atomic<bool> g_interruptBeforeRename{false};

// Whole content of a real path; false when it cannot be read.
bool ReadAll(const std::string& real, std::string& out) {
  struct stat st;
  if (::stat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  std::ifstream in(real, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// write() may take fewer bytes than asked: of 10000 bytes with 4096 taken, the loop goes on with
// 5904. With size 0 data is not touched and may be null.
bool WriteAllFd(int fd, const char* data, std::size_t size) {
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

std::string ParentOf(const std::string& path) {
  std::string::size_type slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// A rename is durable only once its folder is synced. Failure is ignored, since the new file is
// already in place by then.
void SyncFolder(const std::string& realDir) {
  int fd = ::open(realDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Recurses up to the nearest existing ancestor and creates folders on the way back: with only "/a"
// present, "/a/b/c" makes "/a/b" first.
bool MakeRealDirectories(const std::string& real) {
  if (real.empty()) return false;
  struct stat st;
  if (::stat(real.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  std::string parent = ParentOf(real);
  if (parent != real && parent != "." && !MakeRealDirectories(parent)) return false;
  // EEXIST is no failure: another thread or process may have made the folder since the stat above.
  // The last stat then checks that it is a folder.
  if (::mkdir(real.c_str(), 0755) != 0 && errno != EEXIST) return false;
  return ::stat(real.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRealDirectory(const std::string& real) {
  struct stat st;
  return ::stat(real.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

void SetAtomicWriteInterruptForTest(bool interrupt) { g_interruptBeforeRename = interrupt; }

bool MakeDirectories(const std::string& logicalPath) { return MakeRealDirectories(RealPath(logicalPath)); }

std::string JoinPath(const std::string& directory, const std::string& name) {
  std::string dir = directory;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  if (dir.empty()) return name;
  if (dir == "/") return "/" + name;
  return dir + "/" + name;
}

// Appends to what out already holds and ends with a '\0', so an empty out grows to the file size
// plus one. The terminator is added after a read error too; only a failed open leaves out
// untouched.
bool ReadWholeFile(const std::string& realPath, std::vector<char>* out) {
  std::FILE* f = std::fopen(realPath.c_str(), "rb");
  if (f == nullptr) return false;
  // A regular file is read straight into room for its size (and one byte
  // more, which tells that the end was reached); a file that grows while
  // it is read, or one of unknown size, gets more room as it comes.
  struct stat st;
  std::size_t expected = 0;
  if (::fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
    expected = static_cast<std::size_t>(st.st_size);
  std::size_t have = out->size();
  out->resize(have + expected + 1);
  for (;;) {
    if (have == out->size()) out->resize(have + 65536);
    const std::size_t want = out->size() - have;
    const std::size_t n = std::fread(out->data() + have, 1, want, f);
    have += n;
    if (n < want) break;  // the end (or an error)
  }
  out->resize(have);
  const bool ok = std::ferror(f) == 0;
  std::fclose(f);
  out->push_back('\0');
  return ok;
}

bool WriteFileAtomic(const std::string& logicalPath, const void* data, std::size_t size, int mode) {
  AtomicWriteOptions options;
  options.mode = mode;
  return WriteFileAtomic(logicalPath, data, size, options);
}

// No step before the rename touches the target, so every false return leaves its old content as it
// was.
bool WriteFileAtomic(const std::string& logicalPath, const void* data, std::size_t size,
                     const AtomicWriteOptions& options) {
  if (logicalPath.empty() || logicalPath.back() == '/' || (data == nullptr && size > 0)) {
    qyxWarningMessage(0, __FILE__, __LINE__, "WriteFileAtomic: invalid path or data");
    return false;
  }
  std::string real = RealPath(logicalPath);
  // rename() would replace a link itself, so the link is resolved before the folder and the
  // temporary name are derived from the path.
  if (options.followLinks) {
    // A link (or a chain of them) resolves to the file it points at; a
    // dangling one stays as it is and is replaced.
    if (char* resolved = ::realpath(real.c_str(), nullptr)) {
      real = resolved;
      ::free(resolved);
    }
  }
  const std::string folder = ParentOf(real);
  if (options.createFolders ? !MakeRealDirectories(folder) : !IsRealDirectory(folder)) {
    qyxTrace(1, "WriteFileAtomic: cannot create the folder of %s", logicalPath.c_str());
    return false;
  }
  const int mode = options.mode;
  // A negative mode keeps the permissions of the file being replaced, so a 0600 file stays 0600;
  // 0644 is left for a new one. The mask drops the file type bits from st_mode.
  mode_t bits = 0644;
  struct stat old;
  if (mode >= 0) {
    bits = static_cast<mode_t>(mode) & 07777;
  } else if (::stat(real.c_str(), &old) == 0) {
    if (!S_ISREG(old.st_mode)) {
      qyxTrace(1, "WriteFileAtomic: %s is not a regular file", logicalPath.c_str());
      return false;
    }
    bits = old.st_mode & 07777;
  }

  std::string name = real.substr(real.find_last_of('/') + 1);
  // Same folder as the target, because rename() works only within one file system. The leading dot
  // keeps a leftover out of ListDirectory unless hidden names are asked for.
  std::string temp = JoinPath(folder, "." + name + ".XXXXXX");
  std::vector<char> templ(temp.begin(), temp.end());
  templ.push_back('\0');
  int fd = ::mkstemp(templ.data());
  if (fd < 0) {
    qyxTrace(1, "WriteFileAtomic: cannot create a temporary file for %s (%s)", logicalPath.c_str(),
             std::strerror(errno));
    return false;
  }
  temp.assign(templ.data());
  // mkstemp creates the file with mode 0600, hence the fchmod, which the umask does not affect.
  // The fsync must come before the rename: otherwise a crash could leave the new name with
  // incomplete content.
  bool ok =
      WriteAllFd(fd, static_cast<const char*>(data), size) && ::fchmod(fd, bits) == 0 && ::fsync(fd) == 0;
  // Closed on failure as well, and checked because some file systems report a write error only
  // here.
  if (::close(fd) != 0) ok = false;
  if (!ok) {
    qyxTrace(1, "WriteFileAtomic: writing %s failed (%s)", logicalPath.c_str(), std::strerror(errno));
    ::unlink(temp.c_str());
    return false;
  }
  if (g_interruptBeforeRename) {
    // Simulated power loss: the temporary file stays, the old file is intact.
    qyxTrace(1, "WriteFileAtomic: interrupted before renaming %s", logicalPath.c_str());
    return false;
  }
  if (::rename(temp.c_str(), real.c_str()) != 0) {
    qyxTrace(1, "WriteFileAtomic: renaming onto %s failed (%s)", logicalPath.c_str(), std::strerror(errno));
    ::unlink(temp.c_str());
    return false;
  }
  SyncFolder(folder);
  return true;
}

// Matches are appended after whatever names holds and sorted only among themselves.
bool ListDirectory(const std::string& logicalDir, bool wantFolders, std::vector<std::string>& names,
                   bool includeHidden) {
  if (logicalDir.empty()) return false;
  const std::string real = RealPath(logicalDir);
  DIR* dir = ::opendir(real.c_str());
  if (dir == nullptr) return false;
  std::vector<std::string> found;
  while (struct dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (!includeHidden && name[0] == '.') continue;
    struct stat st;
    // stat follows links, so a link to a folder counts as a folder. Dangling links and entries
    // removed meanwhile are skipped.
    if (::stat(JoinPath(real, name).c_str(), &st) != 0) continue;
    if (wantFolders ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode)) found.push_back(name);
  }
  ::closedir(dir);
  std::sort(found.begin(), found.end());
  names.insert(names.end(), found.begin(), found.end());
  return true;
}

}  // namespace qyx

namespace QYX_MiscHelper {

bool pathFileExist(const char* path) {
  if (path == nullptr || *path == '\0') return false;
  struct stat st;
  return ::stat(qyx::RealPath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

long long pathFileSize(const char* path) {
  if (path == nullptr || *path == '\0') return -1;
  struct stat st;
  if (::stat(qyx::RealPath(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<long long>(st.st_size);
}

}  // namespace QYX_MiscHelper

namespace QYX_FileHelper {
namespace {

// Needs a valid code point, which FromUtf8 checks. Above 0xFFFF it becomes a surrogate pair:
// 0x1F600 less 0x10000 is 0xF600, whose upper bits give 0xD83D and lower ten 0xDE00.
void AppendUtf16(std::u16string& out, unsigned long cp) {
  if (cp >= 0x10000) {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(cp));
  }
}

// UTF-8 to UTF-16; a byte that does not start a valid sequence stands for
// itself (Latin-1), so no input is lost or rejected.
std::u16string FromUtf8(const std::string& in, std::size_t pos) {
  std::u16string out;
  out.reserve(in.size() - pos);
  while (pos < in.size()) {
    unsigned char c = static_cast<unsigned char>(in[pos]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    unsigned long cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    bool valid = extra >= 0 && pos + static_cast<std::size_t>(extra) < in.size();
    // Each continuation byte adds six bits: 0xC3 0xA9 starts as 3 and becomes 0xC0 | 0x29 = 0xE9.
    for (int i = 1; valid && i <= extra; ++i) {
      unsigned char d = static_cast<unsigned char>(in[pos + static_cast<std::size_t>(i)]);
      if ((d & 0xC0) != 0x80) valid = false;
      cp = (cp << 6) | (d & 0x3F);
    }
    if (valid) {
      // Smallest code point for each length. Overlong forms such as 0xC0 0x80, which decodes to 0,
      // fail here, as do surrogates.
      static const unsigned long kMin[] = {0, 0x80, 0x800, 0x10000};
      if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) valid = false;
    }
    // Only this one byte is used up, so a valid sequence right after it is still decoded.
    if (!valid) {
      out.push_back(static_cast<char16_t>(c));
      ++pos;
      continue;
    }
    AppendUtf16(out, cp);
    pos += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

}  // namespace

std::string qyxDumpTextFileA(const char* path) {
  std::string out;
  if (path == nullptr || *path == '\0' || !qyx::ReadAll(qyx::RealPath(path), out)) return std::string();
  return out;
}

std::u16string qyxDumpTextFileW(const char* path) {
  std::string raw = qyxDumpTextFileA(path);
  if (raw.size() >= 2) {
    unsigned char b0 = static_cast<unsigned char>(raw[0]), b1 = static_cast<unsigned char>(raw[1]);
    bool little = b0 == 0xFF && b1 == 0xFE;
    bool big = b0 == 0xFE && b1 == 0xFF;
    if (little || big) {
      std::u16string out;
      out.reserve(raw.size() / 2);
      // Starts after the two-byte mark; an odd last byte is dropped. Little-endian 41 00 gives
      // 0x0041.
      for (std::size_t i = 2; i + 1 < raw.size(); i += 2) {
        unsigned lo = static_cast<unsigned char>(raw[little ? i : i + 1]);
        unsigned hi = static_cast<unsigned char>(raw[little ? i + 1 : i]);
        out.push_back(static_cast<char16_t>(lo | (hi << 8)));
      }
      return out;
    }
  }
  std::size_t start = raw.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  return FromUtf8(raw, start);
}

bool qyxWriteBinFile(const char* path, const void* data, int size) {
  if (path == nullptr || *path == '\0' || size < 0 || (data == nullptr && size > 0)) {
    qyxWarningMessage(0, __FILE__, __LINE__, "qyxWriteBinFile: invalid arguments");
    return false;
  }
  return qyx::WriteFileAtomic(path, data, static_cast<std::size_t>(size));
}

}  // namespace QYX_FileHelper

namespace QYX_SubClass {

bool qyxFindFile(const char* directory, const char* pattern, std::vector<std::string>& list) {
  if (directory == nullptr || *directory == '\0' || pattern == nullptr) {
    qyxWarningMessage(0, __FILE__, __LINE__, "qyxFindFile: invalid arguments");
    return false;
  }
  std::vector<std::string> names;
  // Hidden files are fetched too, since FNM_PERIOD decides on them: "*" skips ".x", ".*" finds it.
  if (!qyx::ListDirectory(directory, false, names, true)) {
    qyxTrace(2, "qyxFindFile: cannot read the folder %s", directory);
    return false;
  }
  // No match is still success. Results keep the directory as given, so they are logical paths
  // again.
  for (const std::string& name : names)
    if (::fnmatch(pattern, name.c_str(), FNM_PERIOD) == 0) list.push_back(qyx::JoinPath(directory, name));
  return true;
}

}  // namespace QYX_SubClass
