// The zero-touch page table and the flow's persistent flags.
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>

#include "Olvane/zero_controller.h"
#include "Olvane/zero_pages.h"
#include "kolbrin/kolbrin.h"
#include "qyx/ini.h"
#include "qyx/trace.h"

CZeroModel::CZeroModel() { InitAction(); }

CZeroModel::~CZeroModel() { UnitAction(); }

bool CZeroModel::BeZeroEnable() const { return kolbrin_GetConfigInt("ZeroActive") == 1; }

bool CZeroModel::BeAutoUpgradeAfteBoot() const {
  return qyxGetRegistryInt(zero::kUserIni, zero::kZeroSection, zero::kAutopNowKey, 0) == 1;
}

void CZeroModel::SetAutoUpgradeAfterBoot(bool now) {
  if (!qyxSetRegistryInt(zero::kUserIni, zero::kZeroSection, zero::kAutopNowKey, now ? 1 : 0))
    qyxTrace(1, "[Zero]::bAutopNow could not be written");
}

void CZeroModel::InitAction() {
  using namespace zero_pages;
  m_mapAction[kMain][kActionNext] = kNetworkList;
  m_mapAction[kMain][kActionStatus] = kStatusList;
  m_mapAction[kNetworkList][kActionNext] = kAutoProvisionList;
  m_mapAction[kNetworkList][kActionBack] = kMain;
  m_mapAction[kAutoProvisionList][kActionNext] = kUpdating;
  m_mapAction[kAutoProvisionList][kActionBack] = kNetworkList;
  m_mapAction[kUpdating];
  m_mapAction[kUpdateFinish];
  m_mapAction[kStatusList][kActionNext] = kMain;
  m_mapAction[kStatusList][kActionBack] = kMain;
}

void CZeroModel::UnitAction() { m_mapAction.clear(); }

std::string CZeroModel::GetNextPage(const std::string& page, const std::string& action) const {
  auto p = m_mapAction.find(page);
  if (p == m_mapAction.end()) return "";
  auto a = p->second.find(action);
  if (a == p->second.end()) return "";
  return a->second;
}

bool CZeroModel::ReapPentrow() {
  if (m_pentrowPid <= 0) return true;
  int status = 0;
  pid_t r = waitpid(m_pentrowPid, &status, WNOHANG);
  if (r == m_pentrowPid || (r < 0 && errno == ECHILD)) {
    qyxTrace(2, "[Zero]::Pentrow %d ended", static_cast<int>(m_pentrowPid));
    m_pentrowPid = 0;
    return true;
  }
  return false;
}
