#pragma once
// The do-not-disturb and call-forward pages in front of the status library's
// DND and forward services, which own the keys, the state, the feature codes
// and the icons. Neither controller keeps state of its own. GUI thread only.
#include <string>

#include "Sorvel/callforward.h"
#include "qyx/singleton.h"
#include "shared/menu/menu_records.h"

namespace NS_SETTING {

// The DND feature codes as the page edits them.
struct DndData {
  std::string m_strOnCode;
  std::string m_strOffCode;
};

class CDndController {
 public:
  static CDndController* GetInstance() { return qyx::Singleton<CDndController>::Get(); }
  static void ReleaseInstance() { qyx::Singleton<CDndController>::Release(); }

  bool GetPageMenuListByClickAction(MenuItemListData* list, const std::string& action) const;
  std::string GetTitleByClickAction(const std::string& action) const;

  // The stored codes; false for a null record or without the DND service.
  bool GetDndData(DndData* data) const;
  // Stores the on code, then the off code, through the DND service (a
  // changed code of the current state is dialled at once; the state itself
  // does not change). Nothing without the DND service.
  void SetDndData(const DndData& data);

 private:
  friend class qyx::Singleton<CDndController>;
  CDndController() = default;
  ~CDndController() = default;
};

class CCallForwardController {
 public:
  static CCallForwardController* GetInstance() { return qyx::Singleton<CCallForwardController>::Get(); }
  static void ReleaseInstance() { qyx::Singleton<CCallForwardController>::Release(); }

  bool GetPageMenuListByClickAction(MenuItemListData* list, const std::string& action) const;
  std::string GetTitleByClickAction(const std::string& action) const;

  // One forward type's switch, target and codes; the no-answer delay only
  // for FORWARD_TYPE_NO_ANSWER (the other types leave the caller's value).
  // False for a null record or without the forward service.
  bool GetForwardDataByType(ForwardData* data, ForwardType type) const;
  // Hands the record to the forward service (codes, target, delay unless -1,
  // the switch with server synchronisation, the feature codes). Nothing
  // without the forward service.
  void SetForwardDataByType(ForwardType type, const ForwardData& data);

 private:
  friend class qyx::Singleton<CCallForwardController>;
  CCallForwardController() = default;
  ~CCallForwardController() = default;
};

}  // namespace NS_SETTING
