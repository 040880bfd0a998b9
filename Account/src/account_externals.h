#pragma once
// Functions of other deliverables that the account library calls. The
// definitions come from the host process: the action-URL library in the
// main program, the setup program's own definitions in its process.
#include "ActionUR/actionurl_data.h"

extern "C" {
bool ActionUR_SendUrl(int event);
bool ActionUR_SendUrlAndData(int event, const ActionUrlData& data);
}

// Action-URL events the accounts report.
enum {
  ACCOUNT_AU_LOG_ON = 2,
  ACCOUNT_AU_LOG_OFF = 3,
  ACCOUNT_AU_REGISTER_FAILED = 4,
};
