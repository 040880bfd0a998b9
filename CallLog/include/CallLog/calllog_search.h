#pragma once
// Searches over the local call history: the entries that begin with what the
// user typed (dial screen and unified search), and the numbers called most
// (the recent-outgoing lists shown for an empty search).
//
// Keys are converted with Ressic_StringConvert kind 1 (ASCII lower case).
// A key whose first character is a digit, '*' or '#' searches numbers: an
// entry matches when its number, or its display name in keypad digits,
// begins with the key. Any other key searches display names. The result
// holds each (display name, number) pair once, sorted by display name, then
// number. The last result is kept: a key that only grows narrows it, the same
// key copies it, any other key searches again; every change of the history
// empties it (the model calls ResetKey).
//
// Every public operation holds the model's lock, so the unified search may
// call from its worker while the GUI thread changes the history.
//
// Empty results succeed: no match, or no outgoing call, answers 1 with a
// total of 0. A window past the end of a non-empty result is refused (0).
#include <string>
#include <vector>

#include "CallLog/calllog_model.h"
#include "shared/calllog_records.h"

namespace NS_CALLLOG {

// A counter of the recent-outgoing lists.
struct stTemp {
  std::string m_strName;
  std::string m_strNumber;
  int m_nCount;

  stTemp() : m_nCount(0) {}
  void Reset() {
    m_strName.clear();
    m_strNumber.clear();
    m_nCount = 0;
  }
  // Sort order: higher counts first; a missing counter last.
  static bool CompareCal(const stTemp* a, const stTemp* b) {
    return a != nullptr && (b == nullptr || b->m_nCount < a->m_nCount);
  }
};

class CCallLogSearchHelper {
 public:
  // Search modes.
  enum { MODE_NONE = 0, MODE_NUMBER = 1, MODE_NAME = 2 };

  explicit CCallLogSearchHelper(const CCallLogModel* model);
  CCallLogSearchHelper(const CCallLogSearchHelper&) = delete;
  CCallLogSearchHelper& operator=(const CCallLogSearchHelper&) = delete;

  // The rows of the window of the key's result appended, the result's size
  // as total: 1. An empty key empties the kept result: 0. 0 also for a null
  // list and a refused window.
  int Search(CallLogSearchListData* list, const std::string& key);
  // Recent outgoing numbers, most called first, equal counts by latest
  // call: the window's rows and the number of numbers as total.
  int SearchRecentOutCall(CallLogSearchListData* list);
  // The unified search's form: at most 10 rows (the window is taken over a
  // fixed total of 10 and ends at the number of numbers); that end as total.
  int SearchRecentOutCall(SuperSearchListData* list);
  // Forgets the kept result.
  void ResetKey();

  // For tests: the kept key and mode, and how many entries the last Search
  // compared with its key (the history's size for a new search, the kept
  // result's size when it narrowed, 0 when it copied).
  std::string GetLastKey() const;
  int GetMode() const;
  int GetLastScanned() const;

 private:
  typedef CCallLogModel::ItemData Entry;

  bool MyMatches(const Entry& e, const std::string& key) const;
  int MyCopy(CallLogSearchListData* list) const;
  int MyNarrow(CallLogSearchListData* list, const std::string& key);
  int MyFullSearch(CallLogSearchListData* list, const std::string& key);
  void MyInsert(const Entry* e);
  void MyCountRecent(std::vector<stTemp>* counters) const;

  const CCallLogModel* m_pModel;
  std::vector<const Entry*> m_vecCache;  // sorted, no repeated pair
  std::string m_strLastKey;
  int m_nMode;
  int m_nLastScanned;
};

}  // namespace NS_CALLLOG
