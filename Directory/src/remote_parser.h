#pragma once
// Parsers of the remote phonebook's page formats (menu, directory and
// phone-book pages) and the small XML helpers around them.
//
// A page is recognised by the end of its root element's name: "IPPhoneMenu",
// "IPPhoneDirectory" or "IPPhoneBook". Parsers run on the worker that
// downloaded the page and hand every item to the remote model, which takes
// its tree lock for each addition.
#include <rapidxml/rapidxml.hpp>
#include <string>

#include "Directory/remote_items.h"

namespace QYX_FileHelper {
class xmlBaseNode;
}

namespace NS_DIRECTORY {

typedef rapidxml::xml_node<char> RemoteXmlNode;
typedef rapidxml::xml_document<char> RemoteXmlDocument;

class CContactRemoteParserBase {
 public:
  virtual ~CContactRemoteParserBase() = default;
  // False without a model or root; true otherwise, whatever the model refused.
  virtual bool Parse(const std::string& localPath, const std::string& url, RemoteXmlNode* rootNode) = 0;
};

class CContactRemoteMenuParser : public CContactRemoteParserBase {
 public:
  bool Parse(const std::string& localPath, const std::string& url, RemoteXmlNode* rootNode) override;
};

class CContactRemoteUnitParser : public CContactRemoteParserBase {
 public:
  bool Parse(const std::string& localPath, const std::string& url, RemoteXmlNode* rootNode) override;
};

class CContactRemoteMixedParser : public CContactRemoteParserBase {
 public:
  bool Parse(const std::string& localPath, const std::string& url, RemoteXmlNode* rootNode) override;
};

class CContactRemoteParserDelegator {
 public:
  CContactRemoteParserDelegator();  // holds a menu parser
  virtual ~CContactRemoteParserDelegator();
  CContactRemoteParserDelegator(const CContactRemoteParserDelegator&) = delete;
  CContactRemoteParserDelegator& operator=(const CContactRemoteParserDelegator&) = delete;

  virtual bool Parse(const std::string& localPath, const std::string& url, RemoteXmlNode* rootNode);
  void ToMenuParser();
  void ToUnitParser();
  void ToMixedParser();

 private:
  CContactRemoteParserBase* m_pParser = nullptr;
};

// Name and URL of a soft key element (each trimmed); true when Name is not empty.
bool ParseSoftKeyNode(ContactRemoteHotKey* hotKey, RemoteXmlNode* node);
// The first top-level node whose name is at least as long as mask and ends
// with it; null when none does (or for a null document).
RemoteXmlNode* FindRootNodeByMask(RemoteXmlDocument* document, const std::string& mask);

// Element-only walks of the base library's XML tree.
QYX_FileHelper::xmlBaseNode* XmlGetFirstChildNode(const QYX_FileHelper::xmlBaseNode* node);
QYX_FileHelper::xmlBaseNode* XmlGetFirstChildNode(const QYX_FileHelper::xmlBaseNode* node,
                                                  const std::string& name);
QYX_FileHelper::xmlBaseNode* XmlGetNextSiblingNode(const QYX_FileHelper::xmlBaseNode* node);
QYX_FileHelper::xmlBaseNode* XmlGetNextSiblingNode(const QYX_FileHelper::xmlBaseNode* node,
                                                   const std::string& name);
// The text of a node whose only child is a text node; "" otherwise.
std::string XmlGetContentText(const QYX_FileHelper::xmlBaseNode* node);

// True when the device reports the network up (state 2).
bool IsNetworkConnected();

}  // namespace NS_DIRECTORY
