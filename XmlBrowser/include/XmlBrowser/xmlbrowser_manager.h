#pragma once
// The browser's manager: starts downloads, hands files to the parser,
// recognises the element type from the root element's name, receives pushed
// documents by message, shows and removes tips, decides when and what the
// window shows, dispatches the window's user actions to the top element,
// plays the beep and reports every shown element to the main program with
// message 0x88992308.
//
// GUI thread only, except ParseXML, which runs inside the parse action on a
// worker (it reads the element-name table, written once by Init, and uses
// the element factory, which touches no shared state).
#include <map>
#include <string>

#include "XmlBrowser/xmlbrowser_api.h"
#include "XmlBrowser/xmlbrowser_pipeline.h"
#include "qyx/msgqueue.h"
#include "qyx/xmltree.h"
#include "shared/xmlbrowser/xmlbrowser_types.h"

class CElementBase;

// Where a sibling process leaves a pushed document, and the file parsed when
// a caller names none.
constexpr const char* kXmlBrowserHandOffFile = "/tmp/XmlBrowserFile.xml";
// The INI file and section of the push settings.
constexpr const char* kXmlBrowserIniFile = "/config/user/user.ini";
constexpr const char* kXmlBrowserIniSection = "PushXML";

class CXMLBrowserManager {
 public:
  CXMLBrowserManager();
  ~CXMLBrowserManager();
  CXMLBrowserManager(const CXMLBrowserManager&) = delete;
  CXMLBrowserManager& operator=(const CXMLBrowserManager&) = delete;

  // Fills the element-name table and registers the message handlers (once
  // per process; a second call changes nothing).
  void Init();

  // Null: nothing. clear: every element is deleted first. Then the download
  // starts and the loading tip shows for 30000 ms.
  void Enter(const char* url, bool clear);
  void DownloadXml(const std::string& url);
  // Parses the file on a worker (null: the hand-off file).
  void ParseFile(const char* path);
  // Runs on the worker: loads the file and makes the element; on failure the
  // tip says why (missing file, not XML, no known root element, or the
  // element's own).
  bool ParseXML(const char* path, XB_TIP_TYPE& tip, CElementBase*& element) {
    return ParseDocument(path, tip, element);
  }
  // The same without an instance (the worker touches no state of the
  // manager, which the GUI thread may be destroying at exit).
  static bool ParseDocument(const char* path, XB_TIP_TYPE& tip, CElementBase*& element);
  // The type of the longest table suffix that ends the name, 0 when none.
  static XML_ELEMENT_TYPE GetTypeByName(const std::string& name);

  // Nothing while hidden; else the tip for 30000 ms (long) or 3000 ms.
  void ShowErrorMsg(XB_TIP_TYPE tip, bool longTip);
  void DestroyErrorMsg();
  void UpdateWnd(bool status);
  void UpdateSoftkey();
  void DestroyWnd();
  bool IsNeedUpdateWnd(bool& status);
  XMLLogicToUIData GetShowDataToUI(bool status, bool& exit);

  bool OnAction(XB_ATCION_TYPE action, void* data);
  void* GetData(XML_ELEMENT_TYPE& type);
  XB_SOFTKEY_TYPE GetSoftkeyType(const std::string& uri);
  SoftkeyParam* GetCurrentSoftkey();
  std::string GetNumberByIndex(unsigned int index);

  bool IsAllowShowXML();
  void HideXmlBrowser(bool hide) { m_bHidden = hide; }
  bool IsHidden() const { return m_bHidden; }
  bool IsCancelDownloadXML(std::string& file);
  void CancelDownLoad();
  void ProcessAfterLoadFile(CElementBase* element, std::string& file);
  // Removes that one file (never through a shell).
  void DeleteTempFile(const char* path) { RemoveFile(path); }
  static void RemoveFile(const char* path);
  void DeleteAllElement();
  void ProcessBeforeExit();
  void PlayBeep();

  bool IsLoadingImage() const { return m_bLoadingImage; }
  void SetImageLoadingState(bool loading) { m_bLoadingImage = loading; }

  // The next temporary document name: "XmlBrowserFile" + n + ".xml" in the
  // browser's private folder (mode 0700, unpredictable name, under /tmp),
  // n running 1..200 and round again.
  std::string GetTempFileName();
  // The browser's private folder (logical path), made when missing.
  std::string GetPrivateFolder();

  // The message handlers.
  static int ProcessMSG(QYX_MsgQueueHelper::msgObject& msg);
  static int ProcessTimer(QYX_MsgQueueHelper::msgObject& msg);
  // A push is taken only from a thread of this process or from a process of
  // the phone's own user.
  static bool IsTrustedSender(const QYX_MsgQueueHelper::msgSender& sender);

  CXmlBrowserParser* GetParser() { return &m_parser; }

 private:
  void OnPushFile();
  int OnSipNotify(const QYX_MsgQueueHelper::msgObject& msg);
  void LoadXmlElementMap();
  bool TakeHandOffFile(std::string& name);

  bool m_bLoadingImage = false;
  CXmlBrowserParser m_parser;
  bool m_bHidden = false;
  int m_iTempCounter = 0;
  std::string m_strPrivateFolder;  // logical, empty until made
};

// The process-wide manager, created on first use.
CXMLBrowserManager* GetXMLBrowserManagerInstance();
// Destroys the manager, the element manager, the download register and the
// download receiver (shutdown and tests); the handlers stay registered.
void ReleaseXMLBrowserManagerInstance();
