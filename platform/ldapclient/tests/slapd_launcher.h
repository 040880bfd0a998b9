#pragma once
// A real OpenLDAP server for tests, on 127.0.0.1 only (optionally also with
// TLS on a second port).
//
// Start() makes a private folder under $TMPDIR (or /tmp), writes a
// slapd.conf with one mdb database for the suffix, loads the base entries
// and the caller's LDIF with slapadd, and runs
//   /usr/sbin/slapd -h ldap://127.0.0.1:PORT/ -f slapd.conf -d 0
// in the foreground as a child on a free port. It returns once the server
// answers on that port (bounded wait). Stop() (and the destructor) ends the
// child and removes the folder.
//
// Access: the root DN and every entry with a userPassword may bind; anyone,
// anonymous clients too, reads everything but the passwords.
#include <sys/types.h>

#include <string>

namespace ldaptest {

class SlapdLauncher {
 public:
  explicit SlapdLauncher(std::string suffix = "dc=example,dc=com");
  ~SlapdLauncher();
  SlapdLauncher(const SlapdLauncher&) = delete;
  SlapdLauncher& operator=(const SlapdLauncher&) = delete;

  // Before Start: also listen with TLS (ldaps) on a second free port, with a
  // self-signed certificate for 127.0.0.1 made by the openssl tool.
  void EnableTls() { tls_ = true; }

  // Seeds the suffix entry, "ou=people,<suffix>" and then the LDIF (entries
  // separated by blank lines). False with a reason in *error (which holds
  // the server's log when it does not come up).
  bool Start(const std::string& ldif, std::string* error);
  void Stop();
  bool Running() const { return pid_ > 0; }

  int Port() const { return port_; }
  std::string Url() const;                  // "ldap://127.0.0.1:PORT"
  int TlsPort() const { return tlsPort_; }  // 0 without EnableTls
  // The server's certificate (its own issuer), to trust it in a client.
  std::string CertificateFile() const { return dir_.empty() || !tls_ ? "" : dir_ + "/cert.pem"; }
  const std::string& Suffix() const { return suffix_; }
  std::string RootDn() const { return "cn=admin," + suffix_; }
  // A password made fresh for each launch.
  const std::string& RootPassword() const { return rootPassword_; }
  // What slapd wrote to its standard output and error so far.
  std::string Log() const;

 private:
  bool WriteConfig(std::string* error);
  bool RunSlapadd(const std::string& ldif, std::string* error);
  bool Launch(std::string* error);
  bool MakeCertificate(std::string* error);

  std::string suffix_;
  std::string dir_;
  std::string rootPassword_;
  int port_ = 0;
  int tlsPort_ = 0;
  bool tls_ = false;
  pid_t pid_ = -1;
};

// A free TCP port on 127.0.0.1 (bound once and released), 0 on failure.
int FreeLoopbackPort();

}  // namespace ldaptest
