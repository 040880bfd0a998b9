#pragma once
// Test seam of the message bus: give a message object the sender the bus
// would have filled in (thread, process, user), so that a handler's own
// check of who sent a message can be tested with senders the bus itself
// would refuse or cannot produce here (another user's process). Product
// code never calls it.
#include "qyx/msgqueue.h"

namespace qyx {

void SetMsgSenderForTest(QYX_MsgQueueHelper::msgObject& msg, const QYX_MsgQueueHelper::msgSender& sender);

}  // namespace qyx
