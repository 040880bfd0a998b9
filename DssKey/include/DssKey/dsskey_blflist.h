#pragma once
// The presence list of a list subscription: a resource list (content type
// "application/rlmi+xml") followed by one dialog-information document
// ("application/dialog-info+xml") per monitored resource. The parts are
// found by text search; each is parsed on its own with TinyXML through the
// base library's bounded entry, so a part nested too deeply or otherwise
// refused changes nothing.
#include <list>
#include <string>

#include "TaskAction/file_action.h"

// One list entry.
struct BLF_DATE {
  std::string label;      // display name ("BLF List" when the resource has none)
  std::string value;      // user part of the resource URI, at most 127 characters
  std::string extension;  // "ext=" of the dialog's second local identity
  char status = 3;        // 0 idle, 1 ringing, 2 talking, 3 unknown
};

class CBLFListParse {
 public:
  CBLFListParse() = default;
  ~CBLFListParse() { Release(); }
  CBLFListParse(const CBLFListParse&) = delete;
  CBLFListParse& operator=(const CBLFListParse&) = delete;

  // False (nothing read, not even the dialog parts) when the body has no
  // list part; true otherwise. A null body is no list.
  bool Parse(const char* body);
  BLF_DATE* GetInfo(int n) const;
  // The first entry with exactly this value; end() when none.
  std::list<BLF_DATE*>::const_iterator GetElement(const std::string& value) const;
  std::list<BLF_DATE*>::const_iterator end() const { return m_entries.end(); }
  bool IfFullList() const { return m_bFullList; }
  int Count() const { return static_cast<int>(m_entries.size()); }
  // "confirmed" 2; "terminated", "idle" 0; "proceeding", "early" 1; any
  // other text 3 (exact, case-sensitive).
  static int Translate(const std::string& state);
  void Release();

 private:
  void ParseListDocument(const std::string& text);
  void ParseStatusDocument(const std::string& text);

  std::list<BLF_DATE*> m_entries;
  bool m_bFullList = true;
};

// The user part of a SIP URI text: after "sip:" up to the first "@" (or the
// end), at most 127 characters; a list alias "sip:~~rl~F~" prefix is
// skipped. Empty when the text does not start with "sip:".
std::string DssKey_SipUserPart(const std::string& uri);

// The parse of one presence-list body on a general worker: the body text is
// handed over as the action's path (text mode), moved into its content on
// the worker and parsed there; the receiver reads the parser afterwards.
class CLocalFileOperation : public NS_TA::CLocalFileAction {
 public:
  CLocalFileOperation(const std::string& body, bool textMode)
      : CLocalFileAction(body), m_bTextMode(textMode) {}
  // Text mode only; false for a body without a list part.
  bool Read() override;
  void SetBLFListLine(int accountId) { m_iAccountId = accountId; }
  int GetBLfListLine() const { return m_iAccountId; }
  CBLFListParse* GetBLFListParse() { return &m_parse; }
  bool ParsedList() const { return m_bParsed; }

 private:
  bool m_bTextMode;
  int m_iAccountId = -1;
  bool m_bParsed = false;
  CBLFListParse m_parse;
};

// The body of a presence-list message: lParam 0 the extra data itself,
// otherwise the extra data names the file that holds it, read only when it
// is a regular file (not a link) directly in /tmp of at most 4 MiB, and
// deleted after reading when lParam is 1. False (trace) for no body, an
// empty one or a refused file, which is then left as it is.
bool DssKey_GetBLFListBody(long lParam, const char* extra, int extraSize, std::string* body);
