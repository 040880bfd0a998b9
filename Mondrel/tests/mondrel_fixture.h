/*
 * Gives each test a reset set of libraries, a new voice manager and a peer that takes the media
 * server's place on the message bus. A test drives the voice interface and then reads what was
 * sent through Received or ReceivedIds. Each read posts a marker, waits for it, returns the
 * messages before it and empties the list, so it covers just the steps since the previous read.
 * Status calls are gathered separately in added_ and removed_.
 */
#pragma once
// Shared fixture of the voice channel tests: fresh stand-ins, a fresh voice
// manager, the media server as a recording peer and the headset status
// calls recorded.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Mondrel/voice.h"
#include "Mondrel/voice_host.h"
#include "Mondrel/vpm_msg_handler.h"
#include "drimmel/drimmel_test.h"
#include "kolbrin/kolbrin.h"
#include "kolbrin/kolbrin_test.h"
#include "qyx/trace.h"
#include "testkit/bus.h"
#include "testkit/temp_root.h"
#include "velmora/velmora_test.h"
#include "voice_manager.h"

namespace mondrel_test {

// Must differ from the real message ids, because Received filters this one out.
constexpr unsigned int kSentinel = 0x7FFFF;

struct Msg {
  unsigned int id;
  std::intptr_t w;
  std::intptr_t l;
  bool operator==(const Msg& o) const { return id == o.id && w == o.w && l == o.l; }
};

inline std::ostream& operator<<(std::ostream& os, const Msg& m) {
  return os << "{0x" << std::hex << m.id << std::dec << ", " << m.w << ", " << m.l << "}";
}

inline std::int32_t IntAt(const std::string& bytes, std::size_t offset) {
  std::int32_t v = 0;
  // A payload too short for the field reads as 0 instead of running past its end.
  if (offset + 4 <= bytes.size()) std::memcpy(&v, bytes.data() + offset, 4);
  return v;
}

inline std::string Bytes(const void* p, std::size_t n) { return std::string(static_cast<const char*>(p), n); }

class VoiceTest : public testkit::BusTest {
 protected:
  void SetUp() override {
    testkit::BusTest::SetUp();
    velmora_test::Reset();
    drimmel_test::Reset();
    kolbrin_TestReset();
    qyx::TraceClear();
    mondrel::TestResetVoice();
    // The callbacks hold this fixture's address, so each SetUp has to install its own.
    mondrel::SetStatusFunctions([this](int id, const std::string& text) { added_.emplace_back(id, text); },
                                [this](int id) { removed_.push_back(id); });
    media_ = std::make_unique<testkit::Peer>(kMediaServerThread);
  }

  void TearDown() override {
    // The voice goes first, while the peer and the bus it may still post to exist.
    mondrel::TestResetVoice();
    media_.reset();
    testkit::BusTest::TearDown();
  }

  // Everything the media server received since the last call (in order),
  // the sentinel marking that all earlier posts arrived.
  std::vector<testkit::PeerMessage> Received() {
    // Posted the same way as the real messages, so queue order puts it behind them.
    EXPECT_TRUE(CVPMMSGHandlerVP::PostAVThreadMsg(kSentinel, 0, 0));
    EXPECT_TRUE(media_->WaitForCount(kSentinel, 1));
    std::vector<testkit::PeerMessage> out;
    for (const auto& m : media_->Messages()) {
      if (m.id != kSentinel) out.push_back(m);
    }
    media_->Clear();
    return out;
  }

  std::vector<Msg> ReceivedIds() {
    std::vector<Msg> out;
    for (const auto& m : Received()) out.push_back({m.id, m.wParam, m.lParam});
    return out;
  }

  void SetConfig(const std::string& key, int value) { kolbrin_TestSetValue(key, std::to_string(value)); }

  std::unique_ptr<testkit::Peer> media_;
  std::vector<std::pair<int, std::string>> added_;
  std::vector<int> removed_;
};

}  // namespace mondrel_test
