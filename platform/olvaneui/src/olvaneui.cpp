// Recording stand-in of the zero-touch page library and of the setup
// dialogs' network-change object (tests only): shows nothing.
#include <olvaneui/olvaneui.h>
#include <olvaneui/olvaneui_test.h>

namespace {
// Never destroyed: objects that outlive main may still call in.
standin::Recorder& Rec() {
  static auto* r = new standin::Recorder();
  return *r;
}
CNetworkChangeObject& NetworkChange() {
  static auto* o = new CNetworkChangeObject();
  return *o;
}
}  // namespace

void Olvane_OpenDlg(const std::string& name, bool flag) { Rec().Record("Olvane_OpenDlg", name, flag); }

void Olvane_Destroy() { Rec().Record("Olvane_Destroy"); }

void Olvane_RegisterDlgClass() { Rec().Record("Olvane_RegisterDlgClass"); }

CNetworkChangeObject* GetNetworkChangeObjectInstance() { return &NetworkChange(); }

namespace olvaneui_test {

void Reset() {
  Rec().Reset();
  NetworkChange().SetNetworkChangeFlag(false);
}

STANDIN_DEFINE_RECORD_API(Rec())

std::vector<std::string> OpenedPages() {
  std::vector<std::string> out;
  for (const standin::Call& c : Rec().CallsOf("Olvane_OpenDlg")) out.push_back(c.args.at(0));
  return out;
}

std::string LastPage() {
  std::vector<std::string> pages = OpenedPages();
  return pages.empty() ? std::string() : pages.back();
}

}  // namespace olvaneui_test
