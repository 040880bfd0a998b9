#pragma once
// Pushing a changed DND or call-forward state to the hosted service. DND and
// call forward call Sorvel_SyncToServer; it is defined with the hosted
// feature-sync manager.

// Sync types.
enum {
  SORVEL_SYNC_DND = 1,
  SORVEL_SYNC_FORWARD_ALWAYS = 2,
  SORVEL_SYNC_FORWARD_BUSY = 3,
  SORVEL_SYNC_FORWARD_NO_ANSWER = 4,
};

bool Sorvel_SyncToServer(int syncType);
