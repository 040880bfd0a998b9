#pragma once
// What the action URL uses of the settings library: the phone-status
// controller. The definitions come from the host process (the settings
// library); the declarations match that library's own.
#include "ActionUR/actionurl_data.h"

namespace NS_SETTING {

class CStatusController {
 public:
  // The process-wide controller, created with its model on first use.
  static CStatusController* GetInstance();
  // Fills model, hardware, firmware, product id and MAC text; false and
  // nothing filled for a null record or without a model.
  bool GetPhoneStatusData(PhoneStatusData* data) const;
};

}  // namespace NS_SETTING
