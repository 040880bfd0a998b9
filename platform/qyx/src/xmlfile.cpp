#include "qyx/xmlfile.h"

#include "qyx/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <tinyxml.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "qyx/root.h"

namespace QYX_FileHelper {

namespace {

// Deepest element nesting of the text, counted without parsing (comments,
// CDATA sections, processing instructions and quoted attribute values are
// stepped over). The parser recurses per level, so depth is checked first.
int NestingDepth(const char* p, const char* end) {
  int depth = 0;
  int deepest = 0;
  auto skipTo = [&](const char* from, const char* close) {
    const char* hit = nullptr;
    std::size_t n = std::strlen(close);
    for (const char* q = from; q + n <= end; ++q)
      if (std::memcmp(q, close, n) == 0) {
        hit = q + n;
        break;
      }
    return hit ? hit : end;
  };
  while (p < end) {
    if (*p != '<') {
      ++p;
      continue;
    }
    std::size_t left = static_cast<std::size_t>(end - p);
    if (left >= 4 && std::memcmp(p, "<!--", 4) == 0) {
      p = skipTo(p + 4, "-->");
    } else if (left >= 9 && std::memcmp(p, "<![CDATA[", 9) == 0) {
      p = skipTo(p + 9, "]]>");
    } else if (left >= 2 && (p[1] == '?' || p[1] == '!')) {
      p = skipTo(p + 2, ">");
    } else if (left >= 2 && p[1] == '/') {
      if (depth > 0) --depth;
      p = skipTo(p + 2, ">");
    } else {
      const char* q = p + 1;
      char quote = 0;
      for (; q < end; ++q) {
        if (quote) {
          if (*q == quote) quote = 0;
        } else if (*q == '"' || *q == '\'') {
          quote = *q;
        } else if (*q == '>') {
          break;
        }
      }
      bool selfClosing = q < end && q[-1] == '/';
      if (!selfClosing && ++depth > deepest) deepest = depth;
      p = q < end ? q + 1 : end;
    }
  }
  return deepest;
}

void Convert(const TiXmlNode* from, xmlBaseNode* to) {
  for (const TiXmlNode* c = from->FirstChild(); c; c = c->NextSibling()) {
    switch (c->Type()) {
      case TiXmlNode::TINYXML_ELEMENT: {
        const TiXmlElement* te = c->ToElement();
        xmlElement* e = to->AddChildElement(te->Value());
        for (const TiXmlAttribute* a = te->FirstAttribute(); a; a = a->Next())
          e->SetAttribute(a->Name(), a->Value());
        Convert(c, e);
        break;
      }
      case TiXmlNode::TINYXML_TEXT:
        to->push_back_child_branch(new xmlText(c->Value()));
        break;
      case TiXmlNode::TINYXML_COMMENT:
        to->push_back_child_branch(new xmlComment(c->Value()));
        break;
      default:
        break;  // declarations are kept by the document; unknown nodes are dropped
    }
  }
}

}  // namespace

int xmlDocument::ParseDocument(const char* text, int size) {
  ClearDocument();
  if (text == nullptr) {
    qyxTrace(2, "xmlDocument: no text to parse");
    return 0;
  }
  std::string owned = size < 0 ? std::string(text) : std::string(text, static_cast<std::size_t>(size));
  if (owned.size() > static_cast<std::size_t>(kMaxXmlFileSize)) {
    qyxTrace(1, "xmlDocument: text of %zu bytes is over the limit of %ld bytes", owned.size(),
             kMaxXmlFileSize);
    return 0;
  }
  if (owned.find('\0') != std::string::npos) owned.resize(owned.find('\0'));
  int depth = NestingDepth(owned.data(), owned.data() + owned.size());
  if (depth > kMaxXmlDepth) {
    qyxTrace(1, "xmlDocument: nesting depth %d is over the limit of %d", depth, kMaxXmlDepth);
    return 0;
  }
  TiXmlDocument doc;
  doc.Parse(owned.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
  if (doc.Error()) {
    qyxTrace(2, "xmlDocument: parse error \"%s\" at line %d column %d", doc.ErrorDesc(),
             doc.ErrorRow(), doc.ErrorCol());
    return 0;
  }
  for (const TiXmlNode* c = doc.FirstChild(); c; c = c->NextSibling()) {
    if (c->Type() == TiXmlNode::TINYXML_DECLARATION) {
      TiXmlPrinter printer;
      c->Accept(&printer);
      std::string decl = printer.Str();
      while (!decl.empty() && (decl.back() == '\n' || decl.back() == ' ')) decl.pop_back();
      m_strDeclaration = decl.c_str();
      break;
    }
  }
  Convert(&doc, this);
  return 1;
}

xmlFile::~xmlFile() = default;

int xmlFile::LoadFromFile(const char* path) {
  ClearDocument();
  if (path == nullptr || path[0] == 0) {
    qyxTrace(2, "xmlFile: no file name to load");
    return 0;
  }
  m_strFilePath = path;
  std::string real = qyx::RealPath(path);
  int fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    qyxTrace(2, "xmlFile: cannot open [%s]: %s", path, std::strerror(errno));
    return 0;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    qyxTrace(2, "xmlFile: [%s] is not a regular file", path);
    ::close(fd);
    return 0;
  }
  if (st.st_size > kMaxXmlFileSize) {
    qyxTrace(1, "xmlFile: [%s] has %lld bytes, over the limit of %ld bytes", path,
             static_cast<long long>(st.st_size), kMaxXmlFileSize);
    ::close(fd);
    return 0;
  }
  // Read at most one byte past the limit: the file may grow meanwhile.
  std::vector<char> buffer(static_cast<std::size_t>(st.st_size) + 1);
  std::size_t got = 0;
  for (;;) {
    if (got == buffer.size()) {
      if (buffer.size() > static_cast<std::size_t>(kMaxXmlFileSize)) break;
      buffer.resize(static_cast<std::size_t>(kMaxXmlFileSize) + 1);  // it grew meanwhile
    }
    ssize_t n = ::read(fd, buffer.data() + got, buffer.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      qyxTrace(2, "xmlFile: cannot read [%s]: %s", path, std::strerror(errno));
      ::close(fd);
      return 0;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (got > static_cast<std::size_t>(kMaxXmlFileSize)) {
    qyxTrace(1, "xmlFile: [%s] has more than %ld bytes, over the limit", path, kMaxXmlFileSize);
    return 0;
  }
  if (!ParseDocument(buffer.data(), static_cast<int>(got))) {
    qyxTrace(2, "xmlFile: [%s] is not a well-formed XML document", path);
    return 0;
  }
  return 1;
}

int xmlFile::SaveToFile(const char* path) {
  xmlString target = path ? xmlString(path, -1) : m_strFilePath;
  if (target.IsEmpty()) {
    qyxTrace(2, "xmlFile: no file name to save to");
    return 0;
  }
  std::string text = m_strDeclaration.IsEmpty() ? std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")
                                                : std::string(m_strDeclaration);
  text += '\n';
  text += ExportToText();

  if (!qyx::WriteFileAtomic(std::string(target.c_str()), text.data(), text.size(), -1)) {
    qyxTrace(2, "xmlFile: cannot write [%s]", target.c_str());
    return 0;
  }
  return 1;
}

}  // namespace QYX_FileHelper
