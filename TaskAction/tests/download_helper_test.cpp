// The download helper's scheme recognition, URL splitting, refusals and the
// built-in ring names (no server needed; transfers are in net_action_test).
#include "TaskAction/download_helper.h"

#include <gtest/gtest.h>

#include <string>

#include "qyx/trace.h"
#include "testkit/temp_root.h"

using NS_TA::CNetworkFileActionDownloadHelper;
using NS_TA::TransferUrlParts;

namespace {

// Result 0 stands for no known scheme, which covers the empty string, a plain path and "http:/a",
// whose single slash does not complete the scheme.
TEST(DownloadHelper, SchemeIsRecognisedInAnyCase) {
  struct Case {
    const char* url;
    int type;
  } cases[] = {
      {"", 0},          {"http://a/b", 1}, {"HTTP://a/b", 1}, {"https://a/b", 2},
      {"HttpS://a", 2}, {"ftp://a/b", 3},  {"FTP://a/b", 3},  {"tftp://a/b", 4},
      {"TFTP://a", 4},  {"http:/a", 0},    {"gopher://a", 0}, {"/tmp/x", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.type, NS_TA::GetNetworkFileProtocolType(c.url)) << c.url;
  // EncodeHttp leaves the space as it is, whereas RelpaceSpecialChar would turn it into %20.
  EXPECT_EQ("http://a/b c", NS_TA::EncodeHttp("http://a/b c"));
}

TEST(DownloadHelper, FtpAndTftpUrlsSplitIntoTheirParts) {
  struct Case {
    const char* url;
    bool ftp;
    TransferUrlParts want;
  } cases[] = {
      {"ftp://bob:pw@srv/dir/f.txt", true, {"srv", "21", "bob", "pw", "dir/f.txt"}},
      {"ftp://bob@srv:2121/f", true, {"srv", "2121", "bob", "", "f"}},
      {"ftp://srv/f", true, {"srv", "21", "anonymous", "", "f"}},
      {"ftp://srv:2121/a/b", true, {"srv", "2121", "anonymous", "", "a/b"}},
      // Only the scheme is lower-cased before splitting.
      {"FTP://Bob:PW@Srv/F.txt", true, {"Srv", "21", "Bob", "PW", "F.txt"}},
      // An '@' in the path is not user-info.
      {"ftp://srv/mail@home.txt", true, {"srv", "21", "anonymous", "", "mail@home.txt"}},
      {"tftp://srv/f", false, {"srv", "69", "", "", "f"}},
      {"TFTP://srv:6969/dir/f", false, {"srv", "6969", "", "", "dir/f"}},
  };
  for (const Case& c : cases) {
    // A fresh struct for each case, so a field the splitter failed to write cannot pass on a value
    // left by the case before.
    TransferUrlParts got;
    ASSERT_TRUE(c.ftp ? NS_TA::SplitFtpUrl(c.url, &got) : NS_TA::SplitTftpUrl(c.url, &got)) << c.url;
    EXPECT_EQ(c.want.server, got.server) << c.url;
    EXPECT_EQ(c.want.port, got.port) << c.url;
    EXPECT_EQ(c.want.user, got.user) << c.url;
    EXPECT_EQ(c.want.password, got.password) << c.url;
    EXPECT_EQ(c.want.remoteFile, got.remoteFile) << c.url;
  }
  TransferUrlParts got;
  // Each splitter accepts only its own scheme.
  EXPECT_FALSE(NS_TA::SplitFtpUrl("http://srv/f", &got));
  EXPECT_FALSE(NS_TA::SplitTftpUrl("ftp://srv/f", &got));
  // Fields are cut to the transfer's buffers.
  ASSERT_TRUE(NS_TA::SplitFtpUrl("ftp://srv:12345678901234/" + std::string(400, 'f'), &got));
  // Cutting is not a failure: the call returns true although 400 characters of path become 259 and
  // the 14-digit port keeps 9.
  EXPECT_EQ(259u, got.remoteFile.size());
  EXPECT_EQ(9u, got.port.size());
}

TEST(DownloadHelper, RefusesBadUrlsBeforeAnyTransfer) {
  testkit::MakeDirs("/tmp");
  struct Case {
    // A std::string rather than a C string, because one URL holds a NUL byte: the explicit length
    // of 22 keeps the "\0b" that a C string would lose.
    std::string url;
    std::string saved;
    int result;
  } cases[] = {
      {"http://127.0.0.1:1/caf\xC3\xA9.xml", "/tmp/a", 42},
      {"http://127.0.0.1:1/a\r\nHost: b", "/tmp/a", 42},
      {std::string("http://127.0.0.1:1/a\0b", 22), "/tmp/a", 42},
      {"http://127.0.0.1:1/a b", "/tmp/a", 42},
      {"", "/tmp/a", 22},
      {"gopher://127.0.0.1:1/a", "/tmp/a", 22},
      {"/tmp/local", "/tmp/a", 22},
      {"http://127.0.0.1:1/a", "", 80},         // no path to save to
      {"ftp://127.0.0.1:x21/a", "/tmp/a", 80},  // no usable port
  };
  for (const Case& c : cases) {
    CNetworkFileActionDownloadHelper helper;
    helper.SetRemoteFilePath(c.url);
    helper.SetSavedFilePath(c.saved);
    EXPECT_EQ(c.result, helper.DownloadFile()) << c.url;
  }
  // The result code alone would not show that the refusal came first, so the test also checks that
  // neither transfer left its return trace and that no file was created.
  EXPECT_FALSE(qyx::TraceContains("ftp_receive: return"));
  EXPECT_FALSE(qyx::TraceContains("HttpDownload: return"));
  EXPECT_FALSE(testkit::Exists("/tmp/a"));
}

TEST(DownloadHelper, BuiltInRingNamesNeedNoTransfer) {
  struct Case {
    const char* url;
    int result;
    int index;
  } cases[] = {
      {"Ring3.wav", 0, 3},
      {"ring12", 0, 12},
      {"nothing at all", 80, -1},
  };
  for (const Case& c : cases) {
    CNetworkFileActionDownloadHelper helper;
    helper.SetRemoteFilePath(c.url);
    // Both outputs start with values that no case expects, which shows that the call writes them
    // on failure too: an unknown name gives index -1 and an empty path.
    int index = 99;
    std::string path = "old";
    EXPECT_EQ(c.result, helper.DownloadRingFile(&index, &path)) << c.url;
    EXPECT_EQ(c.index, index) << c.url;
    EXPECT_EQ("", path) << c.url;
  }
  CNetworkFileActionDownloadHelper helper;
  std::string path;
  int index = 0;
  // A null in either output position gives 80, the same code as an unknown name.
  EXPECT_EQ(80, helper.DownloadRingFile(nullptr, &path));
  EXPECT_EQ(80, helper.DownloadRingFile(&index, nullptr));
}

TEST(DownloadHelper, SpecialCharactersArePercentEscapedOnce) {
  CNetworkFileActionDownloadHelper helper;
  // The percent sign of an inserted escape is not escaped again. A second pass over the result
  // would turn "a%20b%25c" into "a%2520b%2525c".
  EXPECT_EQ("a%20b%25c", helper.RelpaceSpecialChar("a b%c"));
  EXPECT_EQ("%22%3C%3E%5B%5C%5D%5E%60%7B%7C%7D", helper.RelpaceSpecialChar("\"<>[\\]^`{|}"));
  EXPECT_EQ("plain/path.xml", helper.RelpaceSpecialChar("plain/path.xml"));
}

}  // namespace
