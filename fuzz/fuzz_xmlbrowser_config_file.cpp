// libFuzzer harness: the Configuration object's edit of a key file whatever
// the file holds (a damaged or foreign file on the phone). The same four
// changes are applied each run. Either the file is left byte for byte as it
// was, or it now reads back through the base library with a "dsskey" root,
// prints again exactly as written, holds the changed key attributes and at
// least the four line keys addressed.
#include <tinyxml.h>

#include <fstream>
#include <iterator>
#include <string>

#include "DssKey/dsskey_file.h"
#include "XmlBrowser/element_config.h"
#include "fuzz_common.h"
#include "qyx/tinyxmlload.h"
#include "qyx/xmltree.h"

namespace {

const char kDocument[] =
    "<AnyConfiguration Beep=\"no\"><Path config=\"LineKey\">"
    "<Item>linekey1.DKtype=BLF</Item><Item>linekey4.Label = x&amp;y</Item>"
    "<Item>linekey2.Value=&lt;v&gt;</Item><Item>linekey3.Colour=red</Item>"
    "</Path></AnyConfiguration>";

std::string ReadAll(const std::string& logical) {
  std::ifstream in(qyx::RealPath(logical), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Attribute of line key n (from 1): "type" on the item, others on itemdata.
std::string Attr(TiXmlElement* root, int n, const char* name) {
  TiXmlElement* item = root->FirstChildElement("item");
  for (int i = 1; i < n && item != nullptr; ++i) item = item->NextSiblingElement("item");
  if (item == nullptr) return "(no item)";
  TiXmlElement* holder = std::string(name) == "type" ? item : item->FirstChildElement("itemdata");
  const char* value = holder != nullptr ? holder->Attribute(name) : nullptr;
  return value != nullptr ? value : "(none)";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::UseTemporaryRoot();
  const std::string before(reinterpret_cast<const char*>(data), size);
  fuzzing::WriteFile(kDssKeyLineKeyFile, data, size);

  QYX_FileHelper::xmlDocument doc;
  FUZZ_CHECK(doc.ParseDocument(kDocument, static_cast<int>(sizeof kDocument - 1)) != 0);
  CElementConfig config;
  XB_TIP_TYPE tip = XB_TIP_NONE;
  FUZZ_CHECK(config.LoadFromXML(doc.GetFirstChildElement(), tip));
  FUZZ_CHECK(config.SumOfConfigItem() == 4);
  const bool saved = config.ModifyConfig();

  const std::string after = ReadAll(kDssKeyLineKeyFile);
  if (!saved) {
    FUZZ_CHECK(after == before);
    return 0;
  }
  TiXmlDocument written;
  FUZZ_CHECK(qyx::LoadTinyXmlFile(&written, kDssKeyLineKeyFile));
  TiXmlElement* root = written.RootElement();
  FUZZ_CHECK(root != nullptr && std::string(root->Value()) == "dsskey");
  TiXmlPrinter printer;
  written.Accept(&printer);
  FUZZ_CHECK(printer.Str() == after);
  FUZZ_CHECK(Attr(root, 1, "type") == "16");
  FUZZ_CHECK(Attr(root, 4, "label") == "x&y");
  FUZZ_CHECK(Attr(root, 2, "value") == "<v>");
  return 0;
}
