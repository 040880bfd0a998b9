#pragma once
// Test double of the widget toolkit's translation service
// (shared/glavin/language_helper.h): the language list from the language
// files under the test's root, and a record of the initialisations.
//
//   GetAllLangInfo: every /phone/resource/language/<n>.GUI.<Lang>.lang, in
//     ascending order of the paths, whose lines hold a "Name ... = value"
//     (the display name; "FONT ... = value" the font); false when no such
//     file exists. The files are read as UTF-8 text.
//   InitializeLangHelper / UninitializeLangHelper: recorded, in order.
#include <string>
#include <vector>

#include "shared/glavin/language_helper.h"

namespace language_double {

// The record emptied.
void Reset();
// "Uninitialize" and "Initialize <language>" in call order.
std::vector<std::string> Calls();
// The language of the last InitializeLangHelper ("" when none).
std::string Current();
// Writes a language file under the current root: number, language name,
// display name and font.
void WriteLanguageFile(int number, const std::string& language, const std::string& display,
                       const std::string& font = "Tahoma");

}  // namespace language_double
