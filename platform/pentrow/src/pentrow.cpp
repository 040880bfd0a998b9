// Stand-in of the provisioning process (for tests and the sample run): runs
// the message thread "Pentrow" under the root prefix of PHONE_ROOT and
//   0xB0001  fetches the configured server ("AutoProvisionServerURL"),
//   0xA0002  fetches the URL carried as extra data,
// then posts 0x10201 to the asking thread (lParam 1 when the file was
// fetched, else 0); 0x8002 ends it. A URL ending in '/' names a folder: the
// device type's common file in it is fetched, else the phone's own file
// (the MAC without separators + ".cfg"), as provisioning reads both. Fetched
// files go to /tmp/pentrow_fetch. It changes no configuration and starts
// nothing.
#include <cstdlib>
#include <cstring>
#include <string>

#include "download/download.h"
#include "drimmel/drimmel.h"
#include "kolbrin/kolbrin.h"
#include "qyx/msgqueue.h"
#include "qyx/trace.h"
#include "shared/msgids.h"

namespace {

constexpr const char* kCommonFile = "q000000000023.cfg";
constexpr const char* kFetched = "/tmp/pentrow_fetch";
bool g_quit = false;

struct Parts {
  std::string scheme, user, password, host, port, path;
};

// scheme://[user[:password]@]host[:port]/path
bool Split(const std::string& url, Parts* p) {
  std::size_t sep = url.find("://");
  if (sep == std::string::npos) return false;
  p->scheme = url.substr(0, sep);
  std::string rest = url.substr(sep + 3);
  std::size_t slash = rest.find('/');
  std::string authority = rest.substr(0, slash);
  p->path = slash == std::string::npos ? "" : rest.substr(slash + 1);
  std::size_t at = authority.rfind('@');
  if (at != std::string::npos) {
    std::string credentials = authority.substr(0, at);
    authority = authority.substr(at + 1);
    std::size_t colon = credentials.find(':');
    p->user = credentials.substr(0, colon);
    p->password = colon == std::string::npos ? "" : credentials.substr(colon + 1);
  }
  std::size_t colon = authority.rfind(':');
  p->host = authority.substr(0, colon);
  p->port = colon == std::string::npos ? "" : authority.substr(colon + 1);
  return !p->host.empty();
}

bool FetchFile(const std::string& url);

bool Fetch(const std::string& url) {
  if (url.empty()) return false;
  if (url.back() != '/') return FetchFile(url);
  return FetchFile(url + kCommonFile) || FetchFile(url + netGetMACText(0) + ".cfg");
}

bool FetchFile(const std::string& url) {
  Parts p;
  if (!Split(url, &p)) return false;
  DOWNLOAD_TIMEOUTS timeouts = {5, 5, 5};
  DOWNLOAD_ERROR error;
  std::memset(&error, 0, sizeof error);
  int rc = -1;
  if (p.scheme == "http" || p.scheme == "https") {
    std::string plain = p.scheme + "://" + p.host + (p.port.empty() ? "" : ":" + p.port) + "/" + p.path;
    DOWNLOAD_AUTH auth = {nullptr, nullptr};
    if (!p.user.empty()) auth = {p.user.c_str(), p.password.c_str()};
    rc = http_recv_to_file(plain.c_str(), auth, timeouts, 0, kFetched, &error);
  } else if (p.scheme == "ftp") {
    rc = ftp_receive(p.host.c_str(), p.port.empty() ? 21 : std::atoi(p.port.c_str()), p.user.c_str(),
                     p.password.c_str(), p.path.c_str(), kFetched, timeouts, 0, &error);
  } else if (p.scheme == "tftp") {
    rc = tftp_receive(p.host.c_str(), p.port.c_str(), p.path.c_str(), kFetched, timeouts, 0, &error);
  }
  qyxTrace(2, "[Pentrow] fetch %s: %d", url.c_str(), rc);
  return rc == 0;
}

void Answer(const QYX_MsgQueueHelper::msgObject& msg, bool fetched) {
  const std::string& asker = msg.GetSender().threadName;
  QYX_MsgQueueHelper::msgThread to = asker.empty() ? 0 : msgGetThreadByName(asker.c_str());
  int posted = msgPostMsgToThread(to, msgids::kProvisionResult, 0, fetched ? 1 : 0);
  qyxTrace(2, "[Pentrow] result %d to %s: %d", fetched ? 1 : 0, asker.c_str(), posted);
}

int OnMessage(QYX_MsgQueueHelper::msgObject& msg) {
  switch (msg.message) {
    case msgids::kProvisionStart:
      Answer(msg, Fetch(kolbrin_GetConfigString("AutoProvisionServerURL")));
      return 1;
    case msgids::kProvisionStartUrl:
      Answer(msg, Fetch(std::string(msg.GetExtraData(), static_cast<std::size_t>(msg.GetExtraSize()))));
      return 1;
    case msgids::kProvisionQuit:
      g_quit = true;
      return 1;
    default:
      return 0;
  }
}

}  // namespace

int main() {
  QYX_MsgQueueHelper::chThreadLocal self(msgthreads::kProvision, &OnMessage);
  if (!uCSystemShareHelpergetGlobalObject()->CreateLocalThread(self)) return 1;
  while (!g_quit) self.Dogsleep(20);
  uCSystemShareHelpergetGlobalObject()->DestroyLocalThread(self);
  return 0;
}
