#pragma once
// Pushing a changed DND or call-forward state to the hosted service.
// Sorvel_SyncToServer is the hosted feature-sync manager's push. DND and call
// forward push through NS_CU::SyncToServer, which goes to the sync sink when
// one is set (tests set a recording one) and to Sorvel_SyncToServer
// otherwise.

// Sync types.
enum {
  SORVEL_SYNC_DND = 1,
  SORVEL_SYNC_FORWARD_ALWAYS = 2,
  SORVEL_SYNC_FORWARD_BUSY = 3,
  SORVEL_SYNC_FORWARD_NO_ANSWER = 4,
};

bool Sorvel_SyncToServer(int syncType);

namespace NS_CU {

// Receiver of the pushes of DND and call forward.
class ISyncSink {
 public:
  virtual ~ISyncSink() = default;
  virtual bool SyncToServer(int syncType) = 0;
};

// Null: the feature-sync manager (Sorvel_SyncToServer). GUI thread only.
void SetSyncSink(ISyncSink* sink);
// The push of DND and call forward.
bool SyncToServer(int syncType);

}  // namespace NS_CU
