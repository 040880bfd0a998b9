#pragma once
// The screen-calibration page: only its menu list and title (the calibration
// itself is the main program's). GUI thread.
#include <string>

#include "qyx/singleton.h"
#include "shared/menu/menu_records.h"

namespace NS_SETTING {

class CCalibrationController {
 public:
  static CCalibrationController* GetInstance() { return qyx::Singleton<CCalibrationController>::Get(); }
  static void ReleaseInstance() { qyx::Singleton<CCalibrationController>::Release(); }

  bool GetPageMenuListByClickAction(MenuItemListData* list, const std::string& action) const;
  std::string GetTitleByClickAction(const std::string& action) const;

 private:
  friend class qyx::Singleton<CCalibrationController>;
  CCalibrationController() = default;
  ~CCalibrationController() = default;
};

}  // namespace NS_SETTING
