#pragma once
// The GUI language: the installed languages (from the widget toolkit's
// translation service), the current one ("LanguageGuiLang") and switching at
// run time. Making the controller checks that the configured language is an
// installed one. GUI thread.
#include <list>
#include <string>

#include "qyx/singleton.h"
#include "shared/glavin/language_helper.h"
#include "shared/menu/menu_records.h"

namespace NS_SETTING {

// One row of the language page.
struct LanguageItemData {
  LanguageItemData() { Reset(); }
  void Reset() {
    strLangName.clear();
    strDisplayName.clear();
    strFilePath.clear();
  }
  std::string strLangName;  // the name the service and the key use
  std::string strDisplayName;
  std::string strFilePath;
};

struct LanguageItemListData {
  std::list<LanguageItemData> listItem;  // appended to, never cleared here
};

class CLanguageModel {
 public:
  std::string GetCurrentLanguage() const;
  // Writes the key; when the stored value changed, notifies 1618 with the
  // name and its NUL.
  void SetCurrentLanguage(const std::string& name);
};

class CLanguageController {
 public:
  // Made on first use; making it may switch the language (VeryfyLanguage).
  static CLanguageController* GetInstance() { return qyx::Singleton<CLanguageController>::Get(); }
  static void ReleaseInstance() { qyx::Singleton<CLanguageController>::Release(); }

  // One row per installed language in the service's order, appended; false
  // without model or when the service lists none.
  bool GetLanguageList(LanguageItemListData* list) const;
  // "LanguageGuiLang"; "" without model.
  std::string GetCurrentLanguage() const;
  // Nothing for the current name; otherwise stores it (1618) and has the
  // translation service drop its translations and load the new language.
  void SetCurrentLanguage(const std::string& name);
  // An installed configured language stays; otherwise "English" when
  // installed, else the first installed language; nothing without any.
  void VeryfyLanguage();
  // True when some entry's language name equals name exactly.
  bool FindLanguage(const LangInfoArray& languages, const std::string& name) const;

  bool GetPageMenuListByClickAction(MenuItemListData* list, const std::string& action) const;
  std::string GetTitleByClickAction(const std::string& action) const;

  // Life cycle, called by the singleton only.
  bool MyInit();
  void MyFinal();

 private:
  friend class qyx::Singleton<CLanguageController>;
  CLanguageController() = default;
  ~CLanguageController() = default;

  CLanguageModel* m_pModel = nullptr;
};

}  // namespace NS_SETTING
