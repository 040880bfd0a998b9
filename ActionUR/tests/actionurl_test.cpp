// Action URL: templates from configuration, variable substitution and the
// requests the events give.
#include "ActionUR/actionurl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ActionUR/actionurl_compose.h"
#include "drimmel/drimmel_test.h"
#include "kolbrin/kolbrin_test.h"

namespace {

// URLs handed to RecordRequest, in the order they were sent. SetUp empties the list, so each
// fixture test counts from zero.
std::vector<std::string> g_sent;
bool g_senderAnswer = true;

// The URL is stored before the answer is given, so a request that is answered with false is still
// counted in g_sent.
bool RecordRequest(const std::string& url) {
  g_sent.push_back(url);
  return g_senderAnswer;
}

// The service is a single instance whose creation may already send a request, the report of event
// 1. The fixture therefore gives every test a service of its own: no test inherits an instance,
// and the first call that needs one creates it with the recorder in place.
class ActionUrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kolbrin_TestReset();
    drimmel_test::Reset();
    g_sent.clear();
    g_senderAnswer = true;
    // This must come before the first use of the service, because creating it sends event 1 when
    // AUSetupCompleted has a template, and that request has to reach the recorder too.
    NS_AU::CActionUrl::SetRequestSender(&RecordRequest);
  }
  void TearDown() override {
    // Releasing the instance makes the next test create a new one, which brings back the report of
    // event 1. The sender is a static setting apart from the instance, so it is reset separately.
    NS_AU::CActionUrl::ReleaseInstance();
    NS_AU::CActionUrl::SetRequestSender(nullptr);
  }
};

// ---------------------------------------------------------------- pure parts

TEST(ActionUrlCompose, EncodesEverythingButUnreservedCharacters) {
  EXPECT_EQ("AZaz09-._~", NS_AU::EncodeUrlComponent("AZaz09-._~"));
  EXPECT_EQ("a%26b%3Dc%23d%24duration", NS_AU::EncodeUrlComponent("a&b=c#d$duration"));
  // The explicit length 9 keeps the zero byte in the string. Built from the literal alone, the
  // string would end after "+", and %00 and %FF would go unchecked.
  EXPECT_EQ("%20%25%2F%3F%3A%40%2B%00%FF", NS_AU::EncodeUrlComponent(std::string(" %/?:@+\0\xFF", 9)));
  EXPECT_EQ("", NS_AU::EncodeUrlComponent(""));
}

TEST(ActionUrlCompose, OnePassReplacementNeverExpandsInsertedText) {
  // "$a" is listed before "$ab" and is also its prefix. Taking the first match in list order would
  // turn "$ab" into "%24bb" instead of "long". The value of "$a" is itself the name "$b", so a
  // second pass over the unencoded result would show up as "x".
  const std::vector<NS_AU::UrlVariable> vars = {{"$a", "$b"}, {"$b", "x"}, {"$ab", "long"}, {"$empty", ""}};
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"$a-$b", "%24b-x"},     // the value "$b" stays as it is
      {"$ab", "long"},         // the longest name at a place wins
      {"$a$a", "%24b%24b"},    // every occurrence
      {"q=$empty&r", "q=&r"},  // an empty value disappears
      {"$zz$", "$zz$"},        // unknown names and a lone '$' stay
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, NS_AU::ReplaceUrlVariables(c.text, vars)) << c.text;
}

TEST(ActionUrlCompose, TrimsAndAddsTheSchemeOnlyWhenNoneIsNamed) {
  const std::vector<NS_AU::UrlVariable> vars = {{"$v", "a://b"}};
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"  srv/ev  ", "http://srv/ev"},
      {"https://srv/x", "https://srv/x"},
      {"ftp://srv/x", "ftp://srv/x"},
      {"\tsrv/x", "http://\tsrv/x"},               // only spaces are trimmed
      {"srv/?q=$v", "http://srv/?q=a%3A%2F%2Fb"},  // a value names no scheme
      {"    ", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, NS_AU::ComposeActionUrl(c.text, vars)) << c.text;
}

// ---------------------------------------------------------------- the service

TEST_F(ActionUrlTest, TemplatesGetThePhoneAndEventValues) {
  // The lambda is called on the spot, so SetNetworkInfo receives the filled record and not a
  // function.
  drimmel_test::SetNetworkInfo([] {
    NetworkInfo info;
    info.ipAddress = drimmel_test::Address("10.1.2.3");
    return info;
  }());
  // The phone's identity as the settings' status controller reports it: the
  // model and firmware keys, the device's MAC.
  kolbrin_TestSetValue("PhoneModel", "DP10 G");
  kolbrin_TestSetValue("PhoneFirmware", "2.1.0.1");
  const unsigned char mac[6] = {0x02, 0x00, 0x00, 0xaa, 0xbb, 0xcc};
  drimmel_test::SetMAC(mac);
  NS_AU::CActionUrl* service = NS_AU::CActionUrl::GetInstance();

  ActionUrlData data;
  data.active_url = "sip:1001@pbx.example";
  data.active_user = "1001";
  data.active_host = "pbx.example";
  data.local = "1001";
  // The text "$duration" inside a value must come out as x%24duration. With duration set to 35
  // below, a second expansion would give x35.
  data.display_local = "x$duration";
  data.remote = "200";
  data.display_remote = "Bob";
  data.call_id = "abc@10.1.2.3";
  data.duration = "35";
  data.callDirection = "1";
  data.callNumber = "200";

  struct Case {
    const char* tmpl;
    const char* expected;
  } cases[] = {
      {"  srv/ev?ip=$ip  ", "http://srv/ev?ip=10.1.2.3"},
      {"https://srv/ev?m=$mac", "https://srv/ev?m=02-00-00-AA-BB-CC"},
      {"http://srv/a?u=$active_user&u2=$active_user", "http://srv/a?u=1001&u2=1001"},
      {"http://srv/?r=$remote&d=$display_remote", "http://srv/?r=200&d=Bob"},
      {"http://srv/?dl=$display_local&l=$local", "http://srv/?dl=x%24duration&l=1001"},
      {"http://srv/?$model|$firmware|$active_url|$active_host|$call_id|$duration|$callDirection|$callNumber",
       "http://srv/?DP10%20G|2.1.0.1|sip%3A1001%40pbx.example|pbx.example|abc%4010.1.2.3|35|1|200"},
      {"http://srv/?x=$hardware", "http://srv/?x=$hardware"},  // no such variable
  };
  for (const Case& c : cases) {
    // Event 33 reads the key AUMute. One event is enough for all cases because the template is
    // read again at each MakeUrl, so each turn sees the text just stored.
    kolbrin_TestSetValue("AUMute", c.tmpl);
    EXPECT_EQ(c.expected, service->MakeUrl(33, data)) << c.tmpl;
  }
}

TEST_F(ActionUrlTest, FirstSendOfTheProcessReportsSetupCompletedFirst) {
  kolbrin_TestSetValue("AUSetupCompleted", "srv/setup?mac=$mac");
  kolbrin_TestSetValue("AUIpChanged", "srv/ip?ip=$ip");
  EXPECT_TRUE(ActionUR_SendUrl(38));
  // No address or MAC is set in this test, so the expected values are those that
  // drimmel_test::Reset leaves behind.
  EXPECT_EQ(
      (std::vector<std::string>{"http://srv/setup?mac=02-00-00-00-00-01", "http://srv/ip?ip=192.168.1.10"}),
      g_sent);
  // Only once per life of the service.
  EXPECT_TRUE(ActionUR_SendUrl(38));
  // Two requests from the first call and one from the second make three. A repeated setup report
  // would make four.
  EXPECT_EQ(3u, g_sent.size());
  EXPECT_EQ("http://srv/ip?ip=192.168.1.10", g_sent.back());
}

TEST_F(ActionUrlTest, OutOfRangeAndUnconfiguredEventsSendNothing) {
  kolbrin_TestSetValue("AUSetupCompleted", "srv/setup");
  // Creating the service (by the first call) reports event 1, nothing else.
  EXPECT_FALSE(ActionUR_SendUrl(0));
  // The false result concerns event 0 alone; the setup report went out although the call itself
  // was refused.
  EXPECT_EQ(std::vector<std::string>{"http://srv/setup"}, g_sent);
  EXPECT_FALSE(ActionUR_SendUrl(39));
  EXPECT_FALSE(ActionUR_SendUrl(-1));
  EXPECT_FALSE(ActionUR_SendUrlAndData(39, ActionUrlData()));
  EXPECT_FALSE(ActionUR_SendUrl(2));  // no template
  kolbrin_TestSetValue("AULogOn", "   ");
  EXPECT_FALSE(ActionUR_SendUrl(2));  // spaces only
  // The list is unchanged, so none of the five calls since the last check sent anything.
  EXPECT_EQ(std::vector<std::string>{"http://srv/setup"}, g_sent);
}

TEST_F(ActionUrlTest, EveryEventReadsItsOwnKeyAtEachSend) {
  // The position in this array is the event number minus one, for example keys[17] is AUOpenDnd
  // for event 18. The order must follow the event numbers.
  const char* keys[] = {"AUSetupCompleted",
                        "AULogOn",
                        "AULogOff",
                        "AURegisterFailed",
                        "AUOffHook",
                        "AUOnHook",
                        "AUIncomingCall",
                        "AURejectIncomingCall",
                        "AUForwardIncomingCall",
                        "AUCallRemoteCanceled",
                        "AUAnswerNewInCall",
                        "AURejectNewInCall",
                        "AUCallOut",
                        "AUCancelCallOut",
                        "AURemoteBusy",
                        "AUEstablished",
                        "AUTerminated",
                        "AUOpenDnd",
                        "AUCloseDnd",
                        "AUOpenAlwaysForward",
                        "AUCloseAlwaysForward",
                        "AUOpenBusyForward",
                        "AUCloseBusyForward",
                        "AUOpenNoAnswerForward",
                        "AUCloseNoAnswerForward",
                        "AUTransferCall",
                        "AUBlindTransfer",
                        "AUAttendedTransfer",
                        "AUTransferFinished",
                        "AUTransferFailed",
                        "AUHold",
                        "AUUnHold",
                        "AUMute",
                        "AUUnMute",
                        "AUMissedCall",
                        "AUBusyToIdle",
                        "AUIdleToBusy",
                        "AUIpChanged"};
  for (int i = 0; i < 38; ++i) kolbrin_TestSetValue(keys[i], std::string("srv/") + keys[i]);
  NS_AU::CActionUrl::GetInstance();
  // Creating the service has just reported event 1, since its template is set. Without this clear
  // the first turn would find two entries instead of one.
  g_sent.clear();
  for (int event = 1; event <= 38; ++event) {
    EXPECT_TRUE(ActionUR_SendUrl(event)) << event;
    // One entry per event keeps the size equal to the event number. It is an ASSERT so that back()
    // is not reached on an empty list.
    ASSERT_EQ(static_cast<std::size_t>(event), g_sent.size());
    EXPECT_EQ(std::string("http://srv/") + keys[event - 1], g_sent.back());
  }
  // A changed template takes effect at the next event.
  kolbrin_TestSetValue("AUOpenDnd", "srv/changed");
  EXPECT_TRUE(ActionUR_SendUrl(18));
  EXPECT_EQ("http://srv/changed", g_sent.back());
}

TEST_F(ActionUrlTest, FarEndDisplayNameArrivesAsOneEncodedValue) {
  kolbrin_TestSetValue("AUIncomingCall", "srv/in?name=$display_remote&d=$duration");
  ActionUrlData data;
  // Unencoded, the "&" would start a new query parameter and the "#" would cut off the rest of the
  // query.
  data.display_remote = "a&b=c#d$duration";
  data.duration = "35";
  EXPECT_TRUE(ActionUR_SendUrlAndData(7, data));
  EXPECT_EQ(std::vector<std::string>{"http://srv/in?name=a%26b%3Dc%23d%24duration&d=35"}, g_sent);
}

TEST_F(ActionUrlTest, TheReturnValueTellsWhetherTheRequestStarted) {
  kolbrin_TestSetValue("AUHold", "srv/hold");
  g_senderAnswer = false;
  EXPECT_FALSE(ActionUR_SendUrl(31));
  g_senderAnswer = true;
  EXPECT_TRUE(ActionUR_SendUrl(31));
  // The failed attempt was recorded as well. AUSetupCompleted has no template here, so creating
  // the service adds no third entry.
  EXPECT_EQ(2u, g_sent.size());
}

}  // namespace
