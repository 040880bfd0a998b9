// The setup program started with the redirect service on, offscreen, end to
// end: the service asked for this phone, its 302 followed, the common file
// (404) and the phone's own file (200) probed, the server handed to the
// provisioning stand-in really started from the sample root, and the
// redirect result page shown.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <string>
#include <vector>

#include "Olvane/zero_api.h"
#include "drimmel/drimmel_test.h"
#include "flow_support.h"
#include "setupwizard/dialogfactory.h"
#include "setupwizard/setup_main.h"
#include "setupwizard/setupscreen.h"
#include "testkit/servers.h"
#include "testkit/temp_root.h"

using flowtest::RunUntilTop;
using flowtest::Top;

namespace {

// The request lines of the server's log, in order.
std::vector<std::string> Requests(const std::string& log) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while ((at = log.find("REQ ", at)) != std::string::npos) {
    const std::size_t end = log.find('\n', at);
    out.push_back(log.substr(at, end - at));
    at = end;
  }
  return out;
}

}  // namespace

TEST(SetupRedirect, FindsTheServerThroughTheRedirectServiceAndProvisions) {
  testkit::ServerProcess server;
  ASSERT_NO_FATAL_FAILURE(flowtest::PrepareSampleRoot(server, [](int port) {
    return std::vector<std::string>{"RedirectEnable=1", "strServer=http://127.0.0.1:" + std::to_string(port)};
  }));
  // The redirect step runs inside the start-up (zero_Enter).
  flowtest::StartSetupProgram();
  EXPECT_TRUE(RunUntilTop("zero_redirector_finish")) << Top();

  const std::vector<std::string>& shown = CSetupScreen::GetInstance()->ShownPages();
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ("main window", shown[0]);
  EXPECT_EQ("zero_network_check", shown[1]);
  EXPECT_EQ("zero_redirector_note", shown[2]);
  EXPECT_EQ(shown.end(), std::find(shown.begin(), shown.end(), "zero_main"));
  // The query for this phone, the redirect, the two probes; then the
  // provisioning stand-in's fetches from the server found.
  const std::vector<std::string> requests = Requests(server.Log());
  ASSERT_GE(requests.size(), 4u);
  EXPECT_EQ((std::vector<std::string>{"REQ /service.do 302", "REQ /redirect/q000000000023.cfg 404",
                                      "REQ /redirect/020000000001.cfg 200"}),
            std::vector<std::string>(requests.begin(), requests.begin() + 3));
  EXPECT_NE(requests.end(),
            std::find(requests.begin() + 3, requests.end(), "REQ /redirect/020000000001.cfg 200"));
  EXPECT_EQ(0, drimmel_test::RebootCount());

  zero_Exit();
  setupwizard::SetupShutdown();
  CSetupScreen::ReleaseInstance();
}
