/*
 * Holds the fixed table of configuration settings, giving for each its exact name, value type,
 * scope and default text, and answers questions about it. Callers either walk the table with the
 * pointer and the count together, or look up one name and get a pointer into that same table. The
 * secret test stands apart: it judges the spelling of a name alone and never reads the table, so
 * it also answers for names that are not listed. Nothing here changes after start-up and no values
 * are stored, so the functions can be called in any order.
 */
#include "shared/configkeys.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace shared {
namespace {

// Defaults: 0 for numbers and "" for texts unless a value is given. Values
// marked "product default" are this product's own choice. Passwords and keys
// never have a built-in value: they are empty until configured.
//
// Patterned names are spelt out: the hosted directory and hosted call-log
// sources 0..5 ("Account<i>" / "CallLog<i>" followed by DisplayName, Server,
// Port, UserName, Password; global keys, not per-account ones) and the
// programmable keys 0..14 ("ProgramableKey<i>DssType").
const ConfigKey kKeys[] = {
    {"AccountActiveCamera", ConfigType::Int, ConfigScope::Account, "0"},
    {"AccountAnonymousCallSwitch", ConfigType::Int, ConfigScope::Account, "0"},
    {"AccountAutoAnswerSwitch", ConfigType::Int, ConfigScope::Account, "0"},
    {"AccountAutoAnswerTimeout", ConfigType::Int, ConfigScope::Account, "0"},
    {"AccountBLAType", ConfigType::Int, ConfigScope::Account, "0"},
    {"AccountBandwidth", ConfigType::Int, ConfigScope::Account, "0"},
    {"AccountCallMode", ConfigType::Int, ConfigScope::Account, "0"},
    {"AccountConfType", ConfigType::Int, ConfigScope::Account, "0"},
    {"AccountDTMFType", ConfigType::Int, ConfigScope::Account, "0"},
    {"AccountDialogPickup", ConfigType::Int, ConfigScope::Account, "0"},
    {"AccountDirectIP", ConfigType::Int, ConfigScope::Account, "0"},
    {"AccountEnable", ConfigType::Int, ConfigScope::Account, "0"},
    {"AccountFrameRate", ConfigType::Int, ConfigScope::Account, "0"},
    {"AccountMissCallLog", ConfigType::Int, ConfigScope::Account,
     "1"},  // product default: missed calls are logged
    {"AccountOutboundSwitch", ConfigType::Int, ConfigScope::Account, "0"},
    {"AccountRejectAnonymousCallSwitch", ConfigType::Int, ConfigScope::Account, "0"},
    {"AccountStunSwitch", ConfigType::Int, ConfigScope::Account, "0"},
    {"AccountTransport", ConfigType::Int, ConfigScope::Account, "0"},
    {"AccountVideoFormat", ConfigType::Int, ConfigScope::Account, "0"},
    {"AccountAnonymousCallOffCode", ConfigType::String, ConfigScope::Account, ""},
    {"AccountAnonymousCallOnCode", ConfigType::String, ConfigScope::Account, ""},
    {"AccountBLANumber", ConfigType::String, ConfigScope::Account, ""},
    {"AccountBLFListBargeInCode", ConfigType::String, ConfigScope::Account, ""},
    {"AccountBLFListCode", ConfigType::String, ConfigScope::Account, ""},
    {"AccountConfURI", ConfigType::String, ConfigScope::Account, ""},
    {"AccountDisplayName", ConfigType::String, ConfigScope::Account, ""},
    {"AccountLabel", ConfigType::String, ConfigScope::Account, ""},
    {"AccountOutboundProxy", ConfigType::String, ConfigScope::Account, ""},
    {"AccountPassword", ConfigType::String, ConfigScope::Account, ""},
    {"AccountRegisterName", ConfigType::String, ConfigScope::Account, ""},
    {"AccountRejectAnonymousRejectOffCode", ConfigType::String, ConfigScope::Account, ""},
    {"AccountRejectAnonymousRejectOnCode", ConfigType::String, ConfigScope::Account, ""},
    {"AccountRingFile", ConfigType::String, ConfigScope::Account, ""},
    {"AccountSIPServerHost", ConfigType::String, ConfigScope::Account, ""},
    {"AccountStunServerHost", ConfigType::String, ConfigScope::Account, ""},
    {"AccountUserName", ConfigType::String, ConfigScope::Account, ""},
    {"AccountVoiceMailNumber", ConfigType::String, ConfigScope::Account, ""},
    {"AccountTvOutputFormat", ConfigType::Int, ConfigScope::Global, "0"},
    {"AccountTvOutputSwitch", ConfigType::Int, ConfigScope::Global, "0"},
    {"ActiveLevel", ConfigType::Int, ConfigScope::Global,
     "8"},  // product default: bright screen while in use (level 0..10)
    {"InactiveLevel", ConfigType::Int, ConfigScope::Global,
     "1"},  // product default: dimmed screen when idle (level 0..10)
    {"BacklightTime", ConfigType::Int, ConfigScope::Global, "0"},
    {"AlwaysForwardSwitch", ConfigType::Int, ConfigScope::Global, "0"},
    {"BusyForwardSwitch", ConfigType::Int, ConfigScope::Global, "0"},
    {"NoAnswerForwardSwitch", ConfigType::Int, ConfigScope::Global, "0"},
    {"NoAnswerForwardDelayTime", ConfigType::Int, ConfigScope::Global, "0"},
    {"ForwardAllowance", ConfigType::Int, ConfigScope::Global,
     "1"},  // product default: call forwarding is allowed
    {"ForwardTypeLastSaved", ConfigType::Int, ConfigScope::Global, "0"},
    {"AutoRedialInterval", ConfigType::Int, ConfigScope::Global, "0"},
    {"AutoRedialSwitch", ConfigType::Int, ConfigScope::Global, "0"},
    {"AutoRedialTimes", ConfigType::Int, ConfigScope::Global, "0"},
    {"BDDirectoryShowSwitch", ConfigType::Int, ConfigScope::Global, "0"},
    {"BSCallLogAddCountryCode", ConfigType::Int, ConfigScope::Global, "0"},
    {"BWCallLogandDir", ConfigType::Int, ConfigScope::Global, "0"},
    {"BeHaveBWDir", ConfigType::Int, ConfigScope::Global, "0"},
    {"BeHaveCallLog", ConfigType::Int, ConfigScope::Global, "0"},
    {"BroadsoftFeatureKeySync", ConfigType::Int, ConfigScope::Global, "0"},
    {"BroadsoftSyncToAllAccout", ConfigType::Int, ConfigScope::Global, "0"},
    {"CallCompletionSwitch", ConfigType::Int, ConfigScope::Global, "0"},
    {"CallWaitingSwitch", ConfigType::Int, ConfigScope::Global, "1"},  // product default: call waiting on
    {"CallWaitingToneSwitch", ConfigType::Int, ConfigScope::Global, "0"},
    {"DndAllowance", ConfigType::Int, ConfigScope::Global,
     "1"},  // product default: the DND feature is allowed
    {"DndStauts", ConfigType::Int, ConfigScope::Global, "0"},
    {"EnableDirectIPCall", ConfigType::Int, ConfigScope::Global, "0"},
    {"EnableIdleShortCuts", ConfigType::Int, ConfigScope::Global, "0"},
    {"FactoryResetOption", ConfigType::Int, ConfigScope::Global, "0"},
    {"HistoryBlackListShowSwitch", ConfigType::Int, ConfigScope::Global, "0"},
    {"HistorySavedSwitch", ConfigType::Int, ConfigScope::Global, "0"},
    {"HotlineDelay", ConfigType::Int, ConfigScope::Global, "0"},
    {"HttpServerSwitch", ConfigType::Int, ConfigScope::Global, "1"},  // product default: the web server is on
    {"HttpsServerSwitch", ConfigType::Int, ConfigScope::Global,
     "1"},  // product default: the secure web server is on
    {"IntercomAllowance", ConfigType::Int, ConfigScope::Global,
     "1"},  // product default: intercom calls are allowed
    {"IntercomBargeSwitch", ConfigType::Int, ConfigScope::Global, "0"},
    {"IntercomLedEnable", ConfigType::Int, ConfigScope::Global, "0"},
    {"IntercomMuteSwitch", ConfigType::Int, ConfigScope::Global, "0"},
    {"IntercomToneSwitch", ConfigType::Int, ConfigScope::Global, "0"},
    {"KeyAsSendSwitch", ConfigType::Int, ConfigScope::Global, "0"},
    {"LdapCallInSearchSwitch", ConfigType::Int, ConfigScope::Global, "0"},
    {"LdapCallOutSearchSwitch", ConfigType::Int, ConfigScope::Global, "0"},
    {"LdapMaxHits", ConfigType::Int, ConfigScope::Global, "50"},  // product default: at most 50 LDAP results
    {"LdapPort", ConfigType::Int, ConfigScope::Global, "389"},    // product default: the standard LDAP port
    {"LdapProtocolVersion", ConfigType::Int, ConfigScope::Global, "3"},  // product default: LDAP version 3
    {"LdapSortSwitch", ConfigType::Int, ConfigScope::Global, "0"},
    {"LdapSwitch", ConfigType::Int, ConfigScope::Global, "0"},
    {"LocalTimeDateFormatType", ConfigType::Int, ConfigScope::Global, "0"},
    {"LocalTimeDaylightSaving", ConfigType::Int, ConfigScope::Global, "0"},
    {"LocalTimeDhcpTimeSwitch", ConfigType::Int, ConfigScope::Global, "0"},
    {"LocalTimeTimeFormatType", ConfigType::Int, ConfigScope::Global, "1"},  // product default: 24-hour clock
    {"LocalTimeType", ConfigType::Int, ConfigScope::Global, "0"},
    {"Lock", ConfigType::Int, ConfigScope::Global, "0"},
    {"NetworkWanType", ConfigType::Int, ConfigScope::Global, "0"},
    {"802Dot1xMode", ConfigType::Int, ConfigScope::Global, "0"},
    {"RedirectEnable", ConfigType::Int, ConfigScope::Global, "0"},
    {"RemoteDirectorySearchSwtich", ConfigType::Int, ConfigScope::Global, "0"},
    {"RemoteDirectoryUpdateTimeInterval", ConfigType::Int, ConfigScope::Global,
     "60"},  // product default: the shortest refresh period, in minutes
    {"RingerHeadsetSwitch", ConfigType::Int, ConfigScope::Global, "0"},
    {"ScreenSaverTime", ConfigType::Int, ConfigScope::Global, "0"},
    {"ScreenSaverTimeout", ConfigType::Int, ConfigScope::Global, "0"},
    {"ScreenSaverType", ConfigType::Int, ConfigScope::Global, "0"},
    {"SubscribeIntercom", ConfigType::Int, ConfigScope::Global, "0"},
    {"SuperSearchRecentSwitch", ConfigType::Int, ConfigScope::Global, "0"},
    {"TVOutEnable", ConfigType::Int, ConfigScope::Global, "0"},
    {"TVOutFormat", ConfigType::Int, ConfigScope::Global, "0"},
    {"TVOutMode", ConfigType::Int, ConfigScope::Global, "0"},
    {"VlanPcPriority", ConfigType::Int, ConfigScope::Global, "0"},
    {"VlanPcSwitch", ConfigType::Int, ConfigScope::Global, "0"},
    {"VlanPcVid", ConfigType::Int, ConfigScope::Global, "0"},
    {"VlanWanPriority", ConfigType::Int, ConfigScope::Global, "0"},
    {"VlanWanSwitch", ConfigType::Int, ConfigScope::Global, "0"},
    {"VlanWanVid", ConfigType::Int, ConfigScope::Global, "0"},
    {"VolumeRing", ConfigType::Int, ConfigScope::Global, "8"},  // product default: volume level 8 of 0..10
    {"VolumeColorRingback", ConfigType::Int, ConfigScope::Global,
     "8"},  // product default: volume level 8 of 0..10
    {"VolumeTalkOutputHandfree", ConfigType::Int, ConfigScope::Global,
     "8"},  // product default: volume level 8 of 0..10
    {"VolumeTalkInputHandfree", ConfigType::Int, ConfigScope::Global,
     "8"},  // product default: volume level 8 of 0..10
    {"VolumeTalkOutputHandset", ConfigType::Int, ConfigScope::Global,
     "8"},  // product default: volume level 8 of 0..10
    {"VolumeTalkInputHandset", ConfigType::Int, ConfigScope::Global,
     "8"},  // product default: volume level 8 of 0..10
    {"VolumeTalkOutputHeadset", ConfigType::Int, ConfigScope::Global,
     "8"},  // product default: volume level 8 of 0..10
    {"VolumeTalkInputHeadset", ConfigType::Int, ConfigScope::Global,
     "8"},  // product default: volume level 8 of 0..10
    {"VolumeToneHandfree", ConfigType::Int, ConfigScope::Global,
     "8"},  // product default: volume level 8 of 0..10
    {"VolumeToneHandset", ConfigType::Int, ConfigScope::Global,
     "8"},  // product default: volume level 8 of 0..10
    {"VolumeToneHeadset", ConfigType::Int, ConfigScope::Global,
     "8"},  // product default: volume level 8 of 0..10
    {"VolumeButtonSoundOn", ConfigType::Int, ConfigScope::Global, "0"},  // product default: key tones off
    {"VpnSwitch", ConfigType::Int, ConfigScope::Global, "0"},
    {"ZeroActive", ConfigType::Int, ConfigScope::Global, "0"},
    {"AlwaysForwardTarget", ConfigType::String, ConfigScope::Global, ""},
    {"AlwaysForwardOnCode", ConfigType::String, ConfigScope::Global, ""},
    {"AlwaysForwardOffCode", ConfigType::String, ConfigScope::Global, ""},
    {"BusyForwardTarget", ConfigType::String, ConfigScope::Global, ""},
    {"BusyForwardOnCode", ConfigType::String, ConfigScope::Global, ""},
    {"BusyForwardOffCode", ConfigType::String, ConfigScope::Global, ""},
    {"NoAnswerForwardTarget", ConfigType::String, ConfigScope::Global, ""},
    {"NoAnswerForwardOnCode", ConfigType::String, ConfigScope::Global, ""},
    {"NoAnswerForwardOffCode", ConfigType::String, ConfigScope::Global, ""},
    {"AutoProvisionAESKey16", ConfigType::String, ConfigScope::Global, ""},
    {"AutoProvisionAESKey16MAC", ConfigType::String, ConfigScope::Global, ""},
    {"AutoProvisionPassword", ConfigType::String, ConfigScope::Global, ""},
    {"AutoProvisionServerURL", ConfigType::String, ConfigScope::Global, ""},
    {"AutoProvisionUser", ConfigType::String, ConfigScope::Global, ""},
    {"CurrentRing", ConfigType::String, ConfigScope::Global, ""},
    {"CurrentTheme", ConfigType::String, ConfigScope::Global, ""},
    {"CurrentTimeZoneTime", ConfigType::String, ConfigScope::Global, ""},
    {"CurrentTimeZoneZone", ConfigType::String, ConfigScope::Global, ""},
    {"CurrentWallpaper", ConfigType::String, ConfigScope::Global, ""},
    {"DndOffCode", ConfigType::String, ConfigScope::Global, ""},
    {"DndOnCode", ConfigType::String, ConfigScope::Global, ""},
    {"EmergencyNumberList", ConfigType::String, ConfigScope::Global, ""},
    {"HotlineNumber", ConfigType::String, ConfigScope::Global, ""},
    {"HttpServerPort", ConfigType::String, ConfigScope::Global,
     "80"},  // product default: the standard HTTP port
    {"HttpsServerPort", ConfigType::String, ConfigScope::Global,
     "443"},  // product default: the standard HTTPS port
    {"IFrameData", ConfigType::String, ConfigScope::Global, ""},
    {"LanguageGuiLang", ConfigType::String, ConfigScope::Global,
     "English"},  // product default: English user interface
    {"LdapBase", ConfigType::String, ConfigScope::Global, ""},
    {"LdapName", ConfigType::String, ConfigScope::Global, ""},
    {"LdapNameAttr", ConfigType::String, ConfigScope::Global, ""},
    {"LdapNameFilter", ConfigType::String, ConfigScope::Global, ""},
    {"LdapNumberAttr", ConfigType::String, ConfigScope::Global, ""},
    {"LdapNumberFilter", ConfigType::String, ConfigScope::Global, ""},
    {"LdapResultDisplayName", ConfigType::String, ConfigScope::Global, ""},
    {"LdapServer", ConfigType::String, ConfigScope::Global, ""},
    {"LdapUserName", ConfigType::String, ConfigScope::Global, ""},
    {"LdapUserPassword", ConfigType::String, ConfigScope::Global, ""},
    {"LocalTimeServer1", ConfigType::String, ConfigScope::Global, ""},
    {"LocalTimeServer2", ConfigType::String, ConfigScope::Global, ""},
    {"NetworkPppoePin", ConfigType::String, ConfigScope::Global, ""},
    {"NetworkPppoeUser", ConfigType::String, ConfigScope::Global, ""},
    {"NetworkWanStaticGateWay", ConfigType::String, ConfigScope::Global, ""},
    {"NetworkWanStaticIp", ConfigType::String, ConfigScope::Global, ""},
    {"NetworkWanStaticMask", ConfigType::String, ConfigScope::Global, ""},
    {"NetworkWanStaticPriDns", ConfigType::String, ConfigScope::Global, ""},
    {"NetworkWanStaticSecDns", ConfigType::String, ConfigScope::Global, ""},
    {"802Dot1xId", ConfigType::String, ConfigScope::Global, ""},
    {"802Dot1xPassword", ConfigType::String, ConfigScope::Global, ""},
    {"PhoneFirmware", ConfigType::String, ConfigScope::Global, ""},
    {"PhoneHardware", ConfigType::String, ConfigScope::Global, ""},
    {"PhoneMac", ConfigType::String, ConfigScope::Global, ""},
    {"PhoneModel", ConfigType::String, ConfigScope::Global, ""},
    {"PhoneProductId", ConfigType::String, ConfigScope::Global, ""},
    {"RedialNumber", ConfigType::String, ConfigScope::Global, ""},
    {"RedialServer", ConfigType::String, ConfigScope::Global, ""},
    {"RedirectPassword", ConfigType::String, ConfigScope::Global, ""},
    {"RedirectUserName", ConfigType::String, ConfigScope::Global, ""},
    {"FontSizeCoef", ConfigType::Float, ConfigScope::Global,
     "1.0"},  // product default: fonts at their design size
    {"Account0DisplayName", ConfigType::String, ConfigScope::Global, ""},
    {"Account0Server", ConfigType::String, ConfigScope::Global, ""},
    {"Account0Port", ConfigType::String, ConfigScope::Global, ""},
    {"Account0UserName", ConfigType::String, ConfigScope::Global, ""},
    {"Account0Password", ConfigType::String, ConfigScope::Global, ""},
    {"Account1DisplayName", ConfigType::String, ConfigScope::Global, ""},
    {"Account1Server", ConfigType::String, ConfigScope::Global, ""},
    {"Account1Port", ConfigType::String, ConfigScope::Global, ""},
    {"Account1UserName", ConfigType::String, ConfigScope::Global, ""},
    {"Account1Password", ConfigType::String, ConfigScope::Global, ""},
    {"Account2DisplayName", ConfigType::String, ConfigScope::Global, ""},
    {"Account2Server", ConfigType::String, ConfigScope::Global, ""},
    {"Account2Port", ConfigType::String, ConfigScope::Global, ""},
    {"Account2UserName", ConfigType::String, ConfigScope::Global, ""},
    {"Account2Password", ConfigType::String, ConfigScope::Global, ""},
    {"Account3DisplayName", ConfigType::String, ConfigScope::Global, ""},
    {"Account3Server", ConfigType::String, ConfigScope::Global, ""},
    {"Account3Port", ConfigType::String, ConfigScope::Global, ""},
    {"Account3UserName", ConfigType::String, ConfigScope::Global, ""},
    {"Account3Password", ConfigType::String, ConfigScope::Global, ""},
    {"Account4DisplayName", ConfigType::String, ConfigScope::Global, ""},
    {"Account4Server", ConfigType::String, ConfigScope::Global, ""},
    {"Account4Port", ConfigType::String, ConfigScope::Global, ""},
    {"Account4UserName", ConfigType::String, ConfigScope::Global, ""},
    {"Account4Password", ConfigType::String, ConfigScope::Global, ""},
    {"Account5DisplayName", ConfigType::String, ConfigScope::Global, ""},
    {"Account5Server", ConfigType::String, ConfigScope::Global, ""},
    {"Account5Port", ConfigType::String, ConfigScope::Global, ""},
    {"Account5UserName", ConfigType::String, ConfigScope::Global, ""},
    {"Account5Password", ConfigType::String, ConfigScope::Global, ""},
    {"CallLog0DisplayName", ConfigType::String, ConfigScope::Global, ""},
    {"CallLog0Server", ConfigType::String, ConfigScope::Global, ""},
    {"CallLog0Port", ConfigType::String, ConfigScope::Global, ""},
    {"CallLog0UserName", ConfigType::String, ConfigScope::Global, ""},
    {"CallLog0Password", ConfigType::String, ConfigScope::Global, ""},
    {"CallLog1DisplayName", ConfigType::String, ConfigScope::Global, ""},
    {"CallLog1Server", ConfigType::String, ConfigScope::Global, ""},
    {"CallLog1Port", ConfigType::String, ConfigScope::Global, ""},
    {"CallLog1UserName", ConfigType::String, ConfigScope::Global, ""},
    {"CallLog1Password", ConfigType::String, ConfigScope::Global, ""},
    {"CallLog2DisplayName", ConfigType::String, ConfigScope::Global, ""},
    {"CallLog2Server", ConfigType::String, ConfigScope::Global, ""},
    {"CallLog2Port", ConfigType::String, ConfigScope::Global, ""},
    {"CallLog2UserName", ConfigType::String, ConfigScope::Global, ""},
    {"CallLog2Password", ConfigType::String, ConfigScope::Global, ""},
    {"CallLog3DisplayName", ConfigType::String, ConfigScope::Global, ""},
    {"CallLog3Server", ConfigType::String, ConfigScope::Global, ""},
    {"CallLog3Port", ConfigType::String, ConfigScope::Global, ""},
    {"CallLog3UserName", ConfigType::String, ConfigScope::Global, ""},
    {"CallLog3Password", ConfigType::String, ConfigScope::Global, ""},
    {"CallLog4DisplayName", ConfigType::String, ConfigScope::Global, ""},
    {"CallLog4Server", ConfigType::String, ConfigScope::Global, ""},
    {"CallLog4Port", ConfigType::String, ConfigScope::Global, ""},
    {"CallLog4UserName", ConfigType::String, ConfigScope::Global, ""},
    {"CallLog4Password", ConfigType::String, ConfigScope::Global, ""},
    {"CallLog5DisplayName", ConfigType::String, ConfigScope::Global, ""},
    {"CallLog5Server", ConfigType::String, ConfigScope::Global, ""},
    {"CallLog5Port", ConfigType::String, ConfigScope::Global, ""},
    {"CallLog5UserName", ConfigType::String, ConfigScope::Global, ""},
    {"CallLog5Password", ConfigType::String, ConfigScope::Global, ""},
    {"ProgramableKey0DssType", ConfigType::Int, ConfigScope::Global, "0"},
    {"ProgramableKey1DssType", ConfigType::Int, ConfigScope::Global, "0"},
    {"ProgramableKey2DssType", ConfigType::Int, ConfigScope::Global, "0"},
    {"ProgramableKey3DssType", ConfigType::Int, ConfigScope::Global, "0"},
    {"ProgramableKey4DssType", ConfigType::Int, ConfigScope::Global, "0"},
    {"ProgramableKey5DssType", ConfigType::Int, ConfigScope::Global, "0"},
    {"ProgramableKey6DssType", ConfigType::Int, ConfigScope::Global, "0"},
    {"ProgramableKey7DssType", ConfigType::Int, ConfigScope::Global, "0"},
    {"ProgramableKey8DssType", ConfigType::Int, ConfigScope::Global, "0"},
    {"ProgramableKey9DssType", ConfigType::Int, ConfigScope::Global, "0"},
    {"ProgramableKey10DssType", ConfigType::Int, ConfigScope::Global, "0"},
    {"ProgramableKey11DssType", ConfigType::Int, ConfigScope::Global, "0"},
    {"ProgramableKey12DssType", ConfigType::Int, ConfigScope::Global, "0"},
    {"ProgramableKey13DssType", ConfigType::Int, ConfigScope::Global, "0"},
    {"ProgramableKey14DssType", ConfigType::Int, ConfigScope::Global, "0"},
    // Action-URL templates, one per phone event (empty: the event is not reported).
    {"AUAnswerNewInCall", ConfigType::String, ConfigScope::Global, ""},
    {"AUAttendedTransfer", ConfigType::String, ConfigScope::Global, ""},
    {"AUBlindTransfer", ConfigType::String, ConfigScope::Global, ""},
    {"AUBusyToIdle", ConfigType::String, ConfigScope::Global, ""},
    {"AUCallOut", ConfigType::String, ConfigScope::Global, ""},
    {"AUCallRemoteCanceled", ConfigType::String, ConfigScope::Global, ""},
    {"AUCancelCallOut", ConfigType::String, ConfigScope::Global, ""},
    {"AUCloseAlwaysForward", ConfigType::String, ConfigScope::Global, ""},
    {"AUCloseBusyForward", ConfigType::String, ConfigScope::Global, ""},
    {"AUCloseDnd", ConfigType::String, ConfigScope::Global, ""},
    {"AUCloseNoAnswerForward", ConfigType::String, ConfigScope::Global, ""},
    {"AUEstablished", ConfigType::String, ConfigScope::Global, ""},
    {"AUForwardIncomingCall", ConfigType::String, ConfigScope::Global, ""},
    {"AUHold", ConfigType::String, ConfigScope::Global, ""},
    {"AUIdleToBusy", ConfigType::String, ConfigScope::Global, ""},
    {"AUIncomingCall", ConfigType::String, ConfigScope::Global, ""},
    {"AUIpChanged", ConfigType::String, ConfigScope::Global, ""},
    {"AULogOff", ConfigType::String, ConfigScope::Global, ""},
    {"AULogOn", ConfigType::String, ConfigScope::Global, ""},
    {"AUMissedCall", ConfigType::String, ConfigScope::Global, ""},
    {"AUMute", ConfigType::String, ConfigScope::Global, ""},
    {"AUOffHook", ConfigType::String, ConfigScope::Global, ""},
    {"AUOnHook", ConfigType::String, ConfigScope::Global, ""},
    {"AUOpenAlwaysForward", ConfigType::String, ConfigScope::Global, ""},
    {"AUOpenBusyForward", ConfigType::String, ConfigScope::Global, ""},
    {"AUOpenDnd", ConfigType::String, ConfigScope::Global, ""},
    {"AUOpenNoAnswerForward", ConfigType::String, ConfigScope::Global, ""},
    {"AURegisterFailed", ConfigType::String, ConfigScope::Global, ""},
    {"AURejectIncomingCall", ConfigType::String, ConfigScope::Global, ""},
    {"AURejectNewInCall", ConfigType::String, ConfigScope::Global, ""},
    {"AURemoteBusy", ConfigType::String, ConfigScope::Global, ""},
    {"AUSetupCompleted", ConfigType::String, ConfigScope::Global, ""},
    {"AUTerminated", ConfigType::String, ConfigScope::Global, ""},
    {"AUTransferCall", ConfigType::String, ConfigScope::Global, ""},
    {"AUTransferFailed", ConfigType::String, ConfigScope::Global, ""},
    {"AUTransferFinished", ConfigType::String, ConfigScope::Global, ""},
    {"AUUnHold", ConfigType::String, ConfigScope::Global, ""},
    {"AUUnMute", ConfigType::String, ConfigScope::Global, ""},
};

// The division works because kKeys is a real array whose size is visible here: total bytes divided
// by the bytes of one entry gives the number of entries. It follows the table by itself when a row
// is added or removed. The same expression on the pointer that ConfigKeyTable returns would divide
// the size of a pointer instead, which is why the count is worked out here and handed out by a
// function of its own.
constexpr std::size_t kKeyCount = sizeof(kKeys) / sizeof(kKeys[0]);

}  // namespace

// The array turns into a pointer to its first entry here, so its length is lost, and the table has
// no closing entry that marks the end. Callers must stop at ConfigKeyCount; valid indexes run from
// 0 to that count minus 1. The entries live as long as the program and belong to this table:
// pointers to them may be kept, and must not be freed. Rows are grouped by subject and not sorted
// by name (BacklightTime stands after InactiveLevel), so a binary search over them would miss
// entries.
const ConfigKey* ConfigKeyTable() { return kKeys; }

// Gives the bound that goes with ConfigKeyTable. It is the number of rows in the table, not the
// number of settings a device holds: a key with Account scope, such as AccountEnable, has one row
// here however many accounts there are, while the spelt-out global names, such as Account0Server
// and Account1Server, count as one row each.
std::size_t ConfigKeyCount() { return kKeyCount; }

// Walks the table from the top and returns the address of the first entry whose name equals the
// given one. The match is exact in case and length, so the odd spellings in the table are the ones
// that count: "DndStauts" is found, "DndStatus" and "dndstauts" are not. Keys with Account scope
// are looked up without a number, as "AccountPassword"; "Account2Password" is a different entry
// with Global scope. The name is a view with its own length, so it needs no closing zero and is
// not kept after the call.
const ConfigKey* FindConfigKey(std::string_view name) {
  // The loop variable must stay a reference. The function returns its address, and with a copy
  // that address would point at a local object that is gone once the function returns. The
  // comparison measures key.name up to its closing zero, so a row with a null name would break
  // every search that gets as far as that row. Because the first match wins, a second row with the
  // same name could never be reached, and its type, scope and default would have no effect on
  // lookups.
  for (const ConfigKey& key : kKeys)
    if (name == key.name) return &key;
  // An unknown name is an ordinary result and not an error, so callers have to test the pointer
  // before they read the type or default. This is also where numbers outside the spelt-out ranges
  // end up: "Account5Server" has a row and is found, "Account6Server" has none and gives null,
  // since no pattern is worked out at run time. An empty name ends here too, because no row has an
  // empty name.
  return nullptr;
}

// Tells from the name alone whether a setting holds a password, PIN or key. It lowers the case of
// the name and then looks for a set of marks inside it, so "XPwd" counts as secret although the
// table has no such key. The upper or lower case of the name makes no difference here, unlike in
// FindConfigKey. A new setting with secret content must therefore carry one of the marks in its
// name, or a mark for it must be added; the type, scope and default of its row play no part.
bool IsSecretConfigKey(std::string_view name) {
  // A private copy is needed because the view only lets the caller's characters be read, while the
  // next step overwrites them in place. The copy has the same length as the name, which the
  // word-end test for "pin" relies on when it compares a position with the size. An empty name
  // gives an empty copy, in which no mark can be found, so the answer is false.
  std::string lower(name);
  // The result is written over the source, which std::transform allows when both start at the same
  // place. The parameter is unsigned char because std::tolower is defined only for values that fit
  // that type, or EOF; where plain char is signed, a byte above 127 would arrive as a negative
  // number and the call would be undefined. The cast turns the int that comes back into a char
  // again. "802Dot1xPassword" becomes "802dot1xpassword", with digits left as they are.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // "Pin" is the PPPoE password; AES keys decrypt provisioning files.
  static const char* const kMarks[] = {"password", "passwd", "pwd", "pin", "aeskey", "secret"};
  // Each mark gets its own turn, and the first one that is accepted ends the search, so the order
  // of the list changes the amount of work but not the answer. The marks have to be written in
  // lower case, because the name has already been lowered and the search itself respects case: a
  // mark such as "AESKey" would never be found. "LdapUserPassword" is settled by the first mark,
  // while "VolumeRing" is tried against the whole list before the answer is false.
  for (const char* mark : kMarks) {
    // Except for "pin", a mark counts wherever it stands, so words before or after it do no harm.
    // In "autoprovisionaeskey16mac" the mark "aeskey" is found at position 13, after the 13
    // letters of "autoprovision", and the trailing "16mac" is of no interest. A test for the end
    // of the name would lose this key and the one ending in 16.
    std::string::size_type at = lower.find(mark);
    // This test has to come before the arithmetic on the position. npos is the largest value of
    // its unsigned type, so npos + 3 wraps round to 2, and without this line a two-letter name
    // would seem to end in "pin" and be taken for a secret. Going on to the next mark, instead of
    // returning, matters as well: "networkpppoepin" holds no "password", "passwd" or "pwd" and is
    // recognised only by the fourth mark.
    if (at == std::string::npos) continue;
    // "pin" only as a word end ("NetworkPppoePin"), not inside "...Ping...".
    if (std::string(mark) == "pin" && at + 3 != lower.size()) continue;
    // Reached when a mark is present and, for "pin", stands at the very end. "networkpppoepin" has
    // 15 letters and "pin" starts at position 12; 12 + 3 is 15, so it is secret. For "PingTime"
    // the position is 0, and 0 + 3 is not 8, so that mark is passed over. Passing over it does not
    // settle the name: "PingSecret" fails the same test but still gets here through "secret",
    // which is found at position 4.
    return true;
  }
  // Every mark was either absent or, for "pin", not at the end of the name. "AccountDialogPickup"
  // comes here because its "pi" is followed by "c", and so do plain settings such as "Lock". User
  // names and server addresses also give false: "LdapUserName" and "LdapServer" carry no mark,
  // although they belong to the same login as "LdapUserPassword".
  return false;
}

}  // namespace shared
