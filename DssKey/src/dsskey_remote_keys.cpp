#include "DssKey/dsskey_remote_keys.h"

#include "qyx/trace.h"

int CDssKeyBLFBase::MapStatusToUI(int state) {
  switch (state) {
    case CN_BLF_STATUS_IDLE:
    case CN_BLF_STATUS_RINGING:
    case CN_BLF_STATUS_TALKING:
    case CN_BLF_STATUS_UNKOWN:
      return state;
    case CN_BLF_STATUS_HOLD:
      return 4;
    default:
      return 3;
  }
}

void CDssKeyBLFBase::UpdateRemoteStatus(char status) {
  m_ucRemoteStatus = static_cast<unsigned char>(status);
  UpdateStatus(MapStatusToUI(GetRemoteStatusNoMode()));
}

void CDssKeyBLFList::ResetDsskeyInfo() {
  m_strLabel = "BLF List";
  UpdateRemoteStatus(static_cast<char>(CN_BLF_STATUS_UNKOWN));
  m_strValue.clear();
  m_strExtension.clear();
}

void CDssKeyBLA::UpdateRemoteStatus(char status) {
  const unsigned char byte = static_cast<unsigned char>(status);
  if (byte == m_ucRemoteStatus) return;
  m_ucRemoteStatus = byte;
  qyxTrace(2, "[DSSKEY]CDssKeyBLA: Key[%d] RemoteStatus: %d", m_iIndex, byte);
  UpdateStatus(MapStatusToUI(byte));
}
