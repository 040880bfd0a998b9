// The element stack, the status element, the regions handed to the window
// and the common behaviour of the element bases.
#include <gtest/gtest.h>

#include "XmlBrowser/softkey_processor.h"
#include "velmora/velmora_test.h"
#include "xmlbrowser_support.h"

namespace xbtest {
namespace {

class ElementManagerTest : public XmlBrowserTest {
 protected:
  // A fixture element shown as the browser shows a parsed one.
  static CFixtureElement* Show(const std::string& root, const std::string& title) {
    CFixtureElement* e = MakeElement(Document(root, "", "Beep=\"no\" title=\"" + title + "\""));
    EXPECT_NE(nullptr, e);
    if (e != nullptr) e->AfterCreate();
    return e;
  }
};

TEST_F(ElementManagerTest, TopExitsAndTheElementBelowIsCurrentAndShownAgain) {
  CElementManager* elements = GetElementManagerInstance();
  CFixtureElement* a = Show("MyTextMenu", "A");
  CFixtureElement* b = Show("MyTextScreen", "B");
  EXPECT_EQ(b, elements->GetTopElement());
  EXPECT_EQ(b, elements->GetCurrentElement());
  EXPECT_EQ(2u, elements->GetStackSize());
  EXPECT_EQ(1u, Shown(XMT_TEXTMENU));
  EXPECT_EQ(1u, Shown(XMT_TEXTSCREEN));
  velmora_test::ClearCalls();
  ClearEvents();

  EXPECT_TRUE(xmlbrowser_OnAction(XB_ACTION_EXIT, nullptr));
  EXPECT_EQ((std::vector<std::string>{"destroy B", "deleted B"}), Events());
  EXPECT_EQ(a, elements->GetTopElement());
  EXPECT_EQ(a, elements->GetCurrentElement());
  // The next window update shows A.
  ASSERT_EQ(1u, velmora_test::CountOf("XmlBrowserUI_UpdateWnd"));
  EXPECT_EQ((std::vector<std::string>{"1", "1", standin::Arg(static_cast<void*>(&a->m_record)), "0"}),
            velmora_test::CallsOf("XmlBrowserUI_UpdateWnd")[0].args);

  // The last one leaves: the window closes.
  velmora_test::ClearCalls();
  EXPECT_TRUE(xmlbrowser_OnAction(XB_ACTION_EXIT, nullptr));
  EXPECT_EQ(nullptr, elements->GetTopElement());
  EXPECT_EQ((std::vector<standin::Call>{{"XmlBrowserUI_ExitXBDlg", {}}}), Window());
}

TEST_F(ElementManagerTest, StatusBecomesCurrentButLeavesTheStackAlone) {
  CElementManager* elements = GetElementManagerInstance();
  CFixtureElement* menu = Show("MyTextMenu", "menu");
  velmora_test::ClearCalls();
  CFixtureElement* first = Show("Status", "s1");
  EXPECT_EQ(menu, elements->GetTopElement());
  EXPECT_EQ(1u, elements->GetStackSize());
  EXPECT_EQ(first, elements->GetCurrentElement());
  EXPECT_EQ(first, elements->GetStatusElement());
  // The status region is drawn on its own.
  ASSERT_EQ(1u, velmora_test::CountOf("XmlBrowserUI_UpdateWnd"));
  EXPECT_EQ((std::vector<std::string>{"1", "6", standin::Arg(static_cast<void*>(&first->m_record)), "0"}),
            velmora_test::CallsOf("XmlBrowserUI_UpdateWnd")[0].args);
  EXPECT_EQ(1u, Shown(XMT_STATUS));

  CFixtureElement* second = Show("Status", "s2");
  EXPECT_EQ(second, elements->GetStatusElement());
  EXPECT_EQ(1u, elements->GetStackSize());
  // The replaced one was kept until the window had the newer record.
  EXPECT_EQ((std::vector<std::string>{"deleted s1"}), Events());

  // Exit on the status element finds nothing to delete.
  bool exitWnd = false, update = true;
  EXPECT_FALSE(second->OnAction(XB_ACTION_EXIT, nullptr, exitWnd, update));
  EXPECT_EQ(second, elements->GetStatusElement());
  // Deleting every element keeps the status element.
  xmlbrowser_CleanAllData();
  EXPECT_EQ(0u, elements->GetStackSize());
  EXPECT_EQ(second, elements->GetStatusElement());
}

TEST_F(ElementManagerTest, RegionsForTheWindow) {
  CElementManager* elements = GetElementManagerInstance();
  bool exit = false;
  EXPECT_TRUE(elements->GetListRegionData(false, exit).empty());
  EXPECT_TRUE(exit);
  exit = false;
  EXPECT_TRUE(elements->GetListRegionData(true, exit).empty());
  EXPECT_FALSE(exit);

  CFixtureElement* menu = Show("MyTextMenu", "menu");
  exit = true;
  std::list<XMLRegionData> regions = elements->GetListRegionData(false, exit);
  EXPECT_FALSE(exit);
  ASSERT_EQ(1u, regions.size());
  EXPECT_TRUE(regions.front().bValid);
  EXPECT_EQ(XMT_TEXTMENU, regions.front().eType);
  EXPECT_EQ(&menu->m_record, regions.front().pData);
  EXPECT_EQ(QYX_BaseHelper::chRect(), regions.front().rect);
}

TEST_F(ElementManagerTest, FactoryByTypeAndLoadFailures) {
  CElementManager* elements = GetElementManagerInstance();
  QYX_FileHelper::xmlDocument document;
  ASSERT_TRUE(document.ParseDocument("<ImageMenu/>"));
  QYX_FileHelper::xmlElement* root = document.GetFirstChildElement();
  struct Case {
    XML_ELEMENT_TYPE type;
    XB_TIP_TYPE tip;
  } failing[] = {{XMT_NONE, XB_TIP_NO_CONTENT},
                 {XMT_IMAGEMENU, XB_TIP_NO_CONTENT},
                 {static_cast<XML_ELEMENT_TYPE>(42), XB_TIP_NO_CONTENT}};
  for (const Case& c : failing) {
    XB_TIP_TYPE tip = XB_TIP_NONE;
    CElementBase* element = nullptr;
    EXPECT_FALSE(elements->CreateElement(c.type, root, tip, element)) << c.type;
    EXPECT_EQ(c.tip, tip) << c.type;
    EXPECT_EQ(nullptr, element);
  }
  XB_TIP_TYPE tip = XB_TIP_NONE;
  CElementBase* element = nullptr;
  EXPECT_FALSE(elements->CreateElement(XMT_TEXTMENU, nullptr, tip, element));
  EXPECT_EQ(XB_TIP_NO_CONTENT, tip);

  // The element's own tip survives, and the object is gone.
  QYX_FileHelper::xmlDocument bad;
  ASSERT_TRUE(bad.ParseDocument("<X tip=\"11\"/>"));
  ClearEvents();
  EXPECT_FALSE(elements->CreateElement(XMT_DIRECTORY, bad.GetFirstChildElement(), tip, element));
  EXPECT_EQ(XB_TIP_TOO_MANY_ITEMS, tip);
  EXPECT_EQ((std::vector<std::string>{"deleted "}), Events());

  // The library's own classes: none for the types not built in.
  CElementManager::SetElementFactory(nullptr);
  EXPECT_EQ(nullptr, elements->CreateElement(XMT_IMAGEMENU));
  EXPECT_EQ(nullptr, elements->CreateElement(XMT_NONE));
  CElementManager::SetElementFactory(&FixtureFactory);

  int anything = 0;
  CElementBase* some = reinterpret_cast<CElementBase*>(&anything);
  for (int t = 0; t <= 11; ++t) {
    const bool kept = t == 1 || t == 2 || t == 3 || t == 4 || t == 9 || t == 10;
    EXPECT_EQ(kept ? some : nullptr, CElementManager::CastClass(some, static_cast<XML_ELEMENT_TYPE>(t))) << t;
  }
}

TEST_F(ElementManagerTest, ReadingAttributesAndItems) {
  QYX_FileHelper::xmlDocument document;
  ASSERT_TRUE(document.ParseDocument(
      "<R a=\"x\" e=\"\" Beep=\"\"><Title>Hi</Title><Empty/><Mixed>a<b/>c</Mixed></R>"));
  QYX_FileHelper::xmlElement* root = document.GetFirstChildElement();
  std::string out = "unchanged";
  EXPECT_TRUE(CElementBase::DetectAttr(root, "a", out));
  EXPECT_EQ("x", out);
  EXPECT_FALSE(CElementBase::DetectAttr(root, "e", out));  // present but empty counts as absent
  EXPECT_EQ("", out);
  out = "unchanged";
  EXPECT_FALSE(CElementBase::DetectAttr(nullptr, "a", out));
  EXPECT_EQ("unchanged", out);

  EXPECT_TRUE(CElementBase::GetItemValue(root, "Title", out));
  EXPECT_EQ("Hi", out);
  EXPECT_TRUE(CElementBase::GetItemValue(root, "Empty", out));
  EXPECT_EQ("", out);
  out = "x";
  EXPECT_TRUE(CElementBase::GetItemValue(root, "Mixed", out));
  EXPECT_EQ("", out);
  out = "unchanged";
  EXPECT_FALSE(CElementBase::GetItemValue(root, "Missing", out));
  EXPECT_EQ("unchanged", out);

  // An empty "Beep" counts as absent: the beep stays on; "no" turns it off.
  EXPECT_TRUE(CElementBase::ReadBeep(root));
  QYX_FileHelper::xmlDocument quiet;
  ASSERT_TRUE(quiet.ParseDocument("<R Beep=\"no\"/>"));
  EXPECT_FALSE(CElementBase::ReadBeep(quiet.GetFirstChildElement()));
}

TEST_F(ElementManagerTest, SelectionIsAppendedPercentEncoded) {
  struct Case {
    std::string uri, selection, result;
  } cases[] = {
      {"http://s/a.xml?x=1", "7", "http://s/a.xml?x=1&selection=7"},
      {"http://s/a.xml", "7", "http://s/a.xml?selection=7"},
      {"http://s/a.xml", "", "http://s/a.xml"},
      // A blank would have ended the URL; reserved characters cannot add
      // parameters of their own.
      {"http://s/a.xml", "John Smith", "http://s/a.xml?selection=John%20Smith"},
      {"http://s/a.xml", "a&b=c#d", "http://s/a.xml?selection=a%26b%3Dc%23d"},
      {"http://s/a.xml", "\xc3\xa9-._~", "http://s/a.xml?selection=%C3%A9-._~"},
  };
  for (const Case& c : cases) {
    std::string uri = c.uri;
    CElementHaveUIBase::AddSelectionToURI(uri, c.selection);
    EXPECT_EQ(c.result, uri);
  }
}

TEST_F(ElementManagerTest, LegalUrlsAreFollowedOthersGiveTipSeven) {
  std::string ftp = "ftp://127.0.0.1/x.xml";
  CElementBase::ProcessLegalURL(ftp);
  EXPECT_EQ((std::vector<int>{XB_TIP_NOT_HTTP}), Tips());
  EXPECT_EQ((std::vector<std::string>{"7", "3000"}),
            velmora_test::CallsOf("XmlBrowserUI_ShowMessage")[0].args);
  velmora_test::ClearCalls();
  // https begins with "http": the download starts (loading tip).
  std::string https = "https://127.0.0.1:1/x.xml";
  CElementBase::ProcessLegalURL(https);
  EXPECT_EQ((std::vector<int>{XB_TIP_LOADING}), Tips());
  WaitIdle();
}

TEST_F(ElementManagerTest, UserActionsOfTheBase) {
  CFixtureElement* menu = Show("MyTextMenu", "menu");
  velmora_test::ClearCalls();
  // Focus: remembered, no redraw, not acted.
  int focus = 4;
  EXPECT_FALSE(xmlbrowser_OnAction(XB_ACTION_FOCUS, &focus));
  EXPECT_EQ(4, menu->GetFocusIndex());
  EXPECT_FALSE(xmlbrowser_OnAction(XB_ACTION_FOCUS, nullptr));
  EXPECT_EQ(4, menu->GetFocusIndex());
  EXPECT_FALSE(xmlbrowser_OnAction(XB_ACTION_SOFTKEY, nullptr));
  EXPECT_FALSE(xmlbrowser_OnAction(XB_ACTION_OFF_HOOK, &focus));
  EXPECT_TRUE(Window().empty());

  // Soft keys 1 to 5 go to the class; nothing is redrawn.
  XBActionData select{"SoftKey:Select", 2};
  EXPECT_FALSE(xmlbrowser_OnAction(XB_ACTION_SOFTKEY, &select));
  XBActionData next{"SoftKey:Next", 3};
  EXPECT_FALSE(xmlbrowser_OnAction(XB_ACTION_SOFTKEY, &next));
  EXPECT_EQ((std::vector<std::string>{"softkey 1 2", "softkey 5 3"}), Events());
  // More on one page: nothing changes, the keys are redrawn.
  XBActionData more{"SoftKey:More", 0};
  EXPECT_FALSE(xmlbrowser_OnAction(XB_ACTION_SOFTKEY, &more));
  EXPECT_EQ((std::vector<standin::Call>{{"XmlBrowserUI_UpdateSoftkey", {}}}), Window());
  EXPECT_EQ(0, menu->GetSoftkeyProcesser()->GetPageCounter());
  // A URI action is acted on and redraws.
  velmora_test::ClearCalls();
  XBActionData dial{"Dial:1234", 0};
  EXPECT_TRUE(xmlbrowser_OnAction(XB_ACTION_URI, &dial));
  EXPECT_EQ(1u, velmora_test::CountOf("talkLogic_CallOut"));
  EXPECT_EQ(1u, velmora_test::CountOf("XmlBrowserUI_UpdateWnd"));
  // Soft key Exit deletes the element and closes the window.
  velmora_test::ClearCalls();
  XBActionData exitKey{"SoftKey:Exit", 0};
  EXPECT_TRUE(xmlbrowser_OnAction(XB_ACTION_SOFTKEY, &exitKey));
  EXPECT_EQ(nullptr, GetElementManagerInstance()->GetTopElement());
  EXPECT_EQ((std::vector<standin::Call>{{"XmlBrowserUI_ExitXBDlg", {}}}), Window());
}

}  // namespace
}  // namespace xbtest
