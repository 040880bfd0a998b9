#pragma once
// The message object of the message bus, as the status library's handlers
// receive it.
#include "qyx/msgqueue.h"
#include "qyxmsghandler/qyxmsghandler.h"
