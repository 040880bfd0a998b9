#pragma once
// The remote phonebook of the search tests: the status-bar hooks silenced
// and one source, "Company", whose page holds Lena (7000, 5559) and Kate
// (2345).
#include <string>

#include "Directory/remote_status.h"
#include "remote_test_util.h"

namespace search_test {

inline void SilenceRemoteStatus() {
  NS_DIRECTORY::RemoteStatusHooks hooks;
  hooks.add = [](int, const std::string&) {};
  hooks.remove = [](int) {};
  NS_DIRECTORY::RemoteStatus_SetHooks(hooks);
}

// Writes the page into the started server and the source list naming it.
inline void ServeCompanyBook(remote_test::PageServer& server) {
  server.WritePage("book.xml",
                   "<IPPhoneDirectory>"
                   "<DirectoryEntry><Name>Lena</Name><Telephone>7000</Telephone><Telephone>5559</"
                   "Telephone></DirectoryEntry>"
                   "<DirectoryEntry><Name>Kate</Name><Telephone>2345</Telephone></DirectoryEntry>"
                   "</IPPhoneDirectory>");
  remote_test::WriteSourceList({{"Company", server.Url("book.xml")}});
}

}  // namespace search_test
