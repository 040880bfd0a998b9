// libFuzzer harness: CSTA documents of the hosted feature events (DND,
// forwarding, agent state) as the feature-key synchronisation reads them:
// the document is parsed into the base library's tree, each top-level
// element gets its processor and the event's fields are read. (Acting on
// an event switches DND or forwarding through other libraries, which their
// own tests cover.) Whatever the bytes, the parse ends, a document the
// nesting check refuses is refused, and what parses exports to a text that
// parses again.
#include <string>

#include "Sorvel/featuresync.h"
#include "fuzz_common.h"
#include "qyx/xmlinput.h"
#include "qyx/xmltree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::UseTemporaryRoot();
  QYX_FileHelper::xmlDocument document;
  const int parsed = document.ParseDocument(reinterpret_cast<const char*>(data), static_cast<int>(size));
  std::string text(reinterpret_cast<const char*>(data), size);
  if (!qyx::PrepareXmlText(&text, "fuzz")) FUZZ_CHECK(parsed == 0);
  if (!parsed) return 0;
  for (QYX_FileHelper::xmlBaseNode* node = document.get_pFirstChild(); node; node = node->get_pNext()) {
    QYX_FileHelper::xmlElement* element = node->ToElement();
    if (element == nullptr) continue;
    NS_CU::CSyncProcessBase* process =
        NS_CU::CSyncProcessFactory::ConstructByString(element->GetName() ? element->GetName() : "");
    if (process == nullptr) continue;
    for (const char* field :
         {"doNotDisturbOn", "forwardStatus", "forwardingType", "forwardTo", "ringCount"}) {
      std::string out = "unchanged";
      const std::string text = NS_CU::CSyncProcessBase::GetChildElementContent(element, field);
      FUZZ_CHECK(NS_CU::CSyncProcessBase::GetChildElementContent(element, field, &out) == out);
      if (!text.empty()) FUZZ_CHECK(out == text);
    }
    NS_CU::CSyncProcessFactory::Destruct(process);
  }
  // (A tree without nodes exports to nothing, which is no document.)
  const std::string exported(document.ExportToText());
  QYX_FileHelper::xmlDocument again;
  if (!exported.empty()) FUZZ_CHECK(again.ParseDocument(exported.c_str()) != 0);
  return 0;
}
