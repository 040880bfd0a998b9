// libFuzzer harness: the menu files. The input is written as the only menu
// file of a temporary root and the menu model reads it. Whatever the bytes,
// the file keeps a list; listed items have distinct, non-empty identifiers,
// icon paths inside the menu icon folder, and the index of each listed
// item's action points at an earlier or the same item with that action.
#include <set>
#include <string>

#include "Menu/menu_model.h"
#include "fuzz_common.h"
#include "shared/menu/menu_title_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::UseTemporaryRoot();
  fuzzing::WriteFile("/config/menu/fuzz.xml", data, size);
  {
    NS_MENU::CMenuModel model;
    const std::list<MenuItemData*>* list = model.GetMenuListByXmlFileName("fuzz.xml");
    FUZZ_CHECK(list != nullptr);
    std::set<std::string> ids;
    int position = 0;
    for (const MenuItemData* item : *list) {
      FUZZ_CHECK(item != nullptr && !item->m_strIdName.empty());
      FUZZ_CHECK(ids.insert(item->m_strIdName).second);
      const std::string prefix(NS_MENU::kMenuIconFolder);
      FUZZ_CHECK(item->m_strIconPath.empty() || item->m_strIconPath.compare(0, prefix.size(), prefix) == 0);
      if (!item->m_strClickAction.empty()) {
        const int index = model.GetIndexByClickAction(item->m_strClickAction);
        FUZZ_CHECK(index >= 0 && index <= position);
        auto at = list->begin();
        for (int n = 0; n < index; ++n) ++at;
        FUZZ_CHECK((*at)->m_strClickAction == item->m_strClickAction);
      }
      ++position;
    }
    for (int type = 111; type <= 117; ++type) FUZZ_CHECK(model.GetIndexByPageEnum(type) < position);
  }
  NS_MENU::CMenuTitleManager::ReleaseInstance();
  return 0;
}
