#pragma once
// Page names of the zero-touch flow, as the flow passes them to the page
// library (Olvane_OpenDlg) and as the page library passes them back
// (zero_EnterNextStage). Names of the form OpenPage(file) are menu pages
// opened through the page layer (Prelvin_CreatePage), all others pages or
// dialogs of the zero-touch page library.
namespace zero_pages {

constexpr const char* kMain = "zero_main";
constexpr const char* kNetworkList = "OpenPage(zero_network_list.xml)";
constexpr const char* kAutoProvisionList = "OpenPage(auto_provision_list.xml)";
constexpr const char* kStatusList = "OpenPage(zero_status_list.xml)";
constexpr const char* kUpdating = "zero_updating";
constexpr const char* kUpdateFinish = "zero_updatefinish";
constexpr const char* kUpdateFail = "zero_updatefail";
constexpr const char* kNetworkCheck = "zero_network_check";
constexpr const char* kNetworkFail = "zero_networkfail";
constexpr const char* kRebooting = "zero_rebooting";
constexpr const char* kRedirectorNote = "zero_redirector_note";
constexpr const char* kRedirectorConfig = "zero_redirector_config";
constexpr const char* kRedirectorFailed = "zero_redirector_failed";
constexpr const char* kRedirectorFinish = "zero_redirector_finish";

// Soft-key actions of the page table.
constexpr const char* kActionNext = "next";
constexpr const char* kActionBack = "back";
constexpr const char* kActionStatus = "status";

}  // namespace zero_pages
