// libFuzzer harness: the FTP and TFTP probe URLs of the zero-touch redirect
// service (the redirect service's location, outside input). Whatever the
// bytes, a URL is either refused or split into parts that fit their
// fields, with a server, a port and a remote file, and the parts come back
// out of the URL unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Olvane/redirect_controller.h"
#include "fuzz_common.h"

namespace {

void CheckParts(const std::string& url, const zero::TransferUrlParts& p) {
  FUZZ_CHECK(!p.server.empty() && p.server.size() < zero::kServerFieldSize);
  FUZZ_CHECK(!p.port.empty() && p.port.size() < zero::kPortFieldSize);
  FUZZ_CHECK(!p.remoteFile.empty() && p.remoteFile.size() < zero::kRemoteFileFieldSize);
  FUZZ_CHECK(p.user.size() < zero::kUserFieldSize && p.password.size() < zero::kPasswordFieldSize);
  FUZZ_CHECK(p.server.find('/') == std::string::npos);
  FUZZ_CHECK(url.find(p.server) != std::string::npos);
  FUZZ_CHECK(url.size() >= p.remoteFile.size() &&
             url.compare(url.size() - p.remoteFile.size(), p.remoteFile.size(), p.remoteFile) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  for (const std::string& url : {input, "ftp://" + input, "tftp://" + input}) {
    zero::TransferUrlParts parts;
    if (zero::SplitFtpUrl(url, &parts)) CheckParts(url, parts);
    if (zero::SplitTftpUrl(url, &parts)) {
      CheckParts(url, parts);
      FUZZ_CHECK(parts.user.empty() && parts.password.empty());
    }
  }
  return 0;
}
