#pragma once
// The widget toolkit's translation service, as the other libraries call it
// (the settings' language page, the setup program's start-up). The widget
// library defines these members; callers do not link it, the host process
// resolves the names.
#include "qyx/array.h"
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

class CLanguageHelper {
 public:
  // Empties list, then one entry per installed language file with a display
  // name, in ascending order of the file paths; false when there is none.
  bool GetAllLangInfo(LangInfoArray& list);
  // Loads the GUI language file of the language and sets the application
  // font for it; 1.
  int InitializeLangHelper(const char* language);
  // Drops every loaded translation; 1.
  int UninitializeLangHelper();
};

// The process-wide translation service.
CLanguageHelper* GetLanguageHelper();
