#pragma once
// Test stand-in of the settings library's phone-status controller: answers
// the record the test sets; can be told to have no model.
#include "ActionUR/actionurl_data.h"

namespace status_controller_double {

// Back to the default record {model "T48", hardware "48.0.0.0.0.0.0",
// firmware "48.80.0.1", product id "", MAC "001565000001"} with a model.
void Reset();
void SetPhoneStatus(const PhoneStatusData& data);
// Without a model GetPhoneStatusData answers false and fills nothing.
void SetHasModel(bool hasModel);
int QueryCount();

}  // namespace status_controller_double
