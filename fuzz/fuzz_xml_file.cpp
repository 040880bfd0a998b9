// libFuzzer harness: the base library's XML file. The input is a file of a
// temporary root; when it loads, saving it either is refused and leaves the
// file byte for byte (a tree that would not read back, e.g. a byte-order
// mark inside a name), or loading the saved file succeeds (what the library
// writes, it reads again, a damaged declaration included), and from then on
// the tree stays the same through every further save and load (the first
// save may only merge neighbouring text nodes). The text parsed from memory
// gives the tree the file gave.
#include <string>

#include "fuzz_common.h"
#include "qyx/file.h"
#include "qyx/xmlfile.h"
#include "qyx/xmlinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::UseTemporaryRoot();
  fuzzing::WriteFile("/config/data/fuzz.xml", data, size);
  QYX_FileHelper::xmlFile first;
  if (!first.LoadFromFile("/config/data/fuzz.xml")) return 0;
  const std::string tree(first.ExportToText());
  if (!first.SaveToFile()) {
    FUZZ_CHECK(QYX_FileHelper::qyxDumpTextFileA("/config/data/fuzz.xml") ==
               std::string(reinterpret_cast<const char*>(data), size));
    return 0;
  }
  QYX_FileHelper::xmlFile second;
  FUZZ_CHECK(second.LoadFromFile("/config/data/fuzz.xml") != 0);
  const std::string saved(second.ExportToText());
  FUZZ_CHECK(second.SaveToFile() != 0);
  QYX_FileHelper::xmlFile third;
  FUZZ_CHECK(third.LoadFromFile("/config/data/fuzz.xml") != 0);
  if (qyx::IsValidUtf8(saved)) FUZZ_CHECK(std::string(third.ExportToText()) == saved);
  // The same text parsed from memory gives the same tree as from the file.
  QYX_FileHelper::xmlDocument doc;
  FUZZ_CHECK(doc.ParseDocument(reinterpret_cast<const char*>(data), static_cast<int>(size)) != 0);
  FUZZ_CHECK(std::string(doc.ExportToText()) == tree);
  return 0;
}
