// libFuzzer harness: a Status and a FormattedTextScreen document as they
// arrive, loaded by the real element classes (on a parse worker in the
// browser). Whatever the bytes: a Status document brings at most ten
// messages, none without text, each with its codes inside their tables, an
// icon that is none or one of the five icon files, the document's session,
// and a timeout from 0 to 3600; a formatted screen's lines carry codes
// inside their tables, its timeout is never negative, and it has between one
// and seven soft keys.
#include <string>

#include "XmlBrowser/element_formatted_text.h"
#include "XmlBrowser/element_status.h"
#include "XmlBrowser/softkey_processor.h"
#include "fuzz_common.h"
#include "qyx/xmltree.h"

namespace {

bool KnownIcon(const std::string& path) {
  for (const char* name : {"Forward", "DND", "Message", "Note", "Warning"})
    if (path == CElementStatus::GetIconPath(name)) return true;
  return path.empty();
}

void CheckLines(const std::list<LineData*>& lines) {
  for (const LineData* line : lines) {
    FUZZ_CHECK(line->iSize >= 0 && line->iSize <= 3);
    FUZZ_CHECK(line->iAlign >= 0 && line->iAlign <= 2);
    FUZZ_CHECK(line->iColor >= 0 && line->iColor <= 15);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::UseTemporaryRoot();
  const std::string text(reinterpret_cast<const char*>(data), size);
  QYX_FileHelper::xmlDocument doc;
  if (doc.ParseDocument(text.c_str(), static_cast<int>(text.size())) == 0) return 0;
  QYX_FileHelper::xmlElement* root = doc.GetFirstChildElement();

  CElementStatus status;
  XB_TIP_TYPE tip = XB_TIP_NONE;
  if (status.LoadFromXML(root, tip)) {
    const StatusAttr& attr = status.GetLoadedAttr();
    FUZZ_CHECK(attr.iTimeout >= 0 && attr.iTimeout <= 3600);
    FUZZ_CHECK(status.GetLoadedItems().size() <= CElementStatus::kMaxItems);
    for (const StatusItem& item : status.GetLoadedItems()) {
      FUZZ_CHECK(!item.strText.empty());
      FUZZ_CHECK(item.iSize >= 0 && item.iSize <= 3);
      FUZZ_CHECK(item.iAlign >= 0 && item.iAlign <= 2);
      FUZZ_CHECK(item.iColor >= 0 && item.iColor <= 15);
      FUZZ_CHECK(KnownIcon(item.strIcon));
      FUZZ_CHECK(item.strSessionID == attr.strSessionID);
    }
  } else {
    FUZZ_CHECK(root == nullptr && tip == XB_TIP_NONE);
  }

  CElementFormattedText screen;
  tip = XB_TIP_NONE;
  if (screen.LoadFromXML(root, tip)) {
    FUZZ_CHECK(screen.GetAttr().iTimeout >= 0);
    CheckLines(screen.GetHeaderLines());
    CheckLines(screen.GetScrollLines());
    CheckLines(screen.GetFooterLines());
    const int keys = screen.GetSoftkeyProcesser()->GetSoftkeyCount();
    FUZZ_CHECK(keys >= 1 && keys <= 7);
  } else {
    FUZZ_CHECK(root == nullptr || tip == XB_TIP_NO_CONTENT);
  }
  return 0;
}
