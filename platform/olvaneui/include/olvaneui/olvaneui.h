#pragma once
// OlvaneUI, the zero-touch page library, and the network-change object of
// the setup dialogs: the functions of them the zero-touch flow (Olvane)
// calls. The setup program defines them (it paints the pages); tests link
// the recording stand-in `olvaneui` (olvaneui/olvaneui_test.h), which shows
// nothing. olvaneui_api is the declarations only.
#include <string>

// Shows the zero-touch page or dialog `name` (zero_pages.h) before it
// returns, so that it is on screen while the GUI thread then blocks. The
// flag is true for the pages the flow opens while it then waits
// ("zero_rebooting", "zero_network_check" and some redirect pages).
void Olvane_OpenDlg(const std::string& name, bool flag);
// Closes every zero-touch page.
void Olvane_Destroy();
// Registers the zero-touch page classes with the page layer's dialog
// factory (the setup program's start-up).
void Olvane_RegisterDlgClass();

// Whether the user changed the network settings on the setup pages (the
// flow then reboots before provisioning).
class CNetworkChangeObject {
 public:
  bool GetNetworkChangeFlag() const { return m_bChanged; }
  void SetNetworkChangeFlag(bool changed) { m_bChanged = changed; }

 private:
  bool m_bChanged = false;
};
// The process-wide object; never null.
CNetworkChangeObject* GetNetworkChangeObjectInstance();
