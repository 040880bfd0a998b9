// The voice channel function interface.
#include "Mondrel/voice.h"
#include "Mondrel/voice_host.h"
#include "qyx/timer.h"
#include "qyxmsghandler/qyxmsghandler.h"
#include "voice_manager.h"

namespace {
// Gives the rest of the program plain voice_ functions that hand their arguments to the one
// manager from GetVoiceManagerInstance and return its answer. voice_Init prepares that manager and
// hooks voice_ProcessTimer to the thread timer message, which is how a timed tone ends: its expiry
// comes back through the hook to the manager. Call voice_Init before relying on such durations.
// This flag, the only state kept here, remembers the hook between calls.
bool g_bTimerHandlerRegistered = false;
}  // namespace

namespace mondrel {
void DeleteVoiceManagerForTest();

// Puts the module back to its state before voice_Init, so the next test gets a new manager, no
// timer hook and the default host functions.
void TestResetVoice() {
  // The hook goes before the manager: a timer message handled after the deletion would make
  // GetVoiceManagerInstance build a new manager just to answer it. The flag is cleared as well, or
  // the next voice_Init would skip the registration.
  if (g_bTimerHandlerRegistered) {
    QyxMsgHandler_UnregisterMsgHandle(TM_THREAD_TIMER, TM_THREAD_TIMER, &voice_ProcessTimer);
    g_bTimerHandlerRegistered = false;
  }
  DeleteVoiceManagerForTest();
  // With null functions the status and window calls in voice_host.cpp fall back to Sorvel and to
  // the weak UI symbols.
  SetStatusFunctions(nullptr, nullptr);
  SetTopWindowFunctions(nullptr, nullptr);
}
}  // namespace mondrel

void voice_Init() {
  // Runs on every call, even when the hook exists: a repeated voice_Init resets the media server,
  // returns to the idle channel and reads the handset and headset keys again.
  GetVoiceManagerInstance()->Init();
  // One registration per process: a second voice_Init must not make every
  // timer expiry run twice.
  if (!g_bTimerHandlerRegistered) {
    // Only a result of 1 counts as registered, so after a failure the flag stays false and the
    // next voice_Init tries again.
    g_bTimerHandlerRegistered =
        QyxMsgHandler_RegisterMsgHandle(TM_THREAD_TIMER, TM_THREAD_TIMER, &voice_ProcessTimer) == 1;
  }
}

bool voice_ProcessTimer(QYX_MsgQueueHelper::msgObject& msg) {
  // wParam carries the timer id, which is the address of a timer field. The result is false when
  // no timer of the manager, its handler or its wireless headset claims the id.
  return GetVoiceManagerInstance()->OnTimer(static_cast<std::intptr_t>(msg.wParam));
}

// True means the key was used up as a channel key; false means it was passed to PlayDTMF as an
// ordinary key.
bool voice_OnChannelKeyPress(int key) { return GetVoiceManagerInstance()->OnChannelKeyPress(key); }
bool voice_IsChannelKey(int key) { return GetVoiceManagerInstance()->IsChannelKey(key); }
void voice_SwitchChannel(CHANNEL_MODE mode, bool setVolume) {
  GetVoiceManagerInstance()->SwitchChannel(mode, setVolume);
}
CHANNEL_MODE voice_GetCurrentChannel() { return GetVoiceManagerInstance()->GetCurrentChannel(); }
bool voice_GetHandsetStatus() { return GetVoiceManagerInstance()->GetHandsetStatus(); }
bool voice_GetHandfreeStatus() { return GetVoiceManagerInstance()->GetHandfreeStatus(); }
bool voice_GetHeadsetStatus() { return GetVoiceManagerInstance()->GetHeadsetStatus(); }
void voice_AdjustVolume(VOLUME_TYPE type, int delta) { GetVoiceManagerInstance()->AdjustVolume(type, delta); }
void voice_AutoAdjustVolume() { GetVoiceManagerInstance()->AutoAdjustVolume(); }
void voice_SetVolume(int value, VOLUME_TYPE type, bool save) {
  GetVoiceManagerInstance()->SetVolume(value, type, save);
}
int voice_GetVolume(VOLUME_TYPE type) { return GetVoiceManagerInstance()->GetVolume(type); }
// A durationMs of 0 or less sets no timer, so the tone then lasts until it is stopped.
void voice_PlayTone(TONE_TYPE tone, int durationMs, CHANNEL_MODE channel) {
  GetVoiceManagerInstance()->PlayTone(tone, durationMs, channel);
}
void voice_StopTone(TONE_TYPE tone) { GetVoiceManagerInstance()->StopTone(tone); }
void voice_PlayToneInTalk(TONE_TYPE tone, int durationMs, CHANNEL_MODE channel) {
  GetVoiceManagerInstance()->PlayToneInTalk(tone, durationMs, channel);
}
void voice_StopToneInTalk(TONE_TYPE tone) { GetVoiceManagerInstance()->StopToneInTalk(tone); }
void voice_PlayRing(const std::string& path) { GetVoiceManagerInstance()->PlayRing(path); }
void voice_PlayDefaultRing() { GetVoiceManagerInstance()->PlayDefaultRing(); }
void voice_StopRing(bool force, bool restoreChannel) {
  GetVoiceManagerInstance()->StopRing(force, restoreChannel);
}
bool voiceIsRingHeadset() { return GetVoiceManagerInstance()->IsRingHeadset(); }
// force skips the test of whether this key sounds, but not the VolumeButtonSoundOn setting.
void voice_PlayDTMF(int key, bool force) { GetVoiceManagerInstance()->PlayDTMF(key, force); }
void voice_SendRemoteDTMF(int callId, int key) { GetVoiceManagerInstance()->SendRemoteDTMF(callId, key); }
void voice_StartTalk(int callId, void* voiceParam, bool flag, int extra) {
  GetVoiceManagerInstance()->StartTalk(callId, voiceParam, flag, extra);
}
void voice_StopTalk(int callId) { GetVoiceManagerInstance()->StopTalk(callId); }
void voice_StartConf(int count, int* callIds, int confValue, bool flag) {
  GetVoiceManagerInstance()->StartConf(count, callIds, confValue, flag);
}
void voice_StopConf(int count, int* callIds, int confValue) {
  GetVoiceManagerInstance()->StopConf(count, callIds, confValue);
}
void voice_SetConfMode(bool flag) { GetVoiceManagerInstance()->SetConfMode(flag); }
void voice_SetMuteVoice(int callId, bool mute) { GetVoiceManagerInstance()->SetMuteVoice(callId, mute); }
void voice_SetMuteVideo(int callId, bool mute) { GetVoiceManagerInstance()->SetMuteVideo(callId, mute); }
bool voice_SetupNetwork(int callId, void* voiceParam) {
  return GetVoiceManagerInstance()->SetupNetwork(callId, voiceParam);
}
bool voice_SetdownNetwork(int callId) { return GetVoiceManagerInstance()->SetdownNetwork(callId); }
bool voice_ResizeVideoRect(int callId, void* voiceParam) {
  return GetVoiceManagerInstance()->ResizeVideoRect(callId, voiceParam);
}
// preview has three meanings: -1 toggles, 0 switches off, other values switch on.
bool voice_PreviewVideo(int preview, const chRect& rect) {
  return GetVoiceManagerInstance()->PreviewVideo(preview, rect);
}
void voice_ResendIFrame(int callId) { GetVoiceManagerInstance()->ResendIFrame(callId); }
void voice_EnterEchoTest() { GetVoiceManagerInstance()->EnterEchoTest(); }
void voice_ExitEchoTest() { GetVoiceManagerInstance()->ExitEchoTest(); }
void voice_EHSInsert(int index) { GetVoiceManagerInstance()->EHSInsert(index); }
void voice_EHSRemove(int index) { GetVoiceManagerInstance()->EHSRemove(index); }
int voice_GetEHSIndex() { return GetVoiceManagerInstance()->GetEHSIndex(); }
void voice_SwitchEHSStatus() { GetVoiceManagerInstance()->SwitchEHSStatus(); }
void voice_EHSOnKeyPressed() { GetVoiceManagerInstance()->EHSOnKeyPressed(); }
void voice_PlayVideo(const std::string& path) { GetVoiceManagerInstance()->PlayVideo(path); }
void voice_PauseVideo() { GetVoiceManagerInstance()->PauseVideo(); }
void voice_StopVideo() { GetVoiceManagerInstance()->StopVideo(); }
void voice_SetMute(MUTE_TYPE type, int value) { GetVoiceManagerInstance()->SetMute(type, value); }
bool voice_GetMute(MUTE_TYPE type) { return GetVoiceManagerInstance()->GetMute(type); }
void voice_SetPSTNMode(bool on) { GetVoiceManagerInstance()->SetPSTNMode(on); }
void voice_SetPSTNBusy(bool busy) { GetVoiceManagerInstance()->SetPSTNBusy(busy); }
