#pragma once
// Remote control: a server or management tool operates the phone from afar.
// An outside process delivers each request as message 0x30017 whose extra
// data is the command text, usually "key=" and command words separated by
// spaces: keys ("OK", "F1", "VOLUME_UP" ...), digits ("0".."9", "*", "#",
// "POUND"), operations ("Reboot", "AutoP", "DNDOn", "DNDOff", "RD",
// "L1".."L4", "D1".."D18"), transfers ("ATrans=<target>", "BTrans=<target>")
// and number calls ("number=<n>&outgoing_uri=<user>[@server]").
//
// A request is carried out only when it came through the bus from a thread
// of this process or from a process of the phone's own user; others are
// refused and traced without their content. Dialled digits and called
// numbers are never traced.
//
// GUI thread only; no lock.
#include <functional>
#include <map>
#include <string>

#include "qyx/singleton.h"
#include "shared/msgids.h"

namespace QYX_MsgQueueHelper {
class msgObject;
struct msgSender;
}  // namespace QYX_MsgQueueHelper

namespace NS_AU {

enum {
  REMOTE_CONTROL_MSG = 0x30017,                        // extra data: the command text
  REMOTE_CONTROL_AUTOP_MSG = msgids::kProvisionStart,  // to "Pentrow": start auto provisioning
  REMOTE_CONTROL_MAX_TEXT = 260                        // longer command texts are cut here
};

// What the remote control calls in other subsystems. An empty member uses
// the default: the DND object of the status library, the directory's name
// lookup, the programmable keys and the settings' message key of the host
// process (each answers "not available" when the host has none).
struct RemoteControlServices {
  // DND: true when the object exists; switching answers true when changed.
  std::function<bool()> dndExists;
  std::function<bool(bool rememberState, bool syncToServer)> dndTurnOn;
  std::function<bool(bool rememberState, bool syncToServer)> dndTurnOff;
  // Display name of a number in the local book, "" when none.
  std::function<std::string(const char* number)> contactNameByNumber;
  // The message key: voice mail of the registered default account.
  std::function<bool()> msgKeyPress;
};

class CActionUri {
 public:
  enum { KIND_KEY = 1, KIND_DIGIT = 2, KIND_OPERATION = 3 };

  struct CommandData {
    CommandData() { Reset(); }
    void Reset() {
      name.clear();
      kind = 0;
      value = 0;
    }
    std::string name;
    int kind;   // KIND_*
    int value;  // key code (kinds 1, 2) or operation number (kind 3)
  };

  // Creates the interpreter (and registers the 0x30017 handler) on first use.
  static CActionUri* GetInstance();
  static void ReleaseInstance();

  // Handler of 0x30017: 1 when the command text was carried out, else 0
  // (another id, no interpreter, a refused sender, an empty command).
  static int OnMessage(QYX_MsgQueueHelper::msgObject& msg);

  // Runs a command text; false for an empty text.
  bool DoCmd(const std::string& text);

  // Replace the calls into other subsystems (tests); empty members keep
  // their defaults. ResetServices returns to the defaults.
  static void SetServices(const RemoteControlServices& services);
  static void ResetServices();

 private:
  CActionUri();
  ~CActionUri();
  CActionUri(const CActionUri&) = delete;
  CActionUri& operator=(const CActionUri&) = delete;

  bool MyInit();
  void MyFinal();
  static bool MyIsTrustedSender(const QYX_MsgQueueHelper::msgSender& sender);
  static std::string MyParseCode(const QYX_MsgQueueHelper::msgObject& msg);
  std::string MyWorkingCopy(const std::string& text) const;
  // True when the text was a transfer and it was made.
  bool ProcessTrans(const std::string& text);
  const CommandData* MyFind(const std::string& name) const;
  void MyDoCmd(const CommandData& command);
  void MyDoOperation(int operation);
  void MyDoOperationNumber(const std::string& token);
  void MyRedial();

  static CActionUri* m_pInstance;
  friend class qyx::Singleton<CActionUri>;
  static constexpr auto kSingletonMirror = &m_pInstance;
  std::map<std::string, CommandData*> m_mapCommand;
};

}  // namespace NS_AU

extern "C" {

// Start-up and shutdown of the remote control for the host program.
bool ActionUr_Init();
void ActionUr_Final();

}  // extern "C"
