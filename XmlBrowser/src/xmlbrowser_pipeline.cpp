/*
 * Carries a browser document from its URL to the screen in two asynchronous steps. StartDownload
 * enters the file name in the download state manager and queues a network action; the download
 * callback drops unknown, cancelled, failed or oversized files, then handles a picture itself or
 * passes an XML file to the manager for parsing. The parser action reads that file on a worker,
 * and the parser callback gives the finished element to the manager or shows the tip. The state
 * entry, keyed by file name, ties the steps together and is deleted once a file is done with.
 */
#include "XmlBrowser/xmlbrowser_pipeline.h"

#include "TaskAction/network_action.h"
#include "TaskAction/taskaction_api.h"
#include "XmlBrowser/element_base.h"
#include "XmlBrowser/element_manager.h"
#include "XmlBrowser/xmlbrowser_manager.h"
#include "qyx/file.h"
#include "qyx/msgqueue.h"
#include "qyx/singleton.h"
#include "qyx/trace.h"

// ---- CXmlBrowserDownload --------------------------------------------------------

bool CXmlBrowserDownload::StartDownload(const std::string& localName, const std::string& url,
                                        DOWNLOAD_FILE_TYPE type) {
  NS_TA::CNetworkFileAction* action = TaskAction_CreateNetworkFileAction(localName.c_str(), url.c_str());
  if (action == nullptr) return false;
  std::string name = localName;
  // The entry must exist before the action is queued: the callback treats a path without one as
  // unknown and deletes the file.
  GetDownloadStateManagerInstance()->AddState(name, type);
  // The callback takes the kind from the state entry of its path, not from this object, so a later
  // start with another kind does not change how an earlier file is handled.
  SetFileType(type);
  // The transfer itself stops at the limit of its kind.
  action->SetMaxDownloadSize(
      static_cast<int>(type == DOWNLOAD_FILE_IMAGE ? kXmlBrowserMaxImageSize : kXmlBrowserMaxXmlSize));
  action->SetSync(false);
  action->SetRead(true);
  action->SetCallback(this);
  const bool queued = TaskAction_ExecAction(action);
  TaskAction_DestroyNetworkFileAction(action);
  if (!queued) {
    qyxTrace(1, "[XmlBrowser] download of [%s] could not be started", qyx::RedactUrl(url).c_str());
    // A download that was not queued has nothing left to report, so its entry is removed here;
    // otherwise the name would stay listed as loading.
    GetDownloadStateManagerInstance()->DeleteState(name);
    return false;
  }
  return true;
}

void CXmlBrowserDownload::OnTaskActionCallback(NS_TA::CTaskAction* action) {
  NS_TA::CNetworkFileAction* download = dynamic_cast<NS_TA::CNetworkFileAction*>(action);
  if (download == nullptr) return;
  CXMLBrowserManager* manager = GetXMLBrowserManagerInstance();
  CDownloadStateManager* states = GetDownloadStateManagerInstance();
  std::string path = download->GetFilePath();
  DOWNLOAD_FILE_TYPE type = DOWNLOAD_FILE_XML;
  if (!states->GetFileType(path, type)) {
    // No download of ours under that name (any more): nothing to show.
    manager->DeleteTempFile(path.c_str());
    return;
  }
  // Tested before the error type, so a cancelled download that also failed shows no message.
  if (manager->IsCancelDownloadXML(path)) {
    manager->DeleteTempFile(path.c_str());
    states->DeleteState(path);
    return;
  }
  const bool image = type == DOWNLOAD_FILE_IMAGE;
  const XB_TIP_TYPE tooLarge = image ? XB_TIP_IMAGE_TOO_LARGE : XB_TIP_XML_TOO_LARGE;
  if (download->GetTaskActionErrorType() != NS_TA::TA_NO_ERROR) {
    // A transfer stopped at its limit arrives as an error, yet gets the same tip as a finished
    // file that fails the size test below.
    const bool overLimit = download->GetTaskActionErrorType() == NS_TA::TA_DOWNLOAD_TOO_LARGE;
    manager->DestroyErrorMsg();
    manager->ShowErrorMsg(overLimit ? tooLarge : XB_TIP_LOAD_FAILED, false);
    manager->DeleteTempFile(path.c_str());
    states->DeleteState(path);
    return;
  }
  // The finished file is measured again whatever the transfer reported. A file of exactly the
  // limit passes.
  const long long limit = image ? kXmlBrowserMaxImageSize : kXmlBrowserMaxXmlSize;
  if (QYX_MiscHelper::pathFileSize(path) > limit) {
    manager->DestroyErrorMsg();
    manager->ShowErrorMsg(tooLarge, false);
    manager->DeleteTempFile(path.c_str());
    states->DeleteState(path);
    return;
  }
  if (image) {
    OnImage(path);
  } else {
    // The state entry serves the parse too; its result removes it.
    manager->ParseFile(path.c_str());
  }
}

// UpdateWnd must have written the verdict file by the time it returns, as it is read straight
// after. Anything but exactly "1", including no text at all, rejects the picture and deletes it;
// an accepted picture's file is not deleted here.
void CXmlBrowserDownload::OnImage(std::string& path) {
  CXMLBrowserManager* manager = GetXMLBrowserManagerInstance();
  // An old verdict must not speak for this picture.
  manager->DeleteTempFile(kXmlBrowserImageVerdictFile);
  manager->UpdateWnd(false);
  const std::string verdict = QYX_FileHelper::qyxDumpTextFileA(kXmlBrowserImageVerdictFile);
  if (verdict != "1") {
    manager->DeleteTempFile(path.c_str());
    GetDownloadStateManagerInstance()->DeleteState(path);
    return;
  }
  CElementBase* current = GetElementManagerInstance()->GetCurrentElement();
  if (current != nullptr) {
    if (current->IsNeedPlayBeep()) manager->PlayBeep();
    msgSendMsgToThread(msgGetThreadByName("app_Velmora"), xmlbrowsermsg::kElementShown, XMT_IMAGESCREEN, 0);
  }
  GetDownloadStateManagerInstance()->DeleteState(path);
}

CXmlBrowserDownload* GetXmlBrowserDownloadInstance() { return qyx::Singleton<CXmlBrowserDownload>::Get(); }
void ReleaseXmlBrowserDownloadInstance() { qyx::Singleton<CXmlBrowserDownload>::Release(); }

// ---- CXmlBrowserParserAction ------------------------------------------------------

CXmlBrowserParserAction::CXmlBrowserParserAction(const char* name) : m_strFileName(name ? name : "") {
  SetRequestType(NS_TA::TA_REQUEST_XML_BROWSER_PARSER);
}

CXmlBrowserParserAction::~CXmlBrowserParserAction() {
  // An element whose result was never handed over dies with the action.
  delete m_pElement;
}

bool CXmlBrowserParserAction::Exec() {
  // On the worker: nothing of the GUI side's objects is touched.
  XB_TIP_TYPE tip = XB_TIP_NONE;
  CElementBase* element = nullptr;
  const bool parsed = CXMLBrowserManager::ParseDocument(m_strFileName.c_str(), tip, element);
  if (parsed) {
    m_pElement = element;
    SetTaskActionErrorType(NS_TA::TA_NO_ERROR);
  } else {
    // Kept on the action because the message is shown by the callback, not on the worker.
    m_eErrorTip = tip;
  }
  // Removed on both outcomes. From here on the name serves as the key of the state entry, not as a
  // readable file.
  CXMLBrowserManager::RemoveFile(m_strFileName.c_str());
  return parsed;
}

// Ownership moves to the caller. The member becomes null, so the destructor does not delete the
// element a second time.
CElementBase* CXmlBrowserParserAction::TakeElement() {
  CElementBase* element = m_pElement;
  m_pElement = nullptr;
  return element;
}

// ---- CXmlBrowserParser ------------------------------------------------------------

void CXmlBrowserParser::OnTaskActionCallback(NS_TA::CTaskAction* action) {
  // The constructor sets this request type, which is what justifies the static_cast below.
  if (action == nullptr || action->GetRequestType() != NS_TA::TA_REQUEST_XML_BROWSER_PARSER) return;
  CXmlBrowserParserAction* parse = static_cast<CXmlBrowserParserAction*>(action);
  CXMLBrowserManager* manager = GetXMLBrowserManagerInstance();
  CDownloadStateManager* states = GetDownloadStateManagerInstance();
  std::string name = parse->GetFileName();
  if (manager->IsCancelDownloadXML(name)) {
    // The parse may have finished before the cancel was seen; the element is then taken and
    // deleted unshown.
    delete parse->TakeElement();
    states->DeleteState(name);
    return;
  }
  if (parse->GetTaskActionErrorType() != NS_TA::TA_NO_ERROR) {
    manager->DestroyErrorMsg();
    manager->ShowErrorMsg(parse->GetErrorTips(), false);
    states->DeleteState(name);
    return;
  }
  // The entry is still listed while the manager processes the element, and goes afterwards.
  manager->ProcessAfterLoadFile(parse->TakeElement(), name);
  states->DeleteState(name);
}
