// The LDAP model over the real LDAP action and client against a slapd the
// test starts on 127.0.0.1, seeded with the people of a directory server's
// example data: a search, further windows from the cache, a key with no
// hits, release during a search, the GUI thread and a worker asking at once,
// and the directory's LDAP switch answered by this library.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "Directory/directory_api.h"
#include "kolbrin/kolbrin.h"
#include "kolbrin/kolbrin_test.h"
#include "ldap/ldap_api.h"
#include "ldap/ldap_controller.h"
#include "ldap_test_support.h"
#include "ldapclient/ldapclient_test.h"
#include "slapd_fixture.h"
#include "testkit/bus.h"

namespace {

using namespace ldap_test;
using NS_LDAP::CLdapController;
using NS_LDAP::CLdapModel;

const char* kReaderPassword = "Rd-4471-pass";

// The person entries of the example file (the people folder is seeded by
// the launcher; access-control and server-specific attributes are left out),
// and a reader to bind as.
std::string PeopleLdif() {
  std::ifstream in(LDAP_EXAMPLE_LDIF);
  if (!in) ADD_FAILURE() << "the example data " << LDAP_EXAMPLE_LDIF << " cannot be read";
  std::stringstream all;
  all << in.rdbuf();
  std::string out;
  std::string block;
  bool person = false;
  bool skipping = false;
  std::string line;
  auto flush = [&] {
    if (person) out += block + "\n";
    block.clear();
    person = false;
  };
  std::istringstream lines(all.str());
  while (std::getline(lines, line)) {
    if (line.empty()) {
      flush();
      continue;
    }
    if (line[0] == '#') continue;
    if (line[0] == ' ') {
      if (!skipping) block += line + "\n";
      continue;
    }
    skipping = line.rfind("aci:", 0) == 0 || line.rfind("ns", 0) == 0;
    if (line == "objectclass: person") person = true;
    if (!skipping) block += line + "\n";
  }
  flush();
  out += std::string(
             "dn: cn=Phone Reader,ou=people,dc=example,dc=com\nobjectClass: inetOrgPerson\n"
             "cn: Phone Reader\nsn: Reader\nuserPassword: ") +
         kReaderPassword + "\n";
  return out;
}

class LdapModelServer : public ldaptest::SlapdSuite {
 protected:
  static void SetUpTestSuite() { StartServer(PeopleLdif()); }
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ExpectServerUp(2000, 2000));
    testkit::AdoptAppThread();
    testkit::ResetAppThread();
    ldaptest::ConfigureReader("127.0.0.1", server_->Port(), kReaderPassword);
    ldaptest::SetConfig("LdapSwitch", "1");
    ldaptest::SetConfig("LdapSortSwitch", "1");
    NS_LDAP::SetLdapActionFactory(nullptr);
  }
  void TearDown() override {
    Ldap_Final();
    // Let the LDAP worker finish whatever it still runs (it unbinds).
    testkit::WaitUntil([] { return quorvex_ldap_TestOpenHandles() == 0; }, 20000);
    ldaptest::SlapdSuite::TearDown();
  }
  static bool AskAndWait(Receiver& r, const std::string& key, int from, int count) {
    const std::size_t before = r.Count();
    if (!Ldap_SearchAsync(key, from, count, &r, nullptr)) return false;
    return testkit::PumpUntil([&] { return r.Count() > before; }, 20000);
  }
};

TEST_F(LdapModelServer, SearchThenASecondWindowFromTheCache) {
  Receiver r;
  ASSERT_TRUE(AskAndWait(r, "Jensen", 0, 4));
  Answer a = r.Last();
  ASSERT_EQ(0, a.error);
  EXPECT_EQ(9, a.total);
  ASSERT_EQ(4u, a.rows.size());
  for (std::size_t i = 1; i < a.rows.size(); ++i) EXPECT_LE(a.rows[i - 1], a.rows[i]);  // sorted
  for (const auto& row : a.rows) EXPECT_NE(std::string::npos, row.first.find("Jensen")) << row.first;
  EXPECT_EQ("+1 408 555", a.rows.front().second.substr(0, 10));

  // Answered inside the call, no new search.
  ASSERT_TRUE(Ldap_SearchAsync("Jensen", 4, 4, &r, nullptr));
  ASSERT_EQ(2u, r.Count());
  EXPECT_EQ(4u, r.Last().rows.size());
  EXPECT_EQ(9, r.Last().total);
  EXPECT_EQ(CLdapModel::STATE_DONE, CLdapController::GetInstance()->GetModel()->GetLastSearch().m_nState);
  EXPECT_EQ(0u, CLdapController::GetInstance()->GetModel()->GetPendingCount());
}

TEST_F(LdapModelServer, KeyWithNoHitsSucceedsWithTotalZero) {
  Receiver r;
  ASSERT_TRUE(AskAndWait(r, "Nobodyhere", 0, 10));
  EXPECT_EQ(0, r.Last().error);
  EXPECT_EQ(0, r.Last().total);
  EXPECT_TRUE(r.Last().rows.empty());
}

TEST_F(LdapModelServer, ReleaseWhileTheServerSearches) {
  Receiver r;
  ASSERT_TRUE(Ldap_SearchAsync("Ward", 0, 10, &r, nullptr));
  Ldap_Final();
  ASSERT_TRUE(testkit::WaitUntil([] { return quorvex_ldap_TestOpenHandles() == 0; }, 20000));
  testkit::PumpUntil([] { return false; }, 200);
  EXPECT_EQ(0u, r.Count());
}

TEST_F(LdapModelServer, GuiThreadAndWorkerAskingAtOnce) {
  RequesterThread worker;
  const std::thread::id workerId = worker.Id();
  Receiver* onWorker = nullptr;
  worker.Run([&] { onWorker = new Receiver; });
  Receiver gui;
  const char* keys[] = {"Walker", "Ward", "Jensen", "Carter"};
  std::atomic<bool> go{false};
  std::atomic<int> workerAsked{0};
  // The worker asks for each key while the GUI thread asks for the same ones.
  auto* job = new std::function<void()>([&] {
    while (!go) std::this_thread::yield();
    for (const char* k : keys) {
      if (Ldap_SearchAsync(k, 0, 0, onWorker, msgGetCurrentThreadObject())) ++workerAsked;
    }
  });
  msgPostMsgToThread(worker.GetThreadHandle(), RequesterThread::kJob, 0,
                     reinterpret_cast<QYX_MsgQueueHelper::msgLParam>(job));
  go = true;
  int guiAsked = 0;
  for (const char* k : keys)
    if (Ldap_SearchAsync(k, 0, 0, &gui, nullptr)) ++guiAsked;
  ASSERT_TRUE(testkit::WaitUntil([&] { return workerAsked.load() == 4; }, 10000));
  EXPECT_EQ(4, guiAsked);
  // The last key searched is answered to whoever asked for it last, on
  // their own threads; earlier answers reach the requesters that waited.
  ASSERT_TRUE(testkit::PumpUntil(
      [&] {
        return CLdapController::GetInstance()->GetModel()->GetPendingCount() == 0 && gui.Count() > 0 &&
               onWorker->Count() > 0;
      },
      30000));
  testkit::PumpUntil([] { return false; }, 100);
  EXPECT_EQ(std::this_thread::get_id(), gui.Last().thread);
  EXPECT_EQ(workerId, onWorker->Last().thread);
  worker.Run([&] { delete onWorker; });
}

TEST_F(LdapModelServer, TheDirectoryAsksThisLibraryWhetherLdapIsOn) {
  NS_DIRECTORY::SetLdapService(nullptr);
  EXPECT_EQ(1, Directory_IsLdapContactConfigured());
  ldaptest::SetConfig("LdapSwitch", "0");
  EXPECT_FALSE(Ldap_IsOn());
  EXPECT_EQ(0, Directory_IsLdapContactConfigured());
  Receiver r;
  EXPECT_FALSE(Ldap_SearchAsync("Ward", 0, 0, &r, nullptr));
  testkit::Pump();
  EXPECT_EQ(0u, r.Count());
}

}  // namespace
