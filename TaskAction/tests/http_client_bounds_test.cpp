// The small HTTP client against a hostile loopback server: one that drips
// header lines or body bytes just fast enough to beat each single wait, and
// one that sends a header line longer than the client's line buffer.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "TaskAction/http_client.h"
#include "qyx/trace.h"
#include "testkit/servers.h"
#include "testkit/temp_root.h"

using NS_TA::Load_URL;

namespace {

using Clock = std::chrono::steady_clock;

// Answers every connection after the mode in the request path.
const char kDripServer[] = R"PY(
import socket, sys, threading, time

def answer(conn):
    try:
        req = b""
        while b"\r\n\r\n" not in req:
            chunk = conn.recv(4096)
            if not chunk:
                return
            req += chunk
        mode = req.split(b" ")[1].decode()
        if mode == "/headers":
            conn.sendall(b"HTTP/1.0 200 OK\r\n")
            for i in range(100000):
                conn.sendall(b"X-Drip-%d: y\r\n" % i)
                time.sleep(0.05)
        elif mode == "/body":
            conn.sendall(b"HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n")
            for i in range(100):
                conn.sendall(b"x")
                time.sleep(0.3)
        elif mode == "/longline":
            # The tail beyond the client's 511-byte line is a header of its own
            # when the line is split: it would override the real length.
            pad = b"X-Pad: " + b"a" * (511 - 7)
            conn.sendall(b"HTTP/1.0 200 OK\r\nContent-Length: 2\r\n" + pad +
                         b"Content-Length: 3\r\n\r\nNOK")
            time.sleep(1)
        elif mode == "/manyheaders":
            conn.sendall(b"HTTP/1.0 200 OK\r\n" + b"X-Many: 1234567890\r\n" * 5000 +
                         b"Content-Length: 2\r\n\r\nOK")
            time.sleep(1)
        else:
            conn.sendall(b"HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nOK")
    except OSError:
        pass
    finally:
        conn.close()

srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
srv.bind(("127.0.0.1", 0))
srv.listen(16)
print("READY %d" % srv.getsockname()[1], flush=True)
while True:
    c, _ = srv.accept()
    threading.Thread(target=answer, args=(c,), daemon=True).start()
)PY";

class HttpClientBoundsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string script = testkit::Real("/tmp/drip_server.py");
    testkit::WriteFile("/tmp/drip_server.py", kDripServer);
    ASSERT_TRUE(server_.Start({"/usr/bin/python3", script}, testkit::Real("/tmp/drip_server.log")));
    ASSERT_TRUE(server_.WaitForLog("READY "));
    port_ = server_.ReadyPort();
    ASSERT_GT(port_, 0);
    // Each single wait is longer than the server's pauses; only the bound
    // of the whole answer can end the request.
    NS_TA::LoadUrlTimeouts t;
    t.connectMs = 1000;
    t.lineWaitMs = 1000;
    t.bodyWaitMs = 1000;
    t.bodyWaitAttempts = 3;
    t.answerMs = 1500;
    Load_URL::SetDefaultTimeouts(t);
    qyx::TraceClear();
  }
  void TearDown() override {
    Load_URL::SetDefaultTimeouts(NS_TA::LoadUrlTimeouts());
    server_.Stop();
  }

  int Receive(const std::string& path, Load_URL* client) {
    std::string url = "http://127.0.0.1:" + std::to_string(port_) + path;
    std::vector<char> text(url.begin(), url.end());
    text.push_back('\0');
    return client->http_receive(text.data());
  }

  testkit::ServerProcess server_;
  int port_ = 0;
};

TEST_F(HttpClientBoundsTest, DrippingServerIsCutOffAtTheAnswerBound) {
  struct Case {
    const char* path;
    int want;
  } cases[] = {
      {"/headers", -1},  // endless header lines, one every 50 ms
      {"/body", 3},      // one body byte every 300 ms: the body is not there in time
  };
  for (const Case& c : cases) {
    Load_URL client;
    const auto start = Clock::now();
    EXPECT_EQ(Receive(c.path, &client), c.want) << c.path;
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    EXPECT_GE(took, 1400) << c.path;
    EXPECT_LT(took, 5000) << c.path;  // the bound of 1.5 s, not the server's 5000 or 30 s
  }
  Load_URL client;
  EXPECT_EQ(Receive("/ok", &client), 0);  // an honest answer still works
}

TEST_F(HttpClientBoundsTest, OverLongHeaderLineIsRefusedNotSplit) {
  Load_URL client;
  EXPECT_EQ(Receive("/longline", &client), -1);
  EXPECT_TRUE(qyx::TraceContains("Header line longer than 511 bytes"));
  qyx::TraceClear();
  Load_URL many;
  EXPECT_EQ(Receive("/manyheaders", &many), -1);
  EXPECT_TRUE(qyx::TraceContains("Answer header longer than 16384 bytes"));
}

}  // namespace
