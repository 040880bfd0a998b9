// The GUI language.
#include "Setting/language.h"

#include "Setting/setting_frame.h"
#include "Setting/setting_msg.h"
#include "kolbrin/kolbrin.h"

namespace NS_SETTING {

namespace {
constexpr const char* kKeyLanguage = "LanguageGuiLang";
// First fallback of VeryfyLanguage. It is compared with the installed m_strLangName values, so the
// spelling must match exactly.
constexpr const char* kEnglish = "English";
}  // namespace

std::string CLanguageModel::GetCurrentLanguage() const { return kolbrin_GetConfigString(kKeyLanguage); }

void CLanguageModel::SetCurrentLanguage(const std::string& name) {
  // Listeners are told only when kolbrin_SetChanged reports the write as a change.
  if (kolbrin_SetChanged(kolbrin_SetConfigString(kKeyLanguage, name)))
    NotifyText(settingmsg::kLanguage, name);
}

bool CLanguageController::MyInit() {
  if (m_pModel == nullptr) m_pModel = new CLanguageModel();
  // Needs the model created above: without it the configured name would read as empty and the
  // chosen fallback would not be stored.
  VeryfyLanguage();
  return m_pModel != nullptr;
}

void CLanguageController::MyFinal() {
  delete m_pModel;
  m_pModel = nullptr;
}

// Appends to listItem without clearing it, so a caller that reuses a list gets the languages
// twice.
bool CLanguageController::GetLanguageList(LanguageItemListData* list) const {
  if (list == nullptr || m_pModel == nullptr) return false;
  LangInfoArray languages;
  if (!GetLanguageHelper()->GetAllLangInfo(languages)) return false;
  for (int i = 0; i < languages.GetSize(); ++i) {
    LanguageItemData item;
    item.strLangName = static_cast<const char*>(languages[i].m_strLangName);
    item.strDisplayName = static_cast<const char*>(languages[i].m_strDisplayName);
    item.strFilePath = static_cast<const char*>(languages[i].m_strFilePath);
    list->listItem.push_back(item);
  }
  return true;
}

std::string CLanguageController::GetCurrentLanguage() const {
  return m_pModel != nullptr ? m_pModel->GetCurrentLanguage() : std::string();
}

void CLanguageController::SetCurrentLanguage(const std::string& name) {
  // Choosing the current language again skips both the config write and the reload of the helper.
  if (name == GetCurrentLanguage()) return;
  if (m_pModel != nullptr) m_pModel->SetCurrentLanguage(name);
  CLanguageHelper* service = GetLanguageHelper();
  // The helper is shut down before it starts again with the new name, after the choice has been
  // stored.
  service->UninitializeLangHelper();
  service->InitializeLangHelper(name.c_str());
}

// Keeps the configured language if it is installed, else takes English, else the first one found.
// With "Dutch" configured and only French and German installed, in that order, French is stored
// and loaded. An empty list changes nothing.
void CLanguageController::VeryfyLanguage() {
  LangInfoArray languages;
  if (!GetLanguageHelper()->GetAllLangInfo(languages)) return;
  const std::string configured = GetCurrentLanguage();
  if (!configured.empty() && FindLanguage(languages, configured)) return;
  if (FindLanguage(languages, kEnglish)) {
    SetCurrentLanguage(kEnglish);
  } else if (languages.GetSize() > 0) {
    SetCurrentLanguage(static_cast<const char*>(languages[0].m_strLangName));
  }
}

// The comparison is exact, so "english" does not match "English".
bool CLanguageController::FindLanguage(const LangInfoArray& languages, const std::string& name) const {
  if (name.empty()) return false;
  for (int i = 0; i < languages.GetSize(); ++i)
    if (name == static_cast<const char*>(languages[i].m_strLangName)) return true;
  return false;
}

bool CLanguageController::GetPageMenuListByClickAction(MenuItemListData* list,
                                                       const std::string& action) const {
  if (list == nullptr || action.empty()) return false;
  return NS_SETTING::GetPageMenuListByClickAction(list, action);
}

std::string CLanguageController::GetTitleByClickAction(const std::string& action) const {
  if (action.empty()) return std::string();
  return NS_SETTING::GetTitleByClickAction(action);
}

}  // namespace NS_SETTING
