// libFuzzer harness: GUI language files from outside, through the widget
// library's language service. The input is written as a language file of a
// temporary root, listed and loaded; the same bytes are then resolved as a
// text with deferred-translation markers. Whatever the bytes: the listing and
// the load answer, every translation found is non-empty, and marker
// resolution ends with a bounded text.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <string>

#include "Glavin/languagehelper.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::UseTemporaryRoot();
  const std::string path = "/phone/resource/language/1.GUI.Fuzz.lang";
  fuzzing::WriteFile(path, data, size);

  CLanguageHelper* helper = GetLanguageHelper();
  helper->UninitializeLangHelper();
  LangInfoArray list;
  FUZZ_CHECK(helper->GetAllLangInfo(list));
  FUZZ_CHECK(list.GetSize() <= 1);
  FUZZ_CHECK(helper->LoadLanguage(path.c_str()));

  const std::string bytes(reinterpret_cast<const char*>(data), size);
  for (const char* key : {"OK", "Cancel", "Name", "FONT"}) {
    const char* t = helper->Translate(key);
    FUZZ_CHECK(t != nullptr && t[0] != 0);
  }
  const QString text = QString::fromUtf8(bytes.data(), static_cast<int>(bytes.size()));
  const QString resolved = helper->ParseLangText(text);
  FUZZ_CHECK(resolved.toUtf8().size() <=
             (text.toUtf8().size() > 65536 ? text.toUtf8().size() : 65536) + 65536);
  const QString full = helper->FullTranslateText(text.left(512));
  FUZZ_CHECK(helper->ParseLangText(full).size() <= 64 * 1024 + 1024);
  helper->UninitializeLangHelper();
  return 0;
}
