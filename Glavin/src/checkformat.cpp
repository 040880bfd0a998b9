// Input kinds: lengths and checks.
#include "Glavin/checkformat.h"

#include <QLineEdit>
#include <QRegularExpression>

namespace {

// The whole text must match (built anew on every call).
bool Whole(const char* pattern, const std::string& text) {
  // anchoredPattern wraps the whole pattern in one anchored group, so alternatives need no anchors
  // of their own. Each UTF-8 byte becomes one Latin-1 character here, so a non-ASCII letter is
  // matched as several characters.
  const QRegularExpression re(QRegularExpression::anchoredPattern(QString::fromLatin1(pattern)));
  return re.match(QString::fromLatin1(text.data(), static_cast<int>(text.size()))).hasMatch();
}

// An octet is 200-249, 250-255, or up to three digits starting with 0 or 1. "256" therefore fails,
// while leading zeros as in "007" pass.
const char kIPv4[] = "((2[0-4]\\d|25[0-5]|[01]?\\d\\d?)\\.){3}(2[0-4]\\d|25[0-5]|[01]?\\d\\d?)";

}  // namespace

bool CCheckFormat::IsValidServerName(const std::string& text) { return Whole("^[^:].*$", text); }
bool CCheckFormat::IsValidPassword(const std::string& text) { return Whole("[^:]*", text); }
bool CCheckFormat::IsValidAES(const std::string& text) { return Whole("[^:]*", text); }
bool CCheckFormat::IsValidIPv4(const std::string& text) { return Whole(kIPv4, text); }
bool CCheckFormat::IsValidNumber(const std::string& text) { return Whole("\\d+$", text); }
bool CCheckFormat::IsValidDTMF(const std::string& text) { return Whole("[0-9A-D\\*#]*", text); }

bool CCheckFormat::IsValidNetMask(const std::string& text) {
  return Whole(
      "(128|192|224|240|248|252|254|255)\\.(0\\.){2}0|255\\.(0|128|192|224|240|248|252|254)\\.0\\.0|"
      "255\\.255\\.(0|128|192|224|240|248|252|254)\\.0|255\\.255\\.255\\.(0|128|192|224|240|248|252|254)",
      text);
}

bool CCheckFormat::IsValidPort(const std::string& text) {
  // The digit check comes first because stoi throws on text without a number; five digits (at most
  // 99999) also fit an int. "00080" passes as 80, "0" and the empty text do not.
  if (!Whole("\\d{1,5}", text)) return false;
  const int value = std::stoi(text);
  return value >= 1 && value <= 65535;
}

bool CCheckFormat::IsValidServer(const std::string& text) {
  if (text.size() > 99) return false;
  // Text of digits and dots alone must be a full IPv4 address, so "1.2.3" cannot slip through as a
  // host name. Empty text also ends here and fails.
  if (Whole("[0-9.]*", text)) return IsValidIPv4(text);
  // Dot-separated labels, each starting and ending with a letter or digit: "a-b.c" passes, "-a.b"
  // and "a." do not.
  return Whole("[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*", text);
}

bool CCheckFormat::IsFormatValid(const QString& text, const EDIT_TYPE& type) {
  // Only this copy is trimmed; the caller's text keeps its outer blanks.
  const QByteArray utf8 = text.trimmed().toUtf8();
  const std::string s(utf8.constData(), static_cast<size_t>(utf8.size()));
  switch (static_cast<int>(type)) {
    case EDIT_TYPE_NAME:
      return IsValidName(s);
    case EDIT_TYPE_SERVER_NAME:
      return IsValidServerName(s);
    case EDIT_TYPE_PASSWORD:
      return IsValidPassword(s);
    case EDIT_TYPE_PHONE_NUMBER:
      return IsValidPhoneNumber(s);
    case EDIT_TYPE_IPV4:
      return IsValidIPv4(s);
    case EDIT_TYPE_PORT:
      return IsValidPort(s);
    case EDIT_TYPE_NETMASK:
      return IsValidNetMask(s);
    case EDIT_TYPE_SERVER:
      return IsValidServer(s);
    case EDIT_TYPE_DIAL:
      return IsValidDial(s);
    case EDIT_TYPE_MAIL:
      return IsValidMail(s);
    case EDIT_TYPE_NUMBER:
      return IsValidNumber(s);
    case EDIT_TYPE_DTMF:
      return IsValidDTMF(s);
    case EDIT_TYPE_URL:
      return IsValidURL(s);
    case EDIT_TYPE_AES:
      return IsValidAES(s);
    // A kind without a case accepts any text.
    default:
      return true;
  }
}

int CCheckFormat::MaxLength(EDIT_TYPE type) {
  // Indexed by the numeric value of the kind, so the order must follow EDIT_TYPE and the bound 13
  // must grow with the table.
  static const int kLengths[] = {99, 100, 32, 32, 15, 5, 15, 32, 32, 50, 3, 32, 512, 16};
  const int t = static_cast<int>(type);
  return (t >= 0 && t <= 13) ? kLengths[t] : -1;
}

void CCheckFormat::SetMaxLength(QLineEdit* edit, const EDIT_TYPE& type) {
  // A kind without a length leaves the edit's present limit alone.
  const int length = MaxLength(type);
  if (edit == nullptr || length < 0) return;
  edit->setMaxLength(length);
}
