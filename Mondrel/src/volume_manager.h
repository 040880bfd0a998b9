#pragma once
// Volume rules of the voice channel, and the wireless (EHS) headset
// placeholder. Both live inside the voice manager.
#include <cstdint>
#include <string>

#include "Mondrel/voice_types.h"

class CVolumeManager {
 public:
  CVolumeManager();
  ~CVolumeManager();

  // Configured value of a type (0 = resolved from the channel), validated.
  int GetVolume(VOLUME_TYPE type);
  // Validates the value, stores it when save is true, then sends it.
  void SetVolume(int value, VOLUME_TYPE type, bool save);
  // Sends the configured value of the type the channel resolves to.
  void SetVolume(bool talk);
  void AdjustVolume(VOLUME_TYPE type, int delta);
  void AutoAdjustVolume();
  // The single place that sends a volume; a repeated (type, value) is not sent.
  void SetVolumeToVPM(VOLUME_TYPE type, int logicalVolume);

  VOLUME_TYPE GetVolumeType(bool talk);
  VOLUME_TYPE GetVolumeTypeByChannel(bool talk, bool colorRingback);
  void ValidLogicVolume(int& value, bool allowZero);

  int GetSpkVolume(VOLUME_TYPE type);
  void SetSpkVolume(VOLUME_TYPE type, int value);
  int GetMicVolume(VOLUME_TYPE type);

  int LastSentType() const { return m_iLastType; }
  int LastSentValue() const { return m_iLastValue; }

  // Configuration keys of a type ("" outside 1..8).
  static const char* OutputKey(VOLUME_TYPE type);
  static const char* InputKey(VOLUME_TYPE type);

 private:
  int m_iLastType;
  int m_iLastValue;
};

class CWirelessHeadset {
 public:
  explicit CWirelessHeadset(int index);
  ~CWirelessHeadset();
  CWirelessHeadset(const CWirelessHeadset&) = delete;
  CWirelessHeadset& operator=(const CWirelessHeadset&) = delete;

  void InitStatus();
  void SwitchEHSStatus();
  void Open(bool force);
  void Close(bool force);
  void PlayRing();
  void SendRingMsgToDev();
  void StopRing();
  bool OnTimer(std::intptr_t id);
  void OnKeyPressed();
  int GetIndex() const { return m_iIndex; }

  bool IsOpen() const { return m_bOpen; }
  bool IsRingPlaying() const { return m_bRingPlaying; }
  std::intptr_t RingTimerId() const;

 private:
  bool m_bOpen;
  bool m_bRingPlaying;
  int m_iRingTimer;  // its address is the timer id, its value the period in ms
  int m_iIndex;
};
