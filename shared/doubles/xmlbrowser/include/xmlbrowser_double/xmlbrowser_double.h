#pragma once
// Test double of the XML browser's entry, as the programmable keys call it
// (XmlBrowser/xmlbrowser_api.h):
//
//   xmlbrowser_Enter(url, clear): counts the call (the browser is un-hidden);
//   when a call session exists (talkLogic_SessionExist) and
//   /config/user/user.ini [PushXML] BlockInCalling is 1 it does nothing
//   more; otherwise, for a non-null URL, records the URL and the clear flag
//   as the load the browser would start.
#include <string>
#include <vector>

#include "XmlBrowser/xmlbrowser_api.h"

namespace xmlbrowser_double {

struct Load {
  std::string url;
  bool clear;
  bool operator==(const Load& o) const { return url == o.url && clear == o.clear; }
};

// No calls, no loads.
void Reset();
// Every xmlbrowser_Enter since the last Reset (blocked ones too).
int EnterCount();
// The loads started, oldest first.
std::vector<Load> Loads();

}  // namespace xmlbrowser_double
