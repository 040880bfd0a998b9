// libFuzzer harness: an InputScreen, ImageScreen and Configuration document
// as they arrive, loaded by the real element classes (on a parse worker in
// the browser). Whatever the bytes: an input screen has a non-empty URL and
// at least one field that is not "empty", and each entered value joins its
// submit URL as exactly one encoded pair; an image screen's picture names
// keep at most a short letters-and-digits extension; a configuration holds
// at most 1000 changes, and applied to a key file in memory they never add
// more items than the key bank has nor touch another root.
#include <tinyxml.h>

#include <string>

#include "DssKey/dsskey_file.h"
#include "DssKey/dsskey_types.h"
#include "XmlBrowser/element_config.h"
#include "XmlBrowser/element_imagescreen.h"
#include "XmlBrowser/element_inputscreen.h"
#include "fuzz_common.h"
#include "qyx/xmltree.h"

namespace {

std::size_t Separators(const std::string& url) {
  std::size_t n = 0;
  for (char c : url) n += c == '&' || c == '=' || c == '?' || c == '#' ? 1 : 0;
  return n;
}

bool ShortExtension(const std::string& extension) {
  if (extension.size() > 5) return false;
  for (unsigned char c : extension)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::UseTemporaryRoot();
  static bool files = false;
  if (!files) {
    files = true;
    const std::string keys = "<dsskey><item type=\"0\"><itemdata/></item></dsskey>";
    fuzzing::WriteFile(kDssKeyLineKeyFile, reinterpret_cast<const uint8_t*>(keys.data()), keys.size());
    fuzzing::WriteFile(kDssKeyMemKeyFile, reinterpret_cast<const uint8_t*>(keys.data()), keys.size());
  }
  const std::string text(reinterpret_cast<const char*>(data), size);
  QYX_FileHelper::xmlDocument doc;
  if (doc.ParseDocument(text.c_str(), static_cast<int>(text.size())) == 0) return 0;
  QYX_FileHelper::xmlElement* root = doc.GetFirstChildElement();

  CElementInputScreen input;
  XB_TIP_TYPE tip = XB_TIP_NONE;
  if (input.LoadFromXML(root, tip)) {
    FUZZ_CHECK(!input.GetURL().empty());
    int first = -1;
    FUZZ_CHECK(input.GetFirstUnEmptyIndex(first) && first >= 0);
    const std::string bare = input.BuildSubmitURL(XBInputValues(), false);
    XBInputValues values;
    for (std::size_t i = 0; i < input.GetFields().size(); ++i)
      values[static_cast<int>(i)] = "a&b=c?d#e " + text.substr(0, 8);
    const std::string full = input.BuildSubmitURL(values, false);
    // Each field adds one "?" or "&" and one "=", nothing more.
    FUZZ_CHECK(Separators(full) == Separators(bare) + 2 * values.size());
  } else {
    FUZZ_CHECK(tip == XB_TIP_NO_CONTENT || tip == XB_TIP_EMPTY_URL || root == nullptr);
  }

  CElementImageScreen image;
  tip = XB_TIP_NONE;
  if (image.LoadFromXML(root, tip)) {
    FUZZ_CHECK(image.GetAttr().iTimeout >= 0);
    FUZZ_CHECK(image.GetAttr().iMode == 1 || image.GetAttr().iMode == 2);
    for (const ImageItem* item : image.GetItems()) {
      FUZZ_CHECK(item->strLocalPath.empty());  // made only when the download starts
      FUZZ_CHECK(ShortExtension(CElementImageScreen::GetImageExtension(item->strURL)));
    }
  } else {
    FUZZ_CHECK(tip == XB_TIP_NO_CONTENT || root == nullptr);
  }

  CElementConfig config;
  tip = XB_TIP_NONE;
  if (config.LoadFromXML(root, tip)) {
    FUZZ_CHECK(config.SumOfConfigItem() <= CElementConfig::kMaxItems);
    TiXmlElement keys("dsskey");
    for (const PathItem* path : config.GetPathItems())
      for (const ConfigItem* item : path->listItems)
        CElementConfig::ModifyDsskeyItem(&keys, item->strSection, item->strParameter, item->strValue);
    int n = 0;
    for (TiXmlElement* item = keys.FirstChildElement(); item != nullptr; item = item->NextSiblingElement()) {
      FUZZ_CHECK(std::string(item->Value()) == "item");
      ++n;
    }
    FUZZ_CHECK(n <= GetMemKeyNum() && n <= 18);
  } else {
    FUZZ_CHECK(tip == XB_TIP_NO_CONTENT || root == nullptr);
  }
  return 0;
}
