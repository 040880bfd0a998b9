#pragma once
// Checks and lengths of the input kinds (EDIT_TYPE) of text fields: the
// maximum number of characters a field accepts and whether its text may be
// stored. Checks are regular expressions matched against the whole text.
// All static; GUI thread or any thread (no shared state).
#include <QString>
#include <string>

#include "Glavin/edittype.h"

class QLineEdit;

class CCheckFormat {
 public:
  // Trims surrounding white space, then applies the kind's check; kinds
  // without a check (and values outside 0 to 14) answer true.
  static bool IsFormatValid(const QString& text, const EDIT_TYPE& type);
  // The kind's maximum length; nothing for a null edit or a kind without
  // one (14 and values outside 0 to 13).
  static void SetMaxLength(QLineEdit* edit, const EDIT_TYPE& type);
  // The kind's maximum length; -1 when it has none.
  static int MaxLength(EDIT_TYPE type);

  // The checks: no trimming here.
  static bool IsValidName(const std::string&) { return true; }
  // Not empty and not starting with ":".
  static bool IsValidServerName(const std::string& text);
  // No ":" (the empty text included).
  static bool IsValidPassword(const std::string& text);
  static bool IsValidPhoneNumber(const std::string&) { return true; }
  // Four dotted parts of 0 to 255, one to three digits each.
  static bool IsValidIPv4(const std::string& text);
  // One to five digits of value 1 to 65535 (leading zeros allowed).
  static bool IsValidPort(const std::string& text);
  // A contiguous mask from 128.0.0.0 to 255.255.255.254.
  static bool IsValidNetMask(const std::string& text);
  // Under 100 characters: an IPv4 address, or a host name of labels of
  // letters, digits and "-" (none starting or ending with "-") joined by
  // "."; a text of digits and dots only must be an IPv4 address.
  static bool IsValidServer(const std::string& text);
  static bool IsValidDial(const std::string&) { return true; }
  static bool IsValidMail(const std::string&) { return true; }
  // One or more decimal digits.
  static bool IsValidNumber(const std::string& text);
  // Digits, A to D, "*" and "#" (the empty text included).
  static bool IsValidDTMF(const std::string& text);
  static bool IsValidURL(const std::string&) { return true; }
  // No ":" (the empty text included).
  static bool IsValidAES(const std::string& text);
};
