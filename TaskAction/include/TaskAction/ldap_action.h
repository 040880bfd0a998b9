#pragma once
// LDAP search action (request type 3, run on the worker "ThreadPostLDAP", so
// searches never run in parallel). It knows nothing of the directory: the
// LDAP client finds the server, the credentials, the base, the filters and
// the attributes itself. The action binds, sends the key, turns the client's
// records into name and number pairs (sorted on request) and unbinds.
//
// Result codes: 0 success (an empty list when nothing matched); 55 no
// binding could be made; 56 empty key; 57 key of 50 characters or more, or
// the search request failed; 59 no result within the 15-second wait; 60 a
// write was requested. The list is empty after any failure.
//
// A failed search on the connection (57 from the client, or 59) also drops
// the binding, so that the next search connects again instead of reusing a
// connection that may have died. A rejected key (56, 57 for its length)
// keeps it.
#include <list>
#include <string>

#include "TaskAction/taskaction.h"

namespace NS_TA {

struct LDAPITEMINFO {
  std::string name;
  std::string number;

  // By name, then by number (byte-wise).
  static bool CompareItem(const LDAPITEMINFO& a, const LDAPITEMINFO& b);
};

class CLdapAction : public CTaskAction {
 public:
  // Longest key accepted is one character less.
  static constexpr int kMaxKeyLength = 50;
  // Seconds the search result is waited for.
  static constexpr int kResultWaitSeconds = 15;

  CLdapAction();
  ~CLdapAction() override;

  // IsRead() ? Read() : Write()
  bool Exec() override;
  // The search; see the codes above.
  bool Read();
  // Writing to the directory is not supported: 60, false.
  bool Write();

  // MyBind() / MyUnBind().
  bool Init();
  bool Final();
  // Binds when not bound; the bound flag.
  bool MyBind();
  // Unbinds when bound; the bound flag afterwards (false once unbound).
  bool MyUnBind();

  void SetNumber(const std::string& key) {
    if (m_strNumber != key) m_strNumber = key;
  }
  const std::string& GetNumber() const { return m_strNumber; }
  void SetSort(bool sort) {
    if (m_bSort != sort) m_bSort = sort;
  }
  bool IsSort() const { return m_bSort; }

  // The model's window; the search does not use them.
  void SetFromIndex(int index) {
    if (m_nFromIndex != index) m_nFromIndex = index;
  }
  int GetFromIndex() const { return m_nFromIndex; }
  void SetCountToGet(int count) {
    if (m_nCountToGet != count) m_nCountToGet = count;
  }
  int GetCountToGet() const { return m_nCountToGet; }
  void SetTotalCount(int count) {
    if (m_nTotalCount != count) m_nTotalCount = count;
  }
  int GetTotalCount() const { return m_nTotalCount; }

  // The pairs of the last successful search.
  std::list<LDAPITEMINFO>& GetDataList() { return m_listData; }
  const std::list<LDAPITEMINFO>& GetDataList() const { return m_listData; }

  bool IsBound() const { return m_bBound; }

 private:
  int m_nLdapHandle = 0;
  std::list<LDAPITEMINFO> m_listData;
  std::string m_strNumber;
  bool m_bSort = false;
  bool m_bBound = false;
  int m_nMsgId = 0;
  int m_nFromIndex = 0;
  int m_nCountToGet = 0;
  int m_nTotalCount = 0;
};

}  // namespace NS_TA

extern "C" {

// A new LDAP action holding one reference, made by the factory (its last
// release deletes it); null on failure.
NS_TA::CLdapAction* TaskAction_CreateLdapAction();
// Drops one reference; the remaining count, 0 for null.
int TaskAction_DestroyLdapAction(void* action);

}  // extern "C"
