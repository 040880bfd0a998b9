#pragma once
// The Status object (documents whose root element name ends in "Status"):
// short messages a server puts on the screen for a limited time, each with
// an optional icon. Messages of every Status document share one list of at
// most ten, in display order: a new document replaces the messages of its
// session in their place (a document without a session replaces all of
// them), and each session's messages go when its timeout expires.
//
// Threads: a document is read on the parse worker into the element's own
// records only; the shared list, the attributes and the session timers are
// changed in AfterCreate, on the GUI thread, where the window, the timer
// expiries and the default-account message also arrive. A document that
// fails to load, or whose parse is cancelled, changes nothing shown.
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "XmlBrowser/element_base.h"

// The attributes of the last Status document shown.
struct StatusAttr {
  bool bBeep = true;
  bool bWrapList = true;  // passed to the window
  int iTimeout = 30;      // seconds
  std::string strSessionID;
};

// One message.
struct StatusItem {
  int iSize = 1;           // 0 small, 1 normal, 2 double, 3 large
  int iAlign = 1;          // 0 left, 1 centre, 2 right
  int iColor = 0;          // colour code; 0 the window's default colour
  std::string strAccount;  // "user@server" of the account it is for; empty: every account
  std::string strText;
  std::string strIcon;  // full path of the icon file; empty: none
  std::string strSessionID;
};

// What the window reads: the attributes and the messages shown for the
// current default account (both owned by CElementStatus).
struct XBStatusData {
  const StatusAttr* pAttr = nullptr;
  const std::list<StatusItem*>* pListItem = nullptr;
};

class CElementStatus : public CElementHaveUIBase {
 public:
  enum { kMaxItems = 10 };

  CElementStatus();
  ~CElementStatus() override;

  // Applies the document read: the attributes, the session's messages, the
  // session timer; then registers as the status element and redraws.
  int AfterCreate() override;
  void BeforeDestroy() override {}
  bool IsNeedPlayBeep() override;
  void SavePageAttribute(QYX_FileHelper::xmlElement* root) override;
  // Reads the "Message" elements (non-empty texts, at most ten) into the
  // element's own records; a null root: XB_TIP_NO_CONTENT, false.
  bool DetectAndSave(QYX_FileHelper::xmlElement* root, XB_TIP_TYPE& tip) override;
  // Refreshes the messages of the default account and returns the record.
  void* GetUIData() override;
  bool ProcessSoftkey(XB_SOFTKEY_TYPE type, int index, bool& update) override;
  // No soft keys; false.
  bool LoadDefaultSoftKey() override;

  // A thread timer expired: a session timer's messages are removed, the
  // timer stopped and the region redrawn (true); any other id: false.
  static bool OnTimer(std::intptr_t id);
  // Redraws the status region (the default account changed).
  static void UpdateStatus();
  // Deletes every message.
  static void DelStatusData();
  // Stops every session timer and forgets the sessions (tests and shutdown).
  static void ResetSessions();

  // The tables of the document grammar.
  static int GetLineSize(const std::string& name);
  static int GetLineAlign(const std::string& name);
  static int GetLineColor(const std::string& name);
  static std::string GetIconPath(const std::string& name);
  // "Timeout": the leading decimal number; 30 below 0, above 3600, or 0
  // from any text other than "0".
  static int ParseTimeout(const std::string& text);

  // What the document brought, before it is shown.
  const StatusAttr& GetLoadedAttr() const { return m_attr; }
  const std::vector<StatusItem>& GetLoadedItems() const { return m_vecItem; }

  // The shared state, read on the GUI thread.
  static const StatusAttr& GetAttr();
  static const std::list<StatusItem*>& GetItemList();
  static const std::list<StatusItem*>& GetItemListForAccount();
  // The sessions with a timeout entry and their timeouts.
  static std::map<std::string, int> GetTimeoutMap();
  // A session's timer id (the address of its entry's timeout); 0 without.
  static std::intptr_t GetTimerId(const std::string& sessionId);

 private:
  static void GetItemByAccount();
  // Deletes the session's messages; the position after the last one removed
  // (or the end) is where the new ones go.
  static std::list<StatusItem*>::iterator CoverSameSessionID(const std::string& sessionId);
  static void AddToTimeoutMap(const std::string& sessionId, int timeout);
  static bool RemoveTimeoutMap(std::intptr_t id);

  // The document as read on the worker.
  StatusAttr m_attr;
  std::vector<StatusItem> m_vecItem;
  XBStatusData m_data;
};
