/*
 * Gives keys their shared behaviour: attachment to a module, pushing a status to the display and,
 * for keys that can be bound to a call session, routing a press. CallOutByDsskey chooses between a
 * new call, the focused session and a switch to another bound session.
 */
#include "DssKey/dsskey_key.h"

#include <cstdio>
#include <cstring>

#include "DssKey/dsskey_module.h"
#include "ondrel/ondrel.h"
#include "velmora/talklogic.h"
#include "velmora/velmora.h"

std::string AddTranslateFlag(const char* text) {
  if (text == nullptr) text = "";
  char length[24];
  // The length is counted in bytes and padded to two digits: "LDAP" gives "?`04LDAP", null gives
  // "?`00".
  std::snprintf(length, sizeof(length), "%02zu", std::strlen(text));
  return std::string("?`") + length + text;
}

CDssKey::~CDssKey() = default;

void CDssKey::InitDssKey(int index, CBaseModule* module) {
  m_iIndex = index;
  m_pModule = module;
}

void CDssKey::UpdateRemoteStatus(char) {}

bool CDssKey::OnTimer(unsigned) { return false; }

void CDssKey::UpdateStatus(int status) {
  DssKeyLogicData record;
  SetDataForUI(&record, true);
  // Set after SetDataForUI so that nothing the key writes can override the status.
  record.m_iStatus = status;
  if (m_pModule != nullptr) m_pModule->ShowDsskey(&record);
}

// Bindings are looked up by the key's pointer, so the entry must go before the key does.
CDssKeyBindSession::~CDssKeyBindSession() {
  CDsskeyBindManager* binds = GetBindManagerInstance();
  if (binds != nullptr) binds->DeleteBindByDsskey(this);
}

bool CDssKeyBindSession::CallOutByDsskey() {
  bool result = true;
  bool redraw = true;
  CSessionManager* sessions = GetSessionManagerInstance();
  CBaseSession* focused = sessions ? sessions->GetFocusedSession() : nullptr;
  if (focused == nullptr) {
    result = talkLogic_CallOut(static_cast<void*>(this));
  } else {
    CDsskeyBindManager* binds = GetBindManagerInstance();
    CBaseSession* bound = binds ? binds->GetSessionByDsskey(this) : nullptr;
    if (bound == nullptr) {
      // A refused new call returns at once and skips the return to idle below.
      if (!sessions->IsAllowCreateNewCall()) return false;
      result = focused->ProcessUnboundDsskey(this, redraw);
    } else if (bound == focused) {
      result = focused->ProcessBoundDsskey(this, redraw);
    } else {
      sessions->ProcessBeforeSwitchSession();
      result = bound->SwitchToBoundDsskey(this, redraw);
    }
  }
  if (result && redraw) {
    Ondrel_ReturnToIdle();
    CTalklogicManager* logic = GetLogicManagerInstance();
    if (logic != nullptr) logic->UpdateWnd(0);
  }
  return result;
}
