#pragma once
// The download and parse pipeline. Downloads (documents and images) and the
// parsing of a document into an element run as task actions on workers;
// their results come back on the GUI thread:
//   CXmlBrowserDownload  receives every network-file action the browser
//                        starts, checks the size limit and passes a document
//                        on to parsing or lets the window show an image;
//   CXmlBrowserParserAction  parses one file into an element on a worker;
//   CXmlBrowserParser    receives each parse result and hands a finished
//                        element to the GUI side.
#include <string>

#include "TaskAction/taskaction.h"
#include "TaskAction/taskaction_callback.h"
#include "XmlBrowser/download_state.h"
#include "shared/xmlbrowser/xmlbrowser_types.h"

class CElementBase;

// Size limits of what the browser downloads, in bytes.
constexpr long long kXmlBrowserMaxXmlSize = 1048576;
constexpr long long kXmlBrowserMaxImageSize = 5242880;
// Where the window writes its verdict on an image ("1" = shown).
constexpr const char* kXmlBrowserImageVerdictFile = "/tmp/imageScale.out";

class CXmlBrowserDownload : public NS_TA::CTaskActionCallbackBase {
 public:
  CXmlBrowserDownload() = default;
  ~CXmlBrowserDownload() override = default;

  // The kind of the download about to start (kept for the traces; every
  // result is judged by the kind its own state entry recorded).
  void SetFileType(DOWNLOAD_FILE_TYPE type) { m_eFileType = type; }
  DOWNLOAD_FILE_TYPE GetFileType() const { return m_eFileType; }

  // Starts a download of the URL to the local (logical) name: the
  // network-file action (with the size limit of the kind), the state entry,
  // this receiver, queued on a worker. False when the action cannot be made
  // (nothing recorded then).
  bool StartDownload(const std::string& localName, const std::string& url, DOWNLOAD_FILE_TYPE type);

  void OnTaskActionCallback(NS_TA::CTaskAction* action) override;

 private:
  void OnImage(std::string& path);
  DOWNLOAD_FILE_TYPE m_eFileType = DOWNLOAD_FILE_XML;
};

CXmlBrowserDownload* GetXmlBrowserDownloadInstance();
void ReleaseXmlBrowserDownloadInstance();

class CXmlBrowserParserAction : public NS_TA::CTaskAction {
 public:
  explicit CXmlBrowserParserAction(const char* name);
  ~CXmlBrowserParserAction() override;

  // Parses the file (CXMLBrowserManager::ParseXML), then deletes it.
  bool Exec() override;

  std::string GetFileName() const { return m_strFileName; }
  XB_TIP_TYPE GetErrorTips() const { return m_eErrorTip; }
  CElementBase* GetElement() const { return m_pElement; }
  // Hands the element over (the action no longer deletes it).
  CElementBase* TakeElement();

 private:
  std::string m_strFileName;
  XB_TIP_TYPE m_eErrorTip = XB_TIP_NONE;
  CElementBase* m_pElement = nullptr;
};

class CXmlBrowserParser : public NS_TA::CTaskActionCallbackBase {
 public:
  CXmlBrowserParser() = default;
  ~CXmlBrowserParser() override = default;
  void OnTaskActionCallback(NS_TA::CTaskAction* action) override;
};
