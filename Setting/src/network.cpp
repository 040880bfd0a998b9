// Network settings, read and written as stored.
#include "Setting/network.h"

#include "Setting/setting_frame.h"
#include "Sorvel/statusmanager.h"
#include "drimmel/drimmel.h"
#include "kolbrin/kolbrin.h"
#include "qyx/file.h"
#include "shared/msgids.h"

namespace NS_SETTING {

namespace {

constexpr int kVpnStatus = 8;
constexpr const char* kVpnConfigFile = "/config/openvpn/vpn.cnf";

}  // namespace

// Adds the VPN status at start if the switch is stored as 1. SetVpnData only stores the switch and
// does not touch this status.
bool CNetworkController::MyInit() {
  if (kolbrin_GetConfigInt("VpnSwitch") == 1) Sorvel_AddStatus(kVpnStatus, "");
  return true;
}

bool CNetworkController::GetWanTypeData(NetworkWanTypeData* data) const {
  if (data == nullptr) return false;
  data->iWanType = kolbrin_GetConfigInt("NetworkWanType");
  return true;
}

// Stores the number as given, without a range check. Nothing is applied here; this class reacts to
// a network change in OnConfigureMessage.
void CNetworkController::SetWanTypeData(const NetworkWanTypeData& data) {
  kolbrin_SetConfigInt("NetworkWanType", data.iWanType);
}

// As in the other getters here, a null pointer is the only failure. The addresses are handed over
// as stored text, so an unset or malformed one is not reported.
bool CNetworkController::GetWanStaticData(NetworkWanStaticIpData* data) const {
  if (data == nullptr) return false;
  data->strIp = kolbrin_GetConfigString("NetworkWanStaticIp");
  data->strMask = kolbrin_GetConfigString("NetworkWanStaticMask");
  data->strGateway = kolbrin_GetConfigString("NetworkWanStaticGateWay");
  data->strPrimaryDns = kolbrin_GetConfigString("NetworkWanStaticPriDns");
  data->strSecondaryDns = kolbrin_GetConfigString("NetworkWanStaticSecDns");
  return true;
}

// Makes five separate writes without checking the addresses. The caller must validate them first
// and fill every field, since an empty one replaces the stored value.
void CNetworkController::SetWanStaticData(const NetworkWanStaticIpData& data) {
  kolbrin_SetConfigString("NetworkWanStaticIp", data.strIp);
  kolbrin_SetConfigString("NetworkWanStaticMask", data.strMask);
  kolbrin_SetConfigString("NetworkWanStaticGateWay", data.strGateway);
  kolbrin_SetConfigString("NetworkWanStaticPriDns", data.strPrimaryDns);
  kolbrin_SetConfigString("NetworkWanStaticSecDns", data.strSecondaryDns);
}

bool CNetworkController::GetWanPppoeData(NetworkWanPppoeData* data) const {
  if (data == nullptr) return false;
  data->strUser = kolbrin_GetConfigString("NetworkPppoeUser");
  // The password is kept under a key ending in "Pin", unlike the field name; SetWanPppoeData must
  // use the same key.
  data->strPassword = kolbrin_GetConfigString("NetworkPppoePin");
  return true;
}

void CNetworkController::SetWanPppoeData(const NetworkWanPppoeData& data) {
  kolbrin_SetConfigString("NetworkPppoeUser", data.strUser);
  kolbrin_SetConfigString("NetworkPppoePin", data.strPassword);
}

bool CNetworkController::GetVlanData(NetworkVlanData* data) const {
  if (data == nullptr) return false;
  data->iWanVid = kolbrin_GetConfigInt("VlanWanVid");
  data->iPcVid = kolbrin_GetConfigInt("VlanPcVid");
  data->iWanPriority = kolbrin_GetConfigInt("VlanWanPriority");
  data->iPcPriority = kolbrin_GetConfigInt("VlanPcPriority");
  // Only a stored 1 counts as on, so 0 and 2 both read as off.
  data->bWanOn = kolbrin_GetConfigInt("VlanWanSwitch") == 1;
  data->bPcOn = kolbrin_GetConfigInt("VlanPcSwitch") == 1;
  return true;
}

// The ids and priorities are stored even while a switch is off, so they are still there when it is
// turned on again. No range is checked.
void CNetworkController::SetVlanData(const NetworkVlanData& data) {
  kolbrin_SetConfigInt("VlanWanSwitch", data.bWanOn ? 1 : 0);
  kolbrin_SetConfigInt("VlanWanVid", data.iWanVid);
  kolbrin_SetConfigInt("VlanWanPriority", data.iWanPriority);
  kolbrin_SetConfigInt("VlanPcSwitch", data.bPcOn ? 1 : 0);
  kolbrin_SetConfigInt("VlanPcVid", data.iPcVid);
  kolbrin_SetConfigInt("VlanPcPriority", data.iPcPriority);
}

bool CNetworkController::GetWebServerData(NetworkWebServerData* data) const {
  if (data == nullptr) return false;
  // Any value but 0 counts as on, unlike the VLAN switches: a stored 2 reads as on here, and
  // saving the data back makes it 1.
  data->bHttpOn = kolbrin_GetConfigInt("HttpServerSwitch") != 0;
  data->bHttpsOn = kolbrin_GetConfigInt("HttpsServerSwitch") != 0;
  // Ports stay text in both directions, so an empty port remains empty instead of turning into 0.
  data->strHttpPort = kolbrin_GetConfigString("HttpServerPort");
  data->strHttpsPort = kolbrin_GetConfigString("HttpsServerPort");
  return true;
}

void CNetworkController::SetWebServerData(const NetworkWebServerData& data) {
  kolbrin_SetConfigInt("HttpServerSwitch", data.bHttpOn ? 1 : 0);
  kolbrin_SetConfigString("HttpServerPort", data.strHttpPort);
  kolbrin_SetConfigInt("HttpsServerSwitch", data.bHttpsOn ? 1 : 0);
  kolbrin_SetConfigString("HttpsServerPort", data.strHttpsPort);
}

bool CNetworkController::Get802Dot1xData(Network802Dot1xData* data) const {
  if (data == nullptr) return false;
  data->iMode = kolbrin_GetConfigInt("802Dot1xMode");
  data->strIdentity = kolbrin_GetConfigString("802Dot1xId");
  data->strPassword = kolbrin_GetConfigString("802Dot1xPassword");
  return true;
}

// Identity and password are written whatever the mode is, so a caller that changes only the mode
// should first load the rest with Get802Dot1xData.
void CNetworkController::Set802Dot1xData(const Network802Dot1xData& data) {
  kolbrin_SetConfigInt("802Dot1xMode", data.iMode);
  kolbrin_SetConfigString("802Dot1xId", data.strIdentity);
  kolbrin_SetConfigString("802Dot1xPassword", data.strPassword);
}

bool CNetworkController::GetVpnData(NetworkVpnData* data) const {
  if (data == nullptr) return false;
  data->bVpnOn = kolbrin_GetConfigInt("VpnSwitch") == 1;
  return true;
}

// Stores the switch without asking whether the configuration file exists; a caller that depends on
// the file has to call IsOpenVPNConfigExist itself.
void CNetworkController::SetVpnData(const NetworkVpnData& data) {
  kolbrin_SetConfigInt("VpnSwitch", data.bVpnOn ? 1 : 0);
}

// Tests only that the file is present, not that its content is usable.
bool CNetworkController::IsOpenVPNConfigExist() const {
  return QYX_MiscHelper::pathFileExist(kVpnConfigFile);
}

// Both the message and its class must match, so a config change of another class returns 0 and
// does not restart the phone.
int CNetworkController::OnConfigureMessage(QYX_MsgQueueHelper::msgObject& msg) {
  if (msg.message != msgids::kConfigChanged || msg.wParam != msgids::kConfigClassNetwork) return 0;
  // The reboot is requested at once, without a question to the user, so all related settings
  // should be stored before this message is sent.
  sysreboot(1);
  return 1;
}

bool CNetworkController::GetPageMenuListByClickAction(MenuItemListData* list,
                                                      const std::string& action) const {
  // An empty action is refused before the shared lookup, and the list is left as it was.
  if (list == nullptr || action.empty()) return false;
  return NS_SETTING::GetPageMenuListByClickAction(list, action);
}

std::string CNetworkController::GetTitleByClickAction(const std::string& action) const {
  if (action.empty()) return std::string();
  return NS_SETTING::GetTitleByClickAction(action);
}

}  // namespace NS_SETTING
