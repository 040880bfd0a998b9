#include <drimmel/drimmel.h>
#include <drimmel/drimmel_test.h>
#include <gtest/gtest.h>
#include <testkit/temp_root.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

class DrimmelTest : public ::testing::Test {
 protected:
  // Resetting on both sides gives a test the defaults it asserts and leaves none of its answers to
  // whatever runs next in the process.
  void SetUp() override { drimmel_test::Reset(); }
  void TearDown() override { drimmel_test::Reset(); }
};

TEST_F(DrimmelTest, NetworkAnswersFollowWhatTestsSet) {
  EXPECT_EQ(netGetNetworkSta(), 2);
  EXPECT_TRUE(netIsCableConnected());
  EXPECT_FALSE(netIsIPConflictting());

  drimmel_test::SetNetworkState(3);
  drimmel_test::SetCableConnected(false);
  drimmel_test::SetIPConflict(true);
  EXPECT_EQ(netGetNetworkSta(), 3);
  EXPECT_FALSE(netIsCableConnected());
  EXPECT_TRUE(netIsIPConflictting());

  NetworkInfo info;
  info.wanType = 1;
  info.ipAddress = drimmel_test::Address("10.1.2.3");
  info.netMask = drimmel_test::Address("255.0.0.0");
  drimmel_test::SetNetworkInfo(info);
  const NetworkInfo* got = netGetNetworkInfo();
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->wanType, 1);
  EXPECT_STREQ(addr2String(got->ipAddress), "10.1.2.3");
  EXPECT_STREQ(addr2String(got->netMask), "255.0.0.0");

  std::string ip;
  ASSERT_TRUE(netGetLocalIP(ip));
  EXPECT_EQ(ip, "10.1.2.3");
  char tiny[4];
  EXPECT_EQ(netGetLocalIP(tiny, sizeof tiny), 3);  // cut, still terminated
  EXPECT_STREQ(tiny, "10.");
  EXPECT_EQ(netGetLocalIP(nullptr, 10), -1);

  drimmel_test::ClearNetworkInfo();
  EXPECT_EQ(netGetNetworkInfo(), nullptr);

  const unsigned char mac[6] = {0x02, 0x00, 0x00, 0xaa, 0x0b, 0xcc};
  drimmel_test::SetMAC(mac);
  EXPECT_STREQ(netGetMACText('-'), "02-00-00-AA-0B-CC");
  // Separator 0 means no separator: the six bytes run together as twelve upper-case digits, and
  // 0x0b still gives two of them.
  EXPECT_STREQ(netGetMACText(0), "020000AA0BCC");
}

TEST_F(DrimmelTest, RecordsEveryCallWithItsArgumentsInOrder) {
  dev_set_backlight_level(70);
  netGetNetworkSta();
  dev_set_backlight_level(0);
  netGetMACText('-');

  // Arguments are kept as text in call order. The '-' passed to netGetMACText shows up as "45",
  // its character code, and a call without arguments has an empty list.
  std::vector<standin::Call> expected = {
      {"dev_set_backlight_level", {"70"}},
      {"netGetNetworkSta", {}},
      {"dev_set_backlight_level", {"0"}},
      {"netGetMACText", {"45"}},
  };
  EXPECT_EQ(drimmel_test::Calls(), expected);
  EXPECT_EQ(drimmel_test::CountOf("dev_set_backlight_level"), 2u);
  EXPECT_EQ(drimmel_test::BacklightLevel(), 0);
  drimmel_test::ClearCalls();
  EXPECT_TRUE(drimmel_test::Calls().empty());
  EXPECT_EQ(drimmel_test::BacklightLevel(), 0);  // answers stay
}

TEST_F(DrimmelTest, RebootAndCommandsAreOnlyRecorded) {
  // The process is still here after both calls: nothing was acted on.
  EXPECT_EQ(sysreboot(1), 0);
  EXPECT_EQ(sysRunCommand("killall Sivrel.exx"), 0);
  EXPECT_EQ(sysRunCommand("/boot/bin/Pentrow.exx &"), 0);
  // A null command is refused with -1 but still recorded, as an empty string, which is why
  // Commands() below has three entries.
  EXPECT_EQ(sysRunCommand(nullptr), -1);
  EXPECT_EQ(drimmel_test::RebootCount(), 1);
  EXPECT_EQ(drimmel_test::CallsOf("sysreboot")[0].args, std::vector<std::string>{"1"});
  EXPECT_EQ(drimmel_test::Commands(),
            (std::vector<std::string>{"killall Sivrel.exx", "/boot/bin/Pentrow.exx &", ""}));
  drimmel_test::SetCommandResult(7);
  EXPECT_EQ(sysRunCommand("x"), 7);
}

TEST_F(DrimmelTest, LocalTimeIsTheSetValueNeverTheMachineClock) {
  // 1704067200 is 2024-01-01 00:00:00 UTC; it moves only when a test advances or sets it, so 90
  // more gives 1704067290.
  EXPECT_EQ(netGetLocalTime(), 1704067200);
  drimmel_test::AdvanceLocalTime(90);
  EXPECT_EQ(netGetLocalTime(), 1704067290);
  // 2030-06-15 12:30:05 as raw struct tm fields.
  EXPECT_EQ(netSetLocalTime(130, 5, 15, 12, 30, 5), 0);
  // Year 130 counts from 1900 and month 5 counts from 0, so the fields name June 2030; the result
  // reads them as UTC.
  EXPECT_EQ(netGetLocalTime(), 1907757005);
  EXPECT_EQ(netSetLocalTime(130, 12, 1, 0, 0, 0), -1);  // month 12 names no time
  // The refused set leaves the earlier time in place.
  EXPECT_EQ(netGetLocalTime(), 1907757005);
  EXPECT_EQ(drimmel_test::CallsOf("netSetLocalTime")[0].args,
            (std::vector<std::string>{"130", "5", "15", "12", "30", "5"}));
}

// The voice manager tests the handset (82) and headset (83) bits as the
// input ioctl lays them out: bit n%32 of the n/32-th 32-bit word.
bool TestBit(const unsigned char* bits, int n) {
  // For n = 82 the word index is 2, so four bytes are copied from offset 8 and bit 18 is tested;
  // 83 is bit 19 of the same word. The copy avoids reading an integer through a byte pointer that
  // may not be aligned. The caller's buffer must reach past that word.
  unsigned int word;
  std::memcpy(&word, bits + static_cast<std::size_t>(n / 32) * 4, sizeof word);
  return (word >> (n % 32)) & 1u;
}

TEST_F(DrimmelTest, KeyboardBitmapComesFromTheSeamNotFromAFile) {
  // A plain file where the device would be is never read as a key state.
  testkit::WriteFile("/dev/input/Keyboard", std::string(256, '\xff'));

  unsigned char bits[256];
  // ASSERT, not EXPECT: bits starts uninitialised, so the bit tests mean something only after a
  // successful call.
  ASSERT_EQ(dev_get_keyboard_keys("/dev/input/Keyboard", bits, sizeof bits), 0);
  // The file written above is all 0xff, so had it been read, both keys would show as pressed.
  EXPECT_FALSE(TestBit(bits, 82));
  EXPECT_FALSE(TestBit(bits, 83));

  drimmel_test::SetKeyPressed(83, true);
  ASSERT_EQ(dev_get_keyboard_keys("/dev/input/Keyboard", bits, sizeof bits), 0);
  EXPECT_FALSE(TestBit(bits, 82));
  EXPECT_TRUE(TestBit(bits, 83));
  drimmel_test::SetKeyPressed(83, false);
  drimmel_test::SetKeyPressed(82, true);
  ASSERT_EQ(dev_get_keyboard_keys("/dev/input/Keyboard", bits, sizeof bits), 0);
  EXPECT_TRUE(TestBit(bits, 82));
  EXPECT_FALSE(TestBit(bits, 83));

  drimmel_test::SetKeyboardOpenable(false);
  EXPECT_EQ(dev_get_keyboard_keys("/dev/input/Keyboard", bits, sizeof bits), -1);
  EXPECT_EQ(dev_get_keyboard_keys("/dev/input/Keyboard", nullptr, 0), -1);

  xDeviceFile* keyboard = get_devQuorvexKeyboard();
  ASSERT_NE(keyboard, nullptr);
  EXPECT_EQ(keyboard->GetPath(), "/dev/input/Keyboard");
  keyboard->SetIoctlAddr(0x400445A3, 236);
  // The device path is recorded ahead of the two real arguments, and the request number appears in
  // decimal.
  EXPECT_EQ(drimmel_test::CallsOf("xDeviceFile::SetIoctlAddr")[0].args,
            (std::vector<std::string>{"/dev/input/Keyboard", std::to_string(0x400445A3), "236"}));
}

TEST_F(DrimmelTest, PasswordFileKeepsSavedUsersAndNeverRecordsPasswords) {
  drimmel_test::SetPasswordFileUser("/config/data/htpasswd", "admin", "old-secret");
  {
    filePassword file("/config/data/htpasswd");
    EXPECT_NE(file.IsRightUserPassword("admin", "old-secret"), 0);
    EXPECT_EQ(file.IsRightUserPassword("admin", "wrong"), 0);
    EXPECT_EQ(file.IsRightUserPassword("nobody", "old-secret"), 0);
    // Changes only this object's copy; the shared entry for the path changes when SaveToFile runs.
    file.SetUserPassword("admin", "new-secret");
    // Not saved yet: a fresh object still sees the old password.
    EXPECT_NE(filePassword("/config/data/htpasswd").IsRightUserPassword("admin", "old-secret"), 0);
    EXPECT_EQ(file.SaveToFile("/config/data/htpasswd"), 0);
    EXPECT_EQ(file.SaveToFile(""), -1);
  }
  EXPECT_TRUE(drimmel_test::PasswordFileHas("/config/data/htpasswd", "admin", "new-secret"));
  EXPECT_FALSE(testkit::Exists("/config/data/htpasswd"));
  // Both passwords contain "secret", so one search over the recorded arguments covers the old and
  // the new one.
  for (const auto& call : drimmel_test::Calls())
    for (const auto& arg : call.args) EXPECT_EQ(arg.find("secret"), std::string::npos) << call.function;
}

TEST_F(DrimmelTest, TransparencyIsAppliedOnFlushPerObject) {
  {
    fbTransparency a;
    fbTransparency b;
    // Counts constructed objects that are not yet destroyed; it drops back to 0 after the inner
    // scope.
    EXPECT_EQ(drimmel_test::LiveTransparencyObjects(), 2);
    a.SetTransparency(0, 10, 20, 100, 50);
    b.SetTransparency(255, 0, 0, 800, 480);
    a.FlushTransparency();
    EXPECT_EQ(drimmel_test::FlushedAlphas(), (std::vector<drimmel_test::AlphaRect>{{0, 10, 20, 100, 50}}));
  }  // b is destroyed unflushed: its alpha is never applied
  EXPECT_EQ(drimmel_test::LiveTransparencyObjects(), 0);
  EXPECT_EQ(drimmel_test::FlushedAlphas().size(), 1u);
}

TEST_F(DrimmelTest, RecordIsThreadSafeAndWaitable) {
  std::vector<std::thread> threads;
  threads.reserve(4);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      // Each thread uses its own range of levels, 0 to 199, 1000 to 1199 and so on; 4 threads
      // times 200 calls give the 800 awaited below.
      for (int i = 0; i < 200; ++i) dev_set_backlight_level(t * 1000 + i);
    });
  EXPECT_TRUE(drimmel_test::WaitForCalls("dev_set_backlight_level", 800, 5000));
  for (auto& th : threads) th.join();
  EXPECT_EQ(drimmel_test::CountOf("dev_set_backlight_level"), 800u);
  // No reboot has been made, so this wait has to run out and report false.
  EXPECT_FALSE(drimmel_test::WaitForCalls("sysreboot", 1, 10));

  std::atomic<int> seen{0};
  drimmel_test::SetListener([&](const standin::Call& c) {
    if (c.function == "sysreboot") ++seen;
  });
  sysreboot(1);
  // Read straight after the call with no waiting, so the listener must have run before sysreboot
  // returned.
  EXPECT_EQ(seen.load(), 1);
}

TEST_F(DrimmelTest, IdentityAndLevelsAreSettableAndReadable) {
  EXPECT_STREQ(dev_get_hardware_type(), "DP10");
  drimmel_test::SetHardwareType("T99");
  drimmel_test::SetHardwareName("99.1.0.0.0.0.0");
  EXPECT_STREQ(dev_get_hardware_type(), "T99");
  EXPECT_STREQ(dev_get_hardware_name(), "99.1.0.0.0.0.0");
  // -1 means that no input volume has been set since the reset.
  EXPECT_EQ(drimmel_test::InputVolume(), -1);
  dev_set_input_volume(20);
  dev_SetVideoDisplayOSDTransparency(255);
  EXPECT_EQ(drimmel_test::InputVolume(), 20);
  EXPECT_EQ(drimmel_test::OverlayTransparency(), 255);
}

}  // namespace
