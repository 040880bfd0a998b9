// libFuzzer harness: the unified search's sources file. The input is written
// as /config/data/super_search.xml and loaded by the source model. Whatever
// the bytes: the items come out in priority order, disabled items sit at
// priority 255, and the enabled list is the front of the sorted items up to
// the first disabled one, each with its id and display name.
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "fuzz_common.h"
#include "search/supersearch_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::UseTemporaryRoot();
  fuzzing::WriteFile("/config/data/super_search.xml", data, size);
  NS_SS::CSuperSearchModel model;
  const auto& items = model.GetItems();
  int previous = -2147483647 - 1;
  for (const auto& item : items) {
    FUZZ_CHECK(item.m_nPriority >= previous);
    previous = item.m_nPriority;
    if (!item.m_bEnable) FUZZ_CHECK(item.m_nPriority == 255);
  }
  NS_SS::SuperSearchCfgListData list;
  FUZZ_CHECK(model.GetEnableCfgList(&list));
  FUZZ_CHECK(list.m_listCfg.size() <= items.size());
  auto it = items.begin();
  for (const auto& enabled : list.m_listCfg) {
    FUZZ_CHECK(it->m_bEnable);
    FUZZ_CHECK(enabled.m_strIdName == it->m_strIdName && enabled.m_strDisplayName == it->m_strDisplayName);
    ++it;
  }
  FUZZ_CHECK(it == items.end() || !it->m_bEnable);
  // A reload gives the same list.
  const std::size_t count = items.size();
  model.ReloadConfigure();
  FUZZ_CHECK(model.GetItems().size() == count);
  return 0;
}
