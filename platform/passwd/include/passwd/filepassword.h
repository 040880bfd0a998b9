#pragma once
// The password file (/config/data/htpasswd): one "user:hash" entry a line.
//
// Only salted slow hashes in crypt(3) form are accepted: SHA-512 crypt
// ("$6$...") and yescrypt ("$y$..."). Any other entry - a plain-text
// password, an old DES or MD5 hash, a line without ':' - is refused: it
// never matches and it is dropped when the file is saved again. Empty
// passwords are refused both ways. Hashes are compared in constant time.
// Neither user names nor passwords are traced.
//
// This is the real password-file class. The device stand-in (drimmel) has
// a recording class of the same name in the global namespace; this one
// lives in the namespace qyxpasswd so both can be linked into one process.
//
// Paths are logical device paths, put under the root prefix where the file
// is read or written.
#include <map>
#include <string>

namespace qyxpasswd {

// Largest password file that is read (bytes); a larger file counts as empty.
constexpr long kMaxPasswordFileSize = 64L * 1024;

class filePassword {
 public:
  // Reads the entries of the file at path (none when it is missing,
  // unreadable or too large).
  explicit filePassword(const std::string& path);

  // Non-zero when the user has an accepted hash and the password matches it.
  int IsRightUserPassword(const std::string& user, const std::string& password) const;
  // Sets the user's password in this object as a new SHA-512 crypt hash with
  // a random salt; 0, or -1 for an empty password, a user name that is empty
  // or holds ':' or a line break, or a hashing failure.
  int SetUserPassword(const std::string& user, const std::string& password);
  // Stores this object's accepted entries as the file at path (atomically,
  // mode 0600); 0, or -1 for an empty path or a failed write.
  int SaveToFile(const std::string& path);

  // Number of accepted entries (refused lines are not counted).
  std::size_t GetUserCount() const { return users_.size(); }

 private:
  std::string path_;
  std::map<std::string, std::string> users_;  // user -> crypt(3) hash
};

// True for a hash this class accepts ("$6$" SHA-512 crypt or "$y$"
// yescrypt, in crypt(3)'s alphabet).
bool IsAcceptedHash(const std::string& hash);

}  // namespace qyxpasswd
