#pragma once
// Hosted feature-key synchronisation: DND and the three call-forward types
// kept in step with the hosted telephony service through CSTA documents.
//
// The SIP side hands the library the subscription result (0xA0022) and each
// feature event as an XML document (0xA0023); changes made on the phone go
// back as "SetDoNotDisturb" / "SetForwarding" documents (0x4001C) through
// the account's SIP client thread. Everything is switched by the
// configuration value "BroadsoftFeatureKeySync" (read on every use).
//
// One short-lived processor object per document does the XML work.
// GUI thread only; no locks.
#include <string>

#include "Sorvel/sorvel_msg.h"
#include "Sorvel/syncserver.h"
#include "qyx/singleton.h"
#include "qyx/xmltree.h"

class CAccount;

// Messages of the synchronisation.
enum {
  // SIP side to library: wParam account id, lParam 1 subscribed, else failed.
  SORVEL_MSG_SYNC_SUBSCRIBE_RESULT = 0xA0022,
  // SIP side to library: wParam account id, extra data the event document.
  SORVEL_MSG_SYNC_FEATURE_EVENT = 0xA0023,
  // Library to the GUI: wParam -1, lParam the agent state.
  SORVEL_MSG_AGENT_STATE = 0xA0026,
  // Library to the account's SIP client thread: wParam account id, lParam
  // the text length, extra data the document without a NUL.
  SORVEL_MSG_SYNC_TO_SERVER = 0x4001C,
};

// Agent states of SORVEL_MSG_AGENT_STATE.
enum {
  SORVEL_AGENT_LOGGED_OFF = 1,
  SORVEL_AGENT_READY = 2,
  SORVEL_AGENT_LOGGED_ON = 3,  // also "not ready"
};

namespace NS_CU {

// Largest incoming event document accepted (bytes); larger ones are refused.
constexpr int kMaxSyncDocumentSize = 64 * 1024;

// The namespace of the CSTA XML vocabulary, set on outgoing documents.
extern const char kCstaNamespace[];

class CSyncProcessBase {
 public:
  CSyncProcessBase() = default;
  virtual ~CSyncProcessBase() = default;
  CSyncProcessBase(const CSyncProcessBase&) = delete;
  CSyncProcessBase& operator=(const CSyncProcessBase&) = delete;

  // Applies one incoming event element received on the account.
  virtual bool ProcessXmlInfo(QYX_FileHelper::xmlElement* element, int accountId) = 0;
  // Builds the outgoing document.
  virtual bool AddSyncDataToXml(QYX_FileHelper::xmlDocument* document) const = 0;

  // The outgoing text: the declaration directly followed by the exported
  // document without line feeds; empty when the processor builds nothing.
  std::string GetXmlSyncData() const;

  // The text of the first child element of that name, empty when there is
  // none or it holds no single text.
  static std::string GetChildElementContent(const QYX_FileHelper::xmlElement* element, const char* name);
  // When the child exists, its text is stored in out; returns a copy of out
  // (out keeps its earlier value when the child is absent).
  static std::string GetChildElementContent(const QYX_FileHelper::xmlElement* element, const char* name,
                                            std::string* out);
};

class CSyncDndProcess : public CSyncProcessBase {
 public:
  bool ProcessXmlInfo(QYX_FileHelper::xmlElement* element, int accountId) override;
  bool AddSyncDataToXml(QYX_FileHelper::xmlDocument* document) const override;

  bool isDndForbidden() const;
  // Switches DND without remembering the state and without pushing back.
  void SyncDnd(bool on) const;
};

class CSyncForwardProcess : public CSyncProcessBase {
 public:
  explicit CSyncForwardProcess(unsigned forwardType) : m_nForwardType(forwardType) {}

  bool ProcessXmlInfo(QYX_FileHelper::xmlElement* element, int accountId) override;
  bool AddSyncDataToXml(QYX_FileHelper::xmlDocument* document) const override;
  virtual void SetForwardType(unsigned type) { m_nForwardType = type; }
  virtual unsigned GetForwardType() const { return m_nForwardType; }

 private:
  bool MyIsForwardForbidden() const;
  // 1 on, 0 off, -1 neither "true" nor "false".
  int MyGetForwardStatusFromXml(const QYX_FileHelper::xmlElement* element) const;
  // 1, 2 or 4; 0 for any other "forwardingType".
  unsigned MyGetForwardTypeFromXml(const QYX_FileHelper::xmlElement* element) const;
  int MyGetForwardTimeFromXml(const QYX_FileHelper::xmlElement* element) const;
  void MySyncForward(unsigned type, bool on, const std::string& target, int delay, int accountId) const;
  bool MyGetForwardStatusFromConfigFile(unsigned type) const;
  // "forwardImmediate", "forwardBusy", "forwardNoAns"; empty otherwise.
  std::string MyGetForwardTypeByEnum(unsigned type) const;

  unsigned m_nForwardType;
};

class CSyncForwardAlwaysProcess : public CSyncForwardProcess {
 public:
  CSyncForwardAlwaysProcess() : CSyncForwardProcess(1) {}
};

class CSyncForwardBusyProcess : public CSyncForwardProcess {
 public:
  CSyncForwardBusyProcess() : CSyncForwardProcess(2) {}
};

class CSyncForwardNoAnswerProcess : public CSyncForwardProcess {
 public:
  CSyncForwardNoAnswerProcess() : CSyncForwardProcess(4) {}
};

// Call-centre agent events, reported to the GUI.
class CSyncAcdProcess : public CSyncProcessBase {
 public:
  bool ProcessXmlInfo(QYX_FileHelper::xmlElement* element, int accountId) override;
  bool AddSyncDataToXml(QYX_FileHelper::xmlDocument* document) const override;
};

class CSyncProcessFactory {
 public:
  // 1 DND, 2 forward always, 3 busy, 4 no answer; null otherwise.
  static CSyncProcessBase* ConstructByEume(int syncType);
  // By the incoming element's name (case-sensitive); null for other names.
  static CSyncProcessBase* ConstructByString(const std::string& elementName);
  static void Destruct(CSyncProcessBase* process);

 private:
  static bool MyIsAcdNodeName(const std::string& name);
};

class CFeatureSyncManager {
 public:
  // Created on first use; registers the handler of 0xA0022 and 0xA0023.
  static CFeatureSyncManager* GetInstance();
  static CFeatureSyncManager* PeekInstance() { return qyx::Singleton<CFeatureSyncManager>::Peek(); }
  // Unregisters the handler and deletes the manager: a message arriving
  // afterwards reaches nothing and recreates nothing.
  static void ReleaseInstance();

  // 0xA0022 / 0xA0023; always 0.
  int OnSipMessage(QYX_MsgQueueHelper::msgObject& msg);
  // 0x10007 with wParam 0x25: synchronisation switched off clears every
  // account's synchronisation flags. Always 0.
  int OnConfigChange(QYX_MsgQueueHelper::msgObject& msg);
  // Sends the state of syncType to the service; true when every account
  // concerned was sent it.
  bool PostSyncMessageToServer(int syncType);

  // The registered handler: hands the message to the live manager.
  static int ProcessSyncMSG(QYX_MsgQueueHelper::msgObject& msg);

  static CFeatureSyncManager* m_pManager;
  friend class qyx::Singleton<CFeatureSyncManager>;
  static constexpr auto kSingletonMirror = &m_pManager;

 private:
  CFeatureSyncManager() = default;
  ~CFeatureSyncManager() = default;
  CFeatureSyncManager(const CFeatureSyncManager&) = delete;
  CFeatureSyncManager& operator=(const CFeatureSyncManager&) = delete;

  void MyInit();
  void MyFinal();
  bool MySyncAccountById(int accountId, int syncType);
  bool MySyncAccount(CAccount* account, int syncType);
  void MyParseSyncFromXmlData(QYX_MsgQueueHelper::msgObject& msg);
};

}  // namespace NS_CU
