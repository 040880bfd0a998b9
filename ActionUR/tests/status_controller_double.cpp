#include "status_controller_double.h"

#include <mutex>

#include "shared/setting/status_controller.h"

namespace {

std::mutex g_mutex;
PhoneStatusData g_data;
bool g_hasModel = true;
int g_queries = 0;

PhoneStatusData DefaultData() {
  PhoneStatusData d;
  d.model = "T48";
  d.hardware = "48.0.0.0.0.0.0";
  d.firmware = "48.80.0.1";
  d.mac = "001565000001";
  return d;
}

struct Init {
  Init() { g_data = DefaultData(); }
} g_init;

}  // namespace

namespace status_controller_double {

void Reset() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_data = DefaultData();
  g_hasModel = true;
  g_queries = 0;
}

void SetPhoneStatus(const PhoneStatusData& data) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_data = data;
}

void SetHasModel(bool hasModel) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_hasModel = hasModel;
}

int QueryCount() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_queries;
}

}  // namespace status_controller_double

namespace NS_SETTING {

CStatusController* CStatusController::GetInstance() {
  static CStatusController instance;
  return &instance;
}

bool CStatusController::GetPhoneStatusData(PhoneStatusData* data) const {
  std::lock_guard<std::mutex> lock(g_mutex);
  ++g_queries;
  if (!data || !g_hasModel) return false;
  *data = g_data;
  return true;
}

}  // namespace NS_SETTING
