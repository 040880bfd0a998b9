#pragma once
// Local contact search: a key typed on the dial pad (digits, '*', '#': the
// numbers and the names spelled on the keypad) or with letters (the names)
// gives a page of the matching contacts of one group and the number of
// matches. The page and its request are the public record
// ContactGeneralSearchItemListData (Directory/contact_records.h).
//
// A full search asks the book's key index (contact_key_index.h) and walks
// the book only while that index is being caught up with a change.
//
// CContactGeneralSearchHelper keeps the matches of the last key as pointers
// into the book's contact list, so that a key grown by one character only
// filters them and the same key again only cuts another page. Those
// pointers are valid while the list is unchanged: the book empties every
// helper it made (ResetKey) under its guard whenever its contacts change,
// and a helper also drops matches found before the book's last write (the
// guard's write count), so a contact changed in place is never served from
// the cache in the moment between the change and that reset.
//
// Synchronous searches use the book's own helper on the caller's thread.
// Each asynchronous search is a new CLocalContactSearchAction (request type
// 5) holding its own key, window and result record; it runs on
// "ThreadLocalContactSearch" with the book's shared asynchronous helper, so
// the narrowing cache carries over from one keystroke to the next while no
// action is ever changed after it was queued.
//
// Locking: a search takes its helper's serving lock (one search at a time
// per helper), then the book's guard shared, then the helper's cache lock.
// ResetKey takes the cache lock only, so the book may call it while it holds
// its guard exclusively.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Directory/contact_general_model.h"
#include "Directory/contact_records.h"
#include "TaskAction/taskaction.h"
#include "contact_key_index.h"
#include "directory_services.h"

namespace NS_DIRECTORY {

class CContactGeneralSearchHelper : public ISearchCache {
 public:
  enum { MODE_NONE = 0, MODE_NUMBER = 1, MODE_NAME = 2 };

  // A helper searching this book (null: every search fails).
  explicit CContactGeneralSearchHelper(CContactGeneralModel* model);
  ~CContactGeneralSearchHelper() override;

  // Appends the page to result's rows (never clears them), sets its key
  // and total. An empty key empties the cache and leaves result untouched.
  bool Search(ContactGeneralSearchItemListData* result, int groupId, const std::string& key,
              bool multiNumber);
  // Empties the last key, the current key and the matches.
  void ResetKey() override;
  // The book is going away: later searches fail (waits for one running).
  void Detach();

  // Snapshot of the cache (tests and traces).
  std::string GetLastKey() const;
  int GetLastGroupId() const;
  int GetMode() const;
  // Full searches run so far (to tell a narrowing or copy step from a scan).
  int GetFullSearchCount() const;

 private:
  typedef CContactKeyIndex::Hit Match;

  bool MyReSearch(const CContactGeneralModel& model, ContactGeneralSearchItemListData* result, int group,
                  const std::string& k, bool multi);
  bool MySearchFromResult(const CContactGeneralModel& model, ContactGeneralSearchItemListData* result,
                          int group, const std::string& k, bool multi);
  bool MyCopyResult(const CContactGeneralModel& model, ContactGeneralSearchItemListData* result, int group,
                    const std::string& k, bool multi);
  void MyClearLocked();

  std::mutex m_serve;  // one search at a time; guards m_pModel
  CContactGeneralModel* m_pModel;
  mutable std::mutex m_cache;  // the fields below
  std::string m_strLastKey;
  std::string m_strCurrentKey;
  int m_nLastGroupId = -1;
  int m_nMode = MODE_NONE;
  int m_nFullSearches = 0;
  std::uint64_t m_nBookWrites = 0;  // the book's write count the matches belong to
  std::vector<Match> m_vecMatches;
  std::vector<std::uint64_t> m_vecScratch;  // the key index's marks, kept between searches
};

// Asynchronous local search (request type 5). One action per request.
class CLocalContactSearchAction : public NS_TA::CTaskAction {
 public:
  // Takes the book's shared asynchronous helper, when there is one.
  CLocalContactSearchAction();
  ~CLocalContactSearchAction() override;

  // Read() when it is a read, else Write().
  bool Exec() override;
  // On the worker: fills the result record (error 0), 70 when the search
  // fails, 40 without a helper or record.
  bool Read();
  // Never writes: error 46.
  bool Write();

  void SetSearchString(const std::string& key) { m_strSearch = key; }
  const std::string& GetSearchString() const { return m_strSearch; }
  void SetSearchGroupId(int id) { m_nGroupId = id; }
  int GetSearchGroupId() const { return m_nGroupId; }
  void SetSearchBeginIndex(int index) { m_nBeginIndex = index; }
  int GetSearchBeginIndex() const { return m_nBeginIndex; }
  void SetSearchCount(int count) { m_nCount = count; }
  int GetSearchCount() const { return m_nCount; }
  void SetShowMutlNumber(bool multi) { m_bMultiNumber = multi; }
  bool IsShowMutlNumber() const { return m_bMultiNumber; }
  // Drops the helper's cache.
  void ResetKey();

  // The result record: read it in the callback.
  ContactGeneralSearchItemListData* GetResult() { return m_pResult.get(); }
  const ContactGeneralSearchItemListData* GetResult() const { return m_pResult.get(); }
  // The helper this action searches with (null when the book has none).
  void SetSearchHelper(const std::shared_ptr<CContactGeneralSearchHelper>& helper) { m_pHelper = helper; }
  const std::shared_ptr<CContactGeneralSearchHelper>& GetSearchHelper() const { return m_pHelper; }

 private:
  std::shared_ptr<CContactGeneralSearchHelper> m_pHelper;
  std::unique_ptr<ContactGeneralSearchItemListData> m_pResult;
  std::string m_strSearch;
  int m_nGroupId = -1;
  int m_nBeginIndex = 0;
  int m_nCount = 0;
  bool m_bMultiNumber = false;
};

// The search caches of the book: the default ISearchCacheProvider (used
// when no other is installed with SetSearchCacheProvider).
class CLocalSearchProvider : public ISearchCacheProvider {
 public:
  static CLocalSearchProvider* GetInstance();

  ISearchCache* CreateSearchHelper() override;
  void DestroySearchHelper(ISearchCache* helper) override;
  ISearchCache* CreateSearchAction() override;
  void DestroySearchAction(ISearchCache* action) override;

  // Shared ownership of a helper made here (null for any other cache).
  std::shared_ptr<CContactGeneralSearchHelper> Share(ISearchCache* cache) const;
  // The book's asynchronous helper, null when there is no book.
  std::shared_ptr<CContactGeneralSearchHelper> AsyncHelper() const;

 private:
  CLocalSearchProvider() = default;
  ISearchCache* MyCreate(bool async);
  void MyDestroy(ISearchCache* cache);

  mutable std::mutex m_lock;
  std::vector<std::shared_ptr<CContactGeneralSearchHelper>> m_helpers;
  std::shared_ptr<CContactGeneralSearchHelper> m_async;
};

}  // namespace NS_DIRECTORY

extern "C" {
// A new search action holding one reference (created flag set).
NS_DIRECTORY::CLocalContactSearchAction* TaskAction_CreateLocalContactSearchAction();
// Drops that reference; null is accepted. The remaining count, 0 for null.
int TaskAction_DestroyLocalContactSearchAction(void* action);
}
