// The presence-list parser and the fill of the BLF-list keys through the
// real manager (key files, accounts and configuration in the test's root),
// and the summary file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Account/accountmanager.h"
#include "DssKey/dsskey_api.h"
#include "DssKey/dsskey_blflist.h"
#include "DssKey/dsskey_manager.h"
#include "kolbrin/kolbrin.h"
#include "kolbrin/kolbrin_test.h"
#include "qyx/ini.h"
#include "qyx/root.h"
#include "testkit/bus.h"
#include "testkit/temp_root.h"
#include "velmora/velmora_test.h"

namespace {

// An empty uri leaves the attribute out altogether, and a null name leaves out the name element,
// so tests can build incomplete entries.
std::string Resource(const std::string& uri, const char* name) {
  std::string r = uri.empty() ? "<resource>" : "<resource uri=\"" + uri + "\">";
  if (name != nullptr) r += std::string("<name>") + name + "</name>";
  return r + "</resource>";
}

// The second identity is where a test places the extension, as in sip:2002@x;ext=205; left empty,
// the whole local element is missing.
std::string Dialog(const std::string& user, const std::string& state, const std::string& second = "") {
  std::string d =
      "--b\r\nContent-Type: application/dialog-info+xml\r\n\r\n<?xml version=\"1.0\"?>"
      "<dialog-info entity=\"sip:" +
      user + "@x\"><dialog><state>" + state + "</state>";
  if (!second.empty())
    d += "<local><identity>sip:" + user + "@x</identity><identity>" + second + "</identity></local>";
  return d + "</dialog></dialog-info>\r\n";
}

// The dialog parts follow the list part, and the closing boundary comes after both. Without full,
// the fullState attribute is absent rather than false.
std::string Body(bool full, const std::vector<std::string>& resources, const std::string& dialogs = "") {
  std::string b =
      "--b\r\nContent-Type: application/rlmi+xml\r\n\r\n<?xml version=\"1.0\"?><list uri=\"sip:l@x\"";
  if (full) b += " fullState=\"true\"";
  b += ">";
  for (const auto& r : resources) b += r;
  return b + "</list>\r\n" + dialogs + "--b--\r\n";
}

TEST(BlfListParse, EntriesStatesAndExtensions) {
  // 200 characters are well over the 127 that an entry's value keeps, so the table below expects a
  // shortened value.
  const std::string longUser(200, 'u');
  CBLFListParse p;
  ASSERT_TRUE(p.Parse(Body(true,
                           {Resource("sip:2001@x", "Ann"), Resource("", "Skipped"),
                            Resource("sip:2002@x", nullptr), Resource("sip:2003@x", "Cid"),
                            Resource("sip:" + longUser + "@x", "Long"), Resource("sip:2005@x", "Eve")},
                           Dialog("2001", "early") + Dialog("2002", "confirmed", "sip:2002@x;ext=205") +
                               Dialog("2003", "Confirmed", "no extension") + Dialog("9999", "confirmed") +
                               Dialog("2005", "terminated"))
                          .c_str()));
  EXPECT_TRUE(p.IfFullList());
  // Six resources give five entries, because the one without a uri is skipped.
  ASSERT_EQ(5, p.Count());
  // The state comes from the dialog with the same user: early gives 1, confirmed 2 and terminated
  // 0. Cid has 3 because Confirmed with a capital is not recognised, and the long user has 3
  // because it has no dialog at all. A missing name becomes BLF List.
  const struct {
    const char* label;
    std::string value;
    int status;
    const char* ext;
  } table[] = {{"Ann", "2001", 1, ""},
               {"BLF List", "2002", 2, "205"},
               {"Cid", "2003", 3, ""},
               {"Long", std::string(127, 'u'), 3, ""},
               {"Eve", "2005", 0, ""}};
  for (int i = 0; i < 5; ++i) {
    const BLF_DATE* e = p.GetInfo(i);
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(table[i].label, e->label) << i;
    EXPECT_EQ(table[i].value, e->value) << i;
    EXPECT_EQ(table[i].status, e->status) << i;
    EXPECT_EQ(table[i].ext, e->extension) << i;
  }
  EXPECT_EQ(nullptr, p.GetInfo(5));
  EXPECT_EQ(nullptr, p.GetInfo(-1));
  // A dialog for a user who is not in the list must not create an entry.
  EXPECT_EQ(p.end(), p.GetElement("9999"));

  // The match is case-sensitive, and text that is not known gives 3.
  const struct {
    const char* text;
    int state;
  } states[] = {{"confirmed", 2}, {"terminated", 0},  {"idle", 0},      {"proceeding", 1},
                {"early", 1},     {"unavailable", 3}, {"Confirmed", 3}, {"", 3}};
  for (const auto& s : states) EXPECT_EQ(s.state, CBLFListParse::Translate(s.text)) << s.text;
}

TEST(BlfListParse, MissingPartsAndRefusedDocuments) {
  CBLFListParse p;
  EXPECT_FALSE(p.Parse(nullptr));
  EXPECT_FALSE(p.Parse("no list here"));
  EXPECT_FALSE(p.Parse("application/rlmi+xml <?xml version=\"1.0\"?><list>"));  // no end
  // A refused body leaves no entries behind.
  EXPECT_EQ(0, p.Count());
  // A list nested beyond the bound is refused and gives no entries.
  std::string deep = "--b\r\nContent-Type: application/rlmi+xml\r\n\r\n<?xml version=\"1.0\"?><list>";
  for (int i = 0; i < 5000; ++i) deep += "<a>";
  deep += "<resource uri=\"sip:1@x\"/>";
  for (int i = 0; i < 5000; ++i) deep += "</a>";
  deep += "</list>";
  // Parse still returns true, since the list part was found; the refusal of the deep nesting shows
  // only in the count.
  EXPECT_TRUE(p.Parse(deep.c_str()));
  EXPECT_EQ(0, p.Count());
  // A dialog part without its document end is skipped.
  CBLFListParse q;
  EXPECT_TRUE(
      q.Parse((Body(false, {Resource("sip:7@x", "G")}) + "application/dialog-info+xml <?xml").c_str()));
  EXPECT_FALSE(q.IfFullList());
  ASSERT_EQ(1, q.Count());
  // With the dialog part skipped, the entry keeps the state of a resource without a dialog, which
  // is 3.
  EXPECT_EQ(3, q.GetInfo(0)->status);
}

// A bounded random-mutation loop over the fixtures (fixed seed): bytes
// changed, dropped and repeated; every result stays within its bounds.
TEST(BlfListParse, MutatedBodiesStayWithinBounds) {
  const std::vector<std::string> seeds = {
      Body(true, {Resource("sip:2001@x", "Ann"), Resource("sip:2002@x", nullptr)},
           Dialog("2001", "early") + Dialog("2002", "confirmed", "sip:2002@x;ext=205")),
      Body(false, {Resource("sip:~~rl~F~7@x", "G")}, Dialog("7", "terminated")), Dialog("1", "idle")};
  // The fixed seed gives the same sequence on each run, so a failing round can be repeated.
  std::mt19937 rng(4662);
  for (int round = 0; round < 3000; ++round) {
    std::string body = seeds[round % seeds.size()];
    const int edits = 1 + static_cast<int>(rng() % 8);
    // The empty test also protects the position below, which is a remainder by the body size. Each
    // round makes 1 to 8 edits unless the body runs out.
    for (int e = 0; e < edits && !body.empty(); ++e) {
      const std::size_t at = rng() % body.size();
      switch (rng() % 3) {
        case 0:
          // The new byte may be a NUL; Parse gets a C string, so the body then ends at that point
          // for the parser.
          body[at] = static_cast<char>(rng() % 256);
          break;
        case 1:
          // Drops 1 to 16 bytes; near the end, erase removes just what is left.
          body.erase(at, 1 + rng() % 16);
          break;
        default:
          // Repeats 1 to 32 bytes in place, which can double tags or boundaries and make the body
          // grow.
          body.insert(at, body.substr(at, 1 + rng() % 32));
          break;
      }
    }
    CBLFListParse p;
    const bool ok = p.Parse(body.c_str());
    // Either outcome is allowed for a damaged body, but a failed parse must not leave entries
    // behind.
    if (!ok) {
      EXPECT_EQ(0, p.Count());
    }
    for (int i = 0; i < p.Count(); ++i) {
      const BLF_DATE* e = p.GetInfo(i);
      ASSERT_NE(nullptr, e);
      EXPECT_TRUE(e->status >= 0 && e->status <= 3);
      EXPECT_LE(e->value.size(), 127u);
    }
  }
}

// Sets up one usable account and 18 memory keys, five of them BLF-list keys, in the real manager.
// SetUp works in a fixed order: configuration, accounts, key files, then Init, which builds the
// keys from what is there by then. Fill takes the direct way from parser to manager, while the
// message test goes through dsskey_ProcessSIPMSG.
class BlfListFillTest : public testkit::BusTest {
 protected:
  void SetUp() override {
    testkit::BusTest::SetUp();
    kolbrin_TestReset();
    velmora_test::Reset();
    auto set = [](const std::string& key, const std::string& v) {
      // A failed assertion leaves only the lambda, so SetUp would go on, but the test is still
      // marked as failed.
      ASSERT_TRUE(kolbrin_SetAccepted(kolbrin_TestSetValue(kolbrin_GetAccountConfigName(key, 0), v)));
    };
    set("AccountEnable", "1");
    set("AccountUserName", "u0");
    set("AccountSIPServerHost", "sip.test");
    CAccountManager::GetInstance().LoadAllLineAccount();
    // State 2 makes the account usable for the fill; the first test later sets 3 to show that the
    // keys then stay as they are.
    CAccountManager::GetInstance().GetAccountByAccountId(0)->SetAccountState(2);
    std::string mem = "<dsskey>";
    for (int i = 0; i < 18; ++i) {
      const bool list = i == 1 || i == 3 || i == 7 || i == 9 || i == 12;
      // Type 39 makes a BLF-list key on account 0. The gaps between the list keys show that the
      // fill goes by key type and not by position alone.
      mem += list ? "<item type=\"39\"><itemdata line=\"0\"/></item>" : "<item type=\"0\"><itemdata/></item>";
    }
    testkit::WriteFile(kDssKeyMemKeyFile, mem + "</dsskey>");
    testkit::WriteFile(kDssKeyLineKeyFile, "<dsskey></dsskey>");
    GetDsskeyManagerInstance()->Init();
    testkit::Pump();
  }
  void TearDown() override {
    velmora_test::Reset();
    testkit::BusTest::TearDown();
  }
  static CDssKeyBLFList* Key(int i) {
    // Memory keys come first in the array, so the array index is the memory key's own index. The
    // cast gives null for a key of another type.
    return dynamic_cast<CDssKeyBLFList*>(GetDsskeyManagerInstance()->GetDsskeyByArrayIndex(i));
  }
  static void Fill(const std::string& body) {
    CBLFListParse p;
    // A body that fails to parse does not reach the manager, so the keys keep their contents.
    if (p.Parse(body.c_str())) GetDsskeyManagerInstance()->UpDateBlfListRemoteStatus(0, &p);
  }
};

TEST_F(BlfListFillTest, FullPartialAndMissingLists) {
  const int keys[] = {1, 3, 7, 9, 12};
  for (int i : keys) ASSERT_NE(nullptr, Key(i)) << i;
  // The old value makes it visible that a full list also clears the keys it has no entry for.
  for (int i : keys) Key(i)->SetValue("old");
  // Three entries meet five list keys: they go to keys 1, 3 and 7 in index order, and keys 9 and
  // 12 are left empty with the default label.
  Fill(Body(true,
            {Resource("sip:2001@x", "Ann"), Resource("sip:2002@x", "Bob"), Resource("sip:2003@x", "Cid")},
            Dialog("2002", "confirmed")));
  EXPECT_EQ("2001", Key(1)->GetValue());
  EXPECT_EQ("Ann", Key(1)->GetLabel());
  EXPECT_EQ("2002", Key(3)->GetValue());
  // Only 2002 has a dialog in this body; confirmed becomes 2 on its key.
  EXPECT_EQ(2, Key(3)->GetRemoteStatus());
  EXPECT_EQ("2003", Key(7)->GetValue());
  EXPECT_TRUE(Key(9)->GetValue().empty());
  EXPECT_EQ("BLF List", Key(12)->GetLabel());

  // A partial list changes only the key with the same value.
  Fill(Body(false, {Resource("sip:2002@x", "Bobby")}, Dialog("2002", "early")));
  EXPECT_EQ("Bobby", Key(3)->GetLabel());
  EXPECT_EQ(1, Key(3)->GetRemoteStatus());
  EXPECT_EQ("Ann", Key(1)->GetLabel());
  EXPECT_EQ("2003", Key(7)->GetValue());

  // A body without the list part changes nothing.
  Fill("Content-Type: application/dialog-info+xml <?xml version=\"1.0\"?><dialog-info/>");
  EXPECT_EQ("2001", Key(1)->GetValue());

  // The summary file.
  GetDsskeyManagerInstance()->WriteBlfListValuesToTmp(1, 0);
  GetDsskeyManagerInstance()->WriteBlfListValuesToTmp(2, 0);
  // Keys are numbered from 1 in the file, so memory keys 1, 3 and 7 appear as 2, 4 and 8. The
  // empty list keys 9 and 12 are left out.
  EXPECT_EQ("2=2001$4=2002$8=2003$",
            qyxGetProfileString(kDssKeyBlfListValuesFile, "BLFListValue", "MemKey", "none"));
  EXPECT_EQ("none", qyxGetProfileString(kDssKeyBlfListValuesFile, "BLFListValue", "ExtKey", "none"));

  // An unusable account: its keys stay.
  CAccountManager::GetInstance().GetAccountByAccountId(0)->SetAccountState(3);
  // On a usable account a full list without entries would empty the keys, so an unchanged value
  // shows that the account state stopped the update.
  Fill(Body(true, {}));
  EXPECT_EQ("2001", Key(1)->GetValue());
}

// The message from the SIP stack: the body inline or in a file, parsed on a
// worker, the result applied on this thread and the action released.
TEST_F(BlfListFillTest, MessageBodiesInlineAndFromSpoolFiles) {
  const std::string body = Body(true, {Resource("sip:3001@x", "Kim")}, Dialog("3001", "confirmed"));
  auto send = [](long lParam, const std::string& extra) {
    // The count is taken before the message goes out, because the result arrives later from a
    // worker; send waits until it has gone up by one.
    const int before = GetDsskeyManagerInstance()->BlfListResultCount();
    // The length passed includes the closing NUL.
    QYX_MsgQueueHelper::msgObject msg(0xA0024, 0, lParam, static_cast<int>(extra.size()) + 1, extra.c_str());
    EXPECT_TRUE(dsskey_ProcessSIPMSG(msg));
    return testkit::PumpUntil([&] { return GetDsskeyManagerInstance()->BlfListResultCount() == before + 1; });
  };
  ASSERT_TRUE(send(0, body));
  EXPECT_EQ("3001", Key(1)->GetValue());
  EXPECT_EQ(2, Key(1)->GetRemoteStatus());
  // Nothing here asked for the summary file, so applying the message result must have written it.
  EXPECT_EQ("2=3001$", qyxGetProfileString(kDssKeyBlfListValuesFile, "BLFListValue", "MemKey", "none"));

  // lParam 1: read and deleted; lParam 2: read and kept.
  testkit::WriteFile("/tmp/blf1", Body(true, {Resource("sip:3002@x", "Lou")}));
  ASSERT_TRUE(send(1, "/tmp/blf1"));
  EXPECT_EQ("3002", Key(1)->GetValue());
  // A nonzero result from access means that the file is gone.
  EXPECT_NE(0, ::access(qyx::RealPath("/tmp/blf1").c_str(), F_OK));
  testkit::WriteFile("/tmp/blf2", Body(true, {Resource("sip:3003@x", "Max")}));
  ASSERT_TRUE(send(2, "/tmp/blf2"));
  EXPECT_EQ("3003", Key(1)->GetValue());
  EXPECT_EQ(0, ::access(qyx::RealPath("/tmp/blf2").c_str(), F_OK));
  // A body without the list part: parsed, no key changed.
  ASSERT_TRUE(send(0, Dialog("3003", "early")));
  // The result still counts as delivered, which is why send succeeds, but value and status stay:
  // early would have given 1, not 3.
  EXPECT_EQ("3003", Key(1)->GetValue());
  EXPECT_EQ(3, Key(1)->GetRemoteStatus());

  // Refused and left: a link, a file elsewhere, a sub-folder, a folder.
  std::string out;
  // The contents are a valid list, so a refusal can only come from where the file lies.
  testkit::WriteFile("/config/blf", body);
  // The link points to the file that was kept above, so its target exists and it is the link
  // itself that is refused.
  ASSERT_EQ(0, ::symlink(qyx::RealPath("/tmp/blf2").c_str(), qyx::RealPath("/tmp/blflink").c_str()));
  ASSERT_EQ(0, ::mkdir(qyx::RealPath("/tmp/dir").c_str(), 0700));
  testkit::WriteFile("/tmp/dir/blf", body);
  for (const char* path : {"/tmp/blflink", "/config/blf", "/tmp/dir/blf", "/tmp/dir", "/tmp/../config/blf",
                           "/tmp/", "/tmp/missing"}) {
    // Both modes are tried because mode 1 deletes what it reads; the access checks below show that
    // a refused path is not deleted.
    for (long lParam : {1L, 2L}) {
      EXPECT_FALSE(DssKey_GetBLFListBody(lParam, path, static_cast<int>(std::strlen(path)), &out)) << path;
    }
  }
  EXPECT_EQ(0, ::access(qyx::RealPath("/tmp/blflink").c_str(), F_OK));
  EXPECT_EQ(0, ::access(qyx::RealPath("/config/blf").c_str(), F_OK));
  EXPECT_EQ(0, ::access(qyx::RealPath("/tmp/dir/blf").c_str(), F_OK));
  // Over the 4 MiB bound.
  testkit::WriteFile("/tmp/big", std::string(4 * 1024 * 1024 + 1, 'x'));
  // The file has 4194305 bytes, one more than the bound. Mode 1 would delete it after reading, so
  // its presence afterwards shows that refusal comes before deletion.
  EXPECT_FALSE(DssKey_GetBLFListBody(1, "/tmp/big", 8, &out));
  EXPECT_EQ(0, ::access(qyx::RealPath("/tmp/big").c_str(), F_OK));
  // Missing inline text is refused as well, not taken as an empty list.
  EXPECT_FALSE(DssKey_GetBLFListBody(0, nullptr, 0, &out));
  EXPECT_FALSE(DssKey_GetBLFListBody(0, "", 1, &out));
}

}  // namespace
