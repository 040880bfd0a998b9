#pragma once
// Records through which callers exchange local contacts and groups with the
// local address book, and the record handed to the call history when
// contacts appear, disappear or change numbers. Plain value types: the
// caller owns every record it passes and the book copies what it keeps.
#include <list>
#include <string>

#include "shared/calllog_records.h"

// One local contact as callers see it.
struct ContactGeneralItemData {
  std::string m_strDisplayName;   // unique within the book
  std::string m_strGroupName;     // display name of the contact's group
  std::string m_strOfficeNumber;  // first number
  std::string m_strMobileNumber;  // second number
  std::string m_strOtherNumber;   // third number
  std::string m_strRing;          // real path of the contact's ring; empty for none
  std::string m_strPhoto;         // real path of the contact's picture
  int m_nLine = 0;                // kept for the GUI, not interpreted
  int m_nSelectedPhoto = 0;       // index in the contact-image list

  ContactGeneralItemData() { Reset(); }
  ContactGeneralItemData(const ContactGeneralItemData&) = default;
  ContactGeneralItemData& operator=(const ContactGeneralItemData&) = default;
  void Reset();
};

// A group as callers see it.
struct ContactGroupData {
  std::string m_strDisplayName;  // unique within the book
  std::string m_strRing;         // real path of the group's ring

  ContactGroupData() { Reset(); }
  ContactGroupData(const ContactGroupData&) = default;
  ContactGroupData& operator=(const ContactGroupData&) = default;
  void Reset();
};

// The short form of a group, for menus.
struct ContactGroupSimpleData {
  std::string m_strDisplayName;
  int m_nGroupId = -1;

  ContactGroupSimpleData() { Reset(); }
  ContactGroupSimpleData(const ContactGroupSimpleData&) = default;
  ContactGroupSimpleData& operator=(const ContactGroupSimpleData&) = default;
  void Reset();
};

// Paged list records: the caller sets the from index and the count wanted;
// the book appends rows (never clears them) and sets the total.
template <class Row>
struct ContactPagedListData {
  std::list<Row> m_listData;
  int m_nIndexFrom = 0;
  int m_nCountToGet = 0;
  int m_nTotalCount = 0;

  ContactPagedListData() = default;
  void Reset() {
    m_listData.clear();
    m_nIndexFrom = 0;
    m_nCountToGet = 0;
    m_nTotalCount = 0;
  }
};

typedef ContactPagedListData<ContactGeneralItemData> ContactGeneralItemListData;
typedef ContactPagedListData<ContactGroupData> ContactGroupListData;
typedef ContactPagedListData<ContactGroupSimpleData> ContactGroupSimpleListData;

// Request and result of a local search (the unified search uses it too).
struct ContactGeneralSearchItemListData {
  std::list<ContactGeneralItemData> m_listData;  // the page, in result order
  std::string m_strKey;                          // after a search: the key as given
  int m_nIndexFrom = 0;                          // first wanted result (caller)
  int m_nCountToGet = 0;                         // wanted results, 0 all (caller)
  int m_nTotalCount = 0;                         // after a search: the matches

  ContactGeneralSearchItemListData() = default;
  void Reset() {
    m_listData.clear();
    m_strKey.clear();
    m_nIndexFrom = 0;
    m_nCountToGet = 0;
    m_nTotalCount = 0;
  }
};

// What the call history is told: entries with one of the non-empty numbers
// take the display name (an empty name shows their number again).
struct CallLogUpdateData {
  std::string m_strNumber1;
  std::string m_strNumber2;
  std::string m_strNumber3;
  std::string m_strDisplayName;

  CallLogUpdateData() { Reset(); }
  CallLogUpdateData(const CallLogUpdateData&) = default;
  CallLogUpdateData& operator=(const CallLogUpdateData&) = default;
  void Reset();
};

// The (display name, number) pair handed to the call history after a reload
// is the unified search's row record, SuperSearchItemData, kept with the
// call-history records.
