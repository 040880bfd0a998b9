#pragma once
// Test stand-in of the settings library's phone-status controller for the
// one case the real library cannot give: a controller without a model. Its
// GetPhoneStatusData answers false and fills nothing.

namespace status_controller_double {

// Number of GetPhoneStatusData calls so far.
int QueryCount();

}  // namespace status_controller_double
