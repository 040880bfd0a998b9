#pragma once
// The message lamp (lamp event 8) is shared by the text messages and the
// voice mail: it is on while either has something unread and goes off only
// when neither has. Each side reports its own state here. GUI thread.

namespace NS_SETTING {

enum MessageLampSource { kLampTextMessage = 0, kLampVoiceMail = 1 };

// Records the source's state and posts the combined state to the lamp.
void SetMessageLampSource(MessageLampSource source, bool unread);
// Forgets both sources (the lamp is left as it is).
void ResetMessageLamp();

}  // namespace NS_SETTING
