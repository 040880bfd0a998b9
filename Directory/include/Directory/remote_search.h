#pragma once
// Searches over the downloaded remote phonebook entries.
//
// The key's first character picks the mode: a digit, '*' or '#' searches
// numbers (the asynchronous search also the names spelled on the keypad),
// anything else searches names; prefixes match without regard to ASCII case.
//
//  - CContactRemoteModel::SearchWithMultNumber / SearchWithOneNumber run on
//    the caller's thread over every downloaded entry, in the tree index's
//    order (neither document nor alphabetical order).
//  - CContactRemoteModel::GetContactNameByNumber finds the entry with exactly
//    that number (switched by "RemoteDirectorySearchSwtich").
//  - CContactRemoteModel::SearchAsync searches the current page and every
//    page below it (sorted pages, depth first) in a CContactRemoteSearchAction
//    (request type 8) on a general worker; the requester's callback gets the
//    result on the model's thread, in an action valid only during that call.
#include <list>
#include <string>
#include <vector>

#include "Directory/remote_items.h"
#include "TaskAction/taskaction.h"

// One hit.
struct RemoteSearchItemData {
  std::string m_strName;
  int m_nType = 0;                     // 1 menu, 2 entry; 0 in the synchronous searches
  std::vector<std::string> m_vNumber;  // the entry's order

  RemoteSearchItemData() = default;
  RemoteSearchItemData(const RemoteSearchItemData&) = default;
  RemoteSearchItemData& operator=(const RemoteSearchItemData&) = default;
  void Reset() {
    m_strName.clear();
    m_nType = 0;
    m_vNumber.clear();
  }
};

// A request (key and window, set by the caller) and its result (hits
// appended, total count set by the search).
struct RemoteSearchListData {
  std::list<RemoteSearchItemData> m_listData;
  std::string m_strKey;
  int m_nIndexFrom = 0;
  int m_nCountToGet = 0;  // 0: everything from the from index on
  int m_nTotalCount = 0;

  RemoteSearchListData() = default;
  RemoteSearchListData(const RemoteSearchListData&) = default;
  RemoteSearchListData& operator=(const RemoteSearchListData&) = default;
  void Reset() {
    m_listData.clear();
    m_strKey.clear();
    m_nIndexFrom = 0;
    m_nCountToGet = 0;
    m_nTotalCount = 0;
  }
};

namespace NS_DIRECTORY {

// Hit conversions; false for a null argument.
bool CRM2RSID(RemoteSearchItemData* hit, const ContactRemoteMenu* menu);
bool CRU2RSID(RemoteSearchItemData* hit, const ContactRemoteUnit* entry);

class CContactRemoteModel;

class CContactRemoteSearchHelper {
 public:
  enum { MODE_NONE = 0, MODE_NUMBER = 1, MODE_NAME = 2 };

  // The mode of a key: none for an empty one.
  static int ModeOfKey(const std::string& key);

  // Searches the page url and everything below it (under the model's tree
  // lock) into data: the hits of data's window and the number of matches.
  // False for a null record, an empty url, no model or a rejected window.
  bool SearchLocal(RemoteSearchListData* data, const std::string& url);

  int GetMode() const { return m_nMode; }

 private:
  // The number-mode match also tries the name typed on the keypad.
  bool MyIsMatched(const ContactRemoteUnit& unit, const std::string& key) const;

  int m_nMode = MODE_NONE;
};

class CContactRemoteSearchAction : public NS_TA::CTaskAction {
 public:
  CContactRemoteSearchAction();
  ~CContactRemoteSearchAction() override;

  bool Exec() override;

  void SetKey(const std::string& key);
  std::string GetKey() const;
  void SetFromIndex(int index);
  int GetFromIndex() const;
  void SetCountToGet(int count);
  int GetCountToGet() const;
  void SetTotalCount(int count);
  int GetTotalCount() const;
  // Replaces the hits with a copy of list.
  void SetResultList(const std::list<RemoteSearchItemData>& list);
  std::list<RemoteSearchItemData> GetResultList() const;
  RemoteSearchListData GetResultListData() const;

  void SetUrl(const std::string& url) { m_strUrl = url; }
  const std::string& GetUrl() const { return m_strUrl; }
  void SetSearchLocal(bool local) { m_bSearchLocal = local; }
  bool IsSearchLocal() const { return m_bSearchLocal; }

  bool Read();
  bool Write();

 private:
  RemoteSearchListData* m_pResult;
  CContactRemoteSearchHelper* m_pSearch;
  std::string m_strUrl;
  bool m_bSearchLocal = false;
};

}  // namespace NS_DIRECTORY

// A new search action holding one reference.
NS_DIRECTORY::CContactRemoteSearchAction* TaskAction_CreateRemoteContactSearchAction();
// Drops one reference (null: nothing).
void TaskAction_DestroyRemoteContactSearchAction(NS_DIRECTORY::CContactRemoteSearchAction* action);
