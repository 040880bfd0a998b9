#include "qyx/xmlfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <tinyxml.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "qyx/file.h"
#include "qyx/root.h"
#include "qyx/tinyxmlload.h"

namespace QYX_FileHelper {

namespace {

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
  // The nesting bound, valid UTF-8 where TinyXML reads UTF-8, and a padded
  // buffer (qyx::ParseTinyXml).
  TiXmlDocument doc;
  if (!qyx::ParseTinyXml(&doc, std::move(owned), "xmlDocument")) return 0;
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
  std::string text;
  switch (qyx::ReadXmlFileText(path, &text, kMaxXmlFileSize)) {
    case qyx::XML_FILE_READ:
      break;
    case qyx::XML_FILE_MISSING:
      qyxTrace(2, "xmlFile: cannot open [%s]: no such file", path);
      return 0;
    default:
      return 0;
  }
  if (!ParseDocument(text.data(), static_cast<int>(text.size()))) {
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
  // Never a file that LoadFromFile would refuse.
  if (text.size() > static_cast<std::size_t>(kMaxXmlFileSize)) {
    qyxTrace(1, "xmlFile: [%s] not written, %zu bytes are over the limit of %ld", target.c_str(), text.size(),
             kMaxXmlFileSize);
    return 0;
  }

  if (!qyx::WriteFileAtomic(std::string(target.c_str()), text.data(), text.size(), -1)) {
    qyxTrace(2, "xmlFile: cannot write [%s]", target.c_str());
    return 0;
  }
  return 1;
}

}  // namespace QYX_FileHelper
