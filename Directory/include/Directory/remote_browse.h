#pragma once
// Records of the remote phonebook's page browsing: one row of a page and one
// window of a page, as the remote-directory screen reads them. The caller
// constructs a window, sets the from index and the count wanted; the model
// appends rows (never clears them) and sets the selected index and the total.
//
// The browsing itself is done by CContactRemoteController /
// CContactRemoteModel (Directory/remote_model.h): opening a phonebook by its
// click action "remote_phonebook_<n>" (slot n - 1), windows of the current
// page, entering sub-pages and groups, going back, leaving, dialling and
// copying entries into the local book.
#include <list>
#include <string>

// One row of a page.
struct ContactRemoteItemData {
  enum { TYPE_NONE = 0, TYPE_MENU = 1, TYPE_UNIT = 2 };
  int m_nType = TYPE_NONE;  // 1 a link or a group, 2 a directory entry
  std::string m_strName;
  std::list<std::string> m_listNumber;  // document order

  ContactRemoteItemData() = default;
  ContactRemoteItemData(const ContactRemoteItemData&) = default;
  ContactRemoteItemData& operator=(const ContactRemoteItemData&) = default;
  void Reset() {
    m_nType = TYPE_NONE;
    m_strName.clear();
    m_listNumber.clear();
  }
};

// One window of a page.
struct ContactRemoteListData {
  std::list<ContactRemoteItemData> m_listData;
  int m_nIndexFrom = 0;
  int m_nCountToGet = 0;  // 0: every row from the from index on
  int m_nSelectedIndex = -1;
  int m_nTotalCount = 0;

  ContactRemoteListData() = default;
  ContactRemoteListData(const ContactRemoteListData&) = default;
  ContactRemoteListData& operator=(const ContactRemoteListData&) = default;
  void Reset() {
    m_listData.clear();
    m_nIndexFrom = 0;
    m_nCountToGet = 0;
    m_nSelectedIndex = -1;
    m_nTotalCount = 0;
  }
};

namespace NS_DIRECTORY {

// Results of GetContactListByClickAction / GetContactList, and the status
// EnterContactByIndex reports for a sub-page it cannot enter.
enum RemotePageResult {
  REMOTE_PAGE_OK = 0,           // page copied
  REMOTE_PAGE_BUSY = 1,         // a download cycle is running, or the page is downloading
  REMOTE_PAGE_FAILED = 2,       // the page's download failed
  REMOTE_PAGE_NO_URL = 3,       // the page has no URL
  REMOTE_PAGE_NO_SLOT = 4,      // no slot for the click action
  REMOTE_PAGE_SLOT_NO_URL = 5,  // the slot or the current page has no URL
  REMOTE_PAGE_CANCELED = 8,     // the page was cancelled
  REMOTE_PAGE_TOO_DEEP = 9,     // the page lies below the depth limit (or over a cap)
  REMOTE_PAGE_INVALID = 10,     // bad request, page not in the tree, empty window, other state
};

// What EnterContactByIndex entered.
enum RemoteEnterResult {
  REMOTE_ENTER_NOTHING = 0,
  REMOTE_ENTER_PAGE = 1,
  REMOTE_ENTER_UNIT = 2,
  REMOTE_ENTER_HOTKEY = 3,
};

}  // namespace NS_DIRECTORY
