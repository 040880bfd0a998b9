#pragma once
// Shared by the BroadSoft phonebook's tests and benchmark: the loopback
// server with Basic authentication, directory documents and the source list.
#include <cstdio>
#include <string>
#include <vector>

#include "loopback_server.h"

namespace broadsoft_test {

inline const char* ServedDir() { return "/srv/broadsoft"; }

using directory_test::WriteLogical;

// The loopback server with Basic authentication; one log line per request
// ("REQ <path> AUTH <user>|NONE|BAD" when authenticating, "REQ <path>" when not).
class Server : public directory_test::LoopbackServer {
 public:
  // auths: "user:password" pairs the server accepts (none: no authentication).
  bool Start(const std::vector<std::string>& auths = {}) {
    return LoopbackServer::Start(BROADSOFT_TEST_DIR, ServedDir(), "/srv/broadsoft_server.log", auths);
  }
  int Requests() const { return TotalRequests(); }
};

// A group directory of n entries; entry i has last name Last<(i*7919)%n>
// (zero-padded to 5), first name F<i>, number 1000+i, mobile 5000+i.
inline std::string GroupDocument(int n, const std::string& tag = "") {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Group>\n";
  char buf[512];
  for (int i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf,
                  "<entry><lastName>%sLast%05d</lastName><firstName>F%d</firstName>"
                  "<number>%d</number><mobile>%d</mobile><country>FR</country></entry>\n",
                  tag.c_str(), static_cast<int>((static_cast<long>(i) * 7919) % n), i, 1000 + i, 5000 + i);
    xml += buf;
  }
  return xml + "</Group>\n";
}

struct Source {
  std::string name, server, port, user, password;
};

inline void WriteSourceList(const std::vector<Source>& items, const std::string& displayName = "") {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root_broadsoft_phonebook display_name=\"" +
                    displayName + "\">\n";
  for (const Source& s : items)
    xml += "  <item name=\"" + s.name + "\" server=\"" + s.server + "\" port=\"" + s.port +
           "\" user_name=\"" + s.user + "\" password=\"" + s.password + "\"/>\n";
  xml += "</root_broadsoft_phonebook>\n";
  WriteLogical("/config/data/broadsoft_phonebook_list.xml", xml);
}

}  // namespace broadsoft_test
