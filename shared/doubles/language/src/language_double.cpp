// Test double of the translation service.
#include "language_double/language_double.h"

#include <cstdio>
#include <fstream>
#include <list>
#include <mutex>

#include "qyx/file.h"
#include "qyx/root.h"
#include "ressic/ressic.h"

namespace {

// Serves the language helper's calls from files on disk and keeps a record of the initialisations.
// GetAllLangInfo scans the directory afresh on each call and takes no lock, since it uses none of
// the recorded state. The record and the current language are shared by the other calls and
// guarded by one mutex. WriteLanguageFile produces the file names and header lines that the scan
// parses, so a test writes its files first and then asks for the list.
constexpr const char* kLanguageDir = "/phone/resource/language";

std::mutex& Mutex() {
  static std::mutex m;
  return m;
}
// Created on first use and never deleted, so it stays usable while static objects are destroyed.
// Callers must hold Mutex().
std::vector<std::string>& Record() {
  static auto* calls = new std::vector<std::string>();
  return *calls;
}
std::string& CurrentLanguage() {
  static auto* current = new std::string();
  return *current;
}

// The value after "=" of the first line that holds key before an "=".
bool HeaderValue(const std::string& line, const char* key, std::string* value) {
  // The key may stand anywhere before the "=": "Name = Deutsch" yields "Deutsch", while "X = Name"
  // fails because no "=" follows the key. On failure the value is left untouched.
  const std::string::size_type at = line.find(key);
  if (at == std::string::npos) return false;
  const std::string::size_type equals = line.find('=', at);
  if (equals == std::string::npos) return false;
  *value = Ressic_TrimWhitespaceFromString(line.substr(equals + 1), RESSIC_TRIM_BOTH);
  return true;
}

}  // namespace

bool CLanguageHelper::GetAllLangInfo(LangInfoArray& list) {
  list.SetArraySize(0);
  std::list<std::string> paths;
  if (!Ressic_FindFilesInDirectory(&paths, kLanguageDir, ".lang", true, false)) return false;
  for (const std::string& path : paths) {
    // Drops the directory and its slash, leaving for example "1.GUI.Deutsch.lang".
    const std::string name = path.substr(std::string(kLanguageDir).size() + 1);
    int number = 0;
    char language[256] = {0};
    // Both fields must be read, else the file is skipped. The limit of 255 leaves room for the
    // terminating zero, and the language ends at the next dot.
    if (std::sscanf(name.c_str(), "%d.GUI.%255[^.]", &number, language) != 2) continue;
    std::ifstream in(qyx::RealPath(path));
    std::string line;
    std::string display;
    std::string font;
    bool haveDisplay = false;
    bool haveFont = false;
    // The first match of each key wins, and reading stops once both are found.
    while ((!haveDisplay || !haveFont) && std::getline(in, line)) {
      if (!haveDisplay) haveDisplay = HeaderValue(line, "Name", &display);
      if (!haveFont) haveFont = HeaderValue(line, "FONT", &font);
    }
    // A file without a display name is left out, whereas a missing font only leaves the font name
    // empty.
    if (!haveDisplay) continue;
    CLangInfo info;
    info.m_strLangName = language;
    info.m_strDisplayName = display.c_str();
    info.m_strFilePath = path.c_str();
    info.m_strFontName = font.c_str();
    list.push_back(info);
  }
  return list.GetSize() > 0;
}

int CLanguageHelper::InitializeLangHelper(const char* language) {
  std::lock_guard<std::mutex> lock(Mutex());
  const std::string name = language != nullptr ? language : "";
  Record().push_back("Initialize " + name);
  CurrentLanguage() = name;
  return 1;
}

// The current language is kept, so Current still answers the one last initialised.
int CLanguageHelper::UninitializeLangHelper() {
  std::lock_guard<std::mutex> lock(Mutex());
  Record().push_back("Uninitialize");
  return 1;
}

CLanguageHelper* GetLanguageHelper() {
  static CLanguageHelper helper;
  return &helper;
}

namespace language_double {

void Reset() {
  std::lock_guard<std::mutex> lock(Mutex());
  Record().clear();
  CurrentLanguage().clear();
}

std::vector<std::string> Calls() {
  std::lock_guard<std::mutex> lock(Mutex());
  return Record();
}

std::string Current() {
  std::lock_guard<std::mutex> lock(Mutex());
  return CurrentLanguage();
}

void WriteLanguageFile(int number, const std::string& language, const std::string& display,
                       const std::string& font) {
  const std::string path =
      std::string(kLanguageDir) + "/" + std::to_string(number) + ".GUI." + language + ".lang";
  const std::string text =
      "# GUI language\nName = " + display + "\nFONT = " + font + "\n\"Menu\" = \"" + display + " menu\"\n";
  qyx::MakeDirectories(kLanguageDir);
  qyx::WriteFileAtomic(path, text.data(), text.size());
}

}  // namespace language_double
