#pragma once
// Records substituted into action URLs.
#include <string>

// Event data handed over by the reporter of an action-URL event. Each field is
// the value of the template variable of the same name ("$active_url" ...).
// The reporter fills those that apply and leaves the rest empty.
struct ActionUrlData {
  std::string active_url;   // the account's SIP URI
  std::string active_user;  // the account's user name
  std::string active_host;  // the account's server
  std::string local;
  std::string display_local;
  std::string remote;
  std::string display_remote;
  std::string call_id;
  std::string duration;
  std::string callDirection;
  std::string callNumber;

  void Reset() { *this = ActionUrlData(); }
};

// The phone's identity as the settings' status controller reports it.
struct PhoneStatusData {
  std::string model;
  std::string hardware;
  std::string firmware;
  std::string productId;
  std::string mac;

  void Reset() { *this = PhoneStatusData(); }
};
