#pragma once
// The widget toolkit's translation service, as the other libraries call it
// (the settings' language page, the setup program's start-up). The widget
// library defines these members; callers do not link it, the host process
// resolves the names.
#include "qyx/array.h"
#include "qyx/list.h"
#include "qyx/refstring.h"

// One installed GUI language, from /phone/resource/language/<n>.GUI.<Lang>.lang.
class CLangInfo {
 public:
  QYX_StringHelper::chReferenceStringT<char> m_strLangName;     // <Lang> of the file name
  QYX_StringHelper::chReferenceStringT<char> m_strDisplayName;  // the file's "Name" value
  QYX_StringHelper::chReferenceStringT<char> m_strFilePath;     // full path of the file
  QYX_StringHelper::chReferenceStringT<char> m_strFontName;     // the file's "FONT" value
};

typedef QYX_ArrayHelper::chObjArray<CLangInfo, true, 4> LangInfoArray;

// One translation of the loaded language file.
struct tagTranslate {
  QYX_StringHelper::chReferenceStringT<char> strKey;        // UTF-8
  QYX_StringHelper::chReferenceStringT<char> strTranslate;  // UTF-8, never empty
  int iBucket = 0;
};

// The members taking or giving a QString are defined by the widget library
// with Qt; the class itself needs no Qt header (Glavin/languagehelper.h adds
// it for the widget code).
class QString;

class CLanguageHelper {
 public:
  // Empties list, then one entry per installed language file with a display
  // name, in ascending order of the file paths; false when the language
  // folder cannot be searched (an empty folder lists nothing and answers true).
  bool GetAllLangInfo(LangInfoArray& list);
  // Loads the GUI language file of the language and sets the application
  // font for it; 1. Does not empty the table: a switch is
  // UninitializeLangHelper, then InitializeLangHelper.
  int InitializeLangHelper(const char* language);
  // Drops every loaded translation and the chosen font; 1.
  int UninitializeLangHelper();

  // Adds the entries of one language file; false when it does not exist.
  bool LoadLanguage(const char* path);
  // The translation of the text, or the text itself (null for null).
  const char* Translate(const char* text);
  // The same for a Qt string; the answer stays valid until the next call.
  const char* Translate(const QString& text);
  // The deferred-translation marker of the text ("?`", two digits of the
  // key's byte length, the key); empty for an empty text.
  QString TranslateText(const char* text);
  QString TranslateText(const QString& text);
  // The text with every marker replaced by its translation.
  QString ParseLangText(const QString& text);
  // The text with every run of letters replaced by its marker.
  QString FullTranslateText(const char* text);
  QString FullTranslateText(const QString& text);
  // The GUI font family of the language (empty: the configured one).
  const char* GetFontByLanguage(const char* language);
  // The file of the language under /phone/resource/language; false when none.
  bool GetFilePathByLanguage(QYX_StringHelper::chReferenceStringT<char>& path, const char* language);
  // The configured GUI language ("LanguageGuiLang").
  void GetCurLangName(QYX_StringHelper::chReferenceStringT<char>& name);

 private:
  typedef QYX_ListHelper::chObjList_dynamic<tagTranslate, 16> Bucket;
  QYX_ArrayHelper::chObjArray<Bucket, true, 4> m_arrTranslate;  // 128 buckets, 0 without a language
  QYX_StringHelper::chReferenceStringT<char> m_strFontName;     // empty until the first font choice
  QYX_StringHelper::chReferenceStringT<char> m_strLastText;     // Translate(const QString&)
};

// The process-wide translation service.
CLanguageHelper* GetLanguageHelper();
