// libFuzzer harness: a TextMenu, TextScreen, Directory and Execute document
// as they arrive, loaded by the real element classes (on a parse worker in
// the browser). Whatever the bytes: a menu or directory has 1 to 30 items,
// each with a prompt, a default index never past the last item, and a
// timeout that is never negative; a menu item's selection added to an http
// URI adds one parameter only; a text screen's text has 1 to 2000 bytes; an
// execute list has at most 30 entries; every screen has 1 to 7 soft keys.
#include <string>

#include "XmlBrowser/element_directory.h"
#include "XmlBrowser/element_execute.h"
#include "XmlBrowser/element_textmenu.h"
#include "XmlBrowser/element_textscreen.h"
#include "XmlBrowser/softkey_processor.h"
#include "fuzz_common.h"
#include "qyx/xmltree.h"

namespace {

void CheckSoftkeys(const CElementHaveUIBase& element) {
  const int keys = element.GetSoftkeyProcesser()->GetSoftkeyCount();
  FUZZ_CHECK(keys >= 1 && keys <= 7);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::UseTemporaryRoot();
  const std::string text(reinterpret_cast<const char*>(data), size);
  QYX_FileHelper::xmlDocument doc;
  if (doc.ParseDocument(text.c_str(), static_cast<int>(text.size())) == 0) return 0;
  QYX_FileHelper::xmlElement* root = doc.GetFirstChildElement();

  CElementTextMenu menu;
  XB_TIP_TYPE tip = XB_TIP_NONE;
  if (menu.LoadFromXML(root, tip)) {
    const std::size_t n = menu.GetItems().size();
    FUZZ_CHECK(n >= 1 && n <= CElementTextMenu::kMaxItems);
    FUZZ_CHECK(menu.GetAttr().iDefaultIndex < static_cast<int>(n));
    FUZZ_CHECK(menu.GetAttr().iTimeout >= 0);
    for (const MenuItem* item : menu.GetItems()) FUZZ_CHECK(!item->strPrompt.empty());
    for (int i = 0; i < static_cast<int>(n); ++i) {
      std::string uri = "http://h/p?a=1";
      menu.UpdateURI(uri, i);
      // At most the one "&selection=" parameter joins the query.
      std::size_t parameters = 0;
      for (char c : uri) parameters += c == '&' || c == '=' || c == '?' || c == '#' ? 1 : 0;
      FUZZ_CHECK(parameters == 2 || parameters == 4);
    }
    CheckSoftkeys(menu);
  } else {
    FUZZ_CHECK(tip == XB_TIP_NO_CONTENT || tip == XB_TIP_TOO_MANY_ITEMS || root == nullptr);
  }

  CElementDirectory directory;
  tip = XB_TIP_NONE;
  if (directory.LoadFromXML(root, tip)) {
    const std::size_t n = directory.GetItems().size();
    FUZZ_CHECK(n >= 1 && n <= CElementDirectory::kMaxItems);
    FUZZ_CHECK(directory.GetAttr().iTimeout >= 0);
    for (const DirMenuItem* item : directory.GetItems()) FUZZ_CHECK(!item->strPrompt.empty());
    FUZZ_CHECK(directory.GetItemNumberByIndex(static_cast<unsigned int>(n)).empty());
    CheckSoftkeys(directory);
  } else {
    FUZZ_CHECK(tip == XB_TIP_NO_CONTENT || tip == XB_TIP_TOO_MANY_ITEMS || root == nullptr);
  }

  CElementTextScreen screen;
  tip = XB_TIP_NONE;
  if (screen.LoadFromXML(root, tip)) {
    FUZZ_CHECK(!screen.GetText().empty() && screen.GetText().size() <= CElementTextScreen::kMaxTextBytes);
    FUZZ_CHECK(screen.GetAttr().iTimeout >= 0);
    CheckSoftkeys(screen);
  } else {
    FUZZ_CHECK(tip == XB_TIP_NO_CONTENT || root == nullptr);
  }

  CElementExecute execute;
  tip = XB_TIP_NONE;
  if (execute.LoadFromXML(root, tip)) {
    FUZZ_CHECK(execute.GetItems().size() <= CElementExecute::kMaxItems);
  } else {
    FUZZ_CHECK(tip == XB_TIP_NO_CONTENT || root == nullptr);
  }
  return 0;
}
