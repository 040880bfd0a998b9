#pragma once
// File helpers of the base library.
//
// Every path given here is a logical device path (/config/..., /tmp/...); it
// is put under the root prefix (qyx::RealPath) only where the file is
// touched, and every path handed back (qyxFindFile) is logical again.
//
// Writes never damage the old file: the data goes to a temporary file in the
// same folder ("." + name + ".XXXXXX", hidden from the searches below), is
// flushed to the disk (fsync) and only then renamed over the old file. A
// write interrupted at any point leaves either the old or the new content.
#include <cstddef>
#include <string>
#include <vector>

namespace QYX_MiscHelper {

// True when a regular file (symbolic links followed) exists at the path;
// false for folders, missing files and a null path.
bool pathFileExist(const char* path);
inline bool pathFileExist(const std::string& path) { return pathFileExist(path.c_str()); }

// Size in bytes of the regular file at the path; -1 when there is none.
long long pathFileSize(const char* path);
inline long long pathFileSize(const std::string& path) { return pathFileSize(path.c_str()); }

}  // namespace QYX_MiscHelper

namespace QYX_FileHelper {

// The whole file as 8-bit text (bytes unchanged); empty when unreadable.
std::string qyxDumpTextFileA(const char* path);
inline std::string qyxDumpTextFileA(const std::string& path) { return qyxDumpTextFileA(path.c_str()); }

// The whole file as 16-bit text; empty when unreadable. A file beginning with
// a UTF-16 byte-order mark (FF FE little endian, FE FF big endian) is read as
// UTF-16; any other file is read as UTF-8 (a UTF-8 byte-order mark is
// dropped) and converted, a byte that is not valid UTF-8 standing for itself.
std::u16string qyxDumpTextFileW(const char* path);
inline std::u16string qyxDumpTextFileW(const std::string& path) { return qyxDumpTextFileW(path.c_str()); }

// Write size bytes as the whole new content of the file, atomically (see
// above); the folder is created when missing. False, with the old file left
// as it was, for a null path, a negative size, null data with a size above 0
// or any failure of the file system.
bool qyxWriteBinFile(const char* path, const void* data, int size);
inline bool qyxWriteBinFile(const std::string& path, const void* data, int size) {
  return qyxWriteBinFile(path.c_str(), data, size);
}

}  // namespace QYX_FileHelper

namespace QYX_SubClass {

// Search one folder (not its sub-folders) for regular files whose name
// matches the shell pattern ("sipAccount*.cfg", "*.GUI.*.lang"; '*', '?' and
// [...] as in the shell; a leading '.' is matched only by a '.' in the
// pattern). The full logical path of every match (folder, one '/', name) is
// appended to the list, in ascending byte order of the names; the list is
// not emptied first. False when an argument is null or the folder cannot be
// read; true otherwise, also when nothing matches.
bool qyxFindFile(const char* directory, const char* pattern, std::vector<std::string>& list);

// The same search into any list of strings that can append a text: a list
// with push_back (std::list, std::vector, ...) or the base library's node
// list (AppendValue/push_back, see list.h), whose strings are built from a
// const char*.
template <class List>
bool qyxFindFile(const char* directory, const char* pattern, List& list) {
  std::vector<std::string> found;
  if (!qyxFindFile(directory, pattern, found)) return false;
  for (const std::string& path : found) list.push_back(typename List::value_type(path.c_str()));
  return true;
}

}  // namespace QYX_SubClass

namespace qyx {

// Atomic whole-file write used by every writer of the system (the file helper
// above, the INI helpers, the configuration store). mode: the permission bits
// of the new file; -1 keeps those of the old file (0644 for a new one).
bool WriteFileAtomic(const std::string& logicalPath, const void* data, std::size_t size, int mode = -1);

// The same write with its choices spelt out. mode as above; createFolders:
// make the missing folders of the path (false: a missing folder fails the
// write); followLinks: when the path is a symbolic link, replace the file it
// points at and keep the link (false: the link itself is replaced).
struct AtomicWriteOptions {
  int mode = -1;
  bool createFolders = true;
  bool followLinks = false;
};
bool WriteFileAtomic(const std::string& logicalPath, const void* data, std::size_t size,
                     const AtomicWriteOptions& options);

// Test seam: while set, every atomic write stops after its temporary file has
// been written and flushed, just before the rename, as if the device lost
// power there: the temporary file is left behind, the old file is untouched
// and the write reports failure.
void SetAtomicWriteInterruptForTest(bool interrupt);

// Create a folder and its parents at a logical path (mode 0755). True when
// the folder exists afterwards.
bool MakeDirectories(const std::string& logicalPath);

// The names of the regular files (wantFolders false) or of the folders
// (true) in one logical folder, symbolic links followed, "." and ".." left
// out, hidden names (beginning with '.') only when asked for; in ascending
// byte order. Names are appended. False when the folder cannot be read.
bool ListDirectory(const std::string& logicalDir, bool wantFolders, std::vector<std::string>& names,
                   bool includeHidden = false);

// Join a logical folder and a name with exactly one '/'.
std::string JoinPath(const std::string& directory, const std::string& name);

// The whole file at a real path, appended to out and followed by a
// terminating zero (parsers that want a NUL-terminated buffer). False when
// it cannot be opened or read; out then holds what was read, zero-ended.
bool ReadWholeFile(const std::string& realPath, std::vector<char>* out);

}  // namespace qyx
