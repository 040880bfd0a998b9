// libFuzzer harness: an XML browser document as it arrives (downloaded or
// pushed). The input is written as a document file and parsed as the
// browser parses it, with a screen element of every type that loads its
// soft keys from the document. Whatever the bytes: a failure names one of
// the parse tips; an element has at most seven soft keys, one to three
// pages, every page shows four keys (the last one More when there are
// pages) and paging returns to the first page; and the first 64 bytes
// appended as a selection leave a URL without blanks or reserved
// characters after "selection=".
#include <string>

#include "XmlBrowser/element_base.h"
#include "XmlBrowser/element_manager.h"
#include "XmlBrowser/softkey_processor.h"
#include "XmlBrowser/xmlbrowser_manager.h"
#include "fuzz_common.h"

namespace {

class CFuzzElement : public CElementHaveUIBase {
 public:
  explicit CFuzzElement(XML_ELEMENT_TYPE type) { m_eType = type; }
  void BeforeDestroy() override {}
  bool IsNeedPlayBeep() override { return ReadBeep(nullptr); }
  void SavePageAttribute(QYX_FileHelper::xmlElement* root) override {
    std::string title;
    GetItemValue(root, "Title", title);
  }
  bool DetectAndSave(QYX_FileHelper::xmlElement* root, XB_TIP_TYPE& tip) override {
    if (root->GetFirstChildElement() != nullptr) return true;
    tip = XB_TIP_NO_CONTENT;
    return false;
  }
  void* GetUIData() override { return this; }
  bool ProcessSoftkey(XB_SOFTKEY_TYPE, int, bool&) override { return false; }
  bool LoadDefaultSoftKey() override {
    m_pSoftkeyProcesser->FillSoftKeyMap(3, XB_SOFTKEY_EXIT);
    return true;
  }
};

CElementBase* Factory(XML_ELEMENT_TYPE type) {
  return type == XMT_NONE || type == XMT_IMAGEMENU ? nullptr : new CFuzzElement(type);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::UseTemporaryRoot();
  CElementManager::SetElementFactory(&Factory);
  fuzzing::WriteFile("/tmp/fuzz/document.xml", data, size);
  XB_TIP_TYPE tip = XB_TIP_NONE;
  CElementBase* element = nullptr;
  const bool parsed = GetXMLBrowserManagerInstance()->ParseXML("/tmp/fuzz/document.xml", tip, element);
  if (!parsed) {
    FUZZ_CHECK(element == nullptr);
    FUZZ_CHECK(tip == XB_TIP_LOAD_FAILED || tip == XB_TIP_NO_CONTENT || tip == XB_TIP_FILE_MISSING);
  } else {
    FUZZ_CHECK(element != nullptr);
    CFuzzElement* screen = static_cast<CFuzzElement*>(element);
    CSoftkeyProcesser* keys = screen->GetSoftkeyProcesser();
    FUZZ_CHECK(keys != nullptr);
    const int count = keys->GetSoftkeyCount();
    const int pages = keys->GetSoftkeyPage();
    FUZZ_CHECK(count >= 1 && count <= 7);
    FUZZ_CHECK(pages >= 1 && pages <= 3);
    for (int page = 0; page < pages; ++page) {
      SoftkeyParam* shown = keys->GetCurrentSoftkey();
      if (pages > 1) FUZZ_CHECK(shown[XB_SHOWN_SOFTKEYS - 1].strURI == "SoftKey:More");
      FUZZ_CHECK(keys->IncreaseSoftkeyPage() == (pages > 1));
    }
    FUZZ_CHECK(keys->GetPageCounter() == 0);
    delete element;
  }
  std::string uri = "http://127.0.0.1/x.xml";
  const std::string selection(reinterpret_cast<const char*>(data), size < 64 ? size : 64);
  CElementHaveUIBase::AddSelectionToURI(uri, selection);
  const std::size_t at = uri.find("selection=");
  FUZZ_CHECK(selection.empty() ? at == std::string::npos : at != std::string::npos);
  if (at != std::string::npos)
    FUZZ_CHECK(uri.find_first_of(" \t\r\n&#?=+/:;\"<>", at + 10) == std::string::npos);
  return 0;
}
