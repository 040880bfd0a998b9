// The date and time controller: the zone list of AutoDST.xml, the current
// zone, the general, DHCP and format records, the device clock.
#include "Setting/datetime.h"

#include <string>
#include <vector>

#include "Setting/setting_msg.h"
#include "setting_test_support.h"

namespace {

using NS_SETTING::CDateAndTimeController;
using settingtest::Set;

// The user file is tried first. The factory file is the fallback when the user file is missing or
// cannot be parsed.
constexpr const char* kUserFile = "/config/data/AutoDST.xml";
constexpr const char* kFactoryFile = "/phone/factory/data/AutoDST.xml";

// Reads the labels through the controller, which is created on first use and then keeps its list.
// A file changed afterwards shows up only after a successful reload or a release. An empty list
// still counts as a successful read, so the check inside does not fail for it.
std::vector<std::string> Zones() {
  NS_SETTING::TimeZoneListData data;
  EXPECT_TRUE(CDateAndTimeController::GetInstance()->GetTimeZoneList(&data));
  return {data.listZone.begin(), data.listZone.end()};
}

// Puts the entries unchanged inside the DSTData root the loader requires, so a test can pass
// foreign elements, text or comments as well as zones.
std::string ZoneFile(const std::string& entries) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DSTData>\n" + entries + "</DSTData>\n";
}

class DateTimeTest : public settingtest::SettingTest {};

TEST_F(DateTimeTest, UserFileIsReadInDocumentOrder) {
  // The Other element ahead of the first DST is left out, while the Zone element further down
  // counts as an entry. Text, comments and child elements add nothing. The empty DST gives a label
  // of one blank, its two empty halves joined, and the repeated Paris is kept as a second entry.
  testkit::WriteFile(
      kUserFile,
      ZoneFile("  <Other szTime=\"-1\" szZone=\"Before\"/>\n"
               "  text before\n"
               "  <DST szTime=\"+1\" szZone=\"Paris\" iType=\"1\" szStart=\"3/5/7/2\" szEnd=\"10/5/7/3\" "
               "szOffset=\"60\"/>\n"
               "  <!-- a comment -->\n"
               "  <Zone szTime=\"+8\" szZone=\"Beijing\"><child/>text</Zone>\n"
               "  <DST/>\n"
               "  <DST szTime=\"+1\" szZone=\"Paris\"/>\n"));
  // A readable user file wins outright: the factory zone must not be merged into the list.
  testkit::WriteFile(kFactoryFile, ZoneFile("<DST szTime=\"0\" szZone=\"Factory\"/>"));
  EXPECT_EQ(Zones(), (std::vector<std::string>{"+1 Paris", "+8 Beijing", " ", "+1 Paris"}));
  EXPECT_FALSE(qyx::TraceContains("Can't load timezone"));
}

TEST_F(DateTimeTest, ZoneEntriesKeepEveryAttribute) {
  // The second entry has no szTime and an empty iType, to show what an incomplete element turns
  // into.
  testkit::WriteFile(kUserFile,
                     ZoneFile("<DST szTime=\"+1\" szZone=\"Paris\" iType=\"12\" szStart=\"a\" szEnd=\"b\" "
                              "szOffset=\"60\"/><DST szZone=\"\" iType=\"\"/>"));
  // The model is used directly because the controller hands out only the joined labels, not the
  // single attributes. Constructing it already loads the file.
  NS_SETTING::CDateAndTimeModel model;
  ASSERT_EQ(model.Zones().size(), 2u);
  const auto& z = *model.Zones()[0];
  EXPECT_EQ(z.szTime, "+1");
  EXPECT_EQ(z.szZone, "Paris");
  EXPECT_EQ(z.iType, 12);
  // Start and end are kept as raw text, so even "a" and "b" pass through; iType alone is turned
  // into a number.
  EXPECT_EQ(z.szStart, "a");
  EXPECT_EQ(z.szEnd, "b");
  EXPECT_EQ(z.szOffset, "60");
  const auto& bare = *model.Zones()[1];
  EXPECT_EQ(bare.szZone, "");
  // An empty iType becomes -1, which keeps it apart from a real type 0.
  EXPECT_EQ(bare.iType, -1);
}

TEST_F(DateTimeTest, FactoryCopyWhenTheUserFileIsMissingOrBroken) {
  testkit::WriteFile(kFactoryFile, ZoneFile("<DST szTime=\"0\" szZone=\"London\"/>"));
  EXPECT_EQ(Zones(), (std::vector<std::string>{"0 London"}));
  // The fallback is reported once, as a warning that names the user file, even though the load as
  // a whole succeeds.
  EXPECT_EQ(qyx::TraceCount(qyx::TraceKind::Trace,
                            "Warning! Can't load timezone from [/config/data/AutoDST.xml] !"),
            1u);
  for (const auto& t : qyx::TraceSnapshot())
    if (t.text.find("Can't load timezone") != std::string::npos) {
      EXPECT_EQ(t.level, 2);
    }
  EXPECT_FALSE(qyx::TraceContains("Error !! Can't load timezone"));
  // The controller still holds London from the first half. Without the release the broken file
  // below would never be read, and without clearing the traces the old warning would satisfy the
  // last check.
  CDateAndTimeController::ReleaseInstance();
  qyx::TraceClear();
  // A truncated document is treated like a missing one and leads to the factory copy.
  testkit::WriteFile(kUserFile, "<DSTData><DST");
  EXPECT_EQ(Zones(), (std::vector<std::string>{"0 London"}));
  EXPECT_TRUE(qyx::TraceContains("Warning! Can't load timezone from [/config/data/AutoDST.xml] !"));
}

TEST_F(DateTimeTest, NeitherFileGivesErrorAndEmptyList) {
  NS_SETTING::CDateAndTimeModel model;
  EXPECT_TRUE(model.Zones().empty());
  // With neither file present the load made on construction leaves an empty list, and an explicit
  // reload reports failure.
  EXPECT_FALSE(model.ReloadTimeZoneList());
  const auto traces = qyx::TraceSnapshot();
  // The level is checked only inside the loop, so this flag proves that the error trace was there
  // at all.
  bool error = false;
  for (const auto& t : traces)
    if (t.text == "Error !! Can't load timezone from factory config [/phone/factory/data/AutoDST.xml] !") {
      error = true;
      EXPECT_EQ(t.level, 2);
    }
  EXPECT_TRUE(error);
  // The controller's read succeeds even when nothing could be loaded; the caller just gets no
  // entries.
  EXPECT_TRUE(Zones().empty());
}

TEST_F(DateTimeTest, DocumentWithoutDstDataFailsSilently) {
  testkit::WriteFile(kUserFile, "<Zones><DST szTime=\"1\" szZone=\"X\"/></Zones>");
  // The factory copy is good, yet it must not be used: the user file parses, so its wrong root
  // ends the load instead of starting the fallback.
  testkit::WriteFile(kFactoryFile, ZoneFile("<DST szTime=\"0\" szZone=\"London\"/>"));
  NS_SETTING::CDateAndTimeModel model;
  EXPECT_TRUE(model.Zones().empty());
  // Drops whatever was traced earlier, so the empty snapshot below speaks for this reload alone.
  qyx::TraceClear();
  EXPECT_FALSE(model.ReloadTimeZoneList());
  EXPECT_TRUE(qyx::TraceSnapshot().empty());
  // No DST element at all: an empty list, and success.
  testkit::WriteFile(kUserFile, ZoneFile("<Other szTime=\"1\"/>"));
  // The right root without any zone is a valid empty list and answers true, unlike the wrong root
  // above.
  EXPECT_TRUE(model.ReloadTimeZoneList());
  EXPECT_TRUE(model.Zones().empty());
}

TEST_F(DateTimeTest, FailedReloadKeepsTheListAFactoryCopyReplacesIt) {
  testkit::WriteFile(kUserFile, ZoneFile("<DST szTime=\"+1\" szZone=\"Paris\"/>"));
  ASSERT_EQ(Zones(), (std::vector<std::string>{"+1 Paris"}));
  // The user file is now broken and there is no factory file, so the reload fails and Paris from
  // the earlier load stays.
  testkit::WriteFile(kUserFile, "not xml at all");
  EXPECT_FALSE(CDateAndTimeController::GetInstance()->ReloadTimeZoneList());
  EXPECT_EQ(Zones(), (std::vector<std::string>{"+1 Paris"}));
  testkit::WriteFile(kFactoryFile, "<DSTData><DST/>");  // broken too
  EXPECT_FALSE(CDateAndTimeController::GetInstance()->ReloadTimeZoneList());
  EXPECT_EQ(Zones(), (std::vector<std::string>{"+1 Paris"}));
  // The user file is still broken, but a readable factory copy makes the reload succeed, and its
  // list replaces Paris instead of being added to it.
  testkit::WriteFile(kFactoryFile, ZoneFile("<DST szTime=\"0\" szZone=\"London\"/>"));
  EXPECT_TRUE(CDateAndTimeController::GetInstance()->ReloadTimeZoneList());
  EXPECT_EQ(Zones(), (std::vector<std::string>{"0 London"}));
}

TEST_F(DateTimeTest, ListAppendsAndRefusesANullRecord) {
  testkit::WriteFile(kUserFile, ZoneFile("<DST szTime=\"+1\" szZone=\"Paris\"/>"));
  NS_SETTING::TimeZoneListData data;
  // An entry already in the caller's list must survive in front of the zones that are read.
  data.listZone.push_back("kept");
  ASSERT_TRUE(CDateAndTimeController::GetInstance()->GetTimeZoneList(&data));
  EXPECT_EQ(std::vector<std::string>(data.listZone.begin(), data.listZone.end()),
            (std::vector<std::string>{"kept", "+1 Paris"}));
  EXPECT_FALSE(CDateAndTimeController::GetInstance()->GetTimeZoneList(nullptr));
}

TEST_F(DateTimeTest, CurrentZoneIsStoredInTwoHalves) {
  CDateAndTimeController* c = CDateAndTimeController::GetInstance();
  // Both keys are empty at the start, so the joined text is just the blank between the halves.
  EXPECT_EQ(c->GetCurrentTimeZone(), " ");
  // The text is cut at its first blank: "+8" goes to the time key and "China(Beijing)" to the zone
  // key. Reading joins them with one blank again.
  c->SetCurrentTimeZone("+8 China(Beijing)");
  EXPECT_EQ(kolbrin_GetConfigString("CurrentTimeZoneTime"), "+8");
  EXPECT_EQ(kolbrin_GetConfigString("CurrentTimeZoneZone"), "China(Beijing)");
  EXPECT_EQ(c->GetCurrentTimeZone(), "+8 China(Beijing)");
  // A time part holding a blank is split at that blank.
  c->SetCurrentTimeZone("+5 30 India");
  EXPECT_EQ(kolbrin_GetConfigString("CurrentTimeZoneTime"), "+5");
  EXPECT_EQ(kolbrin_GetConfigString("CurrentTimeZoneZone"), "30 India");
  EXPECT_EQ(c->GetCurrentTimeZone(), "+5 30 India");
  // Without a blank the zone key is emptied, and both keys are written.
  kolbrin_TestClearWriteLog();
  // The zone key still holds "30 India" from the save before and has to be emptied, or "+3" would
  // read back with the old zone. The joined text now ends in a blank, so it is not identical to
  // what was set.
  c->SetCurrentTimeZone("+3");
  EXPECT_EQ(kolbrin_TestWriteLog().size(), 2u);
  EXPECT_EQ(kolbrin_GetConfigString("CurrentTimeZoneZone"), "");
  EXPECT_EQ(c->GetCurrentTimeZone(), "+3 ");
}

TEST_F(DateTimeTest, RecordsAreReadAndWrittenAsStoredWithoutNotifying) {
  CDateAndTimeController* c = CDateAndTimeController::GetInstance();
  NS_SETTING::DateTimeGeneralData general;
  general.iTimeType = 2;
  general.strCurrentTimeZone = "+1 Paris";
  general.strNtpServer1 = "ntp1.example";
  general.strNtpServer2 = "ntp2.example";
  general.iDaylightSavingStatus = 9;
  kolbrin_TestClearWriteLog();
  c->SetGeneralData(general);
  // Five fields give six writes, because the zone is split over two keys. The order of the writes
  // is compared too, and the numbers 2 and 9 are stored as given.
  const std::vector<std::pair<std::string, std::string>> expected = {{"LocalTimeType", "2"},
                                                                     {"CurrentTimeZoneTime", "+1"},
                                                                     {"CurrentTimeZoneZone", "Paris"},
                                                                     {"LocalTimeServer1", "ntp1.example"},
                                                                     {"LocalTimeServer2", "ntp2.example"},
                                                                     {"LocalTimeDaylightSaving", "9"}};
  EXPECT_EQ(kolbrin_TestWriteLog(), expected);
  NS_SETTING::DateTimeGeneralData read;
  ASSERT_TRUE(c->GetGeneralData(&read));
  EXPECT_EQ(read.iTimeType, 2);
  EXPECT_EQ(read.strCurrentTimeZone, "+1 Paris");
  EXPECT_EQ(read.strNtpServer1, "ntp1.example");
  EXPECT_EQ(read.strNtpServer2, "ntp2.example");
  EXPECT_EQ(read.iDaylightSavingStatus, 9);
  EXPECT_FALSE(c->GetGeneralData(nullptr));

  Set("LocalTimeDhcpTimeSwitch", "5");
  NS_SETTING::DateTimeDHCPData dhcp;
  // The field starts as true so that the read must overwrite it: a stored "5" is not on.
  dhcp.bDHCPTimeOn = true;
  ASSERT_TRUE(c->GetDHCPData(&dhcp));
  EXPECT_FALSE(dhcp.bDHCPTimeOn);
  dhcp.bDHCPTimeOn = true;
  c->SetDHCPData(dhcp);
  EXPECT_EQ(kolbrin_GetConfigString("LocalTimeDhcpTimeSwitch"), "1");
  ASSERT_TRUE(c->GetDHCPData(&dhcp));
  EXPECT_TRUE(dhcp.bDHCPTimeOn);

  NS_SETTING::DateAndTimeFormatData format;
  format.iDateFormatType = 4;
  format.iTimeFormatType = 0;
  kolbrin_TestClearWriteLog();
  c->SetDateAndTimeFormat(format);
  EXPECT_EQ(kolbrin_TestWriteLog(), (std::vector<std::pair<std::string, std::string>>{
                                        {"LocalTimeDateFormatType", "4"}, {"LocalTimeTimeFormatType", "0"}}));
  NS_SETTING::DateAndTimeFormatData back;
  ASSERT_TRUE(c->GetDateAndTimeFormat(&back));
  EXPECT_EQ(back.iDateFormatType, 4);
  EXPECT_EQ(back.iTimeFormatType, 0);
  // None of the three setters used in this test raises a notification.
  EXPECT_EQ(qyxmsghandler::NotificationSnapshot().size(), 0u);
}

TEST_F(DateTimeTest, DeviceClockIsPassedThrough) {
  CDateAndTimeController* c = CDateAndTimeController::GetInstance();
  drimmel_test::SetLocalTime(1362495600);
  EXPECT_EQ(c->GetLocalTime(), 1362495600);
  // The fields follow the C library: tm_year counts from 1900 and tm_mon from 0, so 113, 2, 5 is 5
  // March 2013. They reach the device call unconverted, as the recorded arguments show.
  tm t{};
  t.tm_year = 113;
  t.tm_mon = 2;
  t.tm_mday = 5;
  t.tm_hour = 15;
  t.tm_min = 7;
  t.tm_sec = 9;
  EXPECT_TRUE(c->SetLocalTime(t));
  const auto calls = drimmel_test::CallsOf("netSetLocalTime");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].args, (std::vector<std::string>{"113", "2", "5", "15", "7", "9"}));
  tm nonsense{};
  // Months run from 0 to 11, so 40 is out of range. The controller does not check it and still
  // answers true.
  nonsense.tm_mon = 40;
  EXPECT_TRUE(c->SetLocalTime(nonsense));  // whatever the device answers
}

TEST_F(DateTimeTest, ZoneMessageReloadsTheList) {
  testkit::WriteFile(kUserFile, ZoneFile("<DST szTime=\"+1\" szZone=\"Paris\"/>"));
  ASSERT_EQ(Zones(), (std::vector<std::string>{"+1 Paris"}));
  // Rewriting the file alone changes nothing for the running controller; the message is what makes
  // it read again.
  testkit::WriteFile(kUserFile, ZoneFile("<DST szTime=\"+2\" szZone=\"Athens\"/>"));
  QYX_MsgQueueHelper::msgObject msg;
  msg.message = settingmsg::kUpdateTimeZone;
  EXPECT_EQ(NS_SETTING::OnUpdateTimeZoneMessage(msg), 1);
  EXPECT_EQ(Zones(), (std::vector<std::string>{"+2 Athens"}));
  // Made on demand when released.
  CDateAndTimeController::ReleaseInstance();
  // The handler does not depend on a living controller. It creates one, which reads the current
  // file, and answers 1 as before.
  EXPECT_EQ(NS_SETTING::OnUpdateTimeZoneMessage(msg), 1);
  EXPECT_EQ(Zones(), (std::vector<std::string>{"+2 Athens"}));
  // A reload that fails answers 0 and keeps the list.
  testkit::WriteFile(kUserFile, "broken");
  EXPECT_EQ(NS_SETTING::OnUpdateTimeZoneMessage(msg), 0);
  EXPECT_EQ(Zones(), (std::vector<std::string>{"+2 Athens"}));
  // The answer for a message other than the zone update is 0, the same as for a failed reload.
  QYX_MsgQueueHelper::msgObject other(0x2012, 0, 0);
  EXPECT_EQ(NS_SETTING::OnUpdateTimeZoneMessage(other), 0);
}

}  // namespace
