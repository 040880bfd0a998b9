#pragma once
// What the XML browser's tests share: the fixture (fresh root, the
// application thread, a fresh browser with fixture element classes, the
// host stand-ins reset), the fixture elements, and helpers to wait for the
// browser's asynchronous results.
#include <string>
#include <vector>

#include "XmlBrowser/element_base.h"
#include "XmlBrowser/element_manager.h"
#include "XmlBrowser/xmlbrowser_api.h"
#include "XmlBrowser/xmlbrowser_manager.h"
#include "standin/recorder.h"
#include "testkit/bus.h"

namespace xbtest {

// One record per fixture element, for the window (its view record).
struct FixtureRecord {
  int id = 0;
};

// A screen element of any type. Its document: the root's attribute "tip"
// makes the load fail with that tip; "Beep" as the classes read it; child
// elements "Item" with a "number" attribute are its items.
class CFixtureElement : public CElementHaveUIBase {
 public:
  explicit CFixtureElement(XML_ELEMENT_TYPE type);
  ~CFixtureElement() override;

  void BeforeDestroy() override;
  bool IsNeedPlayBeep() override { return m_bBeep; }
  std::string GetItemNumberByIndex(unsigned int index) override;
  void SavePageAttribute(QYX_FileHelper::xmlElement* root) override;
  bool DetectAndSave(QYX_FileHelper::xmlElement* root, XB_TIP_TYPE& tip) override;
  void* GetUIData() override { return &m_record; }
  bool ProcessSoftkey(XB_SOFTKEY_TYPE type, int index, bool& update) override;
  bool LoadDefaultSoftKey() override;
  // Line keys (action 110) are its own: "linekey <index>", acted, no redraw.
  bool OnAction(XB_ATCION_TYPE action, void* data, bool& exitWnd, bool& update) override;

  std::string m_strTitle;
  FixtureRecord m_record;

 private:
  bool m_bBeep = true;
  std::vector<std::string> m_numbers;
};

// An instruction object (types 5 and 7): runs once, reports itself shown to
// the main program and deletes itself.
class CFixtureInstruction : public CElementBase {
 public:
  explicit CFixtureInstruction(XML_ELEMENT_TYPE type) { m_eType = type; }
  int AfterCreate() override;
  void BeforeDestroy() override {}
  bool IsNeedPlayBeep() override { return false; }
  void SavePageAttribute(QYX_FileHelper::xmlElement*) override {}
  bool DetectAndSave(QYX_FileHelper::xmlElement*, XB_TIP_TYPE&) override { return true; }
};

// The factory the fixture installs: screen types get CFixtureElement,
// 5 and 7 CFixtureInstruction, the rest nothing.
CElementBase* FixtureFactory(XML_ELEMENT_TYPE type);

// What the fixture elements did, in order ("destroy <title>", "softkey
// <type> <index>", "deleted <title>", "instruction <type>").
std::vector<std::string> Events();
void ClearEvents();

// A fixture element made and loaded from a document text, not yet added.
CFixtureElement* MakeElement(const std::string& xml);

// A document the fixture loads: <root Beep="no" ...>body</root>.
std::string Document(const std::string& root, const std::string& body = "",
                     const std::string& attributes = "Beep=\"no\"");

class XmlBrowserTest : public testkit::BusTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Counts of the host calls and messages the browser made.
  static std::size_t Shown(int type);          // 0x88992308 with that wParam
  static std::vector<standin::Call> Window();  // every XmlBrowserUI_* call
  static std::vector<int> Tips();              // XmlBrowserUI_ShowMessage tips in order
  // Pump until the window got n updates / the tip list has n entries.
  static bool WaitForUpdates(std::size_t n, int timeoutMs = 10000);
  static bool WaitForTips(std::size_t n, int timeoutMs = 10000);
  // Pump until no download or parse of the browser is pending.
  static bool WaitIdle(int timeoutMs = 10000);
  // Writes a document into the browser's private folder under its next
  // temporary name and returns the name.
  static std::string WriteTemp(const std::string& content);
  // The regular files in the browser's private folder (names only).
  static std::vector<std::string> PrivateFiles();
};

}  // namespace xbtest
