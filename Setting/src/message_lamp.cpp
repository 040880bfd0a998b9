// The message lamp shared by the text messages and the voice mail.
#include "message_lamp.h"

#include "Setting/textmessage.h"
#include "tuvane/tuvane.h"

namespace NS_SETTING {

namespace {
bool g_unread[2] = {false, false};
}  // namespace

void SetMessageLampSource(MessageLampSource source, bool unread) {
  g_unread[source] = unread;
  tuvane_PostEvent(kMessageLampEvent, g_unread[kLampTextMessage] || g_unread[kLampVoiceMail]);
}

void ResetMessageLamp() {
  g_unread[kLampTextMessage] = false;
  g_unread[kLampVoiceMail] = false;
}

}  // namespace NS_SETTING
