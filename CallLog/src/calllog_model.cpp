/*
 * Keeps the call history in memory, newest call first, and saves it to the call-history file by
 * timer after a change. Init loads the file through MyInsertLocked, which AddLog uses too, so the
 * order and the cap per type hold on both paths. A change to saved data goes through
 * MySetDirtyLocked, which drops the search cache and arms the timer whose message leads to
 * SaveToFile. Unseen missed and forwarded calls are tracked by m_bNew and two counters, which
 * MyCheckStatusLocked turns into status texts, LEDs and backlight. Methods ending in Locked expect
 * the caller to hold m_mutex.
 */
#include "CallLog/calllog_model.h"

#include <algorithm>
#include <new>
#include <unordered_map>

#include "Account/accountmanager.h"
#include "CallLog/calllog_search.h"
#include "Directory/directory_api.h"
#include "Setting/setting_api.h"
#include "Sorvel/charmap.h"
#include "Sorvel/statusmanager.h"
#include "backlight/backlight.h"
#include "calllog_internal.h"
#include "kolbrin/kolbrin.h"
#include "qyx/file.h"
#include "qyx/msgqueue.h"
#include "qyx/timer.h"
#include "qyx/trace.h"
#include "ressic/ressic.h"
#include "tuvane/tuvane.h"

namespace NS_CALLLOG {

namespace {

// The mutex has to be recursive: methods that hold it call the search helper, which locks the
// model's mutex again on the same thread.
typedef std::lock_guard<std::recursive_mutex> Lock;

// The name shown for a party: the contact's name, else the name the call
// carried, else the number.
std::string PartyName(const std::string& number, const std::string& displayName) {
  std::string name;
  if (!number.empty()) name = Directory_GetContactNameByNumber(number.c_str());
  if (name.empty()) name = displayName;
  if (name.empty()) name = number;
  return CallLogXmlSafeText(name);
}

// A display name can be empty, since UpdateDispName stores an empty name as it comes; the number
// then stands in.
std::string ShownName(const CCallLogModel::ItemData& e) {
  return e.m_strDisplayName.empty() ? e.m_strRemoteSipName : e.m_strDisplayName;
}

// 3725 seconds give 01:02:05. Hours are not wrapped at a day, so 360000 seconds give 100:00:00. A
// negative duration gives an empty text.
std::string DurationText(int seconds) {
  if (seconds < 0) return std::string();
  return Ressic_FormatString("%02d:%02d:%02d", seconds / 3600, (seconds % 3600) / 60, seconds % 60);
}

}  // namespace

// ---- Entry -------------------------------------------------------------------

void CCallLogModel::ItemData::Reset() {
  m_strLocalSipName.clear();
  m_strLocalSipServer.clear();
  m_strDisplayName.clear();
  m_strRemoteSipName.clear();
  m_strRemoteSipServer.clear();
  m_strForwardToSipName.clear();
  m_strForwardToSipServer.clear();
  m_strForwardName.clear();
  m_strKeyString.clear();
  m_nType = 0;
  m_nBornTick = 0;
  m_nDuration = 0;
  m_bNew = false;
}

// The fields are copied one by one, so a new field has to be added here and in Reset.
// GetLogDetailByIndex relies on this to take its copy of an entry.
CCallLogModel::ItemData& CCallLogModel::ItemData::operator=(const ItemData& other) {
  if (this == &other) return *this;
  m_strLocalSipName = other.m_strLocalSipName;
  m_strLocalSipServer = other.m_strLocalSipServer;
  m_strDisplayName = other.m_strDisplayName;
  m_strRemoteSipName = other.m_strRemoteSipName;
  m_strRemoteSipServer = other.m_strRemoteSipServer;
  m_strForwardToSipName = other.m_strForwardToSipName;
  m_strForwardToSipServer = other.m_strForwardToSipServer;
  m_strForwardName = other.m_strForwardName;
  m_strKeyString = other.m_strKeyString;
  m_nType = other.m_nType;
  m_nBornTick = other.m_nBornTick;
  m_nDuration = other.m_nDuration;
  m_bNew = other.m_bNew;
  return *this;
}

// ---- Life cycle --------------------------------------------------------------

CCallLogModel::CCallLogModel() : m_nMissedCount(0), m_nForwardedCount(0), m_bDirty(false), m_nChanges(0) {}

// SaveToFile takes the lock itself and writes outside it, so it runs before the lock below. A
// failed write arms the save timer again, which is why the timer is killed only afterwards.
CCallLogModel::~CCallLogModel() {
  if (IsDirty()) {
    qyxTrace(3, "--Call log: saving the changes before the history goes.");
    SaveToFile();
  }
  Lock lock(m_mutex);
  if (timerIsThreadTimerSet(kCallLogSaveTimerId)) timerKillThreadTimer(kCallLogSaveTimerId);
  m_listEntry.clear();
  m_pSearchHelper.reset();
}

// Creates the search helper before loading. Until this has run, the search methods answer 0. The
// result is that of the load, so a missing file gives 0 although the history is ready for use.
int CCallLogModel::Init() {
  Lock lock(m_mutex);
  if (!m_pSearchHelper) m_pSearchHelper.reset(new CCallLogSearchHelper(this));
  return MyLoadLocked();
}

// Passes the file's items through MyInsertLocked, which sorts and caps them. Items of unknown type
// are skipped without making the load fail; only a failed insertion turns the result to 0.
int CCallLogModel::MyLoadLocked() {
  std::list<ItemData> items;
  if (!ReadCallLogFile(CallLogFilePath(), &items)) return 0;
  bool all = true;
  for (const ItemData& item : items) {
    if (item.m_nType < CALL_LOG_TYPE_OUTGOING || item.m_nType > CALL_LOG_TYPE_FORWARDED) {
      qyxTrace(2, "--Call log: skipping an entry of unknown type %d", item.m_nType);
      continue;
    }
    // false keeps the load from marking the history dirty, so reading the file does not cause it
    // to be written back.
    if (MyInsertLocked(item, false) != 0) all = false;
  }
  qyxTrace(3, "--Call log: loaded %d entries", static_cast<int>(m_listEntry.size()));
  return all ? 1 : 0;
}

// ---- Adding ------------------------------------------------------------------

int CCallLogModel::AddLog(const CallLogAddItemData& data) {
  if (kolbrin_GetConfigInt("HistorySavedSwitch") != 1) return -1;
  if (data.m_nType < CALL_LOG_TYPE_OUTGOING || data.m_nType > CALL_LOG_TYPE_FORWARDED) return -1;
  if (data.m_nType == CALL_LOG_TYPE_MISSED) {
    std::string full = data.m_strLocalSipName + "@" + data.m_strLocalSipServer;
    CAccount* account = CAccountManager::GetInstance().GetAccountByFullName(full.c_str());
    // Only an account that is found and has saving of missed calls turned off blocks the entry; a
    // missed call with no matching account is still logged.
    if (account != nullptr && !account->IsSaveMissCallLog()) return -1;
  }

  // The contacts are asked before the history's lock is taken.
  ItemData item;
  item.m_strLocalSipName = CallLogXmlSafeText(data.m_strLocalSipName);
  item.m_strLocalSipServer = CallLogXmlSafeText(data.m_strLocalSipServer);
  item.m_strRemoteSipName = CallLogXmlSafeText(data.m_strRemoteSipName);
  item.m_strRemoteSipServer = CallLogXmlSafeText(data.m_strRemoteSipServer);
  // The contact is looked up by the cleaned number, the same text that is stored with the entry.
  item.m_strDisplayName = PartyName(item.m_strRemoteSipName, data.m_strRemoteDisplayName);
  item.m_strForwardToSipName = CallLogXmlSafeText(data.m_strForwardToSipName);
  item.m_strForwardToSipServer = CallLogXmlSafeText(data.m_strForwardToSipServer);
  item.m_strForwardName = PartyName(item.m_strForwardToSipName, data.m_strForwardToDisplayName);
  item.m_strKeyString = Sorvel_ToKeyString(item.m_strDisplayName);
  item.m_nType = data.m_nType;
  item.m_nBornTick = data.m_nBornTick;
  item.m_nDuration = data.m_nDuration;
  // Set for each type, but only missed and forwarded calls are counted below; MyForgetNewLocked
  // makes the same distinction when an entry goes.
  item.m_bNew = true;
  qyxTrace(3, "--Call log, to add log remote name(%s) forward to number(%s), forward to name(%s)",
           data.m_strRemoteDisplayName.c_str(), data.m_strForwardToSipName.c_str(),
           data.m_strForwardToDisplayName.c_str());
  qyxTrace(3, "--Call log: forwarder name is %s", item.m_strForwardName.c_str());

  Lock lock(m_mutex);
  int result = MyInsertLocked(item, true);
  // The counter rises after the insertion, which may have dropped an unseen entry of this type and
  // lowered it. With the list at its cap and each missed call unseen, one goes and one comes, so
  // the count stays at the cap.
  if (result == 0) {
    if (item.m_nType == CALL_LOG_TYPE_MISSED) ++m_nMissedCount;
    if (item.m_nType == CALL_LOG_TYPE_FORWARDED) ++m_nForwardedCount;
    MyCheckStatusLocked(item.m_nType);
  }
  return result;
}

// One pass finds the place for the item and trims its type to the cap. The item goes before the
// first older entry, which keeps the list sorted by falling m_nBornTick; entries with the same
// tick stay ahead of it, so a load keeps their file order.
int CCallLogModel::MyInsertLocked(const ItemData& item, bool fromAdd) {
  std::unique_ptr<ItemData> copy;
  try {
    // The copy is made before the list is touched, so running out of memory here leaves the
    // history unchanged.
    copy.reset(new ItemData(item));
  } catch (const std::bad_alloc&) {
    qyxTrace(1, "--Call log: no memory for a new entry");
    return -1;
  }
  int sameType = 0;
  EntryList::iterator before = m_listEntry.end();
  bool found = false;
  for (EntryList::iterator it = m_listEntry.begin(); it != m_listEntry.end();) {
    // Room is made for the new item: with a cap of 3, the two newest entries of its type stay, the
    // third and later ones are erased, and the insertion brings the type back to 3. Other types
    // are not counted.
    if ((*it)->m_nType == item.m_nType && ++sameType > kCallLogMaxPerType - 1) {
      // Must come before the erase, because it reads the entry to lower the unseen count.
      MyForgetNewLocked(**it);
      it = m_listEntry.erase(it);
      continue;
    }
    if (!found && (*it)->m_nBornTick < item.m_nBornTick) {
      // An entry erased by the cap skips this step, so the remembered position stays valid;
      // erasing other list elements does not disturb it.
      before = it;
      found = true;
    }
    ++it;
  }
  m_listEntry.insert(before, std::move(copy));
  if (fromAdd) MySetDirtyLocked();
  return 0;
}

// ---- Dirty flag, save timer, status ------------------------------------------

void CCallLogModel::MySetDirtyLocked() {
  // Both the change count and the cache reset come before the early return. SaveToFile compares
  // the count to notice changes made while it writes, and the search cache holds pointers to
  // entries that may just have been erased.
  ++m_nChanges;
  if (m_pSearchHelper) m_pSearchHelper->ResetKey();
  // While the history is dirty the timer is left alone, so a run of changes does not keep pushing
  // the save back.
  if (m_bDirty) return;
  m_bDirty = true;
  if (!timerSetThreadTimer(kCallLogSaveTimerId, kCallLogSavePeriodMs))
    qyxTrace(1, "--Call log: cannot arm the save timer on this thread");
}

// Publishes the counters as they stand, so call it after changing them. Three unseen missed calls
// show "3 Missed"; a count of 0 takes the notice down. Outgoing and received types match neither
// block, and only missed calls touch the backlight.
void CCallLogModel::MyCheckStatusLocked(int type) {
  if (type == CALL_LOG_TYPE_MISSED || type == CALL_LOG_TYPE_ALL) {
    qyxTrace(3, "Current missed call count: %d", m_nMissedCount);
    if (m_nMissedCount > 0) {
      Sorvel_AddStatus(CALLLOG_STATUS_MISSED, Ressic_FormatString("%d Missed", m_nMissedCount));
      backlight_RegisterEvent(CALLLOG_BACKLIGHT_EVENT, true);
      tuvane_PostEvent(CALLLOG_LED_MISSED, true);
    } else {
      Sorvel_RemoveStatus(CALLLOG_STATUS_MISSED);
      backlight_RegisterEvent(CALLLOG_BACKLIGHT_EVENT, false);
      tuvane_PostEvent(CALLLOG_LED_MISSED, false);
    }
  }
  if (type == CALL_LOG_TYPE_FORWARDED || type == CALL_LOG_TYPE_ALL) {
    qyxTrace(3, "Current forwarded call count: %d", m_nForwardedCount);
    if (m_nForwardedCount > 0) {
      Sorvel_AddStatus(CALLLOG_STATUS_FORWARDED, Ressic_FormatString("%d Forwarded", m_nForwardedCount));
      tuvane_PostEvent(CALLLOG_LED_FORWARDED, true);
    } else {
      Sorvel_RemoveStatus(CALLLOG_STATUS_FORWARDED);
      tuvane_PostEvent(CALLLOG_LED_FORWARDED, false);
    }
  }
}

// Takes an entry that is about to go out of the unseen counts. The counts stop at 0. The caller
// refreshes the notices afterwards.
void CCallLogModel::MyForgetNewLocked(const ItemData& item) {
  if (!item.m_bNew) return;
  if (item.m_nType == CALL_LOG_TYPE_MISSED && m_nMissedCount > 0) --m_nMissedCount;
  if (item.m_nType == CALL_LOG_TYPE_FORWARDED && m_nForwardedCount > 0) --m_nForwardedCount;
}

// Clears the flags along with the counter, so a later removal of one of these entries does not
// lower the count again. The history is not marked dirty, since m_bNew is not saved.
void CCallLogModel::MyClearMissedLocked() {
  qyxTrace(3, "--Call log: begin to clear missed notify list.");
  for (auto& e : m_listEntry)
    if (e->m_nType == CALL_LOG_TYPE_MISSED) e->m_bNew = false;
  m_nMissedCount = 0;
  MyCheckStatusLocked(CALL_LOG_TYPE_MISSED);
}

void CCallLogModel::MyClearForwardedLocked() {
  qyxTrace(3, "--Call log: begin to clear forward notify list.");
  for (auto& e : m_listEntry)
    if (e->m_nType == CALL_LOG_TYPE_FORWARDED) e->m_bNew = false;
  m_nForwardedCount = 0;
  MyCheckStatusLocked(CALL_LOG_TYPE_FORWARDED);
}

// Returns 1 only when the file was written; 0 means either nothing to save or a failed write,
// which IsDirty tells apart. The text and the change count are taken together under the lock, so
// the count belongs to exactly the text being written.
int CCallLogModel::SaveToFile() {
  std::string text;
  unsigned changes = 0;
  {
    Lock lock(m_mutex);
    if (!m_bDirty) return 0;
    timerKillThreadTimer(kCallLogSaveTimerId);
    qyxTrace(3, "--Call log: save call log file begin.");
    text = CallLogFileText(m_listEntry);
    changes = m_nChanges;
  }
  // The file is written outside the lock, so a search need not wait for the
  // disk; changes come only from the GUI thread, which is writing here.
  bool written = qyx::WriteFileAtomic(CallLogFilePath(), text.data(), text.size());
  Lock lock(m_mutex);
  if (!written) {
    qyxTrace(1, "--Call log: cannot write the call log file, retrying in %d ms", kCallLogSavePeriodMs);
    // The dirty flag is still set, so MySetDirtyLocked would return before arming the timer.
    // Without this line a failed save would not be tried again by timer.
    timerSetThreadTimer(kCallLogSaveTimerId, kCallLogSavePeriodMs);
    return 0;
  }
  qyxTrace(3, "--Call log: save call log file end.");
  // An unchanged count means the file holds the present state. Otherwise the flag stays set and
  // the timer is armed here, because the change made during the write found the history already
  // dirty and armed nothing.
  if (changes == m_nChanges)
    m_bDirty = false;
  else
    timerSetThreadTimer(kCallLogSaveTimerId, kCallLogSavePeriodMs);
  return 1;
}

int CCallLogModel::HandleTimeoutMessage(const QYX_MsgQueueHelper::msgObject& msg) {
  if (msg.message != TM_THREAD_TIMER || msg.wParam != kCallLogSaveTimerId) return 0;
  int result = SaveToFile();
  // A result of 0 with a clean history means there was nothing to save. SaveToFile leaves the
  // timer running in that case, so it is stopped here; after a failed write it must stay armed.
  if (result == 0 && !IsDirty()) timerKillThreadTimer(kCallLogSaveTimerId);
  return result;
}

bool CCallLogModel::IsDirty() const {
  Lock lock(m_mutex);
  return m_bDirty;
}

int CCallLogModel::GetMissedCount() const {
  Lock lock(m_mutex);
  return m_nMissedCount;
}

int CCallLogModel::GetForwardedCount() const {
  Lock lock(m_mutex);
  return m_nForwardedCount;
}

int CCallLogModel::GetEntryCount() const {
  Lock lock(m_mutex);
  return static_cast<int>(m_listEntry.size());
}

// ---- Lists and details -------------------------------------------------------

int CCallLogModel::GetLogListByType(CallLogSimpleListData* list, int type) {
  qyxTrace(3, "--Call log, get %d log list.", type);
  if (list == nullptr || !MyTypeInRange(type)) return 0;
  int from = 0, to = 0;
  // The window is worked out against the cap, not the actual number of rows, so it may reach past
  // the last row; the loop then simply finds fewer.
  if (!Ressic_GetFromAndToIndex(&from, &to, list->m_nIndexFrom, list->m_nCountToGet, kCallLogMaxPerType))
    return 0;
  Lock lock(m_mutex);
  int n = 0;
  for (const auto& e : m_listEntry) {
    if (!MyTypeMatches(type, e->m_nType)) continue;
    if (n >= from && n < to) {
      CallLogSimpleData row;
      row.m_strDisplayName = ShownName(*e);
      row.m_strTime = Setting_CallLogTime2String(e->m_nBornTick, " ");
      row.m_nType = e->m_nType;
      list->m_listData.push_back(row);
    }
    // Counts matching entries outside the window too, because the final value is reported as the
    // total for paging.
    ++n;
  }
  list->m_nTotalCount = n;
  if (type == CALL_LOG_TYPE_MISSED || type == CALL_LOG_TYPE_ALL) MyClearMissedLocked();
  if (type == CALL_LOG_TYPE_FORWARDED || type == CALL_LOG_TYPE_ALL) MyClearForwardedLocked();
  return 1;
}

// index counts only entries that match type, newest first, as in GetLogListByType. The entry is
// copied under the lock, since it could be erased once the lock is released. Reading the details
// does not mark the call as seen.
int CCallLogModel::GetLogDetailByIndex(CallLogDetailData* detail, int type, int index) {
  if (detail == nullptr || !MyTypeInRange(type) || index < 0) return 0;
  ItemData entry;
  {
    Lock lock(m_mutex);
    int n = 0;
    bool found = false;
    for (const auto& e : m_listEntry) {
      if (!MyTypeMatches(type, e->m_nType)) continue;
      if (n++ == index) {
        entry = *e;
        found = true;
        break;
      }
    }
    if (!found) return 0;
  }
  // The contacts and the settings are asked outside the lock.
  detail->m_strDisplayName = entry.m_strDisplayName;
  detail->m_strNumber = entry.m_strRemoteSipName;
  detail->m_strServer = entry.m_strRemoteSipServer;
  detail->m_strTime = Setting_Time2String(entry.m_nBornTick, " ");
  detail->m_strDuration = DurationText(entry.m_nDuration);
  detail->m_strImagePath = Directory_GetContactImageByNumber(entry.m_strRemoteSipName.c_str(), "");
  detail->m_nType = entry.m_nType;
  return 1;
}

// The list is newest first, so the first entry that is not outgoing is the latest incoming one.
// Missed and forwarded calls count as well, and m_bNew is not looked at.
std::string CCallLogModel::GetLastNewInCall() const {
  Lock lock(m_mutex);
  for (const auto& e : m_listEntry)
    if (e->m_nType != CALL_LOG_TYPE_OUTGOING) return e->m_strRemoteSipName;
  return std::string();
}

std::string CCallLogModel::GetLastOutCall() const {
  Lock lock(m_mutex);
  for (const auto& e : m_listEntry)
    if (e->m_nType == CALL_LOG_TYPE_OUTGOING) return e->m_strRemoteSipName;
  return std::string();
}

// Goes back past outgoing calls whose account is gone or unusable until one can be used, so the
// account may belong to an older call than the one GetLastOutCall reports. -1 if there is none.
int CCallLogModel::GetLastOutCallAccounId() const {
  Lock lock(m_mutex);
  for (const auto& e : m_listEntry) {
    if (e->m_nType != CALL_LOG_TYPE_OUTGOING) continue;
    CAccount* account = CAccountManager::GetInstance().GetAccountBySIPName(e->m_strLocalSipName.c_str());
    if (account != nullptr && account->IsAccountUsable()) return account->GetAccountId();
  }
  return -1;
}

std::string CCallLogModel::GetImagePathByType(int type) const {
  const char* icon = nullptr;
  switch (type) {
    case CALL_LOG_TYPE_OUTGOING:
      icon = "general_outgoing.png";
      break;
    case CALL_LOG_TYPE_MISSED:
      icon = "general_missed.png";
      break;
    case CALL_LOG_TYPE_RECEIVED:
      icon = "general_recieved.png";
      break;
    case CALL_LOG_TYPE_FORWARDED:
      icon = "general_forwarded.png";
      break;
    // CALL_LOG_TYPE_ALL ends up here too: a mixed list has no icon of its own.
    default:
      return std::string();
  }
  return std::string("/phone/resource/default/") + icon;
}

// ---- Searches ----------------------------------------------------------------

int CCallLogModel::Search(CallLogSearchListData* list, const std::string& key) {
  Lock lock(m_mutex);
  return m_pSearchHelper ? m_pSearchHelper->Search(list, key) : 0;
}

int CCallLogModel::SearchRecentOutCall(CallLogSearchListData* list) {
  Lock lock(m_mutex);
  return m_pSearchHelper ? m_pSearchHelper->SearchRecentOutCall(list) : 0;
}

int CCallLogModel::SearchRecentOutCall(SuperSearchListData* list) {
  Lock lock(m_mutex);
  return m_pSearchHelper ? m_pSearchHelper->SearchRecentOutCall(list) : 0;
}

// ---- Removal -----------------------------------------------------------------

int CCallLogModel::RemoveLog(int type, int index) {
  if (!MyTypeInRange(type) || index < 0) return 0;
  Lock lock(m_mutex);
  int n = 0;
  for (EntryList::iterator it = m_listEntry.begin(); it != m_listEntry.end(); ++it) {
    if (!MyTypeMatches(type, (*it)->m_nType)) continue;
    if (n++ != index) continue;
    MyForgetNewLocked(**it);
    MyCheckStatusLocked(type);
    m_listEntry.erase(it);
    MySetDirtyLocked();
    return 1;
  }
  return 0;
}

// Indexes refer to the rows as they were before the call. Returns 1 for a valid type even if no
// index matched.
int CCallLogModel::RemoveLogList(int type, const std::list<int>& indexes) {
  if (!MyTypeInRange(type)) return 0;
  std::list<int> left;
  for (int i : indexes)
    if (i >= 0) left.push_back(i);
  Lock lock(m_mutex);
  bool removed = false;
  int n = 0;
  for (EntryList::iterator it = m_listEntry.begin(); it != m_listEntry.end() && !left.empty();) {
    if (!MyTypeMatches(type, (*it)->m_nType)) {
      ++it;
      continue;
    }
    // Removed rows are counted too, so the numbering does not shift: indexes 1 and 2 on rows A B C
    // D remove B and C.
    int position = n++;
    if (std::find(left.begin(), left.end(), position) == left.end()) {
      ++it;
      continue;
    }
    // Drops repeated indexes of the same row as well, which lets the loop stop as soon as the last
    // wanted row is gone.
    left.remove(position);
    MyForgetNewLocked(**it);
    it = m_listEntry.erase(it);
    removed = true;
  }
  MyCheckStatusLocked(type);
  if (removed) MySetDirtyLocked();
  return 1;
}

// Entries are erased without lowering the counters one by one; the clearing calls below set them
// to 0 and take the notices down. The history is marked dirty even if nothing matched.
int CCallLogModel::RemoveAllLogs(int type) {
  if (!MyTypeInRange(type)) return 0;
  Lock lock(m_mutex);
  for (EntryList::iterator it = m_listEntry.begin(); it != m_listEntry.end();) {
    if (MyTypeMatches(type, (*it)->m_nType))
      it = m_listEntry.erase(it);
    else
      ++it;
  }
  if (type == CALL_LOG_TYPE_MISSED || type == CALL_LOG_TYPE_ALL) MyClearMissedLocked();
  if (type == CALL_LOG_TYPE_FORWARDED || type == CALL_LOG_TYPE_ALL) MyClearForwardedLocked();
  MySetDirtyLocked();
  return 1;
}

// ---- Renaming ----------------------------------------------------------------
// A new display name also gets its key string, so a digit search finds the
// entry under the name it shows.

int CCallLogModel::UpdateLog(const CallLogUpdateData& data) {
  std::vector<std::string> numbers;
  // Cleaned in the same way as the stored numbers, otherwise a number with a control character
  // would not match its own entry.
  for (const std::string* n : {&data.m_strNumber1, &data.m_strNumber2, &data.m_strNumber3})
    if (!n->empty()) numbers.push_back(CallLogXmlSafeText(*n));
  if (numbers.empty()) return 1;
  const std::string name = CallLogXmlSafeText(data.m_strDisplayName);
  auto listed = [&numbers](const std::string& number) {
    return std::find(numbers.begin(), numbers.end(), number) != numbers.end();
  };
  Lock lock(m_mutex);
  bool changed = false;
  for (auto& e : m_listEntry) {
    if (listed(e->m_strRemoteSipName)) {
      std::string shown = name.empty() ? e->m_strRemoteSipName : name;
      if (shown != e->m_strDisplayName) {
        e->m_strDisplayName = shown;
        e->m_strKeyString = Sorvel_ToKeyString(shown);
        changed = true;
      }
    }
    // The forward name is neither saved nor searched, so changing it alone does not set changed.
    if (e->m_nType == CALL_LOG_TYPE_FORWARDED && !e->m_strForwardToSipName.empty() &&
        listed(e->m_strForwardToSipName))
      e->m_strForwardName = name.empty() ? e->m_strForwardToSipName : name;
  }
  if (changed) MySetDirtyLocked();
  return 1;
}

// Replaces the names with the plain numbers and derives the key strings again. A history with
// entries is marked dirty even when the names were already the numbers.
int CCallLogModel::ResetLogContactName() {
  Lock lock(m_mutex);
  for (auto& e : m_listEntry) {
    if (e->m_strDisplayName != e->m_strRemoteSipName) {
      e->m_strDisplayName = e->m_strRemoteSipName;
      e->m_strKeyString = Sorvel_ToKeyString(e->m_strDisplayName);
    }
    if (e->m_nType == CALL_LOG_TYPE_FORWARDED) e->m_strForwardName = e->m_strForwardToSipName;
  }
  if (!m_listEntry.empty()) MySetDirtyLocked();
  qyxTrace(3, "CCallLogModel::ResetLogContactName: -------- bDirty = %d", m_bDirty ? 1 : 0);
  return 1;
}

// Unlike UpdateLog, an empty name is stored as it is; ShownName and the search then show the
// number instead. The map lets the list be walked once, however many pairs there are.
void CCallLogModel::UpdateDispName(const std::list<SuperSearchItemData>& pairs) {
  qyxTrace(3, "CCallLogModel::UpdateDispName update begin");
  // A later pair of the same number wins, as when the pairs are applied in
  // order.
  std::unordered_map<std::string, std::string> names;
  for (const SuperSearchItemData& p : pairs)
    if (!p.m_strNumber.empty())
      names[CallLogXmlSafeText(p.m_strNumber)] = CallLogXmlSafeText(p.m_strDisplayName);
  Lock lock(m_mutex);
  bool changed = false;
  for (auto& e : m_listEntry) {
    auto hit = names.find(e->m_strRemoteSipName);
    if (hit != names.end() && hit->second != e->m_strDisplayName) {
      e->m_strDisplayName = hit->second;
      e->m_strKeyString = Sorvel_ToKeyString(hit->second);
      changed = true;
    }
    if (!e->m_strForwardToSipName.empty()) {
      auto fwd = names.find(e->m_strForwardToSipName);
      if (fwd != names.end()) e->m_strForwardName = fwd->second;
    }
  }
  if (changed) MySetDirtyLocked();
  qyxTrace(3, "CCallLogModel::UpdateDispName update end");
}

// ---- Notices and acknowledgements ------------------------------------------

int CCallLogModel::GetMissedNotifyList(MissedNotifyListData* list) {
  qyxTrace(3, "--Call log: begin to get missed notify list");
  if (list == nullptr) return 0;
  Lock lock(m_mutex);
  int added = 0;
  for (const auto& e : m_listEntry) {
    if (e->m_nType != CALL_LOG_TYPE_MISSED || !e->m_bNew) continue;
    std::string name = ShownName(*e);
    auto row = std::find_if(list->m_listData.begin(), list->m_listData.end(),
                            [&name](const MissedCallData& r) { return r.m_strName == name; });
    if (row == list->m_listData.end()) {
      // Goes on instead of stopping, so that older calls still count towards rows already in the
      // list once the limit on new rows is reached.
      if (added >= kCallLogMaxNoticeRows) continue;
      MissedCallData r;
      r.m_strName = name;
      r.m_strNumber = e->m_strRemoteSipName;
      list->m_listData.push_back(r);
      ++added;
      row = std::prev(list->m_listData.end());
    }
    ++row->m_nCount;
  }
  qyxTrace(3, "--Call log: get missed count is %d", static_cast<int>(list->m_listData.size()));
  return 1;
}

// Works like GetMissedNotifyList for forwarded calls.
int CCallLogModel::GetForwardedNotifyList(ForwardedNotifyList* list) {
  qyxTrace(3, "--Call log: begin to get forwarded notify list");
  if (list == nullptr) return 0;
  Lock lock(m_mutex);
  int added = 0;
  for (const auto& e : m_listEntry) {
    if (e->m_nType != CALL_LOG_TYPE_FORWARDED || !e->m_bNew) continue;
    std::string name = ShownName(*e);
    auto row = std::find_if(list->m_listData.begin(), list->m_listData.end(),
                            [&name](const ForwardedCallData& r) { return r.m_strName == name; });
    if (row == list->m_listData.end()) {
      if (added >= kCallLogMaxNoticeRows) continue;
      ForwardedCallData r;
      r.m_strName = name;
      // Set only when the row is created, so it tells where the newest of the grouped calls went;
      // older calls from the same name only raise the count.
      r.m_strForwardToName = e->m_strForwardName.empty() ? e->m_strForwardToSipName : e->m_strForwardName;
      r.m_strNumber = e->m_strRemoteSipName;
      list->m_listData.push_back(r);
      ++added;
      row = std::prev(list->m_listData.end());
    }
    ++row->m_nCount;
  }
  qyxTrace(3, "--Call log: get forwarded count is %d", static_cast<int>(list->m_listData.size()));
  return 1;
}

// Acknowledges the unseen missed calls from one number, which must equal the stored number
// exactly. The notice is refreshed once after the loop, with the final count.
void CCallLogModel::RemoveMissedDirtyByNumber(const std::string& number) {
  Lock lock(m_mutex);
  for (auto& e : m_listEntry) {
    if (e->m_nType != CALL_LOG_TYPE_MISSED || !e->m_bNew || e->m_strRemoteSipName != number) continue;
    e->m_bNew = false;
    if (m_nMissedCount > 0) --m_nMissedCount;
  }
  MyCheckStatusLocked(CALL_LOG_TYPE_MISSED);
}

// The counterpart for forwarded calls. As the seen mark is not part of the file, neither method
// marks the history dirty.
void CCallLogModel::RemoveForwardDirtyByNumber(const std::string& number) {
  Lock lock(m_mutex);
  for (auto& e : m_listEntry) {
    if (e->m_nType != CALL_LOG_TYPE_FORWARDED || !e->m_bNew || e->m_strRemoteSipName != number) continue;
    e->m_bNew = false;
    if (m_nForwardedCount > 0) --m_nForwardedCount;
  }
  MyCheckStatusLocked(CALL_LOG_TYPE_FORWARDED);
}

}  // namespace NS_CALLLOG
