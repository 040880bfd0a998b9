/*
 * Carries out command texts that arrive as bus messages. OnMessage checks the sender, MyParseCode
 * extracts the text and DoCmd interprets it: first as a transfer, then as a string of digits, else
 * as words separated by spaces. Words found in m_mapCommand go through MyDoCmd to key presses or
 * to MyDoOperation, and number calls go to MyDoOperationNumber. Calls into other subsystems use
 * the installed services where set, else the defaults. MyInit fills the command map and registers
 * the handler; MyFinal undoes both.
 */
#include "ActionUR/remotecontrol.h"

#include <unistd.h>

#include <cstring>
#include <list>
#include <vector>

#include "Account/accountmanager.h"
#include "Directory/directory_api.h"
#include "Sorvel/dnd.h"
#include "backlight/backlight.h"
#include "drimmel/drimmel.h"
#include "hespar/hespar.h"
#include "kolbrin/kolbrin.h"
#include "qyx/msgqueue.h"
#include "qyx/trace.h"
#include "qyxmsghandler/qyxmsghandler.h"
#include "ressic/ressic.h"
#include "shared/dsskey/dsskey_keys.h"
#include "shared/setting/setting_msgkey.h"
#include "velmora/velmora.h"

// The directory's name lookup, the programmable keys and the message key may
// be missing from a process: their references are weak, and the remote
// control then answers that the service is not available.
#pragma weak Directory_GetContactNameByNumber
#pragma weak dsskey_OnLinekeyClick
#pragma weak dsskey_OnMemkeyClick
#pragma weak Setting_OnMsgKeyPress

namespace NS_AU {

namespace {

// One row of the command table. The kinds are the numbers of KIND_KEY, KIND_DIGIT and
// KIND_OPERATION; value is a key code for the first two and an operation number for the third.
struct CommandRow {
  const char* name;
  int kind;
  int value;
};

// MyDoCmd compares against this code to send the message key to MsgKeyPress instead of the key
// input.
const int kKeyMsg = 0x100003F;
const int kMaxDigits = 32;

// The fixed command table: 19 keys, 14 digits, 29 operations.
const std::vector<CommandRow>& CommandTable() {
  static const std::vector<CommandRow> table = [] {
    std::vector<CommandRow> t = {
        {"OK", 1, 0x1000004},
        {"ANSWER", 1, 0x2000100},
        {"SPEAKER", 1, 0x1000039},
        {"F_TRANSFER", 1, 0x1000037},
        {"MUTE", 1, 0x1000036},
        {"HOLD", 1, 0x1000043},
        {"CANCEL", 1, 0x100003C},
        {"F_CONFERENCE", 1, 0x1000044},
        {"F1", 1, 0x1000030},
        {"F2", 1, 0x1000031},
        {"F3", 1, 0x1000032},
        {"F4", 1, 0x1000033},
        {"MSG", 1, kKeyMsg},
        {"UP", 1, 0x1000013},
        {"LEFT", 1, 0x1000012},
        {"DOWN", 1, 0x1000015},
        {"RIGHT", 1, 0x1000014},
        {"VOLUME_UP", 1, 0x100003E},
        {"VOLUME_DOWN", 1, 0x100003D},
        {"~", 2, 0x1000004},
        {"1", 2, '1'},
        {"2", 2, '2'},
        {"3", 2, '3'},
        {"4", 2, '4'},
        {"5", 2, '5'},
        {"6", 2, '6'},
        {"7", 2, '7'},
        {"8", 2, '8'},
        {"9", 2, '9'},
        {"0", 2, '0'},
        {"*", 2, '*'},
        {"#", 2, '#'},
        {"POUND", 2, '#'},
        {"Reboot", 3, 1},
        {"AutoP", 3, 2},
        {"DNDOn", 3, 3},
        {"DNDOff", 3, 4},
        {"ATrans", 3, 6},
        {"BTrans", 3, 7},
        {"RD", 3, 8},
    };
    // Operation numbers are consecutive: "L1" is 10 and "L4" is 13, then "D1" is 14 and "D18" is
    // 31. MyDoOperation turns them back into key indexes by the same bounds, so both places must
    // change together.
    static const char* const kLine[] = {"L1", "L2", "L3", "L4"};
    for (int i = 0; i < 4; ++i) t.push_back({kLine[i], 3, 10 + i});
    static const char* const kMem[] = {"D1",  "D2",  "D3",  "D4",  "D5",  "D6",  "D7",  "D8",  "D9",
                                       "D10", "D11", "D12", "D13", "D14", "D15", "D16", "D17", "D18"};
    for (int i = 0; i < 18; ++i) t.push_back({kMem[i], 3, 14 + i});
    return t;
  }();
  return table;
}

// The one set of replaceable calls, created on first use. SetServices overwrites it as a whole, so
// a member left empty goes back to its default.
RemoteControlServices& Installed() {
  static RemoteControlServices s;
  return s;
}

bool DefaultDndExists() { return NS_CU::CDND::GetInstance() != nullptr; }

bool DefaultDndTurn(bool on, bool rememberState, bool syncToServer) {
  if (!DefaultDndExists()) return false;
  NS_CU::CDND* dnd = NS_CU::CDND::GetInstance();
  // TurnOn and TurnOff come with GetInstance from the same library.
  return on ? dnd->TurnOn(rememberState, syncToServer) : dnd->TurnOff(rememberState, syncToServer);
}

bool DndExists() {
  const RemoteControlServices& s = Installed();
  return s.dndExists ? s.dndExists() : DefaultDndExists();
}

// Each direction falls back on its own: with only dndTurnOn replaced, switching off still uses the
// default object. The state is not to be remembered, but it is to be synchronised to the server.
bool DndTurn(bool on) {
  const RemoteControlServices& s = Installed();
  if (on && s.dndTurnOn) return s.dndTurnOn(false, true);
  if (!on && s.dndTurnOff) return s.dndTurnOff(false, true);
  return DefaultDndTurn(on, false, true);
}

std::string ContactName(const std::string& number) {
  const RemoteControlServices& s = Installed();
  if (s.contactNameByNumber) return s.contactNameByNumber(number.c_str());
  // The address of a weak function is null when the process has no definition; calling it then
  // would crash.
  if (&Directory_GetContactNameByNumber == nullptr) return std::string();
  return Directory_GetContactNameByNumber(number.c_str());
}

// Presses a line key or memory key of the programmable-key library.
bool KeyClick(bool line, int index) {
  bool (*fn)(int) = line ? &dsskey_OnLinekeyClick : &dsskey_OnMemkeyClick;
  if (fn == nullptr) {
    qyxTrace(1, "[RemoteControl] programmable keys not available");
    return false;
  }
  return fn(index);
}

bool MsgKeyPress() {
  const RemoteControlServices& s = Installed();
  if (s.msgKeyPress) return s.msgKeyPress();
  if (&Setting_OnMsgKeyPress == nullptr) {
    qyxTrace(1, "[RemoteControl] message key not available");
    return false;
  }
  return Setting_OnMsgKeyPress();
}

}  // namespace

// OnMessage reads this pointer directly and not through GetInstance, so a message that arrives
// without an interpreter is declined and does not create one.
CActionUri* CActionUri::m_pInstance = nullptr;

CActionUri::CActionUri() {}

CActionUri::~CActionUri() { MyFinal(); }

CActionUri* CActionUri::GetInstance() { return qyx::Singleton<CActionUri>::Get(); }

void CActionUri::ReleaseInstance() { qyx::Singleton<CActionUri>::Release(); }

void CActionUri::SetServices(const RemoteControlServices& services) { Installed() = services; }

void CActionUri::ResetServices() { Installed() = RemoteControlServices(); }

bool CActionUri::MyInit() {
  // The map owns the records allocated here. For a duplicate name the first row stays in force and
  // the second record is freed at once.
  for (const CommandRow& row : CommandTable()) {
    CommandData* data = new CommandData;
    data->name = row.name;
    data->kind = row.kind;
    data->value = row.value;
    auto ins = m_mapCommand.insert(std::make_pair(data->name, data));
    if (!ins.second) delete data;
  }
  // Registered last, so that the handler meets a complete command map.
  QyxMsgHandler_RegisterMsgHandle(REMOTE_CONTROL_MSG, REMOTE_CONTROL_MSG, &CActionUri::OnMessage);
  return true;
}

void CActionUri::MyFinal() {
  for (auto& entry : m_mapCommand) delete entry.second;
  // A non-empty map also serves as the sign that the handler is registered. It must therefore be
  // tested before the clear below, and a second call, such as the one from the destructor, does
  // nothing.
  if (!m_mapCommand.empty())
    QyxMsgHandler_UnregisterMsgHandle(REMOTE_CONTROL_MSG, REMOTE_CONTROL_MSG, &CActionUri::OnMessage);
  m_mapCommand.clear();
}

// Decides by the sender record alone, not by the message's content. For a sender not marked remote
// the process id must be our own, which a message that did not come through the bus fails.
bool CActionUri::MyIsTrustedSender(const QYX_MsgQueueHelper::msgSender& sender) {
  // A thread of this process, or a process of the phone's own user (the bus
  // filled in the peer credentials of the socket).
  if (!sender.remote) return sender.pid == getpid();
  return sender.uid == getuid();
}

int CActionUri::OnMessage(QYX_MsgQueueHelper::msgObject& msg) {
  if (msg.message != REMOTE_CONTROL_MSG || !m_pInstance) return 0;
  const QYX_MsgQueueHelper::msgSender& sender = msg.GetSender();
  if (!MyIsTrustedSender(sender)) {
    // The request's content is not traced: it is not ours to show.
    qyxWarningMessage(0, __FILE__, __LINE__, "remote control request from an untrusted sender refused");
    qyxTrace(1, "[RemoteControl] request from pid %d uid %u (%s) refused", static_cast<int>(sender.pid),
             static_cast<unsigned>(sender.uid), sender.remote ? "other process" : "not through the bus");
    return 0;
  }
  return m_pInstance->DoCmd(MyParseCode(msg)) ? 1 : 0;
}

// The extra data need not be null-terminated: it is copied into a zeroed buffer one byte longer
// than the limit, and the text ends at the first zero byte. Everything up to and including the
// first "key=" is dropped, so "key=F1 F2" gives "F1 F2". A text without "key=" is returned as it
// is, untrimmed.
std::string CActionUri::MyParseCode(const QYX_MsgQueueHelper::msgObject& msg) {
  char buffer[REMOTE_CONTROL_MAX_TEXT + 1];
  std::memset(buffer, 0, sizeof buffer);
  int size = msg.GetExtraSize();
  if (size > REMOTE_CONTROL_MAX_TEXT) {
    qyxTrace(1, "[RemoteControl] command text of %d bytes cut to %d", size, REMOTE_CONTROL_MAX_TEXT);
    size = REMOTE_CONTROL_MAX_TEXT;
  }
  if (size > 0) std::memcpy(buffer, msg.GetExtraData(), static_cast<std::size_t>(size));
  buffer[REMOTE_CONTROL_MAX_TEXT] = '\0';
  std::string text(buffer);
  if (text.empty()) return text;
  std::size_t key = text.find("key=");
  if (key == std::string::npos) return text;
  return Ressic_TrimString(text.substr(key + 4), " ", RESSIC_TRIM_BOTH);
}

// Goes through the text word by word and keeps the spaces, so "12OK" becomes "12~" and "POUND OK"
// becomes "# ~". "~" stands in the table as a digit with the key code of "OK", so the same key is
// pressed, and DoCmd can treat it as the end of a digit string.
std::string CActionUri::MyWorkingCopy(const std::string& text) const {
  // "POUND" and "OK" become "#" and "~" in the command words only: a number
  // call ("number...") keeps its number and outgoing URI as given, so an
  // address holding "OK" reaches the call unchanged.
  std::string out;
  std::size_t pos = 0;
  while (true) {
    std::size_t space = text.find(' ', pos);
    std::string word = text.substr(pos, space == std::string::npos ? std::string::npos : space - pos);
    // A word shorter than six characters simply compares as different, so no length check is
    // needed.
    if (word.compare(0, 6, "number") != 0)
      word = Ressic_TranslateString(Ressic_TranslateString(word, "POUND", "#"), "OK", "~");
    out += word;
    if (space == std::string::npos) break;
    out += ' ';
    pos = space + 1;
  }
  return out;
}

const CActionUri::CommandData* CActionUri::MyFind(const std::string& name) const {
  auto it = m_mapCommand.find(name);
  return it == m_mapCommand.end() ? nullptr : it->second;
}

// Splits at the first '=': "ATrans=1234" gives the command "ATrans" and the target "1234", and a
// further '=' stays in the target. False lets DoCmd try its other readings; a number call takes
// this way too, since "number" is not in the table.
bool CActionUri::ProcessTrans(const std::string& text) {
  std::size_t eq = text.find('=');
  if (eq == std::string::npos) return false;
  std::string name = text.substr(0, eq);
  std::string target = text.substr(eq + 1);
  const CommandData* command = MyFind(name);
  if (!command) {
    qyxTrace(2, "---------------code not found");
    return false;
  }
  if (command->kind != KIND_OPERATION || (command->value != 6 && command->value != 7)) return false;
  if (target.empty()) {
    qyxTrace(1, "[RemoteControl] transfer without a target ignored");
    return false;
  }
  // Lights the display before the call logic acts.
  backlight_RegisterEvent(BACK_LIGHT_TALK, true);
  if (command->value == 6)
    talkLogic_AttendedTransfer(target);
  else
    talkLogic_BlindTransfer(target);
  return true;
}

// True means that the text was split into words and worked through, not that a command was known
// or succeeded.
bool CActionUri::DoCmd(const std::string& text) {
  if (text.empty()) return false;
  std::string working = MyWorkingCopy(text);
  // Gets the original text, not the working copy, so a transfer target that holds "OK" or "POUND"
  // is not altered.
  if (ProcessTrans(text)) return true;

  // A leading run of digits (up to 32, or up to a "~") is pressed digit by
  // digit; whatever follows it is dropped.
  std::string spaced;
  bool digits = true;
  // Only the first 32 characters are examined. "123OK" has become "123~" and is spread to "1 2 3 ~
  // ", which the splitting below turns into four key presses. A character that is no digit
  // command, even a space, ends the attempt, and the text is read as words: "1 F1" gives "1" and
  // "F1".
  std::size_t count = working.size() < static_cast<std::size_t>(kMaxDigits) ? working.size() : kMaxDigits;
  for (std::size_t i = 0; i < count; ++i) {
    const CommandData* command = MyFind(std::string(1, working[i]));
    if (!command || command->kind != KIND_DIGIT) {
      digits = false;
      break;
    }
    spaced += working[i];
    spaced += ' ';
    if (working[i] == '~') break;
  }
  if (digits) working = spaced;

  std::list<std::string> tokens;
  if (!Ressic_ParseStringBySeparator(tokens, working, " ")) return false;
  for (const std::string& token : tokens) {
    // Tested before the table lookup, because a number call carries its arguments in the word and
    // has no row of its own.
    if (token.compare(0, 6, "number") == 0) {
      MyDoOperationNumber(token);
      continue;
    }
    const CommandData* command = MyFind(token);
    // Unknown words are skipped without stopping the rest of the text.
    if (command) MyDoCmd(*command);
  }
  return true;
}

void CActionUri::MyDoCmd(const CommandData& command) {
  qyxTrace(3, "----------");
  if (command.kind == KIND_DIGIT)
    qyxTrace(3, "Do command %d", command.kind);  // digits may be a code: not traced
  else
    qyxTrace(3, "Do command %d %d", command.kind, command.value);
  qyxTrace(3, "----------");
  if (command.kind == KIND_KEY || command.kind == KIND_DIGIT) {
    // The message key is not sent as key input: its own handler is called once, without a press
    // and release pair.
    if (command.value == kKeyMsg) {
      MsgKeyPress();
      return;
    }
    backlight_RegisterEvent(BACK_LIGHT_TALK, true);
    // A full key stroke is a press followed by a release; without the second call the key would
    // stay down.
    inputHook_SendKey(command.value, true);
    inputHook_SendKey(command.value, false);
    return;
  }
  if (command.kind == KIND_OPERATION) MyDoOperation(command.value);
}

// Runs an operation by its table number. 6 and 7 have no case: transfers are made in ProcessTrans,
// and a bare "ATrans" or "BTrans" without '=' ends here with no effect.
void CActionUri::MyDoOperation(int operation) {
  switch (operation) {
    case 1:
      backlight_RegisterEvent(BACK_LIGHT_RESET, true);
      sysreboot(1);
      return;
    case 2: {
      backlight_RegisterEvent(BACK_LIGHT_RESET, true);
      QYX_MsgQueueHelper::msgThread pentrow = msgGetThreadByName(msgthreads::kProvision);
      // Provisioning is only requested here: the message goes to the thread's queue, and a failed
      // post is traced.
      if (!msgPostMsgToThread(pentrow, REMOTE_CONTROL_AUTOP_MSG, 0, 0))
        qyxTrace(1, "[RemoteControl] auto provisioning could not be started: no \"Pentrow\"");
      return;
    }
    case 3:
    case 4:
      if (!DndExists()) {
        qyxTrace(1, "[RemoteControl] DND not available");
        return;
      }
      // The backlight is touched only when the DND state really changed.
      if (DndTurn(operation == 3)) backlight_RegisterEvent(BACK_LIGHT_RESET, true);
      return;
    case 8:
      MyRedial();
      return;
    default:
      break;
  }
  // Back to indexes that start at 0: 10 to 13 become line keys 0 to 3, and 14 to 31 become memory
  // keys 0 to 17.
  if (operation >= 10 && operation <= 13) {
    backlight_RegisterEvent(BACK_LIGHT_RESET, true);
    KeyClick(true, operation - 10);
  } else if (operation >= 14 && operation <= 31) {
    backlight_RegisterEvent(BACK_LIGHT_RESET, true);
    KeyClick(false, operation - 14);
  }
}

// Makes a call from one word: "number=200&outgoing_uri=bob@host" calls "200" from the account
// "bob@host". The number ends at the first '&'.
void CActionUri::MyDoOperationNumber(const std::string& token) {
  if (token.empty()) return;
  std::size_t start = token.find("number=");
  // 7 is the length of "number=". Without the '=' the number starts right after the six letters,
  // so "number200" also calls "200". The next line limits the start to the word's length, so a
  // bare "number" gives an empty number and is ignored.
  start = start == std::string::npos ? 6 : start + 7;
  std::string number = token.substr(start < token.size() ? start : token.size());
  std::size_t amp = number.find('&');
  if (amp != std::string::npos) number.erase(amp);
  if (number.empty()) {
    qyxTrace(1, "[RemoteControl] number call without a number ignored");
    return;
  }
  std::string uri;
  std::size_t u = token.find("outgoing_uri=");
  if (u != std::string::npos) uri = token.substr(u + 13);
  CAccountManager& manager = CAccountManager::GetInstance();
  // An outgoing URI without a server gets that of the default account, because the lookup below
  // goes by the full name: "bob" becomes "bob@" and the server name.
  if (uri.find('@') == std::string::npos) {
    CAccount* def = manager.GetDefaultAccount();
    if (def) uri += "@" + def->GetServerName();
  }
  std::string name = ContactName(number);
  backlight_RegisterEvent(BACK_LIGHT_TALK, true);
  CAccount* account = manager.GetAccountByFullName(uri.c_str());
  // When no account has that name the call is still made, with -1 in place of an account id.
  talkLogic_CallOut(number, name, account ? account->GetAccountId() : -1);
}

// Calls the number stored under "RedialNumber" and does nothing when there is none. The contact is
// looked up by the bare number, before the server is added to the target: "200" with the server
// "host" calls "200@host". Without a contact name the number itself is shown.
void CActionUri::MyRedial() {
  std::string number = kolbrin_GetConfigString("RedialNumber");
  if (number.empty()) return;
  std::string name = ContactName(number);
  std::string target = number;
  std::string server = kolbrin_GetConfigString("RedialServer");
  if (!server.empty()) target += "@" + server;
  backlight_RegisterEvent(BACK_LIGHT_TALK, true);
  talkLogic_CallOut(target, name.empty() ? number : name, -1);
}

}  // namespace NS_AU

extern "C" {

// Creating the instance is what puts the message handler in place, so the host must call this
// before requests can be served.
bool ActionUr_Init() { return NS_AU::CActionUri::GetInstance() != nullptr; }

// Releases the interpreter; its destructor runs MyFinal, which takes the handler out again.
void ActionUr_Final() { NS_AU::CActionUri::ReleaseInstance(); }

}  // extern "C"
