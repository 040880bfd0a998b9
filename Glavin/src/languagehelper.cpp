// The GUI language and translation service.
#include "Glavin/languagehelper.h"

#include <QApplication>
#include <QFont>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Glavin/guihelper.h"
#include "kolbrin/kolbrin.h"
#include "qyx/file.h"
#include "qyx/regex.h"
#include "qyx/trace.h"
#include "qyx/wtext.h"

using QYX_StringHelper::chReferenceStringT;

// Starts a translation marker: these two bytes, two digits for the key's length in bytes, then the
// key. "Hello" becomes ?`05Hello. ParseLangText skips exactly two bytes for the prefix, so its
// length must not change alone.
const char kLangMarkerPrefix[3] = "?`";

namespace {

constexpr const char* kLanguageDir = "/phone/resource/language";
constexpr const char* kLanguagePattern = "*.GUI.*.lang";
constexpr const char* kFontDir = "/phone/resource/fonts";
constexpr const char* kDefaultFont = "Tahoma";
// Also tells whether the table is ready: Translate and LoadLanguage compare the array size with it
// before indexing.
constexpr int kBucketCount = 128;
// Marker resolution restarts at the start of the text after every
// replacement; a translation that leads back to its own marker would never
// end, so resolution stops after this many replacements or at this size.
constexpr int kMaxMarkerReplacements = 256;
constexpr std::size_t kMaxResolvedBytes = std::size_t{64} * 1024;
// Keys whose length two digits can state.
constexpr std::size_t kMaxMarkedKeyBytes = 99;

// The entry pattern of the language files: a quote, the key, a quote, spaces
// and tabs, "=", spaces and tabs, a quote, the translation, a quote; key and
// translation are one or more of \" or any character but a quote.
const char kEntryPattern[] = "\"[(\\\\\")([^\"])]+(\"[ \t]*=[ \t]*\")[(\\\\\")([^\"])]+\"";

// Multiplies by 33 and adds each byte; the unsigned arithmetic may wrap. "ab" gives 97 * 33 + 98 =
// 3299, and 3299 % 128 = bucket 99. Reading unsigned bytes gives the same bucket for non-ASCII
// keys whether or not char is signed.
int LangKeyHash(const char* key) {
  unsigned h = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(key); *p != 0; ++p) h = h * 33u + *p;
  return static_cast<int>(h % kBucketCount);
}

// Replaces in one pass and does not search the inserted text again. The from text must not be
// empty: start would not advance and the loop would not end.
void ReplaceAll(std::string& text, const char* from, const char* to) {
  const std::size_t n = std::strlen(from);
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0;
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, start)) {
    out.append(text, start, at - start);
    out += to;
    start = at + n;
  }
  out.append(text, start, std::string::npos);
  text.swap(out);
}

bool IsWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string Trim(const std::string& text) {
  std::size_t b = 0;
  std::size_t e = text.size();
  while (b < e && IsWhiteSpace(text[b])) ++b;
  while (e > b && IsWhiteSpace(text[e - 1])) --e;
  return text.substr(b, e - b);
}

// The value after the "=" that follows word in the line.
bool HeaderValue(const std::string& line, const char* word, std::string* value) {
  // The word may stand anywhere in the line. Trimming also removes the carriage return of a
  // Windows line end. On false, value is left unchanged.
  const std::size_t at = line.find(word);
  if (at == std::string::npos) return false;
  const std::size_t equals = line.find('=', at + std::strlen(word));
  if (equals == std::string::npos) return false;
  *value = Trim(line.substr(equals + 1));
  return true;
}

// The language part of a file name "<n>.GUI.<Lang>...", empty when it does
// not parse.
std::string LanguageOfFileName(const char* name) {
  int number = 0;
  char language[512] = {0};
  // "001.GUI.English.lang" gives 1 and "English". The width 511 leaves room for the terminating
  // zero.
  if (std::sscanf(name, "%d.GUI.%511[^.]", &number, language) != 2) return std::string();
  return language;
}

std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool ContainsIgnoringCase(const std::string& text, const std::string& part) {
  if (part.empty()) return true;
  auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  return lower(text).find(lower(part)) != std::string::npos;
}

// Adds a terminating zero in every case, so the result has at least one element and can be walked
// as a string. An empty text gives size 1.
std::vector<unsigned short> ReadWide(const char* path) {
  const std::u16string text = QYX_FileHelper::qyxDumpTextFileW(path);
  std::vector<unsigned short> wide(text.begin(), text.end());
  wide.push_back(0);
  return wide;
}

}  // namespace

// Every caller shares this one object, created on first use; it must not be deleted.
CLanguageHelper* GetLanguageHelper() {
  static CLanguageHelper helper;
  return &helper;
}

// Sets the application font and loads the translations. When changing language, call
// UninitializeLangHelper first: GetFontByLanguage would otherwise return the font kept from the
// previous language. It returns 1 even if no language file was found; LoadLanguage only warns
// then.
int CLanguageHelper::InitializeLangHelper(const char* language) {
  chReferenceStringT<char> path;
  GetFilePathByLanguage(path, language);
  m_arrTranslate.SetArraySize(kBucketCount);
  QFont font;
  font.setPointSize(getFontSize(18));
  font.setWeight(75);
  font.setFamily(QString::fromUtf8(GetFontByLanguage(language != nullptr ? language : "")));
  QApplication::setFont(font);
  LoadLanguage(path.c_str());
  return 1;
}

// Afterwards Translate returns its input unchanged until a table exists again.
int CLanguageHelper::UninitializeLangHelper() {
  m_arrTranslate.SetArraySize(0);
  // The next language chooses its own font.
  m_strFontName.Clear();
  return 1;
}

// Adds the file's entries to the table without clearing it. Translate takes the first match in a
// bucket, so when a key occurs twice the entry loaded first wins. True means that the file exists,
// not that entries were found.
bool CLanguageHelper::LoadLanguage(const char* path) {
  if (path == nullptr || !QYX_MiscHelper::pathFileExist(path)) {
    char text[600];
    std::snprintf(text, sizeof text, "Language File Name(%.512s) is inexist!", path != nullptr ? path : "");
    qyxWarningMessage(0, __FILE__, __LINE__, text);
    return false;
  }
  std::vector<unsigned short> wide = ReadWide(path);
  // Just the terminating zero: the file holds no text.
  if (wide.size() <= 1) return true;
  if (m_arrTranslate.GetSize() != kBucketCount) {
    // Loaded before any language was initialised: the table is made here so
    // that the entries are kept.
    m_arrTranslate.SetArraySize(kBucketCount);
  }

  QYX_RegularExpressHelper::reRegularExpress<unsigned short> entry;
  if (entry.BuildRegularExpress(kEntryPattern, 0) != nullptr) return true;
  const unsigned short* at = wide.data();
  int count = 0;
  while (*at != 0) {
    const unsigned short* end = entry.FindREInText(at);
    if (end == nullptr) {
      if (entry.LimitReached()) {
        char text[600];
        std::snprintf(text, sizeof text, "Language file %.512s: entry search stopped at its bound", path);
        qyxWarningMessage(0, __FILE__, __LINE__, text);
      }
      break;
    }
    const auto* key = entry.m_arrTargetREs[1];
    const auto* translation = entry.m_arrTargetREs[3];
    // The results are bounds within the text and have no terminator, so the length is passed. The
    // wide buffer must outlive the loop.
    std::string keyText = QYX_MiscHelper::chW2UTF8(key->m_pResultBegin,
                                                   static_cast<int>(key->m_pResultEnd - key->m_pResultBegin));
    std::string translated =
        QYX_MiscHelper::chW2UTF8(translation->m_pResultBegin,
                                 static_cast<int>(translation->m_pResultEnd - translation->m_pResultBegin));
    // The file spells line ends and quotes with a backslash. Keys must be unescaped before
    // hashing, because Translate hashes the plain text the program passes.
    ReplaceAll(keyText, "\\n", "\n");
    ReplaceAll(keyText, "\\\"", "\"");
    ReplaceAll(translated, "\\n", "\n");
    ReplaceAll(translated, "\\\"", "\"");
    tagTranslate item;
    item.strKey = keyText.c_str();
    item.strTranslate = translated.c_str();
    item.iBucket = LangKeyHash(item.strKey.c_str());
    m_arrTranslate[item.iBucket].push_back(item);
    ++count;
    // Goes on behind the whole entry, so that its translation is not taken for the next key.
    at = end;
  }
  qyxTrace(2, "[GUI] %d translations loaded from %s", count, path);
  return true;
}

// Looks the text up by exact bytes and returns it unchanged if the entry is missing or its
// translation empty. The result is either the caller's own pointer or text owned by the table, so
// it must not be freed or kept beyond UninitializeLangHelper.
const char* CLanguageHelper::Translate(const char* text) {
  if (text == nullptr) return nullptr;
  if (m_arrTranslate.GetSize() != kBucketCount) {
    QYX_REPORT("this->m_aT != NULL && iIndex >= 0 && iIndex < m_nElementCount");
    return text;
  }
  const Bucket& bucket = m_arrTranslate[LangKeyHash(text)];
  for (const tagTranslate& item : bucket) {
    if (std::strcmp(item.strKey.c_str(), text) == 0)
      return item.strTranslate.IsEmpty() ? text : item.strTranslate.c_str();
  }
  return text;
}

const char* CLanguageHelper::Translate(const QString& text) {
  // Kept in a member because Translate may return a pointer to this very text. The next call of
  // this overload replaces it, so use the result before then.
  m_strLastText = fromQString(text);
  return Translate(m_strLastText.c_str());
}

// Does not translate: it wraps the text in a marker that ParseLangText resolves later. The length
// counts UTF-8 bytes, and a text above 99 bytes is returned unmarked.
QString CLanguageHelper::TranslateText(const char* text) {
  if (text == nullptr || text[0] == 0) return QString();
  const std::size_t length = std::strlen(text);
  if (length > kMaxMarkedKeyBytes) return QString::fromUtf8(text);
  return QString::asprintf("%s%.2d%s", kLangMarkerPrefix, static_cast<int>(length), text);
}

QString CLanguageHelper::TranslateText(const QString& text) {
  return TranslateText(fromQString(text).c_str());
}

// Replaces each marker by its translation in the current language. With "Hello" translated as
// "Hallo", ?`05Hello! has its key at byte 4, and bytes 0 to 8 are replaced, leaving "Hallo!". Text
// without a marker is returned as it came.
QString CLanguageHelper::ParseLangText(const QString& text) {
  if (text.isEmpty()) return text;
  std::string bytes = text.toUtf8().toStdString();
  std::size_t at = bytes.find(kLangMarkerPrefix);
  if (at == std::string::npos) return text;
  // A text that is already larger than the bound may keep its size, but not grow.
  const std::size_t limit = bytes.size() > kMaxResolvedBytes ? bytes.size() : kMaxResolvedBytes;
  int replacements = 0;
  while (at != std::string::npos && replacements < kMaxMarkerReplacements) {
    const std::size_t digits = at + 2;
    const std::string number = bytes.substr(digits, 2);
    int length = std::atoi(number.c_str());
    // atoi accepts a sign, and a negative length converted to size_t would take the whole rest as
    // key. Characters that are no digits give length 0.
    if (length < 0) length = 0;
    const std::size_t keyStart = digits + number.size();
    const std::string key = bytes.substr(keyStart, static_cast<std::size_t>(length));
    const std::string translated = Translate(key.c_str());
    const std::size_t resolved = bytes.size() - (keyStart + key.size() - at) + translated.size();
    // Stops before a replacement that would both pass the bound and lengthen the text; one that
    // shortens it is still made.
    if (resolved > limit && resolved > bytes.size()) break;
    bytes.replace(at, keyStart + key.size() - at, translated);
    ++replacements;
    // Searches from the start again, because a translation may itself contain markers.
    at = bytes.find(kLangMarkerPrefix);
  }
  if (at != std::string::npos)
    qyxTrace(2, "[GUI] marker resolution stopped after %d replacements", replacements);
  return QString::fromUtf8(bytes.data(), static_cast<int>(bytes.size()));
}

// Wraps each run of letters in a marker of its own and copies everything else: "Mon 05" becomes
// ?`03Mon 05. Digits and punctuation thus need no entries in the language files.
QString CLanguageHelper::FullTranslateText(const char* text) {
  if (text == nullptr || text[0] == 0) return QString();
  std::string out;
  const char* p = text;
  while (*p != 0) {
    if (!std::isalpha(static_cast<unsigned char>(*p))) {
      out.push_back(*p++);
      continue;
    }
    const char* start = p;
    while (*p != 0 && std::isalpha(static_cast<unsigned char>(*p))) ++p;
    const std::string run(start, p);
    out += TranslateText(run.c_str()).toUtf8().toStdString();
  }
  return QString::fromUtf8(out.data(), static_cast<int>(out.size()));
}

QString CLanguageHelper::FullTranslateText(const QString& text) {
  return FullTranslateText(fromQString(text).c_str());
}

// Lists the languages found on the phone, ordered by file path. It returns false only if the file
// search fails; files with an unfit name or without a "Name" header are skipped. A missing "FONT"
// leaves the font name empty.
bool CLanguageHelper::GetAllLangInfo(LangInfoArray& list) {
  list.SetArraySize(0);
  QYX_ListHelper::chObjList_dynamic<chReferenceStringT<char>, 16> paths;
  if (!QYX_SubClass::qyxFindFile(kLanguageDir, kLanguagePattern, paths)) return false;
  SortStringList(paths);
  const std::size_t prefix = std::strlen(kLanguageDir) + 1;
  for (const chReferenceStringT<char>& path : paths) {
    if (path.IsEmpty()) continue;
    const std::string full = path.c_str();
    // Makes sure that the offset past the folder and its slash stays inside the path.
    if (full.size() <= prefix) continue;
    const std::string language = LanguageOfFileName(full.c_str() + prefix);
    if (language.empty()) continue;
    if (!QYX_MiscHelper::pathFileExist(full)) continue;
    const std::string text = QYX_MiscHelper::chW2UTF8(ReadWide(full.c_str()).data());
    // Each file starts with empty header values.
    std::string display;
    std::string font;
    bool haveDisplay = false;
    bool haveFont = false;
    std::size_t start = 0;
    // Stops as soon as both headers are known, so the translations below them are usually not
    // scanned. The first match of each word counts.
    while (start < text.size() && (!haveDisplay || !haveFont)) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(start, end - start);
      if (!haveDisplay) haveDisplay = HeaderValue(line, "Name", &display);
      if (!haveFont) haveFont = HeaderValue(line, "FONT", &font);
      start = end + 1;
    }
    if (!haveDisplay) continue;
    CLangInfo info;
    info.m_strLangName = language.c_str();
    info.m_strDisplayName = display.c_str();
    info.m_strFilePath = full.c_str();
    info.m_strFontName = font.c_str();
    list.push_back(info);
  }
  return true;
}

// The language matters only while m_strFontName is empty; after that the kept name is returned for
// any language. An empty or null language means the configured one. The pointer belongs to the
// member and ends with its next change.
const char* CLanguageHelper::GetFontByLanguage(const char* language) {
  chReferenceStringT<char> name;
  if (language == nullptr || language[0] == 0) {
    GetCurLangName(name);
  } else {
    name = language;
  }
  if (m_strFontName.IsEmpty()) {
    std::string chosen;
    LangInfoArray languages;
    GetAllLangInfo(languages);
    for (const CLangInfo& info : languages) {
      if (std::strcmp(info.m_strLangName.c_str(), name.c_str()) == 0) {
        chosen = info.m_strFontName.c_str();
        break;
      }
    }
    if (chosen.empty()) chosen = kDefaultFont;
    std::vector<std::string> fonts;
    bool found = false;
    if (QYX_SubClass::qyxFindFile(kFontDir, "*.ttf", fonts)) {
      for (const std::string& font : fonts)
        if (ContainsIgnoringCase(font, chosen)) found = true;
    }
    // A language's font without such a file gives way to the default, which is taken without
    // requiring a match.
    m_strFontName = found ? chosen.c_str() : kDefaultFont;
  }
  return m_strFontName.c_str();
}

// Finds the language file by the name part alone, without opening it. The comparison is
// case-sensitive and the first match wins; on false, path is left unchanged.
bool CLanguageHelper::GetFilePathByLanguage(chReferenceStringT<char>& path, const char* language) {
  if (language == nullptr) return false;
  std::vector<std::string> files;
  if (!QYX_SubClass::qyxFindFile(kLanguageDir, kLanguagePattern, files)) return false;
  for (const std::string& file : files) {
    const std::string parsed = LanguageOfFileName(FileNameOf(file).c_str());
    if (!parsed.empty() && parsed == language) {
      path = file.c_str();
      return true;
    }
  }
  return false;
}

void CLanguageHelper::GetCurLangName(chReferenceStringT<char>& name) {
  name = kolbrin_GetConfigString("LanguageGuiLang").c_str();
}
