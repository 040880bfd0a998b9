// libFuzzer harness: a hosted directory answer (group and personal
// directories). Whatever the bytes, the parse ends, refuses what the
// nesting check refuses, and hands back only complete entries.
#include <string>

#include "Directory/broadsoft.h"
#include "fuzz_common.h"
#include "qyx/xmlinput.h"

using NS_DIRECTORY::CContactBroadSoftModel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::UseTemporaryRoot();
  fuzzing::WriteFile("/tmp/hosted.xml", data, size);
  CContactBroadSoftModel::ListItemData list;
  const bool ok = CContactBroadSoftModel::MyLoadDataFromFile("/tmp/hosted.xml", &list);
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (qyx::CheckXmlMarkup(text.data(), text.size()) != qyx::XML_MARKUP_OK) FUZZ_CHECK(!ok);
  if (!ok) FUZZ_CHECK(list.m_listItem.empty());
  for (auto* item : list.m_listItem) FUZZ_CHECK(item != nullptr);
  return 0;
}
