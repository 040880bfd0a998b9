#pragma once
// Network settings: WAN type, static address, PPPoE, VLAN, the built-in web
// server, 802.1X and VPN. No model: every getter reads its keys at the call,
// every setter writes them at once, as given (nothing is checked, compared
// or announced). A network change (0x10007 with class 9) reboots the phone.
//
// The PPPoE and 802.1X passwords are handed to the page that edits them as
// stored, and never traced. GUI thread.
#include <string>

#include "qyx/msgqueue.h"
#include "qyx/singleton.h"
#include "shared/menu/menu_records.h"

namespace NS_SETTING {

struct NetworkWanTypeData {
  int iWanType = 0;
};

struct NetworkWanStaticIpData {
  std::string strIp;
  std::string strMask;
  std::string strGateway;
  std::string strPrimaryDns;
  std::string strSecondaryDns;
};

struct NetworkWanPppoeData {
  std::string strUser;
  std::string strPassword;
};

struct NetworkVlanData {
  int iWanVid = 0;
  int iPcVid = 0;
  int iWanPriority = 0;
  int iPcPriority = 0;
  bool bWanOn = false;
  bool bPcOn = false;
};

struct NetworkWebServerData {
  bool bHttpOn = false;
  bool bHttpsOn = false;
  std::string strHttpPort;
  std::string strHttpsPort;
};

struct Network802Dot1xData {
  std::string strIdentity;
  std::string strPassword;
  int iMode = 0;
};

struct NetworkVpnData {
  bool bVpnOn = false;
};

class CNetworkController {
 public:
  // Made on first use; a controller made while "VpnSwitch" is 1 shows the
  // VPN status icon (8). Nothing else here touches that icon.
  static CNetworkController* GetInstance() { return qyx::Singleton<CNetworkController>::Get(); }
  static void ReleaseInstance() { qyx::Singleton<CNetworkController>::Release(); }

  // Getters: false for a null record, true otherwise.
  bool GetWanTypeData(NetworkWanTypeData* data) const;
  void SetWanTypeData(const NetworkWanTypeData& data);
  bool GetWanStaticData(NetworkWanStaticIpData* data) const;
  void SetWanStaticData(const NetworkWanStaticIpData& data);
  bool GetWanPppoeData(NetworkWanPppoeData* data) const;
  void SetWanPppoeData(const NetworkWanPppoeData& data);
  // Switches on only for a stored 1. Written in the order WAN switch, WAN id,
  // WAN priority, PC switch, PC id, PC priority, every key every time.
  bool GetVlanData(NetworkVlanData* data) const;
  void SetVlanData(const NetworkVlanData& data);
  // Switches on for anything but a stored 0. Written in the order HTTP
  // switch, HTTP port, HTTPS switch, HTTPS port.
  bool GetWebServerData(NetworkWebServerData* data) const;
  void SetWebServerData(const NetworkWebServerData& data);
  bool Get802Dot1xData(Network802Dot1xData* data) const;
  void Set802Dot1xData(const Network802Dot1xData& data);
  bool GetVpnData(NetworkVpnData* data) const;
  void SetVpnData(const NetworkVpnData& data);
  // True when /config/openvpn/vpn.cnf exists.
  bool IsOpenVPNConfigExist() const;

  // 0x10007 with class 9 (network): reboots the phone and answers 1; any
  // other message 0.
  static int OnConfigureMessage(QYX_MsgQueueHelper::msgObject& msg);

  bool GetPageMenuListByClickAction(MenuItemListData* list, const std::string& action) const;
  std::string GetTitleByClickAction(const std::string& action) const;

  // Life cycle, called by the singleton only.
  bool MyInit();

 private:
  friend class qyx::Singleton<CNetworkController>;
  CNetworkController() = default;
  ~CNetworkController() = default;
};

}  // namespace NS_SETTING
