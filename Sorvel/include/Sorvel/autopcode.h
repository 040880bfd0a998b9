#pragma once
// Auto-provision codes typed on the idle screen. Two kinds are recognised
// while the digits are dialled: the built-in enter code ("**274**"), which
// starts provisioning from the configured server, and the codes of
// /config/system/autop_code.cfg (sections "autoprovision1" to
// "autoprovision50", keys "code", "server_address", "user", "password",
// "Name", "AES", "MAC_AES"), each with its own server, credentials and keys.
// File codes count only while no account is usable.
//
// Answers of the matching calls: -1 the digits lead to no code, 0 they begin
// a code (keep dialling), 1 they are a complete code.
//
// Neither the dialled digits nor the codes nor the credentials are traced;
// the records are wiped before they are freed. GUI thread only; no lock.
#include <list>
#include <string>

// The record handed to the auto-provisioning process (620 bytes, every field
// a NUL-terminated text, values cut to fit).
struct autop_info {
  char user[100];            // "user"
  char password[100];        // "password"
  char server_address[256];  // "server_address"
  char name[100];            // "Name"
  char aes[32];              // "AES"
  char mac_aes[32];          // "MAC_AES"

  autop_info();
  // Zero all 620 bytes (not optimised away).
  void Wipe();
};
static_assert(sizeof(autop_info) == 620, "autop_info travels as a 620-byte payload");

// One code of the file with its record (owned).
struct Autop_data {
  Autop_data();
  ~Autop_data();  // wipes and frees the record
  Autop_data(const Autop_data&) = delete;
  Autop_data& operator=(const Autop_data&) = delete;

  std::string code;
  autop_info* info;
};

class CAutoPCodePaser {
 public:
  CAutoPCodePaser();
  ~CAutoPCodePaser();
  CAutoPCodePaser(const CAutoPCodePaser&) = delete;
  CAutoPCodePaser& operator=(const CAutoPCodePaser&) = delete;

  // Loads the code file (a missing or unreadable file leaves no file codes).
  void Init();
  // Wipes and deletes every entry and forgets the matched one.
  void Release();

  int MatchAutopEnterCode(const std::string& digits);
  int MatchAutoPCodePrefix(const std::string& digits);
  // The test for each dialled prefix: the built-in code first, then, while
  // no account is usable, the file codes.
  static int MatchAutoProvisionPrefix(const std::string& digits);

  // The record of the last complete file code; null when none.
  autop_info* GetMatchedAutopData();
  // True when the last complete code was a file code.
  bool IsEnterByCfgCode() const { return m_bEnterByCfgCode; }

 private:
  int m_nSectionCount;
  std::list<Autop_data*> m_listData;
  Autop_data* m_pMatched;
  bool m_bEnterByCfgCode;
};

// The parser of this process (constructed on first use, destroyed at exit).
CAutoPCodePaser& GetParserInstance();
