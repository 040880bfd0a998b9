#pragma once
// Loopback servers for the network tests of the task actions: the download
// library's HTTP/HTTPS (python3), FTP (pyftpdlib) and TFTP (python3) test
// servers on 127.0.0.1, started once per test program.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "testkit/servers.h"

namespace nettest {

inline const char* kPython = "/usr/bin/python3";
inline const char* kUser = "bob";
inline const char* kPassword = "s3cretPW";

inline std::string Script(const std::string& name) {
  return std::string(DOWNLOAD_TEST_SERVER_DIR) + "/" + name;
}

// Printable bytes (no zero byte, so an action's content is the whole file).
inline std::string PrintableBytes(std::size_t n) {
  std::string s(n, 'a');
  unsigned int x = 12345;
  for (auto& c : s) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>('!' + (x >> 16) % 90);
  }
  return s;
}

using testkit::CountLines;

struct Servers {
  std::string dir, files, big;
  testkit::TestCa ca;
  testkit::ServerProcess http, https, ftp, tftp;
  int httpPort = 0, httpsPort = 0, ftpPort = 0, tftpPort = 0;

  std::string Http(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(httpPort) + path;
  }
  std::string Https(const std::string& path) const {
    return "https://localhost:" + std::to_string(httpsPort) + path;
  }
};

// Starts the servers asked for (HTTP always); a failure is a fatal test
// failure of the caller's SetUpTestSuite.
inline void StartServers(Servers* s, bool withTls, bool withFtp, bool withTftp) {
  char tmpl[] = "/tmp/taskaction-net-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  s->dir = tmpl;
  chmod(s->dir.c_str(), 0755);
  s->files = s->dir + "/files";
  std::filesystem::create_directories(s->files);
  chmod(s->files.c_str(), 0755);
  s->big = PrintableBytes(1 << 20);
  auto put = [&](const std::string& name, const std::string& content) {
    std::ofstream(s->files + "/" + name, std::ios::binary) << content;
    chmod((s->files + "/" + name).c_str(), 0644);
  };
  put("big.bin", s->big);
  put("small.txt", "small file\n");
  put("tone.wav", "RIFF....WAVEfmt ");

  ASSERT_TRUE(s->http.Start(
      {kPython, Script("http_server.py"), "--dir", s->files, "--user", kUser, "--password", kPassword},
      s->dir + "/http.log"));
  if (withTls) {
    ASSERT_TRUE(testkit::MakeTestCa(s->dir, "DNS:localhost", &s->ca));
    ASSERT_TRUE(s->https.Start({kPython, Script("http_server.py"), "--dir", s->files, "--cert",
                                s->ca.serverCert, "--key", s->ca.serverKey},
                               s->dir + "/https.log"));
  }
  if (withFtp) {
    ASSERT_TRUE(s->ftp.Start(
        {kPython, Script("ftp_server.py"), "--dir", s->files, "--user", kUser, "--password", kPassword},
        s->dir + "/ftp.log"));
  }
  if (withTftp) {
    // The download library's own TFTP test server: it binds a free port
    // itself and runs unprivileged.
    ASSERT_TRUE(s->tftp.Start({kPython, Script("tftp_server.py"), "--dir", s->files}, s->dir + "/tftp.log"));
    ASSERT_TRUE(s->tftp.WaitForLog("READY ")) << s->tftp.Log();
    s->tftpPort = s->tftp.ReadyPort();
  }
  ASSERT_TRUE(s->http.WaitForLog("READY ")) << s->http.Log();
  s->httpPort = s->http.ReadyPort();
  if (withTls) {
    ASSERT_TRUE(s->https.WaitForLog("READY ")) << s->https.Log();
    s->httpsPort = s->https.ReadyPort();
  }
  if (withFtp) {
    ASSERT_TRUE(s->ftp.WaitForLog("READY ")) << s->ftp.Log();
    s->ftpPort = s->ftp.ReadyPort();
  }
}

inline void StopServers(Servers* s) {
  s->http.Stop();
  s->https.Stop();
  s->ftp.Stop();
  s->tftp.Stop();
  std::error_code ec;
  if (!s->dir.empty()) std::filesystem::remove_all(s->dir, ec);
}

}  // namespace nettest
