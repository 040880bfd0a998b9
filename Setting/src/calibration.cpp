// The screen-calibration page's list and title.
#include "Setting/calibration.h"

#include "Setting/setting_frame.h"

namespace NS_SETTING {

// Guards the shared page lookups: a null list or an empty action is refused before they are
// called, giving false for the menu list and an empty string for the title.
bool CCalibrationController::GetPageMenuListByClickAction(MenuItemListData* list,
                                                          const std::string& action) const {
  if (list == nullptr || action.empty()) return false;
  return NS_SETTING::GetPageMenuListByClickAction(list, action);
}

std::string CCalibrationController::GetTitleByClickAction(const std::string& action) const {
  if (action.empty()) return std::string();
  return NS_SETTING::GetTitleByClickAction(action);
}

}  // namespace NS_SETTING
