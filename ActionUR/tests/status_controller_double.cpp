#include "status_controller_double.h"

#include <atomic>

#include "Setting/status.h"

namespace {
std::atomic<int> g_queries{0};
}

namespace status_controller_double {
int QueryCount() { return g_queries.load(); }
}  // namespace status_controller_double

namespace NS_SETTING {

// Made without a model.
bool CStatusController::MyInit() { return false; }
void CStatusController::MyFinal() {}

// Without a model nothing is filled.
bool CStatusController::GetPhoneStatusData(PhoneStatusData* /*data*/) const {
  ++g_queries;
  return false;
}

}  // namespace NS_SETTING
