/*
 * Overwrites the sender stored in a message, so tests can choose it.
 */
#include "qyx/msgtest.h"

#include "msg_internal.h"

namespace qyx {

void SetMsgSenderForTest(QYX_MsgQueueHelper::msgObject& msg, const QYX_MsgQueueHelper::msgSender& sender) {
  QYX_MsgQueueHelper::msgBusAccess::Sender(msg) = sender;
}

}  // namespace qyx
