#pragma once
// Records the call history and the unified search exchange with their
// callers: rows of the call-history lists, one call in full, the rows of the
// missed and forwarded notices, search and recent-call rows, the unified
// search's result page and the description of a finished call.
//
// Plain value types of standard strings and ints. The caller owns every
// record; the libraries append rows and write totals, never keep a pointer to
// a record and never clear rows the caller left in a list.
//
// Paging window of the list records: the caller sets the from index and the
// count (0: every row from the index on); the library delivers only the rows
// of its own sequence inside that window and writes the total of its own
// sequence.
#include <list>
#include <string>

// Call types carried by call entries and list requests; 0 in a list, detail
// or removal request stands for every type.
enum {
  CALL_LOG_TYPE_ALL = 0,
  CALL_LOG_TYPE_OUTGOING = 1,
  CALL_LOG_TYPE_MISSED = 2,
  CALL_LOG_TYPE_RECEIVED = 3,
  CALL_LOG_TYPE_FORWARDED = 4,
};

// One row of a call-history list.
struct CallLogSimpleData {
  std::string m_strDisplayName;  // the name shown; the number when there is none
  std::string m_strTime;         // short time text of the start
  int m_nType = 0;               // 1..4 local entries, 0 hosted entries

  CallLogSimpleData() = default;
  CallLogSimpleData(const CallLogSimpleData&) = default;
  CallLogSimpleData& operator=(const CallLogSimpleData&) = default;
  void Reset() {
    m_strDisplayName.clear();
    m_strTime.clear();
    m_nType = 0;
  }
};

struct CallLogSimpleListData {
  std::list<CallLogSimpleData> m_listData;
  int m_nIndexFrom = 0;
  int m_nCountToGet = 0;
  int m_nTotalCount = 0;
};

// One call entry in full.
struct CallLogDetailData {
  std::string m_strDisplayName;
  std::string m_strNumber;       // the other party's SIP user part
  std::string m_strServer;       // its SIP server; empty for hosted entries
  std::string m_strTime;         // full date and time text
  std::string m_strDuration;     // "%02d:%02d:%02d"; empty for hosted entries
  std::string m_strCountryCode;  // hosted entries only
  std::string m_strImagePath;    // contact photo (local entries)
  int m_nType = 0;

  CallLogDetailData() = default;
  CallLogDetailData(const CallLogDetailData&) = default;
  CallLogDetailData& operator=(const CallLogDetailData&) = default;
  void Reset() {
    m_strDisplayName.clear();
    m_strNumber.clear();
    m_strServer.clear();
    m_strTime.clear();
    m_strDuration.clear();
    m_strCountryCode.clear();
    m_strImagePath.clear();
    m_nType = 0;
  }
};

// One row of the missed-call notice: new missed calls grouped by name.
struct MissedCallData {
  std::string m_strName;
  std::string m_strNumber;
  int m_nCount = 0;

  MissedCallData() = default;
  MissedCallData(const MissedCallData&) = default;
  MissedCallData& operator=(const MissedCallData&) = default;
  void Reset() {
    m_strName.clear();
    m_strNumber.clear();
    m_nCount = 0;
  }
};

// One row of the forwarded-call notice.
struct ForwardedCallData {
  std::string m_strName;           // the caller
  std::string m_strForwardToName;  // the party the call went to
  std::string m_strNumber;         // the caller's number
  int m_nCount = 0;

  ForwardedCallData() = default;
  ForwardedCallData(const ForwardedCallData&) = default;
  ForwardedCallData& operator=(const ForwardedCallData&) = default;
  void Reset() {
    m_strName.clear();
    m_strForwardToName.clear();
    m_strNumber.clear();
    m_nCount = 0;
  }
};

// The two notice lists have no paging window.
struct MissedNotifyListData {
  std::list<MissedCallData> m_listData;
};
struct ForwardedNotifyList {
  std::list<ForwardedCallData> m_listData;
};

// One search or recent-call row.
struct CallLogSearchData {
  std::string m_strName;
  std::string m_strNumber;

  CallLogSearchData() = default;
  CallLogSearchData(const CallLogSearchData&) = default;
  CallLogSearchData& operator=(const CallLogSearchData&) = default;
  void Reset() {
    m_strName.clear();
    m_strNumber.clear();
  }
};

struct CallLogSearchListData {
  std::list<CallLogSearchData> m_listData;
  int m_nIndexFrom = 0;
  int m_nCountToGet = 0;
  int m_nTotalCount = 0;

  CallLogSearchListData() = default;
  CallLogSearchListData(const CallLogSearchListData&) = default;
  CallLogSearchListData& operator=(const CallLogSearchListData&) = default;
  void Reset() {
    m_listData.clear();
    m_nIndexFrom = 0;
    m_nCountToGet = 0;
    m_nTotalCount = 0;
  }
};

// One row of the unified search's result, and one {name, number} pair of the
// renaming list the contacts directory hands to the call history after it
// reloaded its book.
struct SuperSearchItemData {
  std::string m_strDisplayName;
  std::string m_strNumber;

  SuperSearchItemData() = default;
  SuperSearchItemData(const SuperSearchItemData&) = default;
  SuperSearchItemData& operator=(const SuperSearchItemData&) = default;
  void Reset() {
    m_strDisplayName.clear();
    m_strNumber.clear();
  }
};

// One page of the unified search's result. From index and search count are
// the window asked for (0 and 0: every row); the total is the number of rows
// of the whole result.
struct SuperSearchListData {
  std::list<SuperSearchItemData> m_listData;
  std::string m_strKey;
  int m_nIndexFrom = 0;
  int m_nSearchCount = 0;
  int m_nTotalCount = 0;

  SuperSearchListData() = default;
  SuperSearchListData(const SuperSearchListData&) = default;
  SuperSearchListData& operator=(const SuperSearchListData&) = default;
  void Reset() {
    m_listData.clear();
    m_strKey.clear();
    m_nIndexFrom = 0;
    m_nSearchCount = 0;
    m_nTotalCount = 0;
  }
};

// One finished call as the talk logic reports it. The caller fills every
// field.
struct CallLogAddItemData {
  int m_nType = 0;                  // 1..4
  int m_nBornTick = 0;              // start, seconds since 1970-01-01 UTC
  int m_nDuration = 0;              // seconds; negative: no duration text
  std::string m_strLocalSipName;    // the account that took or placed the call:
  std::string m_strLocalSipServer;  // user name + "@" + server is its full name
  std::string m_strRemoteSipName;   // the other party's number
  std::string m_strRemoteSipServer;
  std::string m_strRemoteDisplayName;
  std::string m_strForwardToSipName;  // forwarded calls: where the call went
  std::string m_strForwardToSipServer;
  std::string m_strForwardToDisplayName;
};
