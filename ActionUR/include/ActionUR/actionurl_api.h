#pragma once
// The action URL's C interface and its event ids, as the libraries that
// report events call it. They include this header through the header-only
// target actionurl_api and do not link the library: the host process
// resolves the names (the action-URL library in the main program, the setup
// program's own definitions in its process).
#include "ActionUR/actionurl_data.h"

// Events (id: configuration key of the URL template): see actionurl.h.
enum ActionUrlEvent {
  ACTION_URL_SETUP_COMPLETED = 1,
  ACTION_URL_LOG_ON = 2,
  ACTION_URL_LOG_OFF = 3,
  ACTION_URL_REGISTER_FAILED = 4,
  ACTION_URL_OPEN_DND = 18,
  ACTION_URL_CLOSE_DND = 19,
  ACTION_URL_OPEN_ALWAYS_FORWARD = 20,
  ACTION_URL_CLOSE_ALWAYS_FORWARD = 21,
  ACTION_URL_OPEN_BUSY_FORWARD = 22,
  ACTION_URL_CLOSE_BUSY_FORWARD = 23,
  ACTION_URL_OPEN_NO_ANSWER_FORWARD = 24,
  ACTION_URL_CLOSE_NO_ANSWER_FORWARD = 25,
  ACTION_URL_IP_CHANGED = 38,
  ACTION_URL_EVENT_FIRST = 1,
  ACTION_URL_EVENT_LAST = 38
};

extern "C" {

// Sends the event's action URL with empty event data. False when the service
// could not be created or nothing was sent.
bool ActionUR_SendUrl(int event);
// The same with the reporter's data.
bool ActionUR_SendUrlAndData(int event, const ActionUrlData& data);

}  // extern "C"
