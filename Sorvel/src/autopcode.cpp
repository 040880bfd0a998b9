/*
 * Loads provisioning codes and their credentials from a configuration file, and matches typed
 * digits against them and against a built-in enter code. Init fills a list of records that the
 * parser owns; matching then answers -1 for no match, 0 for a prefix and 1 for a full code. A full
 * file code also sets the matched record, which callers get as a pointer into the list, so that
 * pointer dies with the next Init or Release. Records are overwritten in memory before they are
 * freed.
 */
#include "Sorvel/autopcode.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "Account/accountmanager.h"
#include "qyx/ini.h"
#include "qyx/root.h"
#include "qyx/trace.h"

namespace {

const char kCodeFile[] = "/config/system/autop_code.cfg";
// The built-in enter code: two asterisks, three digits, two asterisks.
const char kEnterCode[] = "**274**";
const int kCodeBuffer = 256;

// Writes through a volatile pointer, because a plain memset just before the memory is freed may be
// optimised away.
void SecureZero(void* p, std::size_t n) {
  volatile unsigned char* b = static_cast<volatile unsigned char*>(p);
  while (n--) *b++ = 0;
}

void WipeString(std::string& s) {
  // clear() only resets the length, so the characters are overwritten first.
  if (!s.empty()) SecureZero(&s[0], s.size());
  s.clear();
}

// Reads a key into a field of `size` bytes, cut to fit and terminated.
void ReadField(REGISTRY_HANDLE reg, const char* key, char* field, std::size_t size) {
  std::string value = registryGetString(reg, key, "");
  // One byte is kept for the terminator: a 64-byte field takes at most 63 characters. A size of 0
  // would wrap around here.
  std::size_t n = value.size() < size - 1 ? value.size() : size - 1;
  std::memcpy(field, value.data(), n);
  field[n] = '\0';
  WipeString(value);
}

}  // namespace

autop_info::autop_info() { Wipe(); }

// Zeroes the whole object as raw bytes, so autop_info must hold plain data only; a std::string
// member would be corrupted.
void autop_info::Wipe() { SecureZero(this, sizeof *this); }

Autop_data::Autop_data() : info(new autop_info) {}

Autop_data::~Autop_data() {
  info->Wipe();
  delete info;
  WipeString(code);
}

CAutoPCodePaser::CAutoPCodePaser() : m_nSectionCount(50), m_pMatched(nullptr), m_bEnterByCfgCode(false) {}

CAutoPCodePaser::~CAutoPCodePaser() { Release(); }

void CAutoPCodePaser::Init() {
  // Dropping the old list first lets Init run again without duplicating records.
  Release();
  struct stat st;
  if (stat(qyx::RealPath(kCodeFile).c_str(), &st) == 0 && (st.st_mode & S_IROTH))
    qyxWarningMessage(0, __FILE__, __LINE__,
                      "auto provision code file is readable by every user; it holds credentials");
  PROFILE_HANDLE profile = profileOpen(kCodeFile);
  if (!profile) return;
  // Sections are numbered from 1 to 50, and a missing or codeless one is skipped, so gaps are
  // allowed.
  for (int i = 1; i <= m_nSectionCount; ++i) {
    char section[32];
    std::snprintf(section, sizeof section, "autoprovision%d", i);
    REGISTRY_HANDLE reg = registryOpen(profile, section);
    if (!reg) continue;
    char code[kCodeBuffer];
    registryGetString(reg, "code", code, kCodeBuffer, "");
    if (code[0] == '\0') continue;
    Autop_data* data = new Autop_data;
    data->code = code;
    SecureZero(code, sizeof code);
    autop_info* info = data->info;
    ReadField(reg, "server_address", info->server_address, sizeof info->server_address);
    ReadField(reg, "user", info->user, sizeof info->user);
    ReadField(reg, "password", info->password, sizeof info->password);
    ReadField(reg, "Name", info->name, sizeof info->name);
    ReadField(reg, "AES", info->aes, sizeof info->aes);
    ReadField(reg, "MAC_AES", info->mac_aes, sizeof info->mac_aes);
    m_listData.push_back(data);
  }
  profileClose(profile);
}

void CAutoPCodePaser::Release() {
  qyxTrace(3, "----------------release auto provision code");
  for (Autop_data* data : m_listData) delete data;
  m_listData.clear();
  m_pMatched = nullptr;
}

// For example "**2" gives 0, "**274**" gives 1, and "**5" or anything longer than seven characters
// gives -1.
int CAutoPCodePaser::MatchAutopEnterCode(const std::string& digits) {
  int result = -1;
  const std::size_t len = sizeof kEnterCode - 1;
  if (!digits.empty() && digits.size() <= len &&
      digits.compare(0, digits.size(), kEnterCode, digits.size()) == 0) {
    result = 0;
    if (digits.size() == len) {
      result = 1;
      m_bEnterByCfgCode = false;
    }
  }
  qyxTrace(3, "---------------MatchAutopEnterCode iResult = %d", result);
  return result;
}

int CAutoPCodePaser::MatchAutoPCodePrefix(const std::string& digits) {
  m_bEnterByCfgCode = false;
  // The digits may be a provisioning code: their count only.
  qyxTrace(3, "--------------auto provision matched num = (%d digits)", static_cast<int>(digits.size()));
  int result = -1;
  if (!digits.empty()) {
    m_pMatched = nullptr;
    for (Autop_data* data : m_listData) {
      // A code shorter than the digits compares unequal, so extra digits never match. The first
      // code that starts with the digits decides.
      if (data->code.compare(0, digits.size(), digits) != 0) continue;
      if (data->code.size() == digits.size()) {
        m_bEnterByCfgCode = true;
        m_pMatched = data;
        result = 1;
      } else {
        result = 0;
      }
      break;
    }
  }
  qyxTrace(3, "--------------MatchAutoPCodePrefix iResult = %d", result);
  return result;
}

int CAutoPCodePaser::MatchAutoProvisionPrefix(const std::string& digits) {
  CAutoPCodePaser& parser = GetParserInstance();
  // The enter code is tried first and works even when an account is usable.
  int result = parser.MatchAutopEnterCode(digits);
  if (result == 0 || result == 1) return result;
  // File codes work only while no account is usable.
  if (CAccountManager::GetInstance().GetUsableAccountCount() != 0) return -1;
  result = parser.MatchAutoPCodePrefix(digits);
  if (result == 0) return 0;
  if (result == 1 && parser.GetMatchedAutopData()) return 1;
  return -1;
}

autop_info* CAutoPCodePaser::GetMatchedAutopData() {
  if (!m_pMatched) {
    qyxTrace(3, "----------------no matched autop code");
    return nullptr;
  }
  return m_pMatched->info;
}

CAutoPCodePaser& GetParserInstance() {
  static CAutoPCodePaser parser;
  return parser;
}
