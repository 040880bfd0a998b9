/*
 * Looks up directory records by a number key and keeps them in a list. Each Read is a full round:
 * bind, send the search, wait for the result, copy the records, free them and unbind. The handle,
 * the message id and the bound flag tie these steps together and are reset between rounds. Two C
 * functions create and release the object.
 */
#include "TaskAction/ldap_action.h"

#include <sys/time.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "ldapclient/ldapclient.h"
#include "qyx/trace.h"

namespace NS_TA {

// Orders by name, then by number. Both compare as text, so for equal names "10" comes before "9".
bool LDAPITEMINFO::CompareItem(const LDAPITEMINFO& a, const LDAPITEMINFO& b) {
  if (a.name < b.name) return true;
  if (b.name < a.name) return false;
  return a.number < b.number;
}

CLdapAction::CLdapAction() { SetRequestType(TA_REQUEST_LDAP); }

CLdapAction::~CLdapAction() { Final(); }

bool CLdapAction::Exec() { return IsRead() ? Read() : Write(); }

bool CLdapAction::Init() { return MyBind(); }

bool CLdapAction::Final() { return MyUnBind(); }

bool CLdapAction::MyBind() {
  // A binding whose handle is gone (an unbind the client refused) is no
  // binding: connect again rather than fail every later search.
  if (!m_bBound || m_nLdapHandle == 0) {
    m_nLdapHandle = 0;
    quorvex_ldap_bind(&m_nLdapHandle);
    m_bBound = m_nLdapHandle != 0;
  }
  return m_bBound;
}

// A result of 0 from the client's unbind call means unbound, whereas 0 from its search and result
// calls means failure. The return value is the flag itself, so true says the binding was not given
// up. The handle is cleared in both cases, which makes MyBind connect again.
bool CLdapAction::MyUnBind() {
  if (m_bBound && m_nLdapHandle != 0) {
    m_bBound = quorvex_ldap_ubind(&m_nLdapHandle) != 0;
  }
  m_nLdapHandle = 0;
  m_nMsgId = 0;
  return m_bBound;
}

bool CLdapAction::Read() {
  Init();
  // Cleared before the checks, so a failed search does not leave the records of the previous one.
  m_listData.clear();

  if (!m_bBound || m_nLdapHandle == 0) {
    qyxTrace(1, "--TaskAction: ldap search not bound");
    SetTaskActionErrorType(TA_LDAP_NOT_BOUND);
    return false;
  }
  if (m_strNumber.empty()) {
    qyxTrace(1, "--TaskAction: ldap search key is empty");
    SetTaskActionErrorType(TA_LDAP_KEY_EMPTY);
    return false;
  }
  // The key must be shorter than the buffer, so that at least one zero byte from the memset
  // remains as its end.
  if (m_strNumber.size() >= static_cast<std::size_t>(kMaxKeyLength)) {
    qyxTrace(1, "--TaskAction: ldap search key of %zu characters is too long", m_strNumber.size());
    SetTaskActionErrorType(TA_LDAP_SEARCH_FAILED);
    return false;
  }

  char key[kMaxKeyLength];
  std::memset(key, 0, sizeof key);
  std::memcpy(key, m_strNumber.data(), m_strNumber.size());
  if (quorvex_ldap_search(&m_nLdapHandle, &m_nMsgId, key) == 0) {
    qyxTrace(1, "--TaskAction: ldap search request failed");
    SetTaskActionErrorType(TA_LDAP_SEARCH_FAILED);
    MyUnBind();  // the connection may be dead: bind afresh next time
    return false;
  }

  timeval wait;
  wait.tv_sec = kResultWaitSeconds;
  wait.tv_usec = 0;
  quorvex_ldap_record* first = nullptr;
  if (quorvex_ldap_result(&m_nLdapHandle, m_nMsgId, &wait, &first) == 0) {
    qyxTrace(1, "--TaskAction: ldap search result failed");
    SetTaskActionErrorType(TA_LDAP_RESULT_FAILED);
    MyUnBind();  // the connection may be dead: bind afresh next time
    return false;
  }

  SetTaskActionErrorType(TA_NO_ERROR);
  // No record is a success with an empty list. The fields are copied because the client's records
  // are freed right after the loop.
  for (const quorvex_ldap_record* rec = first; rec != nullptr; rec = rec->next) {
    LDAPITEMINFO item;
    // strnlen stops at the array's size, so a name that fills the array without a zero byte is not
    // read past its end.
    item.name.assign(rec->name, strnlen(rec->name, sizeof rec->name));
    item.number.assign(rec->number, strnlen(rec->number, sizeof rec->number));
    m_listData.push_back(item);
  }
  if (first != nullptr) quorvex_ldap_memfree(first);

  // std::list::sort is stable: equal records keep the client's order.
  if (m_bSort) m_listData.sort(&LDAPITEMINFO::CompareItem);

  qyxTrace(3, "--TaskAction: ldap search done, %zu record(s)", m_listData.size());
  MyUnBind();
  return true;
}

bool CLdapAction::Write() {
  SetTaskActionErrorType(TA_LDAP_WRITE_NOT_SUPPORTED);
  return false;
}

}  // namespace NS_TA

extern "C" {

// The exception is caught here so that C callers get a null pointer instead.
NS_TA::CLdapAction* TaskAction_CreateLdapAction() {
  try {
    return NS_TA::CreateObject<NS_TA::CLdapAction>();
  } catch (const std::bad_alloc&) {
    qyxTrace(1, "--TaskAction: no memory for an ldap action");
    return nullptr;
  }
}

int TaskAction_DestroyLdapAction(void* action) {
  if (action == nullptr) return 0;
  // The cast from void* is unchecked: the pointer must be the one the create function returned.
  return static_cast<NS_TA::CLdapAction*>(action)->Release();
}

}  // extern "C"
