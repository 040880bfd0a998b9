/*
 * Parses the password file once, in the constructor, into the map users_; checks, changes and
 * saves then work on that map alone. A later edit of the file is therefore not seen by an existing
 * object, and a new password reaches the disk only through SaveToFile. Loading and setting both
 * pass IsAcceptedHash before they store, so the map holds accepted hashes only. The class takes no
 * lock: callers must keep changes apart from other calls on the same object.
 */
#include "passwd/filepassword.h"

#include <crypt.h>

#include <cstring>
#include <memory>

#include "qyx/file.h"
#include "qyx/trace.h"

namespace qyxpasswd {

namespace {

// '=' occurs in settings such as "rounds=5000"; ':' and blanks are left out, so an accepted hash
// cannot break the line format.
bool IsCryptChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '/' ||
         c == '$' || c == '=';
}

// Equal texts, in a time that depends on the lengths only.
bool ConstantTimeEqual(const std::string& a, const std::string& b) {
  std::size_t n = a.size() > b.size() ? a.size() : b.size();
  // The length difference is noted here because the loop pads the shorter text with zeros, which
  // alone would make "ab" equal to "ab\0".
  volatile unsigned char diff = a.size() == b.size() ? 0 : 1;
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    diff = static_cast<unsigned char>(diff | (x ^ y));
  }
  return diff == 0;
}

// crypt(3) of the password with the setting (a full hash or a salt); empty
// when libcrypt refuses.
std::string Hash(const std::string& password, const std::string& setting) {
  std::unique_ptr<crypt_data> data(new crypt_data());
  const char* out = crypt_r(password.c_str(), setting.c_str(), data.get());
  // libcrypt reports failure as null or as a text beginning with '*'; the '$' test catches both.
  // The copy is needed because out points into data, which is wiped next.
  std::string result = out && out[0] == '$' ? std::string(out) : std::string();
  // Clear the copies of the password libcrypt kept in its scratch area.
  volatile char* p = reinterpret_cast<volatile char*>(data.get());
  // Written through a volatile pointer, since plain writes to memory about to be freed may be
  // optimised away.
  for (std::size_t i = 0; i < sizeof(crypt_data); ++i) p[i] = 0;
  return result;
}

// A valid hash used for unknown users, so that they take as long as known
// ones.
const std::string& DummyHash() {
  static const std::string dummy = Hash("unknown-user", "$6$qyxpasswddummy$");
  return dummy;
}

}  // namespace

bool IsAcceptedHash(const std::string& hash) {
  // Keeps a bare setting such as "$6$abc$" (7 characters) from passing as a hash.
  if (hash.size() < 20) return false;
  if (hash.compare(0, 3, "$6$") != 0 && hash.compare(0, 3, "$y$") != 0) return false;
  for (char c : hash)
    if (!IsCryptChar(c)) return false;
  return true;
}

filePassword::filePassword(const std::string& path) : path_(path) {
  long long size = QYX_MiscHelper::pathFileSize(path);
  if (size < 0) {
    qyxTrace(2, "filePassword: no password file [%s]", path.c_str());
    return;
  }
  // The limit itself is still read: 65536 bytes pass, 65537 do not.
  if (size > kMaxPasswordFileSize) {
    qyxTrace(1, "filePassword: password file [%s] is over %ld bytes, not read", path.c_str(),
             kMaxPasswordFileSize);
    return;
  }
  std::string text = QYX_FileHelper::qyxDumpTextFileA(path);
  std::size_t start = 0;
  int lineNo = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    ++lineNo;
    // Without this, the '\r' of a CRLF file would end up in the hash and have it refused.
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
      line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::size_t colon = line.find(':');
    if (colon == 0 || colon == std::string::npos) {
      qyxTrace(1, "filePassword: line %d of [%s] is not an entry, refused", lineNo, path.c_str());
      continue;
    }
    std::string user = line.substr(0, colon);
    // Further fields are cut off: "bob:$6$s$h:note" has colons at 3 and 10, so 10 - 3 - 1 = 6
    // characters, "$6$s$h", are taken.
    std::size_t hashEnd = line.find(':', colon + 1);
    std::string hash =
        line.substr(colon + 1, hashEnd == std::string::npos ? std::string::npos : hashEnd - colon - 1);
    if (!IsAcceptedHash(hash)) {
      qyxTrace(1, "filePassword: line %d of [%s] holds no SHA-512 or yescrypt hash, entry refused", lineNo,
               path.c_str());
      continue;
    }
    users_.emplace(user, hash);  // the first entry of a user counts
  }
}

int filePassword::IsRightUserPassword(const std::string& user, const std::string& password) const {
  auto it = users_.find(user);
  bool known = it != users_.end();
  const std::string& stored = known ? it->second : DummyHash();
  // Empty passwords never match; the hash is still computed to keep the
  // time the same.
  std::string computed = Hash(password.empty() ? std::string("x") : password, stored);
  bool equal = !computed.empty() && ConstantTimeEqual(computed, stored);
  // The known flag is needed even after a match: the dummy hash has a password of its own, which
  // would otherwise admit any unknown name.
  return known && !password.empty() && equal ? 1 : 0;
}

int filePassword::SetUserPassword(const std::string& user, const std::string& password) {
  if (password.empty()) {
    qyxTrace(1, "filePassword: empty password refused");
    return -1;
  }
  // A name "a:b" would be read back as user "a", and a line break would start another entry.
  if (user.empty() || user.find_first_of(":\r\n") != std::string::npos) {
    qyxTrace(1, "filePassword: user name refused");
    return -1;
  }
  char salt[CRYPT_GENSALT_OUTPUT_SIZE];
  // With no random bytes passed in, libcrypt draws them from the system; count 0 selects its
  // default cost.
  if (!crypt_gensalt_rn("$6$", 0, nullptr, 0, salt, sizeof(salt))) {
    qyxTrace(1, "filePassword: no salt for a new hash");
    return -1;
  }
  std::string hash = Hash(password, salt);
  if (!IsAcceptedHash(hash)) {
    qyxTrace(1, "filePassword: hashing failed");
    return -1;
  }
  // Replaces an existing hash, and is reached only after every check, so a failed call leaves the
  // old password valid.
  users_[user] = hash;
  return 0;
}

int filePassword::SaveToFile(const std::string& path) {
  if (path.empty()) return -1;
  std::string text;
  // Entries come out in the map's order of user names; comment lines of the loaded file are not
  // kept.
  for (const auto& u : users_) text += u.first + ":" + u.second + "\n";
  if (!qyx::WriteFileAtomic(path, text.data(), text.size(), 0600)) {
    qyxTrace(1, "filePassword: cannot write [%s]", path.c_str());
    return -1;
  }
  return 0;
}

}  // namespace qyxpasswd
