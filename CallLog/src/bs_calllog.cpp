// The hosted call log: source list, request URLs, downloads, parse, pages.
#include "CallLog/bs_calllog.h"

#include <tinyxml.h>
#include <unistd.h>

#include <cstdio>
#include <utility>

#include "TaskAction/network_action.h"
#include "TaskAction/taskaction_api.h"
#include "drimmel/drimmel.h"
#include "kolbrin/kolbrin.h"
#include "qyx/file.h"
#include "qyx/root.h"
#include "qyx/tinyxmlload.h"
#include "qyx/trace.h"
#include "qyxmsghandler/qyxmsghandler.h"
#include "ressic/ressic.h"

namespace NS_CALLLOG {

// Fetches hosted call logs over the network and hands them out in pages. The sources come from an
// XML list loaded at construction; a click action picks one, and its address, user and search
// query form the key under which the entries are cached. A request either copies a page of a
// loaded list or starts an asynchronous download. The callback then parses the temporary file,
// sets the list's state and notifies the application with the key, after which the same request
// finds the list loaded. The last requested key is remembered, and detail lookups and cancelling
// act on that list. The controller at the end forwards to the model and gives fallback answers
// without one.
const char kBSCallLogConfigPath[] = "/config/data/broadsoft_calllog_list.xml";

namespace {

const char kRootName[] = "root_broadsoft_calllog";
const char kTempDir[] = "/tmp/";
const char kTempBase[] = "BroadSoftCallLog";
// The source list holds passwords: readable by its owner only.
const int kConfigMode = 0600;

// TinyXML returns null for an attribute that is absent, and a std::string must not be built from
// null, so absent and empty both become "".
std::string Attr(const TiXmlElement* e, const char* name) {
  const char* v = e->Attribute(name);
  return v ? v : "";
}

// The text of an element's first text child; "" when there is none.
std::string ChildText(const TiXmlElement* parent, const char* name) {
  const TiXmlElement* e = parent->FirstChildElement(name);
  if (e == nullptr) return "";
  const char* text = e->GetText();
  return text ? text : "";
}

// The nodes linked here belong to doc, which frees them. The printer escapes quotes and ampersands
// in the values, and the finished text goes to the file helper in one piece.
bool WriteSourceList(const std::string& displayName, const std::vector<BroadSoftConfigItem>& items) {
  TiXmlDocument doc;
  doc.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
  TiXmlElement* root = new TiXmlElement(kRootName);
  root->SetAttribute("display_name", displayName.c_str());
  doc.LinkEndChild(root);
  for (const BroadSoftConfigItem& item : items) {
    TiXmlElement* e = new TiXmlElement("item");
    e->SetAttribute("name", item.m_strName.c_str());
    e->SetAttribute("server", item.m_strServer.c_str());
    e->SetAttribute("port", item.m_strPort.c_str());
    e->SetAttribute("user_name", item.m_strUserName.c_str());
    e->SetAttribute("password", item.m_strPassword.c_str());
    root->LinkEndChild(e);
  }
  TiXmlPrinter printer;
  doc.Accept(&printer);
  const std::string text = printer.Str();
  return qyx::WriteFileAtomic(kBSCallLogConfigPath, text.data(), text.size(), kConfigMode);
}

// Only the bytes a URL cannot carry: space, control characters, '#' and
// anything outside 7-bit ASCII; existing %XX escapes stay.
std::string EncodeUnsafeBytes(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // The loop variable is unsigned so that bytes from 0x80 up compare as large values and index
  // kHex within 0 to 15. The byte 0xC3, for example, gives c >> 4 = 12 and c & 15 = 3, written as
  // "%C3".
  for (unsigned char c : text) {
    if (c <= 0x20 || c >= 0x7F || c == '#') {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

// ---- lists -------------------------------------------------------------------

CBSCallLogModel::ListItemData::~ListItemData() { Reset(); }

// Frees the rows, which the list owns, and puts the state back to LIST_NEW. A caller that resets a
// list in the middle of a download has to set the state again afterwards, as the download callback
// does.
void CBSCallLogModel::ListItemData::Reset() {
  for (CallLogDetailData* row : m_listData) delete row;
  m_listData.clear();
  m_nState = LIST_NEW;
}

// ---- model: source list ------------------------------------------------------

CBSCallLogModel::CBSCallLogModel() {
  m_vecSource.reserve(3);
  MyLoadConfig();
}

// Unfinished downloads still have this object as their callback and a temporary file each, so the
// files are removed and the actions destroyed here.
CBSCallLogModel::~CBSCallLogModel() {
  // Results still on their way are dropped by the bus with this receiver.
  for (auto& p : m_mapPending) {
    std::remove(qyx::RealPath(p.second.localPath).c_str());
    TaskAction_DestroyNetworkFileAction(p.first);
  }
  m_mapPending.clear();
  MyFreeSources();
  MyClearLists();
}

// Also drops unsaved edits, as the dirty flag is cleared. Pointers handed out by
// GetConfigDataByIndex are invalid after this.
void CBSCallLogModel::MyFreeSources() {
  for (BroadSoftConfigItem* item : m_vecSource) delete item;
  m_vecSource.clear();
  m_strDisplayName.clear();
  m_bDirty = false;
}

// Downloads under way stay in m_mapPending. Their callback looks the list up again by key, so it
// does not touch a list deleted here.
void CBSCallLogModel::MyClearLists() {
  for (auto& entry : m_mapList) delete entry.second;
  m_mapList.clear();
}

// Appends to m_vecSource without emptying it, so the caller must start from an empty list. An
// absent file counts as success and yields blank default entries; a file that cannot be read, or
// has another root element, yields no sources and false.
bool CBSCallLogModel::MyLoadConfig() {
  TiXmlDocument doc;
  bool missing = false;
  if (!qyx::LoadTinyXmlFile(&doc, kBSCallLogConfigPath, QYX_FileHelper::kMaxXmlFileSize, &missing)) {
    if (!missing) {
      qyxTrace(1, "CallLog: the hosted call-log source list cannot be read; no sources");
      return false;
    }
    qyxTrace(3, "CallLog: no hosted call-log source list, writing the default one");
    if (!WriteSourceList("", std::vector<BroadSoftConfigItem>(kDefaultSourceCount)))
      qyxTrace(1, "CallLog: the default hosted call-log source list cannot be written");
    // SetConfigDataByIndex can only overwrite existing slots, so the blank entries are created
    // even when the default file could not be written.
    for (int i = 0; i < kDefaultSourceCount; ++i) m_vecSource.push_back(new BroadSoftConfigItem);
    return true;
  }
  const TiXmlElement* root = doc.FirstChildElement(kRootName);
  if (root == nullptr) {
    qyxTrace(1, "CallLog: the hosted call-log source list has no %s; no sources", kRootName);
    return false;
  }
  m_strDisplayName = Attr(root, "display_name");
  // An item's position in the file becomes the index that click actions and the configuration
  // calls use, so the order of the items matters.
  for (const TiXmlElement* e = root->FirstChildElement("item"); e; e = e->NextSiblingElement("item")) {
    BroadSoftConfigItem* item = new BroadSoftConfigItem;
    item->m_strName = Attr(e, "name");
    item->m_strServer = Attr(e, "server");
    item->m_strPort = Attr(e, "port");
    item->m_strUserName = Attr(e, "user_name");
    item->m_strPassword = Attr(e, "password");
    m_vecSource.push_back(item);
  }
  return true;
}

int CBSCallLogModel::ReloadBSCallLogConfig() {
  // Without this the loaded items would be added behind the old ones.
  MyFreeSources();
  return MyLoadConfig() ? 1 : 0;
}

// Answers 0 both when nothing has changed and when writing fails. After a failure the dirty flag
// stays set, so the next call tries again.
int CBSCallLogModel::SaveConfig() {
  if (!m_bDirty) return 0;
  std::vector<BroadSoftConfigItem> items;
  for (const BroadSoftConfigItem* item : m_vecSource) items.push_back(*item);
  if (!WriteSourceList(m_strDisplayName, items)) {
    qyxTrace(1, "CallLog: the hosted call-log source list cannot be written; kept for the next save");
    return 0;
  }
  m_bDirty = false;
  return 1;
}

// An index out of range changes no source, yet the save still runs and writes an earlier pending
// change, such as a new display name. The result therefore tells whether something was written,
// not whether the index was valid.
int CBSCallLogModel::SetConfigDataByIndex(int index, const BroadSoftConfigItem& item) {
  if (index >= 0 && index < static_cast<int>(m_vecSource.size())) {
    *m_vecSource[static_cast<std::size_t>(index)] = item;
    m_bDirty = true;
  }
  return SaveConfig();
}

// Changes memory only; the name reaches the file with the next successful SaveConfig.
void CBSCallLogModel::SetBSCallLogDisplayName(const std::string& name) {
  m_strDisplayName = name;
  m_bDirty = true;
}

bool CBSCallLogModel::IsAddCountryCode() const {
  return kolbrin_GetConfigInt("BSCallLogAddCountryCode") == 1;
}

// Needs the switch and at least one source with a name. The blank entries of a default list do not
// count.
bool CBSCallLogModel::IsBroadSoftCallLogConfigured() const {
  if (kolbrin_GetConfigInt("BDDirectoryShowSwitch") != 1) return false;
  for (const BroadSoftConfigItem* item : m_vecSource)
    if (!item->m_strName.empty()) return true;
  return false;
}

bool CBSCallLogModel::IsItemConfigured(int index) const {
  const BroadSoftConfigItem* item = GetConfigDataByIndex(index);
  return item != nullptr && !item->m_strName.empty();
}

std::string CBSCallLogModel::GetConfiguredItemName(int index) const {
  const BroadSoftConfigItem* item = GetConfigDataByIndex(index);
  return item ? item->m_strName : "";
}

// The model keeps ownership of the item. The pointer holds until the sources are reloaded, and
// SetConfigDataByIndex changes the item behind it in place.
const BroadSoftConfigItem* CBSCallLogModel::GetConfigDataByIndex(int index) const {
  if (index < 0 || index >= static_cast<int>(m_vecSource.size())) return nullptr;
  return m_vecSource[static_cast<std::size_t>(index)];
}

// ---- model: URLs and texts ---------------------------------------------------

std::string CBSCallLogModel::MyGenFullUrl(int index) const {
  // The user name is left out of the address; MyExecDownload gives the login to the action
  // separately.
  const BroadSoftConfigItem* item = GetConfigDataByIndex(index);
  return item ? NS_DIRECTORY::BroadSoftJoinUrl(*item, "") : "";
}

// Carries the user name followed by '@' when there is one, so two accounts on the same server do
// not share a cached list. This string identifies a list and is not the address that gets
// requested.
std::string CBSCallLogModel::MyGenListKey(int index) const {
  const BroadSoftConfigItem* item = GetConfigDataByIndex(index);
  if (item == nullptr) return "";
  const std::string user =
      item->m_strUserName.empty() ? "" : NS_DIRECTORY::BroadSoftEncodeQueryValue(item->m_strUserName) + "@";
  return NS_DIRECTORY::BroadSoftJoinUrl(*item, user);
}

std::string CBSCallLogModel::MyGenSearchQuery(const std::string& text) {
  static const std::string kQuery = "?name=";
  if (text.empty()) return "";
  // Text that already starts with "?name=" is taken as a finished query, and its escapes must not
  // be encoded twice. "?name=ann lee" becomes "?name=ann%20lee", while a "%20" already in it stays
  // as it is.
  if (text.compare(0, kQuery.size(), kQuery) == 0) return EncodeUnsafeBytes(text);
  return kQuery + NS_DIRECTORY::BroadSoftEncodeQueryValue(text);
}

std::string CBSCallLogModel::CallLogTime2DisplayTime(const std::string& text, bool withYear) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // Parsing stops at the first mismatch and leaves the remaining fields 0.
  // "2024-03-05T14:07:09.000Z" gives "03-05-2024 14:07:09", or "03-05 14:07" without the year; an
  // empty text gives zeros throughout. A zone suffix is ignored, so the time is shown as the
  // server sent it.
  std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%d", &year, &month, &day, &hour, &minute, &second);
  if (withYear)
    return Ressic_FormatString("%.2d-%.2d-%.4d %.2d:%.2d:%.2d", month, day, year, hour, minute, second);
  return Ressic_FormatString("%.2d-%.2d %.2d:%.2d", month, day, hour, minute);
}

// ---- model: lists and downloads ----------------------------------------------

int CBSCallLogModel::GetListState(const std::string& key) const {
  auto it = m_mapList.find(key);
  return it == m_mapList.end() ? -1 : it->second->m_nState;
}

int CBSCallLogModel::GetListSize(const std::string& key) const {
  // -1 marks a key that has no list, while 0 is a known list without entries.
  auto it = m_mapList.find(key);
  return it == m_mapList.end() ? -1 : static_cast<int>(it->second->m_listData.size());
}

int CBSCallLogModel::GetLogListByClickAction(CallLogSimpleListData* list, const std::string& action,
                                             const std::string& text, bool refresh) {
  if (list == nullptr || action.empty()) return BS_LIST_BAD_REQUEST;
  // Drops the lists of all sources, not just the requested one, and does so before the source is
  // checked.
  if (refresh) MyClearLists();
  // A result that fits no source, negative ones included, makes the lookup below return null and
  // ends in BS_LIST_NO_SOURCE.
  const int index = Ressic_ParseIdByClickAction(action, "broadsoft_calllog_x");
  const BroadSoftConfigItem* source = GetConfigDataByIndex(index);
  if (source == nullptr) return BS_LIST_NO_SOURCE;
  const std::string url = MyGenFullUrl(index);
  if (url.empty()) return BS_LIST_NO_SOURCE;
  const std::string query = MyGenSearchQuery(text);
  const std::string key = MyGenListKey(index) + query;
  // Set before the network check, so later detail and cancel calls refer to this request even when
  // it is turned down there.
  m_strCurrentUrl = key;
  if (netGetNetworkSta() != 2) return BS_LIST_NETWORK_DOWN;
  // The list exists in m_mapList from here on, which the cases below rely on. BS_LIST_DOWNLOADING
  // means that no rows were copied; the caller asks again once the download message arrives.
  switch (MyMakeReady(key)) {
    case LIST_DOWNLOADING:
      return BS_LIST_DOWNLOADING;
    case LIST_LOADED:
      return MyCopyPage(list, *m_mapList[key]) ? BS_LIST_COPIED : BS_LIST_BAD_REQUEST;
    case LIST_READY:
      return MyExecDownload(key, url + query, *source) ? BS_LIST_DOWNLOADING : BS_LIST_NOT_STARTED;
    default:
      return BS_LIST_BAD_REQUEST;
  }
}

int CBSCallLogModel::MyMakeReady(const std::string& key) {
  auto it = m_mapList.find(key);
  if (it == m_mapList.end()) it = m_mapList.emplace(key, new ListItemData).first;
  ListItemData* data = it->second;
  // New, failed and cancelled lists become ready, so asking again retries them. A running download
  // is left alone, which prevents a second one for the same key, and a loaded list is served from
  // memory.
  if (data->m_nState != LIST_DOWNLOADING && data->m_nState != LIST_LOADED) data->m_nState = LIST_READY;
  return data->m_nState;
}

int CBSCallLogModel::MyExecDownload(const std::string& key, const std::string& url,
                                    const BroadSoftConfigItem& source) {
  ListItemData* data = m_mapList[key];
  // The process id and a running number keep the names apart, for example
  // "/tmp/BroadSoftCallLog.812.3.xml". Two downloads of one key thus never share a file that the
  // first to finish would delete.
  const std::string localPath = std::string(kTempDir) + kTempBase + "." + std::to_string(::getpid()) + "." +
                                std::to_string(++m_nDownloadSeq) + ".xml";
  qyxTrace(2, "CallLog: ExecDownload localPath[%s], remoteUrl[%s]", localPath.c_str(), url.c_str());
  NS_TA::CNetworkFileAction* action = TaskAction_CreateNetworkFileAction(localPath.c_str(), url.c_str());
  // The state is still LIST_READY at this point, so the next request tries again.
  if (action == nullptr) return 0;
  data->m_nState = LIST_DOWNLOADING;
  action->SetRead(true);
  action->SetSync(false);
  action->SetUsername(source.m_strUserName);
  action->SetPassword(source.m_strPassword);
  action->SetCallback(this);
  // Recorded before the action starts, because the callback ignores an action it does not find
  // here.
  m_mapPending[action] = Pending{key, localPath};
  if (TaskAction_ExecAction(action)) return 1;
  qyxTrace(1, "CallLog: the download of [%s] could not start", url.c_str());
  // Taken out of the pending map before it is destroyed; otherwise the destructor would destroy
  // the action a second time.
  m_mapPending.erase(action);
  data->m_nState = LIST_FAILED;
  TaskAction_DestroyNetworkFileAction(action);
  return 0;
}

void CBSCallLogModel::OnTaskActionCallback(NS_TA::CTaskAction* action) {
  qyxTrace(3, "CBSCallLogModel::OnTaskActionCallback begin");
  if (action == nullptr || action->GetRequestType() != 2) return;
  auto pending = m_mapPending.find(action);
  if (pending == m_mapPending.end()) return;  // not one of ours
  // A copy, since erasing the entry would leave a reference dangling and the key and path are
  // needed to the end.
  const Pending job = pending->second;
  m_mapPending.erase(pending);
  // Each exit after this point must run finish once: the action is no longer in the pending map,
  // so nothing else would delete its file or destroy it.
  auto finish = [&] {
    std::remove(qyx::RealPath(job.localPath).c_str());
    TaskAction_DestroyNetworkFileAction(action);
  };
  auto it = m_mapList.find(job.key);
  if (it == m_mapList.end()) return finish();  // the lists were dropped meanwhile
  ListItemData* data = it->second;
  // A cancelled list, or one another download has filled already.
  if (data->m_nState != LIST_DOWNLOADING) return finish();
  if (!action->IsOperationSucceed()) {
    data->m_nState = LIST_FAILED;
  } else {
    // Parsing resets the list and with it the state, so the state is assigned from the result
    // afterwards.
    data->m_nState = MyLoadDataFromFile(job.localPath, data) ? LIST_LOADED : LIST_FAILED;
  }
  // Sends 0 for a loaded list and 1 for a failed one, with the key as payload. The extra byte is
  // the terminating zero, so a key of 30 characters travels as 31 bytes.
  QyxMsgHandler_NotifyAppEx(false, CALLLOG_MSG_BSCALLLOG_DOWNLOADED, 0, data->m_nState == LIST_LOADED ? 0 : 1,
                            static_cast<int>(job.key.size() + 1), job.key.c_str());
  finish();
}

// Answers 1 for a document that parses, even one without entries. An unreadable file leaves the
// old rows in place, while a document with no element at all clears them; both answer 0.
int CBSCallLogModel::MyLoadDataFromFile(const std::string& localPath, ListItemData* list) {
  if (list == nullptr || localPath.empty()) return 0;
  TiXmlDocument doc;
  bool missing = false;
  if (!qyx::LoadTinyXmlFile(&doc, localPath, QYX_FileHelper::kMaxXmlFileSize, &missing)) {
    // TinyXML calls a document without any element empty: no root.
    if (!missing && doc.Error() && doc.ErrorId() == TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY) list->Reset();
    qyxTrace(2, "CallLog: the downloaded call log [%s] cannot be read", localPath.c_str());
    return 0;
  }
  list->Reset();
  const TiXmlElement* root = doc.RootElement();
  if (root == nullptr) return 0;
  // Only direct children of the root count, and the root's own name is not checked. Absent child
  // elements become empty texts, and an absent time is shown as zeros.
  for (const TiXmlElement* e = root->FirstChildElement("callLogsEntry"); e;
       e = e->NextSiblingElement("callLogsEntry")) {
    CallLogDetailData* row = new CallLogDetailData;
    row->m_strDisplayName = ChildText(e, "name");
    row->m_strNumber = ChildText(e, "phoneNumber");
    row->m_strTime = CallLogTime2DisplayTime(ChildText(e, "time"), true);
    row->m_strCountryCode = ChildText(e, "countryCode");
    list->m_listData.push_back(row);
  }
  return 1;
}

// Appends the requested window to the caller's rows and reports the size of the whole list as
// total, so the caller can work out further pages. False leaves the rows and the total untouched.
bool CBSCallLogModel::MyCopyPage(CallLogSimpleListData* list, const ListItemData& data) const {
  if (data.m_nState != LIST_LOADED) return false;
  const int total = static_cast<int>(data.m_listData.size());
  int from = 0, to = 0;
  if (total == 0) {
    // An empty list is a result too.
    if (list->m_nIndexFrom < 0 || list->m_nCountToGet < 0) return false;
    list->m_nTotalCount = 0;
    return true;
  }
  if (!Ressic_GetFromAndToIndex(&from, &to, list->m_nIndexFrom, list->m_nCountToGet, total)) return false;
  // The end is exclusive: from 20 and to 25 copy rows 20 to 24.
  for (int i = from; i < to; ++i) {
    const CallLogDetailData* row = data.m_listData[static_cast<std::size_t>(i)];
    CallLogSimpleData r;
    // An entry without a name shows its number instead.
    r.m_strDisplayName = row->m_strDisplayName.empty() ? row->m_strNumber : row->m_strDisplayName;
    r.m_strTime = row->m_strTime;
    r.m_nType = 0;
    list->m_listData.push_back(r);
  }
  list->m_nTotalCount = total;
  return true;
}

// The index counts from the start of the whole list, not of the page on screen, and refers to the
// list requested last.
int CBSCallLogModel::GetLogDetailByIndex(CallLogDetailData* detail, int index) const {
  if (detail == nullptr || index < 0) return 0;
  auto it = m_mapList.find(m_strCurrentUrl);
  if (it == m_mapList.end() || index >= static_cast<int>(it->second->m_listData.size())) return 0;
  *detail = *it->second->m_listData[static_cast<std::size_t>(index)];
  return 1;
}

int CBSCallLogModel::CancelDownload() {
  auto it = m_mapList.find(m_strCurrentUrl);
  if (it == m_mapList.end()) return 0;
  // Only marks the list; the running action goes on. Its callback sees that the state is no longer
  // LIST_DOWNLOADING, throws the result away and sends no message. The next request for the key
  // downloads again.
  it->second->m_nState = LIST_CANCELLED;
  return 1;
}

// ---- controller ----------------------------------------------------------------

CBSCallLogController* CBSCallLogController::GetInstance() {
  return qyx::Singleton<CBSCallLogController>::Get();
}
CBSCallLogController* CBSCallLogController::PeekInstance() {
  return qyx::Singleton<CBSCallLogController>::Peek();
}
void CBSCallLogController::ReleaseInstance() { qyx::Singleton<CBSCallLogController>::Release(); }

void CBSCallLogController::MyInit() { m_pModel = new CBSCallLogModel; }

// The pointer is cleared after the delete because the forwarding methods test it and then give
// their fallback answers.
void CBSCallLogController::MyFinal() {
  delete m_pModel;
  m_pModel = nullptr;
}

int CBSCallLogController::GetLogListByClickAction(CallLogSimpleListData* list, const std::string& action,
                                                  const std::string& text, bool refresh) {
  return m_pModel ? m_pModel->GetLogListByClickAction(list, action, text, refresh) : 2;
}
int CBSCallLogController::GetLogDetailByIndex(CallLogDetailData* detail, int index) const {
  return m_pModel ? m_pModel->GetLogDetailByIndex(detail, index) : 0;
}
int CBSCallLogController::CancelDownload() { return m_pModel ? m_pModel->CancelDownload() : 0; }
bool CBSCallLogController::IsBroadSoftCallLogConfigured() const {
  return m_pModel && m_pModel->IsBroadSoftCallLogConfigured();
}
bool CBSCallLogController::IsItemConfigured(int index) const {
  return m_pModel && m_pModel->IsItemConfigured(index);
}
int CBSCallLogController::GetTotalConfigurableItemCount() const {
  return m_pModel ? m_pModel->GetTotalConfigurableItemCount() : -1;
}
std::string CBSCallLogController::GetConfiguredItemName(int index) const {
  return m_pModel ? m_pModel->GetConfiguredItemName(index) : "";
}
// Null stands for an index out of range as well as for no model. The item stays the model's
// property.
const BroadSoftConfigItem* CBSCallLogController::GetConfigDataByIndex(int index) const {
  return m_pModel ? m_pModel->GetConfigDataByIndex(index) : nullptr;
}
int CBSCallLogController::SetConfigDataByIndex(int index, const BroadSoftConfigItem& item) {
  return m_pModel ? m_pModel->SetConfigDataByIndex(index, item) : 0;
}
std::string CBSCallLogController::GetBSCallLogDisplayName() const {
  return m_pModel ? m_pModel->GetBSCallLogDisplayName() : "";
}
int CBSCallLogController::ReloadBSCallLogConfig() { return m_pModel ? m_pModel->ReloadBSCallLogConfig() : 0; }

}  // namespace NS_CALLLOG
