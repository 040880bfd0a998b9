/*
 * Brings an XML document from a URL, a pushed file or a SIP NOTIFY message to a screen element and
 * its window. Downloads and pushed documents go into numbered temporary files; ParseFile() hands
 * such a file to an asynchronous action, and ParseDocument() makes an element from the first root
 * it recognises. ProcessAfterLoadFile() then starts the element or, after a cancel, deletes it.
 * User actions go to the top element, whose reply decides whether the window is redrawn or closed.
 * Init() must run on the GUI thread to register the message and timer handlers.
 */
#include "XmlBrowser/xmlbrowser_manager.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "Account/accountmanager.h"
#include "Mondrel/voice.h"
#include "TaskAction/taskaction_api.h"
#include "XmlBrowser/element_base.h"
#include "XmlBrowser/element_manager.h"
#include "XmlBrowser/softkey_processor.h"
#include "backlight/backlight.h"
#include "element_classes.h"
#include "qyx/clock.h"
#include "qyx/file.h"
#include "qyx/ini.h"
#include "qyx/root.h"
#include "qyx/singleton.h"
#include "qyx/timer.h"
#include "qyx/trace.h"
#include "qyx/xmlfile.h"
#include "qyxmsghandler/qyxmsghandler.h"
#include "velmora/velmora.h"

namespace {

const int kMaxTempFiles = 200;
const unsigned int kLoadingTipMs = 30000;
const unsigned int kTipMs = 3000;
const int kBeepTone = 8;
const int kBeepMs = 100;
const int kBeepPauseMs = 500;

// Root-name suffixes by element type, visited in type order.
const std::map<int, std::string>& ElementMap() {
  static const std::map<int, std::string> map = {
      {XMT_TEXTMENU, "TextMenu"},
      {XMT_TEXTSCREEN, "TextScreen"},
      {XMT_INPUTSCREEN, "InputScreen"},
      {XMT_DIRECTORY, "Directory"},
      {XMT_EXECUTE, "Execute"},
      {XMT_STATUS, "Status"},
      {XMT_CONFIGURATION, "Configuration"},
      {XMT_IMAGEMENU, "ImageMenu"},
      {XMT_IMAGESCREEN, "ImageScreen"},
      {XMT_FORMATTEDTEXTSCREEN, "FormattedTextScreen"},
  };
  return map;
}

// A folder of ours that nobody else can enter: a real directory (not a
// link), owned by us, no rights for group or others.
bool IsPrivateFolder(const std::string& real) {
  struct stat st;
  // lstat() looks at the name itself; stat() would follow a link and judge its target.
  if (lstat(real.c_str(), &st) != 0) return false;
  // Mode 0700 passes, as 0700 & 077 is 0; mode 0750 leaves 050 and fails.
  return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

// The cast is unchecked and holds only as long as the stacking rule below does. With nothing
// stacked the result is null, which callers must test.
CElementHaveUIBase* TopUIElement() {
  // Only screen elements are stacked.
  return static_cast<CElementHaveUIBase*>(GetElementManagerInstance()->GetTopElement());
}

// Our own folder with whatever is left in it.
void RemovePrivateFolder(const std::string& real) {
  if (!IsPrivateFolder(real)) return;
  if (DIR* dir = opendir(real.c_str())) {
    // Names are collected before anything is deleted, because removing entries while readdir()
    // walks the folder leaves it open which ones it still returns.
    std::vector<std::string> names;
    while (struct dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    for (const std::string& name : names) {
      std::string path = real;
      path += '/';
      path += name;
      unlink(path.c_str());
    }
  }
  // Works only on an empty folder: unlink() does not remove subfolders, so one inside keeps the
  // folder in place.
  rmdir(real.c_str());
}

// The folder in use, removed when the process ends (the manager itself
// lives to the end). A plain buffer: it outlives every static object.
char g_exitFolder[4096];

void RemovePrivateFolderAtExit() {
  if (g_exitFolder[0] != '\0') RemovePrivateFolder(g_exitFolder);
}

// What taking over the hand-off file came to.
enum HandOffResult { kHandOffTaken, kHandOffMissing, kHandOffRefused, kHandOffTooLarge };

}  // namespace

CXMLBrowserManager::CXMLBrowserManager() = default;

CXMLBrowserManager::~CXMLBrowserManager() {
  if (m_strPrivateFolder.empty()) return;
  RemovePrivateFolder(qyx::RealPath(m_strPrivateFolder));
  g_exitFolder[0] = '\0';
}

void CXMLBrowserManager::Init() {
  LoadXmlElementMap();
  static bool registered = false;
  if (registered) return;
  registered = true;
  // Make the receivers on this (the GUI) thread: results come back here.
  GetXmlBrowserDownloadInstance();
  const unsigned int ids[] = {ACCOUNT_DEFAULT_CHANGED, xmlbrowsermsg::kPushFile, xmlbrowsermsg::kSipNotify,
                              xmlbrowsermsg::kCancelDownload, xmlbrowsermsg::kIgnored};
  for (unsigned int id : ids) QyxMsgHandler_RegisterMsgHandle(id, id, &CXMLBrowserManager::ProcessMSG);
  QyxMsgHandler_RegisterMsgHandle(TM_THREAD_TIMER, TM_THREAD_TIMER, &CXMLBrowserManager::ProcessTimer);
}

void CXMLBrowserManager::LoadXmlElementMap() { ElementMap(); }

// ---- the road from URL to element -------------------------------------------------

void CXMLBrowserManager::Enter(const char* url, bool clear) {
  if (url == nullptr) return;
  if (clear) OnAction(XB_ACTION_EXIT_ALL, nullptr);
  DownloadXml(url);
  // Shown for the long time, 30000 ms, since a download can outlast the 3000 ms of an ordinary
  // tip.
  ShowErrorMsg(XB_TIP_LOADING, true);
}

void CXMLBrowserManager::DownloadXml(const std::string& url) {
  GetXmlBrowserDownloadInstance()->StartDownload(GetTempFileName(), url, DOWNLOAD_FILE_XML);
}

void CXMLBrowserManager::ParseFile(const char* path) {
  // Null means the hand-off file. The comparison below also catches that path when it is named
  // outright, so both forms go through TakeHandOffFile().
  std::string file = path != nullptr ? path : kXmlBrowserHandOffFile;
  if (file == kXmlBrowserHandOffFile) {
    // The hand-off file is never parsed where it lies (see TakeHandOffFile).
    std::string taken;
    if (!TakeHandOffFile(taken)) return;
    file = taken;
  }
  CXmlBrowserParserAction* action = new CXmlBrowserParserAction(file.c_str());
  // Our own reference keeps the action alive while it is set up and started; Release() gives it
  // back afterwards. The callback is a member of this manager, so the manager must outlive a
  // running parse.
  action->AddRef();
  action->SetCreatFlag(true);
  action->SetSync(false);
  action->SetCallback(&m_parser);
  TaskAction_ExecAction(action);
  action->Release();
}

// Returns false with a tip when the file is missing, cannot be loaded or has no known root;
// element is not written in these cases. Past that point the result is that of MakeElement().
bool CXMLBrowserManager::ParseDocument(const char* path, XB_TIP_TYPE& tip, CElementBase*& element) {
  const char* file = path != nullptr ? path : kXmlBrowserHandOffFile;
  if (!QYX_MiscHelper::pathFileExist(file)) {
    tip = XB_TIP_FILE_MISSING;
    return false;
  }
  QYX_FileHelper::xmlFile document;
  if (!document.LoadFromFile(file)) {
    tip = XB_TIP_LOAD_FAILED;
    return false;
  }
  for (QYX_FileHelper::xmlBaseNode* node = document.get_pFirstChild(); node != nullptr;
       node = node->get_pNext()) {
    if (!node->IsElement()) continue;
    const XML_ELEMENT_TYPE type = GetTypeByName(node->GetName());
    if (type == XMT_NONE) continue;
    // The first known root decides, even if its element cannot be made: later siblings are not
    // tried. The document is a local, so an element must copy what it wants to keep.
    return CElementManager::MakeElement(type, node->ToElement(), tip, element);
  }
  tip = XB_TIP_NO_CONTENT;
  return false;
}

XML_ELEMENT_TYPE CXMLBrowserManager::GetTypeByName(const std::string& name) {
  // The longest matching suffix wins. "FormattedTextScreen" ends in both "TextScreen" (10
  // characters) and its own full name (19), so 19 beats 10; stopping at the first match could give
  // a plain text screen. A prefix is allowed, and case counts.
  XML_ELEMENT_TYPE best = XMT_NONE;
  std::size_t bestLength = 0;
  for (const auto& row : ElementMap()) {
    const std::string& suffix = row.second;
    if (name.size() < suffix.size()) continue;
    if (name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) continue;
    if (suffix.size() > bestLength) {
      best = static_cast<XML_ELEMENT_TYPE>(row.first);
      bestLength = suffix.size();
    }
  }
  return best;
}

// ---- tips and the window ----------------------------------------------------------

void CXMLBrowserManager::ShowErrorMsg(XB_TIP_TYPE tip, bool longTip) {
  if (m_bHidden) return;
  XmlBrowserUI_ShowMessage(tip, longTip ? kLoadingTipMs : kTipMs);
}

void CXMLBrowserManager::DestroyErrorMsg() { XmlBrowserUI_DestroyMessage(); }

// With status set, does nothing unless the element manager asks for a status update. Gathering the
// data can raise exit: the window then closes before the elements go, as it may still use their
// data, and ProcessBeforeExit() precedes the deletion because it needs a current element.
void CXMLBrowserManager::UpdateWnd(bool status) {
  if (!IsAllowShowXML()) return;
  CElementManager* elements = GetElementManagerInstance();
  if (status && !elements->IsNeedUpdateStatus()) return;
  bool exit = false;
  const XMLLogicToUIData data = GetShowDataToUI(status, exit);
  XmlBrowserUI_UpdateWnd(data);
  // The window holds the newest status record now.
  if (status) elements->ReleaseRetiredStatus();
  if (exit) {
    DestroyWnd();
    ProcessBeforeExit();
    DeleteAllElement();
  }
}

void CXMLBrowserManager::UpdateSoftkey() { XmlBrowserUI_UpdateSoftkey(); }

void CXMLBrowserManager::DestroyWnd() { XmlBrowserUI_ExitXBDlg(); }

// Writes status only for a status element, so the caller must set it to false beforehand.
bool CXMLBrowserManager::IsNeedUpdateWnd(bool& status) {
  CElementBase* current = GetElementManagerInstance()->GetCurrentElement();
  if (current == nullptr) return false;
  switch (current->GetType()) {
    case XMT_TEXTMENU:
    case XMT_TEXTSCREEN:
    case XMT_INPUTSCREEN:
    case XMT_DIRECTORY:
    case XMT_IMAGEMENU:
    case XMT_FORMATTEDTEXTSCREEN:
      return true;
    case XMT_STATUS:
      status = true;
      return true;
    default:
      // An image screen is drawn once its picture has arrived.
      return false;
  }
}

XMLLogicToUIData CXMLBrowserManager::GetShowDataToUI(bool status, bool& exit) {
  XMLLogicToUIData data;
  CElementManager* elements = GetElementManagerInstance();
  data.listRegionData = elements->GetListRegionData(status, exit);
  data.iFirstValue = 0;
  data.iSecondValue = 45;
  for (const XMLRegionData& region : data.listRegionData) {
    if (region.eType == XMT_IMAGESCREEN && !status &&
        xmlbrowser_classes::IsFullScreenImage(elements->GetTopElement()))
      data.bFullScreen = true;
  }
  return data;
}

// ---- user actions -------------------------------------------------------------------

bool CXMLBrowserManager::OnAction(XB_ATCION_TYPE action, void* data) {
  CElementManager* elements = GetElementManagerInstance();
  if (action == XB_ACTION_EXIT_ALL) {
    if (elements->GetTopElement() == nullptr) return false;
    elements->DeleteAllElement();
    UpdateWnd(false);
    return true;
  }
  CElementHaveUIBase* top = TopUIElement();
  if (top == nullptr) return false;
  bool exitWnd = false;
  // Defaults for the element: one that handles the action and leaves both flags alone gets a
  // redraw. Setting update to false prevents closing as well, since exitWnd counts only together
  // with it.
  bool update = true;
  if (!top->OnAction(action, data, exitWnd, update)) return false;
  if (update && exitWnd)
    DestroyWnd();
  else if (update)
    UpdateWnd(false);
  return true;
}

void* CXMLBrowserManager::GetData(XML_ELEMENT_TYPE& type) {
  CElementHaveUIBase* top = TopUIElement();
  if (top == nullptr) {
    type = XMT_NONE;
    return nullptr;
  }
  type = top->GetType();
  return top->GetUIData();
}

XB_SOFTKEY_TYPE CXMLBrowserManager::GetSoftkeyType(const std::string& uri) {
  CElementHaveUIBase* top = TopUIElement();
  return top == nullptr ? XB_SOFTKEY_EMPTY : top->GetSoftkeyType(uri);
}

SoftkeyParam* CXMLBrowserManager::GetCurrentSoftkey() {
  CElementHaveUIBase* top = TopUIElement();
  if (top == nullptr || top->GetSoftkeyProcesser() == nullptr) return nullptr;
  return top->GetSoftkeyProcesser()->GetCurrentSoftkey();
}

std::string CXMLBrowserManager::GetNumberByIndex(unsigned int index) {
  CElementBase* top = GetElementManagerInstance()->GetTopElement();
  return top == nullptr ? std::string() : top->GetItemNumberByIndex(index);
}

// ---- state ------------------------------------------------------------------------

bool CXMLBrowserManager::IsAllowShowXML() {
  // Blocking needs both a call session and BlockInCalling at 1; the setting defaults to 0 and is
  // read only while a session exists.
  if (talkLogic_SessionExist(false) &&
      qyxGetRegistryInt(kXmlBrowserIniFile, kXmlBrowserIniSection, "BlockInCalling", 0) == 1)
    return false;
  return !m_bHidden;
}

bool CXMLBrowserManager::IsCancelDownloadXML(std::string& file) {
  return GetDownloadStateManagerInstance()->GetState(file) == DOWNLOAD_STATE_CANCELLED;
}

void CXMLBrowserManager::CancelDownLoad() {
  GetDownloadStateManagerInstance()->SetState(DOWNLOAD_STATE_CANCELLED);
}

// Takes over the element: a cancelled one is deleted here, before AfterCreate() lets it act, so
// the caller must not use the pointer afterwards.
void CXMLBrowserManager::ProcessAfterLoadFile(CElementBase* element, std::string& file) {
  if (element == nullptr) return;
  if (IsCancelDownloadXML(file)) {
    delete element;
    return;
  }
  element->AfterCreate();
}

void CXMLBrowserManager::RemoveFile(const char* path) {
  if (path == nullptr || path[0] == '\0') return;
  unlink(qyx::RealPath(path).c_str());
}

void CXMLBrowserManager::DeleteAllElement() { GetElementManagerInstance()->DeleteAllElement(); }

// Must come before DeleteAllElement(), after which no current element is left to be told.
void CXMLBrowserManager::ProcessBeforeExit() {
  CElementBase* current = GetElementManagerInstance()->GetCurrentElement();
  if (current != nullptr) current->BeforeDestroy();
}

void CXMLBrowserManager::PlayBeep() {
  if (talkLogic_SessionExist(false)) return;
  voice_PlayTone(kBeepTone, kBeepMs, 0);
  // Blocks the calling thread for 500 ms, long enough for the 100 ms tone to end before it is
  // stopped.
  QYX_MiscHelper::qyxSleep(kBeepPauseMs);
  voice_StopTone(kBeepTone);
}

// ---- temporary files --------------------------------------------------------------

std::string CXMLBrowserManager::GetPrivateFolder() {
  // The folder is tested at each use, so one that was removed or opened to others is given up and
  // a new one made.
  if (!m_strPrivateFolder.empty() && IsPrivateFolder(qyx::RealPath(m_strPrivateFolder)))
    return m_strPrivateFolder;
  m_strPrivateFolder.clear();
  const std::string tmp = qyx::RealPath("/tmp");
  mkdir(tmp.c_str(), 01777);  // present on a device; made for a fresh root
  std::string pattern = tmp + "/XmlBrowser.XXXXXX";
  // mkdtemp() overwrites the six X characters in place, so it needs a writable buffer with a final
  // zero.
  std::vector<char> text(pattern.begin(), pattern.end());
  text.push_back('\0');
  if (mkdtemp(text.data()) == nullptr) {
    qyxTrace(1, "[XmlBrowser] cannot make the private folder (errno %d)", errno);
    return "/tmp";
  }
  m_strPrivateFolder = qyx::LogicalPath(text.data());
  // text.size() counts the final zero, so the path is stored whole or not at all; a cut one could
  // name another folder. The static registers the handler once, while a later folder just replaces
  // the buffer's content.
  if (text.size() <= sizeof g_exitFolder) {
    std::snprintf(g_exitFolder, sizeof g_exitFolder, "%s", text.data());
    static const bool registered = std::atexit(&RemovePrivateFolderAtExit) == 0;
    (void)registered;
  }
  return m_strPrivateFolder;
}

std::string CXMLBrowserManager::GetTempFileName() {
  // The numbers run from 1 to 200 and then repeat: after XmlBrowserFile200.xml comes
  // XmlBrowserFile1.xml, which limits how many files pile up.
  if (m_iTempCounter >= kMaxTempFiles) m_iTempCounter = 0;
  ++m_iTempCounter;
  return GetPrivateFolder() + "/XmlBrowserFile" + std::to_string(m_iTempCounter) + ".xml";
}

bool CXMLBrowserManager::TakeHandOffFile(std::string& name) {
  // Taken only as a regular file of our own user with one name, opened
  // without following a link; the content read from that very file (at most
  // the size limit and one byte) goes into a private temporary file, and the
  // hand-off path is emptied in every case we may touch.
  const std::string real = qyx::RealPath(kXmlBrowserHandOffFile);
  HandOffResult result = kHandOffRefused;
  std::string content;
  // O_NOFOLLOW makes a link fail with ELOOP, and O_NONBLOCK keeps the open from waiting on a pipe
  // that has no writer.
  const int fd = open(real.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    result = errno == ENOENT ? kHandOffMissing : kHandOffRefused;
    if (errno == ELOOP) unlink(real.c_str());
  } else {
    struct stat st;
    // fstat() asks about the open file, not the path, so what is checked is what is read even if
    // the name changes hands in between.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && st.st_nlink == 1) {
      if (st.st_size > kXmlBrowserMaxXmlSize) {
        result = kHandOffTooLarge;
      } else {
        char buffer[65536];
        result = kHandOffTaken;
        for (;;) {
          const ssize_t n = read(fd, buffer, sizeof buffer);
          if (n < 0 && errno == EINTR) continue;
          if (n < 0) {
            result = kHandOffRefused;
            break;
          }
          if (n == 0) break;
          content.append(buffer, static_cast<std::size_t>(n));
          // The file may grow after fstat() gave its size, so the total is tested again after each
          // block.
          if (static_cast<long long>(content.size()) > kXmlBrowserMaxXmlSize) {
            result = kHandOffTooLarge;
            break;
          }
        }
      }
      unlink(real.c_str());
    }
    close(fd);
  }
  switch (result) {
    case kHandOffTaken:
      name = GetTempFileName();
      if (!QYX_FileHelper::qyxWriteBinFile(name, content.data(), static_cast<int>(content.size()))) {
        qyxTrace(1, "[XmlBrowser] pushed document could not be stored");
        // An earlier tip, such as the loading one, is taken down first so that the reason replaces
        // it.
        DestroyErrorMsg();
        ShowErrorMsg(XB_TIP_LOAD_FAILED, false);
        return false;
      }
      return true;
    case kHandOffMissing:
      // Parsed all the same: the parse reports the missing file.
      name = GetTempFileName();
      return true;
    case kHandOffTooLarge:
      qyxTrace(1, "[XmlBrowser] pushed document larger than %lld bytes removed unparsed",
               kXmlBrowserMaxXmlSize);
      DestroyErrorMsg();
      ShowErrorMsg(XB_TIP_XML_TOO_LARGE, false);
      return false;
    case kHandOffRefused:
      break;
  }
  qyxTrace(1, "[XmlBrowser] pushed document refused: not a regular file of our own");
  DestroyErrorMsg();
  ShowErrorMsg(XB_TIP_FILE_MISSING, false);
  return false;
}

// ---- pushed documents and the message handlers ----------------------------------------

bool CXMLBrowserManager::IsTrustedSender(const QYX_MsgQueueHelper::msgSender& sender) {
  // A thread of this process, or a process of the phone's own user (the bus
  // filled in the peer credentials of its socket).
  if (!sender.remote) return sender.pid == getpid();
  return sender.uid == getuid();
}

void CXMLBrowserManager::OnPushFile() {
  backlight_Reset();
  // Cleared before the exit action, because UpdateWnd() does nothing while the browser is hidden.
  m_bHidden = false;
  OnAction(XB_ACTION_EXIT_ALL, nullptr);
  ParseFile(kXmlBrowserHandOffFile);
}

int CXMLBrowserManager::OnSipNotify(const QYX_MsgQueueHelper::msgObject& msg) {
  if (qyxGetRegistryInt(kXmlBrowserIniFile, kXmlBrowserIniSection, "SIPNotify", 0) != 1) return -1;
  const int size = msg.GetExtraSize();
  if (size <= 0) return -1;
  if (size > kXmlBrowserMaxXmlSize) {
    qyxTrace(1, "[XmlBrowser] NOTIFY document of %d bytes refused", size);
    DestroyErrorMsg();
    ShowErrorMsg(XB_TIP_XML_TOO_LARGE, false);
    return -1;
  }
  // The document is stored before the screens are cleared, so a failed write leaves the current
  // page in place.
  const std::string name = GetTempFileName();
  if (!QYX_FileHelper::qyxWriteBinFile(name, msg.GetExtraData(), size)) {
    qyxTrace(1, "[XmlBrowser] NOTIFY document could not be stored");
    return -1;
  }
  backlight_Reset();
  m_bHidden = false;
  OnAction(XB_ACTION_EXIT_ALL, nullptr);
  ParseFile(name.c_str());
  return 0;
}

int CXMLBrowserManager::ProcessMSG(QYX_MsgQueueHelper::msgObject& msg) {
  CXMLBrowserManager* manager = GetXMLBrowserManagerInstance();
  switch (msg.message) {
    case xmlbrowsermsg::kCancelDownload:
      manager->CancelDownLoad();
      return 0;
    case ACCOUNT_DEFAULT_CHANGED:
      xmlbrowser_classes::StatusUpdate();
      return 0;
    case xmlbrowsermsg::kPushFile:
    case xmlbrowsermsg::kSipNotify: {
      const QYX_MsgQueueHelper::msgSender& sender = msg.GetSender();
      if (!IsTrustedSender(sender)) {
        // The document is not traced: it is not ours to show.
        qyxTrace(1, "[XmlBrowser] pushed document (0x%X) from pid %d uid %u refused", msg.message,
                 static_cast<int>(sender.pid), static_cast<unsigned>(sender.uid));
        // A refused NOTIFY returns -1, as OnSipNotify() does for its own refusals; a refused push
        // returns 0, the same as an accepted one.
        return msg.message == xmlbrowsermsg::kSipNotify ? -1 : 0;
      }
      if (msg.message == xmlbrowsermsg::kSipNotify) return manager->OnSipNotify(msg);
      manager->OnPushFile();
      return 0;
    }
    default:
      return 0;
  }
}

int CXMLBrowserManager::ProcessTimer(QYX_MsgQueueHelper::msgObject& msg) {
  if (msg.message != TM_THREAD_TIMER) return 0;
  return xmlbrowser_classes::StatusOnTimer(msg.wParam);
}

// ---- singletons -------------------------------------------------------------------

CXMLBrowserManager* GetXMLBrowserManagerInstance() { return qyx::Singleton<CXMLBrowserManager>::Get(); }

// The elements go while the manager and the download objects they may call still exist. The
// manager's destructor is what removes the private folder with the temporary files in it.
void ReleaseXMLBrowserManagerInstance() {
  ReleaseElementManagerInstance();
  qyx::Singleton<CXMLBrowserManager>::Release();
  ReleaseDownloadStateManagerInstance();
  ReleaseXmlBrowserDownloadInstance();
}
