/*
 * Reads XML text from a file or from memory and parses it with TinyXML. LoadTinyXmlFile chains the
 * steps for files: ReadXmlFileText fetches the bytes within a size limit, ReadTinyXmlText unifies
 * line ends, prepares the text and pads it, and ParseReadyTinyXml parses it. ParseTinyXml does the
 * same for text in memory, without the line-end step. Text given to ParseReadyTinyXml must already
 * carry the padding.
 */
#include "qyx/tinyxmlload.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "qyx/root.h"
#include "qyx/trace.h"

namespace qyx {

namespace {

// TinyXML steps over a multi-byte character by its lead byte (up to four
// bytes): spare NUL bytes keep even a damaged text's last step inside.
const std::size_t kParsePadding = 8;

void NormaliseLineEnds(std::string* text) {
  if (text->find('\r') == std::string::npos) return;
  std::string out;
  out.reserve(text->size());
  for (std::size_t i = 0; i < text->size(); ++i) {
    const char c = (*text)[i];
    if (c == '\r') {
      out += '\n';
      // A CR LF pair gives one newline and so does a lone CR: "a\r\nb\rc" becomes "a\nb\nc".
      if (i + 1 < text->size() && (*text)[i + 1] == '\n') ++i;
    } else {
      out += c;
    }
  }
  text->swap(out);
}

}  // namespace

bool ParseTinyXml(TiXmlDocument* doc, std::string text, const char* what) {
  if (doc == nullptr) return false;
  doc->Clear();
  doc->ClearError();
  if (!PrepareXmlText(&text, what)) return false;
  // Added last, because PrepareXmlText works on the text itself and should not see the padding.
  text.append(kParsePadding, '\0');
  return ParseReadyTinyXml(doc, text, what);
}

// On any result other than XML_FILE_READ, text is left empty.
XmlFileRead ReadXmlFileText(const std::string& logicalPath, std::string* text, long maxSize) {
  text->clear();
  const std::string real = qyx::RealPath(logicalPath);
  const int fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return XML_FILE_MISSING;
    qyxTrace(2, "XML input: cannot open [%s]: %s", logicalPath.c_str(), std::strerror(errno));
    return XML_FILE_UNREADABLE;
  }
  struct stat st;
  // Checks the open descriptor, not the path, so the file examined is the file that gets read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    qyxTrace(2, "XML input: [%s] is not a regular file", logicalPath.c_str());
    ::close(fd);
    return XML_FILE_UNREADABLE;
  }
  if (st.st_size > maxSize) {
    qyxTrace(1, "XML input: [%s] has %lld bytes, over the limit of %ld bytes", logicalPath.c_str(),
             static_cast<long long>(st.st_size), maxSize);
    ::close(fd);
    return XML_FILE_UNREADABLE;
  }
  // One byte past the limit at most: the file may grow meanwhile.
  const std::size_t cap = static_cast<std::size_t>(maxSize) + 1;
  // Room for the parse padding too, so that it is appended in place.
  text->reserve(static_cast<std::size_t>(st.st_size) + 1 + kParsePadding);
  // The extra byte leaves room for the read that reports the end. A 100-byte file gets 101 bytes:
  // one read may fill 100, and the next returns 0 without the buffer growing.
  text->resize(static_cast<std::size_t>(st.st_size) + 1);
  std::size_t got = 0;
  for (;;) {
    if (got == text->size()) {
      // A buffer full at cap already holds one byte more than allowed, and the check after the
      // loop rejects it.
      if (text->size() >= cap) break;
      text->resize(cap);
    }
    const ssize_t n = ::read(fd, &(*text)[got], text->size() - got);
    if (n < 0) {
      // A signal interrupted the read before any data came, so it is simply repeated.
      if (errno == EINTR) continue;
      qyxTrace(2, "XML input: cannot read [%s]: %s", logicalPath.c_str(), std::strerror(errno));
      ::close(fd);
      text->clear();
      return XML_FILE_UNREADABLE;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  text->resize(got);
  if (got > static_cast<std::size_t>(maxSize)) {
    qyxTrace(1, "XML input: [%s] grew over the limit of %ld bytes", logicalPath.c_str(), maxSize);
    text->clear();
    return XML_FILE_UNREADABLE;
  }
  return XML_FILE_READ;
}

// The missing flag lets a caller tell an absent file from one that is unreadable, too large or
// refused by PrepareXmlText.
bool ReadTinyXmlText(const std::string& logicalPath, std::string* text, long maxSize, bool* missing) {
  if (missing != nullptr) *missing = false;
  const XmlFileRead r = ReadXmlFileText(logicalPath, text, maxSize);
  if (r != XML_FILE_READ) {
    if (missing != nullptr) *missing = r == XML_FILE_MISSING;
    return false;
  }
  NormaliseLineEnds(text);
  if (!PrepareXmlText(text, logicalPath.c_str())) {
    text->clear();
    return false;
  }
  text->append(kParsePadding, '\0');
  return true;
}

bool ParseReadyTinyXml(TiXmlDocument* doc, const std::string& text, const char* what,
                       TiXmlEncoding encoding) {
  if (doc == nullptr) return false;
  doc->Clear();
  doc->ClearError();
  // Parse takes a C string, so the text ends at its first NUL and the padding is not seen as
  // content.
  doc->Parse(text.c_str(), nullptr, encoding);
  if (doc->Error()) {
    qyxTrace(2, "XML input: [%s] not well-formed: %s (line %d)", what ? what : "XML text", doc->ErrorDesc(),
             doc->ErrorRow());
    return false;
  }
  return true;
}

bool LoadTinyXmlFile(TiXmlDocument* doc, const std::string& logicalPath, long maxSize, bool* missing) {
  if (missing != nullptr) *missing = false;
  if (doc == nullptr) return false;
  // Cleared before reading, so a failed read does not leave the previous document in place.
  doc->Clear();
  std::string text;
  if (!ReadTinyXmlText(logicalPath, &text, maxSize, missing)) return false;
  return ParseReadyTinyXml(doc, text, logicalPath.c_str());
}

}  // namespace qyx
