// The ImageScreen object.
#include "XmlBrowser/element_imagescreen.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>

#include "XmlBrowser/download_state.h"
#include "XmlBrowser/element_manager.h"
#include "XmlBrowser/softkey_processor.h"
#include "XmlBrowser/xmlbrowser_manager.h"
#include "XmlBrowser/xmlbrowser_pipeline.h"
#include "element_read.h"
#include "qyx/root.h"
#include "qyx/trace.h"

CElementImageScreen::CElementImageScreen() { m_eType = XMT_IMAGESCREEN; }

CElementImageScreen::~CElementImageScreen() {
  // Also when the stack is cleared without the exit work: the pictures
  // this element made go with it.
  BeforeDestroy();
  Clear();
}

void CElementImageScreen::Clear() {
  for (ImageItem* item : m_listItems) delete item;
  m_listItems.clear();
}

// Any name other than "top" and "bottom" gives 1.
int CElementImageScreen::GetVerticalAlign(const std::string& name) {
  if (name == "top") return 0;
  if (name == "bottom") return 2;
  return 1;
}

int CElementImageScreen::GetHorizontalAlign(const std::string& name) {
  if (name == "left") return 0;
  if (name == "right") return 2;
  return 1;
}

// Only the exact word "fullscreen" gives 2; other values give 1.
int CElementImageScreen::GetImageMode(const std::string& name) { return name == "fullscreen" ? 2 : 1; }

void CElementImageScreen::SavePageAttribute(QYX_FileHelper::xmlElement* root) {
  using namespace xmlelement_read;
  m_attr = ImageAttr();
  if (root == nullptr) return;
  std::string value;
  m_attr.bBeep = ReadNotNo(root, "Beep");
  DetectAttr(root, "cancelAction", m_attr.strCancelAction);
  DetectAttr(root, "doneAction", m_attr.strDoneAction);
  m_attr.iTimeout = ReadTimeout(root);
  m_attr.bLockIn = ReadYes(root, "LockIn");
  if (DetectAttr(root, "mode", value)) m_attr.iMode = GetImageMode(value);
}

// A root without child nodes is refused, but one whose children include no Image succeeds with an
// empty list, and DownloadImage then does nothing.
bool CElementImageScreen::DetectAndSave(QYX_FileHelper::xmlElement* root, XB_TIP_TYPE& tip) {
  Clear();
  if (root == nullptr || root->get_pFirstChild() == nullptr) {
    tip = XB_TIP_NO_CONTENT;
    return false;
  }
  for (QYX_FileHelper::xmlElement* element = root->GetFirstChildElement(); element != nullptr;
       element = element->GetNextSiblingElement()) {
    if (!xmlelement_read::IsNamed(element, "Image")) continue;
    ImageItem* item = new ImageItem();
    std::string value;
    if (DetectAttr(element, "verticalAlign", value)) item->iVerticalAlign = GetVerticalAlign(value);
    if (DetectAttr(element, "horizontalAlign", value)) item->iHorizontalAlign = GetHorizontalAlign(value);
    item->strURL = static_cast<const char*>(element->GetValue());
    m_listItems.push_back(item);
  }
  return true;
}

// The query and fragment are cut first, then the folders, then the part up to the last dot:
// "pics/logo.PNG?size=2" gives "PNG". Cutting the folders before looking for the dot keeps
// "a.b/photo" from giving "b/photo". More than five characters, or one that is not a letter or
// digit, gives an empty string.
std::string CElementImageScreen::GetImageExtension(const std::string& url) {
  std::string name = url.substr(0, url.find_first_of("?#"));
  const std::size_t slash = name.rfind('/');
  if (slash != std::string::npos) name = name.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return std::string();
  std::string extension = name.substr(dot + 1);
  if (extension.empty() || extension.size() > 5) return std::string();
  // isalnum is undefined for negative values other than EOF, so the characters are read as
  // unsigned.
  for (unsigned char c : extension)
    if (!std::isalnum(c)) return std::string();
  return extension;
}

// Fetches the first image only. The temporary name's own extension is replaced by that of the URL:
// "XmlBrowserFile3.tmp" for a "logo.png" becomes "XmlBrowserFile3.png", and stays without an
// extension if the URL has no usable one.
void CElementImageScreen::DownloadImage() {
  if (m_listItems.empty()) return;
  ImageItem* item = m_listItems.front();
  // A name of the browser's own: "XmlBrowserFile<n>" in its private folder.
  std::string local = GetXMLBrowserManagerInstance()->GetTempFileName();
  const std::size_t dot = local.rfind('.');
  if (dot != std::string::npos) local.erase(dot);
  const std::string extension = GetImageExtension(item->strURL);
  if (!extension.empty()) local += "." + extension;
  qyxTrace(2, "[XmlBrowser]::----------Image Download start-----1--");
  // The path is recorded only when the download was started, because BeforeDestroy deletes the
  // files recorded in m_vecMadeFiles.
  if (GetXmlBrowserDownloadInstance()->StartDownload(local, item->strURL, DOWNLOAD_FILE_IMAGE)) {
    item->strLocalPath = local;
    m_vecMadeFiles.push_back(local);
  }
  qyxTrace(2, "[XmlBrowser]::----------Image Download start-----2--");
}

// Replaces the base version: the download is started before the element joins the manager, and the
// window update, the beep and the kElementShown message are not issued here.
int CElementImageScreen::AfterCreate() {
  DownloadImage();
  GetElementManagerInstance()->AddElement(this);
  return 1;
}

// May run more than once, since the destructor calls it too; the list is emptied at the end, so a
// second run finds nothing to delete.
void CElementImageScreen::BeforeDestroy() {
  for (std::string path : m_vecMadeFiles) {
    // A download still running is no longer this element's: its picture is
    // deleted when it arrives, and nothing is drawn or announced for it.
    GetDownloadStateManagerInstance()->DeleteState(path);
    const std::string real = qyx::RealPath(path);
    struct stat st;
    // lstat does not follow a symbolic link, so a link at this path is left alone, as is a folder.
    // A picture that has not arrived yet fails the call and is skipped.
    if (lstat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    qyxTrace(2, "************** delete image (%s)", path.c_str());
    unlink(real.c_str());
  }
  m_vecMadeFiles.clear();
}

void* CElementImageScreen::GetUIData() {
  m_data.pAttr = &m_attr;
  m_data.pItems = &m_listItems;
  m_data.pSoftkey = m_pSoftkeyProcesser != nullptr ? m_pSoftkeyProcesser->GetCurrentSoftkey() : nullptr;
  return &m_data;
}

// Selecting follows the doneAction URL from a copy, since ProcessLegalURL takes a changeable
// reference. Other actions go to the base class.
bool CElementImageScreen::OnAction(XB_ATCION_TYPE action, void* data, bool& exitWnd, bool& update) {
  if (action != XB_ACTION_SELECT) return CElementHaveUIBase::OnAction(action, data, exitWnd, update);
  std::string url = m_attr.strDoneAction;
  ProcessLegalURL(url);
  update = false;
  return true;
}

// The content keys, such as Select or Dial, have no effect on an image; exit is handled before
// this is reached.
bool CElementImageScreen::ProcessSoftkey(XB_SOFTKEY_TYPE, int, bool& update) {
  update = false;
  return false;
}

bool CElementImageScreen::LoadDefaultSoftKey() {
  return FillDefaultSoftKeys(XB_SOFTKEY_EMPTY, XB_SOFTKEY_EMPTY, XB_SOFTKEY_EMPTY, XB_SOFTKEY_EXIT);
}
