#pragma once
// Shared by the remote phonebook's tests and benchmark: the loopback page
// server and the source list.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "loopback_server.h"

namespace remote_test {

// Logical folder the server serves (under the test's root).
inline const char* ServedDir() { return "/srv/remote"; }

using directory_test::WriteLogical;

class PageServer : public directory_test::LoopbackServer {
 public:
  // Copies the fixtures into the served folder and starts the server.
  bool Start() {
    std::error_code ec;
    std::filesystem::create_directories(qyx::RealPath(ServedDir()), ec);
    const std::string fixtures = std::string(REMOTE_TEST_DIR) + "/data/remote";
    for (const auto& entry : std::filesystem::directory_iterator(fixtures))
      std::filesystem::copy_file(
          entry.path(), qyx::RealPath(std::string(ServedDir()) + "/" + entry.path().filename().string()),
          std::filesystem::copy_options::overwrite_existing);
    return LoopbackServer::Start(REMOTE_TEST_DIR, ServedDir(), "/srv/server.log");
  }

  // Requests of exactly this path (with its query) so far.
  int Requests(const std::string& path) const { return Count("REQ /" + path + "\n"); }
  bool WaitForRequests(const std::string& path, int count) {
    return WaitUntil([&] { return Requests(path) >= count; });
  }
  // Writes a page into the served folder.
  void WritePage(const std::string& name, const std::string& content) { Write(name, content); }
};

// Writes the source list with these (name, url) items.
inline void WriteSourceList(const std::vector<std::pair<std::string, std::string>>& items,
                            const std::string& displayName = "Remote") {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root_remote_phonebook display_name=\"" +
                    displayName + "\">\n";
  for (const auto& item : items) xml += "  <item name=\"" + item.first + "\" url=\"" + item.second + "\"/>\n";
  xml += "</root_remote_phonebook>\n";
  WriteLogical("/config/data/remote_phonebook_list.xml", xml);
}

}  // namespace remote_test
