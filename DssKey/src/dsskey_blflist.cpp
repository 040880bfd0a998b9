/*
 * Turns a BLF-list notification into entries of user part, label, status and extension.
 * DssKey_GetBLFListBody first obtains the text, from the message itself or from a file in /tmp.
 * CBLFListParse then reads the list document, which creates the entries, and after it the dialog
 * documents, which only fill in entries already there. Both passes reduce their addresses with
 * DssKey_SipUserPart, and that common form is what joins a status to its entry.
 */
#include "DssKey/dsskey_blflist.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <tinyxml.h>
#include <unistd.h>

#include <cstring>

#include "qyx/root.h"
#include "qyx/tinyxmlload.h"
#include "qyx/trace.h"
#include "qyx/xmlfile.h"

namespace {

constexpr std::size_t kMaxUserPart = 127;
const char kListType[] = "application/rlmi+xml";
const char kDialogType[] = "application/dialog-info+xml";

std::string Text(const TiXmlElement* e) {
  const char* t = e != nullptr ? e->GetText() : nullptr;
  return t != nullptr ? t : "";
}

}  // namespace

// "sip:1001@host" gives "1001", and so does "sip:1001", as without an "@" the whole rest is taken.
// Another prefix, "SIP:" in capitals included, gives an empty string, and a longer user part is
// cut to 127 characters.
std::string DssKey_SipUserPart(const std::string& uri) {
  // "sip:%[^@]": at least one character that is not "@".
  if (uri.compare(0, 4, "sip:") != 0) return "";
  std::size_t from = 4;
  if (uri.size() > from && uri[from] == '@') {
    if (uri.compare(0, 11, "sip:~~rl~F~") != 0) return "";
    from = 11;
  }
  const std::size_t at = uri.find('@', from);
  std::string user = uri.substr(from, at == std::string::npos ? std::string::npos : at - from);
  if (user.size() > kMaxUserPart) user.resize(kMaxUserPart);
  return user;
}

// The results are the CN_BLF_STATUS codes: "early" gives 1 (ringing), "confirmed" 2 (talking),
// "idle" 0. The comparison is exact, and an unavailable and an unrecognised state both end as 3,
// differing only in the trace.
int CBLFListParse::Translate(const std::string& state) {
  if (state == "confirmed") return 2;
  if (state == "terminated" || state == "idle") return 0;
  if (state == "proceeding" || state == "early") return 1;
  if (state == "unavailable") {
    qyxTrace(2, "[DSSKEY]CBLFListParse:unavailable status:%s", state.c_str());
  } else {
    qyxTrace(2, "[DSSKEY]CBLFListParse:Unkown status string:%s", state.c_str());
  }
  return 3;
}

// The list owns its entries, so pointers from GetInfo and iterators from GetElement are invalid
// after this.
void CBLFListParse::Release() {
  for (BLF_DATE* e : m_entries) delete e;
  m_entries.clear();
}

BLF_DATE* CBLFListParse::GetInfo(int n) const {
  if (n < 0 || n >= Count()) return nullptr;
  auto it = m_entries.begin();
  std::advance(it, n);
  return *it;
}

// A linear search in list order: of two entries with the same value the earlier one is returned.
std::list<BLF_DATE*>::const_iterator CBLFListParse::GetElement(const std::string& value) const {
  for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
    if ((*it)->value == value) return it;
  }
  return m_entries.end();
}

// Searches the multipart body as plain text, without using its boundaries. The answer is true as
// soon as a list part with its closing tag was found, even when its XML or that of a dialog part
// is then rejected.
bool CBLFListParse::Parse(const char* body) {
  if (body == nullptr) return false;
  const std::string text(body);
  const std::size_t type = text.find(kListType);
  if (type == std::string::npos) return false;
  const std::size_t start = text.find("<?xml", type);
  if (start == std::string::npos) return false;
  const std::size_t close = text.find("</list>", start);
  if (close == std::string::npos) return false;
  ParseListDocument(text.substr(start, close + std::strlen("</list>") - start));

  std::size_t from = 0;
  const std::size_t typeLength = std::strlen(kDialogType);
  while ((from = text.find(kDialogType, from)) != std::string::npos) {
    const std::size_t xml = text.find("<?xml", from);
    if (xml == std::string::npos) {
      qyxTrace(2, "[DSSKEY] NULL == lpContent");
      break;
    }
    const std::size_t end = text.find("</dialog-info>", xml);
    if (end != std::string::npos)
      ParseStatusDocument(text.substr(xml, end + std::strlen("</dialog-info>") - xml));
    // Resumes 27 characters after this "<?xml" and not at the closing tag. If this document lacks
    // its closing tag, the search above runs into the next part, which is still found on its own
    // here.
    from = xml + typeLength;
  }
  return true;
}

void CBLFListParse::ParseListDocument(const std::string& text) {
  TiXmlDocument doc;
  if (!qyx::ParseTinyXml(&doc, text, "BLF list")) return;
  const TiXmlElement* list = doc.RootElement();
  if (list == nullptr || std::strcmp(list->Value(), "list") != 0) return;
  // Only the exact text "true" drops the old entries. With another value or no attribute they
  // stay, and the resources below are added behind them.
  const char* full = list->Attribute("fullState");
  if (full != nullptr && std::strcmp(full, "true") == 0) {
    qyxTrace(2, "[DSSKEY]:BLF list-Set all Key");
    m_bFullList = true;
    Release();
  } else {
    qyxTrace(2, "[DSSKEY]:BLF list-Only Update");
    m_bFullList = false;
  }
  for (const TiXmlElement* r = list->FirstChildElement("resource"); r != nullptr;
       r = r->NextSiblingElement("resource")) {
    const char* uri = r->Attribute("uri");
    if (uri == nullptr) continue;
    auto* entry = new BLF_DATE;
    entry->value = DssKey_SipUserPart(uri);
    const TiXmlElement* name = r->FirstChildElement("name");
    entry->label = name != nullptr ? Text(name) : "BLF List";
    m_entries.push_back(entry);
  }
}

// Reads only the first dialog element and its first state. Until the entry is found, anything
// missing ends the method with no entry changed.
void CBLFListParse::ParseStatusDocument(const std::string& text) {
  TiXmlDocument doc;
  if (!qyx::ParseTinyXml(&doc, text, "BLF dialog")) return;
  const TiXmlElement* info = doc.FirstChildElement("dialog-info");
  if (info == nullptr) return;
  const char* entity = info->Attribute("entity");
  if (entity == nullptr) return;
  std::string name = DssKey_SipUserPart(entity);
  const TiXmlElement* dialog = info->FirstChildElement("dialog");
  if (dialog == nullptr) return;
  const TiXmlElement* state = dialog->FirstChildElement("state");
  if (state == nullptr) return;
  const std::string stateText = Text(state);
  const TiXmlElement* identity = nullptr;
  if (const TiXmlElement* local = dialog->FirstChildElement("local")) {
    identity = local->FirstChildElement("identity");
    // The first local identity supplies the user part only when the entity gave none.
    if (name.empty() && identity != nullptr && !Text(identity).empty())
      name = DssKey_SipUserPart(Text(identity));
  }
  auto it = GetElement(name);
  if (it == m_entries.end()) return;
  BLF_DATE* entry = *it;
  entry->status = static_cast<char>(Translate(stateText));
  if (identity == nullptr) return;
  // The extension comes from a second identity directly after the first. "sip:1001@host;ext=205"
  // gives "205", everything behind "ext="; a text without "ext=" clears the extension, while a
  // missing or empty second identity keeps the old one.
  const TiXmlElement* second = identity->NextSiblingElement();
  if (second == nullptr || std::strcmp(second->Value(), "identity") != 0) return;
  const std::string ext = Text(second);
  if (ext.empty()) return;
  const std::size_t at = ext.find("ext=");
  entry->extension = at == std::string::npos ? std::string() : ext.substr(at + 4);
}

bool CLocalFileOperation::Read() {
  if (!m_bTextMode) return false;
  // m_strFilePath holds the body text here, not a path. It is moved over once, so a later Read
  // without new text parses the kept content again.
  if (!m_strFilePath.empty()) {
    m_strFileContent = m_strFilePath;
    m_strFilePath.clear();
  }
  qyxTrace(2, "---------------CLocalFileOperation:: Parse BLF List");
  m_bParsed = m_parse.Parse(m_strFileContent.c_str());
  return m_bParsed;
}

namespace {

// A name directly in /tmp: no further folder, not "." or "..".
bool IsSpoolFile(const std::string& path) {
  static const char kSpool[] = "/tmp/";
  if (path.compare(0, sizeof(kSpool) - 1, kSpool) != 0) return false;
  const std::string name = path.substr(sizeof(kSpool) - 1);
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

bool ReadSpoolFile(const std::string& path, std::string* text) {
  const std::string real = qyx::RealPath(path);
  // O_NONBLOCK keeps the open from hanging on a FIFO, and O_NOFOLLOW refuses a symbolic link as
  // the last part of the path. Type and size are then checked on the open descriptor, so they
  // belong to the very file that is read.
  const int fd = ::open(real.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= QYX_FileHelper::kMaxXmlFileSize;
  if (ok) {
    text->clear();
    char buf[8192];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) {
      text->append(buf, static_cast<std::size_t>(n));
      // Checked again while reading, because the file can grow after fstat.
      if (text->size() > static_cast<std::size_t>(QYX_FileHelper::kMaxXmlFileSize)) {
        ok = false;
        break;
      }
    }
    if (n < 0) ok = false;
  }
  ::close(fd);
  return ok;
}

}  // namespace

// lParam tells what extra holds: 0 the body itself, any other value the path of a file with the
// body. Only with 1 is the file deleted, and only after a read that gave some text.
bool DssKey_GetBLFListBody(long lParam, const char* extra, int extraSize, std::string* body) {
  if (body == nullptr || extra == nullptr || extraSize <= 0) return false;
  if (lParam == 0) {
    body->assign(extra, static_cast<std::size_t>(extraSize));
  } else {
    // extra need not end in a NUL; the path stops at the first NUL or after extraSize bytes.
    const std::string path(extra, strnlen(extra, static_cast<std::size_t>(extraSize)));
    if (!IsSpoolFile(path) || !ReadSpoolFile(path, body)) {
      qyxTrace(1, "[DSSKEY] BLF list file refused: %s", path.c_str());
      return false;
    }
    qyxTrace(2, "dsskey: Load xml from %s", path.c_str());
    if (body->empty()) return false;
    if (lParam == 1) ::unlink(qyx::RealPath(path).c_str());
  }
  // The text up to its first NUL, as the parser reads it.
  body->resize(strnlen(body->c_str(), body->size()));
  return !body->empty();
}
