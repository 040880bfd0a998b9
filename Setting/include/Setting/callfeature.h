/*
 * Gives the call-feature pages one route to their stored settings: a controller singleton trades
 * plain records with a page, its model turns each field into a setting name, and the free
 * functions look that name up through CallFeatureKeyOf to read or write it. The models hold no
 * data members, so the shared state is the stored settings themselves. Each controller's model
 * pointer starts null, so a model has to be in place before settings can pass through it. The
 * default account and the account list are handled by the advanced controller outside this route.
 */
#pragma once
// Call features: the advanced call-feature page (TV output, key as send,
// call history, hotline, auto redial, call completion, the default account),
// call waiting and intercom. Switches and values are set only when they
// change and announce the change with their page's id. GUI thread only.
#include <list>
#include <string>

#include "qyx/singleton.h"
#include "shared/menu/menu_records.h"

namespace NS_SETTING {

// The defaults are not the stored settings: an unfilled record handed to SetTVOutData asks for
// mode 0, format 0 and output off. Fill the record with GetTVOutData first, then change single
// fields; the same holds for the other page records below.
struct AdvancedCallFeatureTVOutputData {
  int m_nTVOutMode = 0;
  int m_nTVOutFormat = 0;
  bool m_bTVOutEnable = false;
};
struct AdvancedCallFeatureGeneralData {
  int m_nKeyAsSend = 0;
  bool m_bHistorySaved = false;
};
struct AdvancedCallFeatureHotlineData {
  std::string m_strHotlineNumber;
  int m_nHotlineDelay = 0;
};
// Interval and times travel with the switch even when it is off, so a save with redial off still
// carries both numbers.
struct AdvancedCallFeatureAutoRedialData {
  bool m_bAutoRedial = false;
  int m_nRedialInterval = 0;
  int m_nRedialTimes = 0;
};
struct AdvancedCallFeatureCallCompletionData {
  bool m_bCallCompletion = false;
};
struct CallWaitingData {
  bool m_bOn = false;
  bool m_bPlayTone = false;
  // Assigning a fresh object keeps the member initialisers as the single source of defaults, so a
  // new field is reset without touching this line. operator== lists its fields by hand and must be
  // extended.
  void Reset() { *this = CallWaitingData(); }
  bool operator==(const CallWaitingData& o) const { return m_bOn == o.m_bOn && m_bPlayTone == o.m_bPlayTone; }
};
struct IntercomData {
  bool m_bAllowed = false;
  bool m_bMute = false;
  bool m_bTone = false;
  bool m_bBarge = false;
};
struct AccountData {
  std::string m_strText;
  // -1 stands for no account, because 0 is already a valid account id.
  int m_nAccountId = -1;
  void Reset() { *this = AccountData(); }
};
struct AccountItemListData {
  std::list<AccountData> m_listAccount;
};

// One call-feature setting: its key, whether it is a switch, and the id
// announcing a change (0: none).
struct CallFeatureKey {
  // Not owned: the text must live as long as the entry, as a string literal does.
  const char* key;
  // Decides which pair of functions fits the setting: the bool pair when true, otherwise the int
  // pair or, for text, the model's own accessors.
  bool isSwitch;
  unsigned int notifyId;
};

// The settings by name, as the models use them.
enum CallFeatureSetting {
  // Values run from 0 without gaps, here 0 up to kIntercomBarge at 16. Inserting or reordering
  // shifts the later ones, so anything indexed by them must change in step.
  kTVOutFormat,
  kTVOutMode,
  kTVOutEnable,
  kKeyAsSend,
  kHotlineNumber,
  kHotlineDelay,
  kAutoRedial,
  kAutoRedialInterval,
  kAutoRedialTimes,
  kHistorySaved,
  kCallCompletion,
  kCallWaiting,
  kCallWaitingTone,
  kIntercomAllowed,
  kIntercomMute,
  kIntercomTone,
  kIntercomBarge,
  // The number of settings, 17, not a setting itself; keep it last and don't pass it to
  // CallFeatureKeyOf.
  kCallFeatureCount
};
// Returns a reference, so there is no null result to signal an unknown setting; callers pass a
// real enumerator.
const CallFeatureKey& CallFeatureKeyOf(CallFeatureSetting setting);

// Reads and writes by the table: switches through the tri-state, values
// when different from the stored one.
bool GetCallFeatureSwitch(CallFeatureSetting setting);
// Switch and number settings share one enum, so the compiler accepts either kind here; the caller
// has to match the function to isSwitch.
void SetCallFeatureSwitch(CallFeatureSetting setting, bool on);
int GetCallFeatureInt(CallFeatureSetting setting);
// With 5 stored, setting 5 writes and announces nothing, while setting 10 writes it and announces
// it if notifyId is not 0.
void SetCallFeatureInt(CallFeatureSetting setting, int value);

// Keeps no cached values: each inline getter asks the shared functions again, so a change made
// elsewhere shows on the next read.
class CAdvancedCallFeatureModel {
 public:
  int GetTVOutFormat() const { return GetCallFeatureInt(kTVOutFormat); }
  void SetTVOutFormat(int v) { SetCallFeatureInt(kTVOutFormat, v); }
  // Works on kTVOutMode, the value that m_nTVOutMode carries in the page record.
  int GetTVOutModel() const { return GetCallFeatureInt(kTVOutMode); }
  void SetTVOutModel(int v) { SetCallFeatureInt(kTVOutMode, v); }
  bool IsTVOutEnable() const { return GetCallFeatureSwitch(kTVOutEnable); }
  void SetTVOutEnable(bool on) { SetCallFeatureSwitch(kTVOutEnable, on); }
  int GetKeyAsSend() const { return GetCallFeatureInt(kKeyAsSend); }
  void SetKeyAsSend(int v) { SetCallFeatureInt(kKeyAsSend, v); }
  // The number is text, which the bool and int functions cannot carry, so this pair has its own
  // definitions instead of inline forwarding.
  std::string GetHotlineNumber() const;
  void SetHotlineNumber(const std::string& number);
  int GetHotlineDelay() const { return GetCallFeatureInt(kHotlineDelay); }
  void SetHotlineDelay(int v) { SetCallFeatureInt(kHotlineDelay, v); }
  bool IsAutoRedialOn() const { return GetCallFeatureSwitch(kAutoRedial); }
  void SetAutoRedial(bool on) { SetCallFeatureSwitch(kAutoRedial, on); }
  int GetAutoRedialInterval() const { return GetCallFeatureInt(kAutoRedialInterval); }
  void SetAutoRedialInterval(int v) { SetCallFeatureInt(kAutoRedialInterval, v); }
  int GetAutoRedialTimes() const { return GetCallFeatureInt(kAutoRedialTimes); }
  void SetAutoRedialTimes(int v) { SetCallFeatureInt(kAutoRedialTimes, v); }
  bool IsHistorySaved() const { return GetCallFeatureSwitch(kHistorySaved); }
  void SetHistorySaved(bool on) { SetCallFeatureSwitch(kHistorySaved, on); }
  bool IsCallCompletionOn() const { return GetCallFeatureSwitch(kCallCompletion); }
  void SetCallCompletion(bool on) { SetCallFeatureSwitch(kCallCompletion, on); }
};

class CAdvancedCallFeatureController {
 public:
  static CAdvancedCallFeatureController* GetInstance() {
    return qyx::Singleton<CAdvancedCallFeatureController>::Get();
  }
  // Do not keep a pointer from GetInstance across this call; fetch it again afterwards.
  static void ReleaseInstance() { qyx::Singleton<CAdvancedCallFeatureController>::Release(); }

  bool GetTVOutData(AdvancedCallFeatureTVOutputData* data) const;
  void SetTVOutData(const AdvancedCallFeatureTVOutputData& data);
  bool GetGeneralData(AdvancedCallFeatureGeneralData* data) const;
  void SetGeneralData(const AdvancedCallFeatureGeneralData& data);
  bool GetHotlineData(AdvancedCallFeatureHotlineData* data) const;
  void SetHotlineData(const AdvancedCallFeatureHotlineData& data);
  bool GetAutoRedialData(AdvancedCallFeatureAutoRedialData* data) const;
  void SetAutoRedialData(const AdvancedCallFeatureAutoRedialData& data);
  bool GetCallCompletionData(AdvancedCallFeatureCallCompletionData* data) const;
  void SetCallCompletionData(const AdvancedCallFeatureCallCompletionData& data);
  // Usable accounts appended as "user@server" and id; true when the list
  // is not empty afterwards.
  bool GetValidAccountList(AccountItemListData* list) const;
  // The default account has no enumerator in CallFeatureSetting and no accessor in the model, so
  // it does not use the key table.
  int GetDefaultAccountID();
  void SetDefaultAccount(const int& id);

  bool GetPageMenuListByClickAction(MenuItemListData* list, const std::string& action) const;
  std::string GetTitleByClickAction(const std::string& action) const;
  bool MyInit();
  void MyFinal();

 private:
  friend class qyx::Singleton<CAdvancedCallFeatureController>;
  CAdvancedCallFeatureController() = default;
  ~CAdvancedCallFeatureController() = default;
  // The defaulted destructor does not delete this raw pointer, so clean-up cannot be left to
  // destruction.
  CAdvancedCallFeatureModel* m_pModel = nullptr;
};

// The two switches are independent: SetStatus(false) leaves the tone setting as it was, so it
// returns unchanged when call waiting is turned on again.
class CCallWaitingModel {
 public:
  bool IsOn() const { return GetCallFeatureSwitch(kCallWaiting); }
  void SetStatus(bool on) { SetCallFeatureSwitch(kCallWaiting, on); }
  bool IsPlayTone() const { return GetCallFeatureSwitch(kCallWaitingTone); }
  void SetPlayTone(bool on) { SetCallFeatureSwitch(kCallWaitingTone, on); }
};

class CCallWaitingController {
 public:
  static CCallWaitingController* GetInstance() { return qyx::Singleton<CCallWaitingController>::Get(); }
  static void ReleaseInstance() { qyx::Singleton<CCallWaitingController>::Release(); }
  bool GetCallWaitingData(CallWaitingData* data) const;
  void SetCallWaitingData(const CallWaitingData& data);
  bool GetPageMenuListByClickAction(MenuItemListData* list, const std::string& action) const;
  std::string GetTitleByClickAction(const std::string& action) const;
  bool MyInit();
  void MyFinal();

 private:
  friend class qyx::Singleton<CCallWaitingController>;
  CCallWaitingController() = default;
  ~CCallWaitingController() = default;
  CCallWaitingModel* m_pModel = nullptr;
};

// SetAllowance touches only its own setting; mute, tone and barge keep their values while intercom
// is not allowed.
class CIntercomModel {
 public:
  bool IsAllowed() const { return GetCallFeatureSwitch(kIntercomAllowed); }
  void SetAllowance(bool on) { SetCallFeatureSwitch(kIntercomAllowed, on); }
  bool IsMuteOn() const { return GetCallFeatureSwitch(kIntercomMute); }
  void SetMute(bool on) { SetCallFeatureSwitch(kIntercomMute, on); }
  bool IsToneOn() const { return GetCallFeatureSwitch(kIntercomTone); }
  void SetTone(bool on) { SetCallFeatureSwitch(kIntercomTone, on); }
  bool IsBargeOn() const { return GetCallFeatureSwitch(kIntercomBarge); }
  void SetBarge(bool on) { SetCallFeatureSwitch(kIntercomBarge, on); }
};

class CIntercomController {
 public:
  static CIntercomController* GetInstance() { return qyx::Singleton<CIntercomController>::Get(); }
  static void ReleaseInstance() { qyx::Singleton<CIntercomController>::Release(); }
  // Not const, unlike GetCallWaitingData, so it needs a non-const controller.
  bool GetIntercomData(IntercomData* data);
  void SetIntercomData(const IntercomData& data);
  bool GetPageMenuListByClickAction(MenuItemListData* list, const std::string& action) const;
  std::string GetTitleByClickAction(const std::string& action) const;
  bool MyInit();
  void MyFinal();

 private:
  friend class qyx::Singleton<CIntercomController>;
  CIntercomController() = default;
  ~CIntercomController() = default;
  CIntercomModel* m_pModel = nullptr;
};

}  // namespace NS_SETTING
