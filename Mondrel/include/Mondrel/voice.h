/*
 * Declares free functions that choose the audio path and control the volume, tones, rings, talks,
 * conferences and video that go with it. Talks are named by integer call ids, and a conference by
 * an array of them. Channel modes, volume types and tones are typedefs of int, so the compiler
 * does not catch swapped arguments or values out of range. What is started, inserted or entered
 * has a matching call that ends it.
 */
#pragma once
// The voice channel function interface. Each function forwards to the voice
// manager (created on first use). GUI thread only; call voice_Init once at
// start-up.
#include <string>

#include "Mondrel/voice_types.h"
#include "qyx/msgqueue.h"

void voice_Init();
bool voice_ProcessTimer(QYX_MsgQueueHelper::msgObject& msg);
bool voice_OnChannelKeyPress(int key);
bool voice_IsChannelKey(int key);
void voice_SwitchChannel(CHANNEL_MODE mode, bool setVolume);
CHANNEL_MODE voice_GetCurrentChannel();
bool voice_GetHandsetStatus();
bool voice_GetHandfreeStatus();
bool voice_GetHeadsetStatus();
void voice_AdjustVolume(VOLUME_TYPE type, int delta);
void voice_AutoAdjustVolume();
void voice_SetVolume(int value, VOLUME_TYPE type, bool save);
int voice_GetVolume(VOLUME_TYPE type);
void voice_PlayTone(TONE_TYPE tone, int durationMs, CHANNEL_MODE channel);
void voice_StopTone(TONE_TYPE tone);
void voice_PlayToneInTalk(TONE_TYPE tone, int durationMs, CHANNEL_MODE channel);
void voice_StopToneInTalk(TONE_TYPE tone);
void voice_PlayRing(const std::string& path);
void voice_PlayDefaultRing();
void voice_StopRing(bool force, bool restoreChannel);
bool voiceIsRingHeadset();
void voice_PlayDTMF(int key, bool force);
void voice_SendRemoteDTMF(int callId, int key);
// voiceParam is untyped, so nothing checks that it points to a talk's parameter block. That block
// is 1564 bytes long, and the int at offset 1560 fills its last four.
void voice_StartTalk(int callId, void* voiceParam, bool flag, int extra);
void voice_StopTalk(int callId);
// The pointer carries no length, so count must not exceed the number of ids in callIds.
void voice_StartConf(int count, int* callIds, int confValue, bool flag);
void voice_StopConf(int count, int* callIds, int confValue);
void voice_SetConfMode(bool flag);
void voice_SetMuteVoice(int callId, bool mute);
void voice_SetMuteVideo(int callId, bool mute);
bool voice_SetupNetwork(int callId, void* voiceParam);
bool voice_SetdownNetwork(int callId);
bool voice_ResizeVideoRect(int callId, void* voiceParam);
bool voice_PreviewVideo(int preview, const chRect& rect);
void voice_ResendIFrame(int callId);
void voice_EnterEchoTest();
void voice_ExitEchoTest();
void voice_EHSInsert(int index);
void voice_EHSRemove(int index);
int voice_GetEHSIndex();
void voice_SwitchEHSStatus();
void voice_EHSOnKeyPressed();
void voice_PlayVideo(const std::string& path);
void voice_PauseVideo();
void voice_StopVideo();
void voice_SetMute(MUTE_TYPE type, int value);
bool voice_GetMute(MUTE_TYPE type);
void voice_SetPSTNMode(bool on);
void voice_SetPSTNBusy(bool busy);
