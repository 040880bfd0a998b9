#include "xmlbrowser_support.h"

#include <dirent.h>

#include <algorithm>
#include <atomic>
#include <mutex>

#include "TaskAction/taskaction_thread.h"
#include "XmlBrowser/download_state.h"
#include "XmlBrowser/softkey_processor.h"
#include "drimmel/drimmel_test.h"
#include "hespar/hespar_test.h"
#include "qyx/file.h"
#include "qyx/root.h"
#include "qyx/trace.h"
#include "qyxmsghandler/qyxmsghandler.h"
#include "tuvane/tuvane_test.h"
#include "velmora/velmora_test.h"

namespace xbtest {

namespace {

// Held for every access to g_events; Events returns a copy, so a test can inspect the list without
// the lock.
std::mutex g_eventsMutex;
std::vector<std::string> g_events;

void AddEvent(const std::string& event) {
  std::lock_guard<std::mutex> lock(g_eventsMutex);
  g_events.push_back(event);
}

// 0x88992308 as the main program receives it.
std::mutex g_shownMutex;
std::vector<int> g_shown;

// wParam carries the element type, which Shown later counts. The result is 0 either way, so the
// message is not consumed.
int OnShown(QYX_MsgQueueHelper::msgObject& msg) {
  if (msg.message != xmlbrowsermsg::kElementShown) return 0;
  std::lock_guard<std::mutex> lock(g_shownMutex);
  g_shown.push_back(static_cast<int>(msg.wParam));
  return 0;
}

// The workers end with the test program (the host's shutdown path).
class ShutdownWorkers : public ::testing::Environment {
 public:
  // Runs once after the last test rather than per fixture, so the workers carry over from one test
  // to the next.
  void TearDown() override { NS_TA::CTaskActionThreadManager::RemoveInstance(); }
};
::testing::Environment* const kShutdown = ::testing::AddGlobalTestEnvironment(new ShutdownWorkers);

}  // namespace

CFixtureElement::CFixtureElement(XML_ELEMENT_TYPE type) { m_eType = type; }

// The title member still exists in the destructor body. Together with BeforeDestroy this lets a
// test tell the announcement from the actual deletion.
CFixtureElement::~CFixtureElement() { AddEvent("deleted " + m_strTitle); }

void CFixtureElement::BeforeDestroy() { AddEvent("destroy " + m_strTitle); }

std::string CFixtureElement::GetItemNumberByIndex(unsigned int index) {
  return index < m_numbers.size() ? m_numbers[index] : std::string();
}

void CFixtureElement::SavePageAttribute(QYX_FileHelper::xmlElement* root) {
  m_bBeep = ReadBeep(root);
  DetectAttr(root, "title", m_strTitle);
}

bool CFixtureElement::DetectAndSave(QYX_FileHelper::xmlElement* root, XB_TIP_TYPE& tip) {
  std::string failure;
  // A tip attribute ends the load before any item is read: tip="3" stores 3 in tip and returns
  // false. The text must start with a number, because std::stoi throws otherwise.
  if (DetectAttr(root, "tip", failure)) {
    tip = static_cast<XB_TIP_TYPE>(std::stoi(failure));
    return false;
  }
  for (QYX_FileHelper::xmlElement* item = root->FindChildElement("Item"); item != nullptr;
       item = item->GetNextSiblingElement()) {
    std::string number;
    DetectAttr(item, "number", number);
    // Added even when the attribute is absent, so an item's index stays equal to its position
    // among the Item elements.
    m_numbers.push_back(number);
  }
  return true;
}

bool CFixtureElement::ProcessSoftkey(XB_SOFTKEY_TYPE type, int index, bool&) {
  AddEvent("softkey " + std::to_string(type) + " " + std::to_string(index));
  return true;
}

bool CFixtureElement::LoadDefaultSoftKey() {
  // As a text menu: Select, two empty keys, Exit; the other screens: Exit.
  if (m_pSoftkeyProcesser == nullptr) return false;
  if (GetType() == XMT_TEXTMENU) {
    m_pSoftkeyProcesser->FillSoftKeyMap(0, XB_SOFTKEY_SELECT);
    m_pSoftkeyProcesser->FillSoftKeyMap(1, XB_SOFTKEY_EMPTY);
    m_pSoftkeyProcesser->FillSoftKeyMap(2, XB_SOFTKEY_EMPTY);
  } else if (GetType() == XMT_STATUS) {
    // A status element reports success without filling any of the four keys.
    return true;
  } else {
    for (int i = 0; i < 3; ++i) m_pSoftkeyProcesser->FillSoftKeyMap(i, XB_SOFTKEY_EMPTY);
  }
  m_pSoftkeyProcesser->FillSoftKeyMap(3, XB_SOFTKEY_EXIT);
  return true;
}

// For a line key, data must point to an int holding the index. A line key with null data goes to
// the base class like the other actions.
bool CFixtureElement::OnAction(XB_ATCION_TYPE action, void* data, bool& exitWnd, bool& update) {
  if (action == XB_ACTION_LINEKEY && data != nullptr) {
    AddEvent("linekey " + std::to_string(*static_cast<int*>(data)));
    update = false;
    return true;
  }
  return CElementHaveUIBase::OnAction(action, data, exitWnd, update);
}

// The type is read for the event and the message before the delete. The object must come from new,
// and callers must not touch it once this returns.
int CFixtureInstruction::AfterCreate() {
  AddEvent("instruction " + std::to_string(GetType()));
  msgSendMsgToThread(msgGetThreadByName("app_Velmora"), xmlbrowsermsg::kElementShown, GetType(), 0);
  delete this;
  return 1;
}

CElementBase* FixtureFactory(XML_ELEMENT_TYPE type) {
  switch (type) {
    case XMT_TEXTMENU:
    case XMT_TEXTSCREEN:
    case XMT_INPUTSCREEN:
    case XMT_DIRECTORY:
    case XMT_STATUS:
    case XMT_IMAGESCREEN:
    case XMT_FORMATTEDTEXTSCREEN:
      return new CFixtureElement(type);
    case XMT_EXECUTE:
    case XMT_CONFIGURATION:
      return new CFixtureInstruction(type);
    default:
      return nullptr;
  }
}

std::vector<std::string> Events() {
  std::lock_guard<std::mutex> lock(g_eventsMutex);
  return g_events;
}

void ClearEvents() {
  std::lock_guard<std::mutex> lock(g_eventsMutex);
  g_events.clear();
}

// Follows the load path without adding the element to the browser: root name to type, then
// CreateElement. The parsed document is gone on return, so the element keeps copies of its title
// and numbers. Meant for screen roots, since the cast yields nullptr for an instruction.
CFixtureElement* MakeElement(const std::string& xml) {
  QYX_FileHelper::xmlDocument document;
  if (!document.ParseDocument(xml.c_str())) return nullptr;
  QYX_FileHelper::xmlElement* root = document.GetFirstChildElement();
  if (root == nullptr) return nullptr;
  const XML_ELEMENT_TYPE type = GetXMLBrowserManagerInstance()->GetTypeByName(root->GetName());
  XB_TIP_TYPE tip = XB_TIP_NONE;
  CElementBase* element = nullptr;
  if (!GetElementManagerInstance()->CreateElement(type, root, tip, element)) return nullptr;
  return dynamic_cast<CFixtureElement*>(element);
}

// The body is inserted unescaped, so it can hold child elements.
std::string Document(const std::string& root, const std::string& body, const std::string& attributes) {
  return "<" + root + (attributes.empty() ? "" : " " + attributes) + ">" + body + "</" + root + ">";
}

void XmlBrowserTest::SetUp() {
  testkit::BusTest::SetUp();
  velmora_test::Reset();
  hespar_test::Reset();
  tuvane_test::Reset();
  drimmel_test::Reset();
  qyx::TraceClear();
  ClearEvents();
  {
    std::lock_guard<std::mutex> lock(g_shownMutex);
    g_shown.clear();
  }
  // exchange returns the previous value, so just the first SetUp registers the handler. It stays
  // registered for later tests, which is why g_shown is cleared each time.
  static std::atomic<bool> listening{false};
  if (!listening.exchange(true))
    QyxMsgHandler_RegisterMsgHandle(xmlbrowsermsg::kElementShown, xmlbrowsermsg::kElementShown, &OnShown);
  ReleaseXMLBrowserManagerInstance();
  CElementManager::SetElementFactory(&FixtureFactory);
  xmlbrowser_Init();
}

// The wait result is not checked: after five seconds the teardown goes on regardless. The factory
// stays installed until the manager is released.
void XmlBrowserTest::TearDown() {
  // Whatever is still on its way is dropped with the receivers.
  WaitIdle(5000);
  ReleaseXMLBrowserManagerInstance();
  CElementManager::SetElementFactory(nullptr);
  testkit::BusTest::TearDown();
}

std::size_t XmlBrowserTest::Shown(int type) {
  std::lock_guard<std::mutex> lock(g_shownMutex);
  return static_cast<std::size_t>(std::count(g_shown.begin(), g_shown.end(), type));
}

// The prefix is 13 characters long, so XmlBrowserUI_UpdateWnd matches; the recorded order is kept.
std::vector<standin::Call> XmlBrowserTest::Window() {
  std::vector<standin::Call> out;
  for (const standin::Call& c : velmora_test::Calls())
    if (c.function.compare(0, 13, "XmlBrowserUI_") == 0) out.push_back(c);
  return out;
}

std::vector<int> XmlBrowserTest::Tips() {
  std::vector<int> tips;
  for (const standin::Call& c : velmora_test::CallsOf("XmlBrowserUI_ShowMessage"))
    tips.push_back(std::stoi(c.args[0]));
  return tips;
}

// n is the total since SetUp, not the number of new updates: after one update, wait for 2 to see
// the next.
bool XmlBrowserTest::WaitForUpdates(std::size_t n, int timeoutMs) {
  return testkit::PumpUntil([n] { return velmora_test::CountOf("XmlBrowserUI_UpdateWnd") >= n; }, timeoutMs);
}

bool XmlBrowserTest::WaitForTips(std::size_t n, int timeoutMs) {
  return testkit::PumpUntil([n] { return velmora_test::CountOf("XmlBrowserUI_ShowMessage") >= n; },
                            timeoutMs);
}

// The count is also 0 before any work has started, so trigger the action first.
bool XmlBrowserTest::WaitIdle(int timeoutMs) {
  return testkit::PumpUntil([] { return GetDownloadStateManagerInstance()->GetCount() == 0; }, timeoutMs);
}

std::string XmlBrowserTest::WriteTemp(const std::string& content) {
  std::string name = GetXMLBrowserManagerInstance()->GetTempFileName();
  QYX_FileHelper::qyxWriteBinFile(name, content.data(), static_cast<int>(content.size()));
  return name;
}

std::vector<std::string> XmlBrowserTest::PrivateFiles() {
  std::vector<std::string> names;
  // opendir needs a path of the host file system, so the browser's folder name is mapped first. A
  // folder that cannot be opened gives an empty list.
  const std::string real = qyx::RealPath(GetXMLBrowserManagerInstance()->GetPrivateFolder());
  if (DIR* dir = opendir(real.c_str())) {
    while (struct dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  // readdir promises no order; sorting lets tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace xbtest
