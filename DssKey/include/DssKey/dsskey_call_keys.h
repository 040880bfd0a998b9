#pragma once
// Keys that act on calls and call features: the talk actions on the focused
// call (conference 1, hold 4, group listening 18, public hold 19, private
// hold 20 and transfer 3), forward (2) and DND (5) through the status
// library's call features, redial (6), call return (7), the text-message
// page (8), paging (24), and the two recording keys (25, 35), which do
// nothing when pressed. Their creators are registered with the factory by
// the library. GUI thread only.
//
// Every class fills the display record with type, index and label (the
// configured one; with useDefaultLabel an empty one gives its default,
// marked for translation); Forward, Transfer, URL Record and Paging also
// with their value, Paging with its account.
#include <string>

#include "DssKey/dsskey_dial_keys.h"
#include "DssKey/dsskey_key.h"

class CBaseSession;

// A key that reads its label and, when it has one, its value; the common
// part of the call-control keys.
class CDssKeyLabelled : public CDssKey {
 public:
  void LoadFromFile(QYX_FileHelper::xmlElement* itemdata) override;
  void SetDataForUI(DssKeyLogicData* record, bool useDefaultLabel) override;
  const std::string& GetValue() const { return m_strValue; }

 protected:
  CDssKeyLabelled(int type, const char* defaultLabel, bool hasValue)
      : CDssKey(type), m_pDefaultLabel(defaultLabel), m_bHasValue(hasValue) {}
  std::string m_strValue;

 private:
  const char* m_pDefaultLabel;
  bool m_bHasValue;
};

// The talk action (TALK_ACTION_TYPE) on the focused session: false without
// a call session or a focused session, or when the talk logic declines;
// else back to idle and true.
bool DssKey_RunTalkAction(int action);

// The talk-action keys: the press is DssKey_RunTalkAction(Action).
template <int Type, int Action>
class CDssKeyTalkAction : public CDssKeyLabelled {
 public:
  static constexpr int kAction = Action;
  bool OnKeyPress() override { return DssKey_RunTalkAction(Action); }

 protected:
  explicit CDssKeyTalkAction(const char* defaultLabel) : CDssKeyLabelled(Type, defaultLabel, false) {}
};

class CDssKeyConf : public CDssKeyTalkAction<DT_CONF, 15> {
 public:
  CDssKeyConf() : CDssKeyTalkAction("Conference") {}
};
class CDssKeyGroupListen : public CDssKeyTalkAction<DT_GROUPLISTEN, 28> {
 public:
  CDssKeyGroupListen() : CDssKeyTalkAction("Group Listening") {}
};
class CDssKeyPublicHold : public CDssKeyTalkAction<DT_PUBLICHOLD, 29> {
 public:
  CDssKeyPublicHold() : CDssKeyTalkAction("Public Hold") {}
};
class CDssKeyPrivateHold : public CDssKeyTalkAction<DT_PRIVATEHOLD, 30> {
 public:
  CDssKeyPrivateHold() : CDssKeyTalkAction("Private Hold") {}
};
class CDssKeyHold : public CDssKeyTalkAction<DT_HOLD, 31> {
 public:
  CDssKeyHold() : CDssKeyTalkAction("Hold") {}
};

// Transfer and Forward offer themselves to the focused session first. The
// talk logic takes session keys, so both are session keys (their call-out
// number is their value, their account none).
class CDssKeyOffered : public CDssKeyBindSession {
 public:
  void LoadFromFile(QYX_FileHelper::xmlElement* itemdata) override;
  void SetDataForUI(DssKeyLogicData* record, bool useDefaultLabel) override;
  std::string GetCallOutNumber() override { return m_strValue; }
  const std::string& GetValue() const { return m_strValue; }

 protected:
  CDssKeyOffered(int type, const char* defaultLabel)
      : CDssKeyBindSession(type), m_pDefaultLabel(defaultLabel) {}
  // Offers the key to the session; true when it took the key and kept the
  // redraw flag (then back to idle and a redraw).
  bool OfferTo(CBaseSession* session);
  std::string m_strValue;

 private:
  const char* m_pDefaultLabel;
};

// Transfer (3): with a value the focused session may take the key; in every
// other case (no value, not taken, taken with the redraw flag cleared) talk
// action 14.
class CDssKeyTransfer : public CDssKeyOffered {
 public:
  static constexpr int kAction = 14;
  CDssKeyTransfer() : CDssKeyOffered(DT_TRAN, "Transfer") {}
  bool OnKeyPress() override;
};

// Forward (2), in every call state: a focused session may take the key;
// otherwise the forward shortcut (forwarding off, else the saved types
// back on, else the call-forward page, which closes the key dialog). True
// unless the forward service cannot be had.
class CDssKeyForward : public CDssKeyOffered {
 public:
  CDssKeyForward() : CDssKeyOffered(DT_FWD, "Forward") {}
  bool OnKeyPress() override;
};

// DND (5): toggles DND in every call state; false while DND is not allowed.
class CDssKeyDND : public CDssKeyLabelled {
 public:
  CDssKeyDND() : CDssKeyLabelled(DT_DND, "DND", false) {}
  bool OnKeyPress() override;
};

// Redial (6): closes the key dialog and injects the press (never the
// release) of the phone's redial key 0x1000038; true.
class CDssKeyRedial : public CDssKeyLabelled {
 public:
  static constexpr int kRedialKey = 0x1000038;
  CDssKeyRedial() : CDssKeyLabelled(DT_REDIAL, "Redial", false) {}
  bool OnKeyPress() override;
};

// Call return (7): calls the last caller back; true.
class CDssKeyCallReturn : public CDssKeyLabelled {
 public:
  CDssKeyCallReturn() : CDssKeyLabelled(DT_CALLRETURN, "Call Return", false) {}
  bool OnKeyPress() override;
};

// SMS (8): false during a call; on idle the text-message page (109) with
// parameter 1, which closes the key dialog; false when the page is refused.
class CDssKeySMS : public CDssKeyLabelled {
 public:
  CDssKeySMS() : CDssKeyLabelled(DT_SMS, "SMS", false) {}
  bool OnKeyPress() override;
};

// Paging (24): dials its value on the account of "line" (counted from 1)
// through the common dialling routine; false without a value.
class CDssKeyPaging : public CDssKeyPickUp {
 public:
  CDssKeyPaging() : CDssKeyPickUp(DT_PAGING, "Paging") {}
};

// Record (25) and URL Record (35): the press does nothing and answers false.
class CDssKeyRecord : public CDssKeyLabelled {
 public:
  CDssKeyRecord() : CDssKeyLabelled(DT_RECORD, "Record", false) {}
  bool OnKeyPress() override { return false; }
};
class CDssKeyURLRecord : public CDssKeyLabelled {
 public:
  CDssKeyURLRecord() : CDssKeyLabelled(DT_URLRECORD, "URL Record", true) {}
  bool OnKeyPress() override { return false; }
};
