#pragma once
// The phone's own call history: one list of call entries, newest first, at
// most 100 of each call type. Each finished call the talk logic reports is
// recorded with the other party's name from the local contacts; the list is
// saved to /config/data/call_data.xml five seconds after the first change
// (thread timer 90010 of the GUI thread); new missed and forwarded calls are
// counted and shown through the status icons (12 "%d Missed", 15 "%d
// Forwarded"), the backlight (event 5, missed calls only) and the LEDs
// (events 9 and 10).
//
// Threads: the model belongs to the GUI thread, but the unified search reads
// it from its worker, so every public operation of the model and of its
// search helper holds the model's one lock. The model calls the contacts
// directory only while it does not hold that lock.
//
// Saving: the file is written atomically (a temporary file renamed over the
// old one). A save that fails keeps the list dirty and the old file and arms
// the save timer again, so the save is retried five seconds later. Texts are
// stored with the characters XML forbids replaced by a blank, so no name can
// make the file unreadable. A model destroyed with unsaved changes saves them
// first.
#include <list>
#include <memory>
#include <mutex>
#include <string>

#include "Directory/contact_records.h"
#include "shared/calllog_records.h"

namespace QYX_MsgQueueHelper {
class msgObject;
}

namespace NS_CALLLOG {

// The save timer: id and period.
constexpr int kCallLogSaveTimerId = 90010;
constexpr int kCallLogSavePeriodMs = 5000;
// Entries kept per call type.
constexpr int kCallLogMaxPerType = 100;
// At most this many rows are added to a notice list by one call.
constexpr int kCallLogMaxNoticeRows = 21;

// The call-history file: folder and name.
extern const char kCallLogDataDir[];   // "/config/data/"
extern const char kCallLogFileName[];  // "call_data.xml"
// The logical path of the call-history file.
std::string CallLogFilePath();

// Status ids, backlight event and LED events used.
enum {
  CALLLOG_STATUS_MISSED = 12,
  CALLLOG_STATUS_FORWARDED = 15,
  CALLLOG_BACKLIGHT_EVENT = 5,
  CALLLOG_LED_MISSED = 9,
  CALLLOG_LED_FORWARDED = 10,
};

// The text with every character XML 1.0 forbids (control characters other
// than tab, line feed and carriage return) replaced by a blank.
std::string CallLogXmlSafeText(const std::string& text);

class CCallLogSearchHelper;

class CCallLogModel {
 public:
  // One call entry.
  struct ItemData {
    std::string m_strLocalSipName;    // the account's user name
    std::string m_strLocalSipServer;  // the account's server
    std::string m_strDisplayName;     // the name shown for the other party
    std::string m_strRemoteSipName;   // the other party's number
    std::string m_strRemoteSipServer;
    std::string m_strForwardToSipName;    // forwarded calls (memory only)
    std::string m_strForwardToSipServer;  // memory only
    std::string m_strForwardName;         // memory only
    std::string m_strKeyString;           // the display name in keypad digits
    int m_nType;
    int m_nBornTick;  // start, seconds since 1970-01-01 UTC
    int m_nDuration;  // seconds
    bool m_bNew;      // not yet seen (counted for missed and forwarded calls)

    ItemData() { Reset(); }
    ItemData(const ItemData& other) = default;
    ItemData& operator=(const ItemData& other);
    void Reset();
  };
  typedef std::list<std::unique_ptr<ItemData>> EntryList;

  // An empty history; Init loads the file.
  CCallLogModel();
  // Saves unsaved changes first, then frees every entry and the helper.
  ~CCallLogModel();
  CCallLogModel(const CCallLogModel&) = delete;
  CCallLogModel& operator=(const CCallLogModel&) = delete;

  // Creates the search helper when there is none and loads the file: 1 when
  // every entry of the file was taken, 0 for a missing or unreadable file or
  // one without "root_call_log" (the history is then empty).
  int Init();

  // Records a finished call: 0 recorded; -1 refused ("HistorySavedSwitch"
  // not 1, a type outside 1..4, a missed call of an account that does not
  // keep missed calls) or out of memory.
  int AddLog(const CallLogAddItemData& data);

  // The rows of one type (0: every type) inside the list's window, which is
  // taken over a fixed total of 100; the total written is the number of
  // matching entries. Viewing type 2 or 0 clears the new missed calls, type 4
  // or 0 the new forwarded calls. 0 for a null list, a bad type or a refused
  // window.
  int GetLogListByType(CallLogSimpleListData* list, int type);
  // The index-th entry (0-based) of the type (0: every type); 0 when there is
  // none. The country code is left as it was.
  int GetLogDetailByIndex(CallLogDetailData* detail, int type, int index);

  // The number of the newest entry that is not outgoing / that is outgoing;
  // "" when none.
  std::string GetLastNewInCall() const;
  std::string GetLastOutCall() const;
  // The id of the account of the newest outgoing entry whose account (found
  // by user name) is still usable; -1 when none.
  int GetLastOutCallAccounId() const;

  // Passed to the search helper (0 without one).
  int Search(CallLogSearchListData* list, const std::string& key);
  int SearchRecentOutCall(CallLogSearchListData* list);
  int SearchRecentOutCall(SuperSearchListData* list);

  // "/phone/resource/default/" + the icon of the type; "" for other types.
  std::string GetImagePathByType(int type) const;

  // Removal. RemoveLog: 1 when the index-th entry of the type was removed.
  // RemoveLogList: indexes among the entries of the type as they were
  // before the call; repeated and unmatched indexes are ignored; 1. Both
  // refresh the status of the type. RemoveAllLogs: every entry of the type
  // (0: all), the new calls of the type cleared; 1. Bad types: 0.
  int RemoveLog(int type, int index);
  int RemoveLogList(int type, const std::list<int>& indexes);
  int RemoveAllLogs(int type);

  // Renaming after contact changes: entries whose number is one of the
  // update's non-empty numbers take its name (the number when the name is
  // empty); forwarded entries likewise for their forward-to number. 1.
  int UpdateLog(const CallLogUpdateData& data);
  // Every display name back to the number (forward names to the forward-to
  // number). 1.
  int ResetLogContactName();
  // One {name, number} pair per contact number of a reloaded book.
  void UpdateDispName(const std::list<SuperSearchItemData>& pairs);

  // Writes the file when the list is dirty: 1 written, 0 not dirty or the
  // write failed (then the list stays dirty and the timer runs again).
  int SaveToFile();

  // The new missed / forwarded calls grouped by name; 0 for a null list.
  int GetMissedNotifyList(MissedNotifyListData* list);
  int GetForwardedNotifyList(ForwardedNotifyList* list);
  // The new missed / forwarded calls of that number are seen.
  void RemoveMissedDirtyByNumber(const std::string& number);
  void RemoveForwardDirtyByNumber(const std::string& number);

  // The save timer's expiry (message 0x8113 with wParam 90010): 1 when the
  // file was written; 0 for any other message.
  int HandleTimeoutMessage(const QYX_MsgQueueHelper::msgObject& msg);

  // State, for the controller and tests.
  bool IsDirty() const;
  int GetMissedCount() const;
  int GetForwardedCount() const;
  int GetEntryCount() const;
  const CCallLogSearchHelper* GetSearchHelper() const { return m_pSearchHelper.get(); }

  // The model's lock and its entries, for the search helper: the entries may
  // be read only while the lock is held.
  std::recursive_mutex& Mutex() const { return m_mutex; }
  const EntryList& EntriesLocked() const { return m_listEntry; }

 private:
  int MyInsertLocked(const ItemData& item, bool fromAdd);
  void MySetDirtyLocked();
  void MyCheckStatusLocked(int type);
  void MyClearMissedLocked();
  void MyClearForwardedLocked();
  void MyForgetNewLocked(const ItemData& item);
  int MyLoadLocked();
  static bool MyTypeInRange(int type) { return type >= 0 && type <= 4; }
  static bool MyTypeMatches(int wanted, int type) { return wanted == 0 || wanted == type; }

  mutable std::recursive_mutex m_mutex;
  EntryList m_listEntry;  // newest first
  std::unique_ptr<CCallLogSearchHelper> m_pSearchHelper;
  int m_nMissedCount;
  int m_nForwardedCount;
  bool m_bDirty;
  unsigned m_nChanges;  // counts changes, so a save knows none came meanwhile
};

}  // namespace NS_CALLLOG
