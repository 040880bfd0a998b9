// libFuzzer harness: the IP-camera file ipcameradata.xml. Whatever the
// input, the load ends with a list; writing it back (on release) gives a
// file that loads to the same entries, mode 0600; a record set through its
// action is found under its id name afterwards.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "Setting/ipcamera.h"
#include "fuzz_common.h"
#include "qyx/root.h"

namespace {

std::vector<std::string> Entries(const NS_SETTING::CIPCameraModel& model, int upTo) {
  std::vector<std::string> out;
  for (int n = 0; n <= upTo; ++n) {
    const NS_SETTING::IPCameraData* d = model.GetDataByIDName(model.MyId2Name(n));
    if (d == nullptr) continue;
    out.push_back(d->m_strIdName + "|" + std::to_string(d->m_nDeviceModel) + "|" + d->m_strDisplayName + "|" +
                  d->m_strPhoneNumber + "|" + std::to_string(d->m_nAccount) + "|" + d->m_strAccessPin + "|" +
                  (d->m_bFullScreen ? "1" : "0") + (d->m_bNotSendAudio ? "1" : "0") +
                  (d->m_bNotSendVideo ? "1" : "0"));
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::UseTemporaryRoot();
  fuzzing::WriteFile(NS_SETTING::IPCameraFilePath(), data, size);
  NS_SETTING::CIPCameraController::ReleaseInstance();
  NS_SETTING::CIPCameraController* c = NS_SETTING::CIPCameraController::GetInstance();
  FUZZ_CHECK(c != nullptr && c->Model() != nullptr);
  const std::vector<std::string> first = Entries(*c->Model(), 20);
  NS_SETTING::CIPCameraController::ReleaseInstance();
  struct stat st {};
  FUZZ_CHECK(::stat(qyx::RealPath(NS_SETTING::IPCameraFilePath()).c_str(), &st) == 0);
  FUZZ_CHECK((st.st_mode & 0777) == 0600);
  c = NS_SETTING::CIPCameraController::GetInstance();
  FUZZ_CHECK(Entries(*c->Model(), 20) == first);
  NS_SETTING::IPCameraData d;
  if (c->GetIPCameraDataByClickAction(&d, "OpenSubPage(setting_2)")) {
    d.m_strDisplayName = "changed";
    c->SetIPCameraDataByClickAction(d, "OpenSubPage(setting_2)");
    FUZZ_CHECK(c->GetIPCameraDataByClickAction(&d, "OpenSubPage(setting_2)") &&
               d.m_strDisplayName == "changed");
  }
  NS_SETTING::CIPCameraController::ReleaseInstance();
  return 0;
}
