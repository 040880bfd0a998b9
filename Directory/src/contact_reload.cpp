// The background load (and save) of the two local files, and the reloader
// that runs it for the address book.
#include "contact_reload.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <functional>
#include <new>
#include <rapidxml/rapidxml.hpp>
#include <set>
#include <vector>

#include "Directory/directory_api.h"
#include "Sorvel/charmap.h"
#include "Sorvel/pathhider.h"
#include "TaskAction/taskaction_api.h"
#include "contact_files.h"
#include "contact_reloader.h"
#include "model_internal.h"
#include "qyx/trace.h"

namespace NS_DIRECTORY {

namespace {

typedef rapidxml::xml_node<> Node;
typedef CContactGeneralModel::GroupData GroupData;
typedef CContactGeneralModel::ItemData ItemData;

const int kMaxLoadedGroups = 49;  // groups besides the two fixed ones, before the last is dropped

// A missing attribute and an empty one look the same to the caller. The value is copied out of the
// parse buffer, so it outlives the Parsed it came from.
std::string Attr(const Node* n, const char* name) {
  const rapidxml::xml_attribute<>* a = n->first_attribute(name);
  return a ? std::string(a->value(), a->value_size()) : std::string();
}

// A decimal number; missing or not a number reads as 0, out of range is clamped.
int Number(const Node* n, const char* name) {
  // strtol stops at the first character that is not a digit, so "12ab" reads as 12 and "abc" as 0,
  // while "3000000000" is clamped to 2147483647.
  const std::string text = Attr(n, name);
  if (text.empty()) return 0;
  errno = 0;
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str()) return 0;
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

// The whole file parsed; false when it cannot be read or is not well-formed.
struct Parsed {
  // rapidxml parses in place: the names and values in doc point into this buffer, so it has to
  // live unchanged for as long as the nodes are read.
  std::vector<char> buffer;
  rapidxml::xml_document<> doc;

  // The text is the start-up load's (ReadBookText): UTF-8, its markup
  // checked, a file declaring another encoding read as ISO-8859-1.
  bool Load(const std::string& path) {
    std::string text;
    bool missing = false;
    TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING;
    if (!ReadBookText(path, &text, &missing, &encoding)) return false;
    buffer.assign(text.begin(), text.end());
    // The parser finds the end of the text by this zero byte.
    buffer.push_back('\0');
    try {
      // Without this flag rapidxml does not compare the name in a closing tag with the opening
      // one, and a damaged file could pass as well-formed.
      doc.parse<rapidxml::parse_validate_closing_tags>(buffer.data());
    } catch (const rapidxml::parse_error& e) {
      qyxTrace(2, "CContactLocalSaveAction: [%s] %s", path.c_str(), e.what());
      return false;
    }
    return true;
  }
};

}  // namespace

// ---- The action ------------------------------------------------------------------

CContactLocalSaveAction::CContactLocalSaveAction() { SetRequestType(NS_TA::TA_REQUEST_LOCAL_CONTACT_SAVE); }

CContactLocalSaveAction::~CContactLocalSaveAction() = default;

bool CContactLocalSaveAction::Exec() { return IsRead() ? Load() : Save(); }

bool CContactLocalSaveAction::Load() {
  // Both steps run even if the first fails. A file that cannot be used leaves its own error type
  // behind; when both files fail, the one set by LoadItem stays because it ran last. The type is
  // set to no error only after both have succeeded.
  const bool group = LoadGroup();
  const bool item = LoadItem();
  qyxTrace(3, "CContactLocalSaveAction::Load isGroupSucc[%d] isItemSucc[%d]", group ? 1 : 0, item ? 1 : 0);
  if (!(group && item)) return false;
  SetTaskActionErrorType(NS_TA::TA_NO_ERROR);
  return true;
}

// Follows the pattern of Load: the contact file is still written when the group file could not be,
// and one failure makes the whole action fail.
bool CContactLocalSaveAction::Save() {
  const bool group = SaveGroup();
  const bool item = SaveItem();
  if (!(group && item)) return false;
  SetTaskActionErrorType(NS_TA::TA_NO_ERROR);
  return true;
}

bool CContactLocalSaveAction::LoadGroup() {
  // Emptied before anything can fail, so a failed read leaves no groups of an earlier run in the
  // list.
  m_listGroup.clear();
  qyxTrace(3, "CContactLocalSaveAction::LoadGroup begin");
  // A clear flag fails the step without setting an error type.
  if (!m_bGroupDirty) return false;
  qyxTrace(3, "CContactLocalSaveAction::LoadGroup GroupFile[%s]", m_strGroupFilePath.c_str());
  Parsed file;
  if (!file.Load(m_strGroupFilePath)) {
    SetTaskActionErrorType(NS_TA::TA_FILE_OPEN_FAILED);
    qyxTrace(1, "CContactLocalSaveAction::LoadGroup Fail to load file[%s]", m_strGroupFilePath.c_str());
    return false;
  }
  const Node* root = file.doc.first_node("root_group");
  if (root == nullptr) {
    SetTaskActionErrorType(NS_TA::TA_FILE_EMPTY);
    return false;
  }
  std::list<GroupData> read;
  for (const Node* n = root->first_node("group"); n != nullptr; n = n->next_sibling("group")) {
    GroupData g;
    // A group without an id_name reads as 0, the id of the group of all contacts.
    g.m_nGroupId = Number(n, "id_name");
    g.m_strDisplayName = Attr(n, "display_name");
    g.m_strRing = HiddenToReal(Attr(n, "ring"), PH_FILE_RING);
    g.m_bReadOnly = Attr(n, "read_only") == "1";
    read.push_back(g);
  }
  // In the start-up load's order: the fixed groups with their names, then
  // the others; a missing fixed group is made below, so both names are
  // taken before the first other group.
  bool renamed = false;
  const auto others = FixedGroupsFirst(&read, &renamed);
  GroupData all, black;  // start with id -1: empty
  std::set<std::string> names{kAllContacts, kBlacklist};
  // Only groups 0 and 1 may stand before others, since whatever is not 0 is taken for the
  // blacklist here. For each of the two the first entry read is kept.
  for (auto it = read.begin(); it != others; ++it) {
    GroupData& fixed = it->m_nGroupId == 0 ? all : black;
    if (fixed.m_nGroupId == -1) fixed = *it;  // a second one has a taken name
  }
  for (auto it = others; it != read.end(); ++it) {
    // The first group of a name is kept and later ones are left out. As the set starts with the
    // two fixed names, an ordinary group called like one of them is left out too. The test for an
    // empty name comes first, so nothing empty enters the set.
    if (it->m_strDisplayName.empty() || !names.insert(it->m_strDisplayName).second) {
      qyxTrace(2, "CContactLocalSaveAction::LoadGroup group %d [%s] left out", it->m_nGroupId,
               it->m_strDisplayName.c_str());
      continue;
    }
    m_listGroup.push_back(*it);
  }
  // Sorted before the fixed groups join, so that group 0 can be put in front and the blacklist at
  // the end whatever their names are. IsBlacklistIndex relies on that last place.
  m_listGroup.sort([](const GroupData& a, const GroupData& b) {
    return NameSortsBefore(a.m_strDisplayName, b.m_strDisplayName);
  });
  if (all.m_nGroupId == -1) {
    all.m_nGroupId = 0;
    all.m_strDisplayName = kAllContacts;
    all.m_strRing.clear();
    all.m_bReadOnly = true;
  }
  // Takes off at most one group, the last in name order. Both of these tests have to come before
  // the blacklist is appended, or pop_back would remove the blacklist itself.
  if (static_cast<int>(m_listGroup.size()) > kMaxLoadedGroups) m_listGroup.pop_back();
  m_listGroup.push_front(all);
  if (black.m_nGroupId == -1) {
    black.m_nGroupId = 1;
    black.m_strDisplayName = kBlacklist;
    black.m_strRing.clear();
    black.m_bReadOnly = true;
  }
  // Group 0 is part of the size by now. With 49 ordinary groups the first test lets all pass, this
  // one sees 50 and drops the last, and the blacklist brings the list back to 50.
  if (static_cast<int>(m_listGroup.size()) > kMaxLoadedGroups) m_listGroup.pop_back();
  m_listGroup.push_back(black);
  qyxTrace(3, "CContactLocalSaveAction::LoadGroup end");
  return true;
}

bool CContactLocalSaveAction::LoadItem() {
  // As in LoadGroup, a failed read leaves an empty list.
  m_listItem.clear();
  qyxTrace(3, "CContactLocalSaveAction::LoadItem begin");
  if (!m_bItemDirty) return false;
  qyxTrace(3, "CContactLocalSaveAction::LoadItem File[%s]", m_strItemFilePath.c_str());
  Parsed file;
  if (!file.Load(m_strItemFilePath)) {
    SetTaskActionErrorType(NS_TA::TA_FILE_OPEN_FAILED);
    qyxTrace(1, "CContactLocalSaveAction::LoadItem Fail to load file[%s]", m_strItemFilePath.c_str());
    return false;
  }
  const Node* root = file.doc.first_node("root_contact");
  if (root == nullptr) {
    SetTaskActionErrorType(NS_TA::TA_FILE_EMPTY);
    return false;
  }
  std::set<std::string> names;
  for (const Node* n = root->first_node("contact"); n != nullptr; n = n->next_sibling("contact")) {
    ItemData c;
    c.Reset();
    c.m_strDisplayName = Attr(n, "display_name");
    // Display names are what contacts are looked up by, so each may occur once: the first entry in
    // the file is kept, later ones with the same name and those without a name are skipped.
    if (c.m_strDisplayName.empty() || !names.insert(c.m_strDisplayName).second) continue;
    c.m_strOfficeNumber = Attr(n, "office_number");
    c.m_strMobileNumber = Attr(n, "mobile_number");
    c.m_strOtherNumber = Attr(n, "other_number");
    c.m_nLine = Number(n, "line");
    c.m_strRing = HiddenToReal(Attr(n, "ring"), PH_FILE_RING);
    // Despite its name the attribute holds a number in this file; a missing one puts the contact
    // in group 0.
    c.m_nGroupId = Number(n, "group_id_name");
    c.m_strPhoto = HiddenToReal(Attr(n, "default_photo"), PH_FILE_CONTACT_IMAGE);
    c.m_nSelectedPhoto = Number(n, "selected_photo");
    // The key is not stored in the file but made from the display name, and must be made again
    // whenever the name changes. Searches by digits compare against it.
    c.m_strNameKey = Sorvel_ToKeyString(c.m_strDisplayName);
    // Only the exact text "1" marks a favourite; a missing attribute or "true" does not.
    c.m_bFavorate = Attr(n, "is_favorate") == "1";
    m_listItem.push_back(c);
  }
  m_listItem.sort([](const ItemData& a, const ItemData& b) {
    return NameSortsBefore(a.m_strDisplayName, b.m_strDisplayName);
  });
  qyxTrace(3, "CContactLocalSaveAction::LoadItem end");
  return true;
}

// Writes whatever SetGroupList has put into the action, so the list, the path and the flag must be
// set before the action runs.
bool CContactLocalSaveAction::SaveGroup() {
  if (!m_bGroupDirty) return false;
  return MySaveFile("SaveGroup", m_strGroupFilePath,
                    [this] { return WriteGroupFile(m_strGroupFilePath, m_listGroup); });
}

bool CContactLocalSaveAction::SaveItem() {
  if (!m_bItemDirty) return false;
  return MySaveFile("SaveItem", m_strItemFilePath,
                    [this] { return WriteContactFile(m_strItemFilePath, m_listItem); });
}

bool CContactLocalSaveAction::MySaveFile(const char* step, const std::string& path,
                                         const std::function<bool()>& write) {
  bool written = false;
  // Running out of memory gets its own error type; any other exception from the writer passes
  // through to the caller.
  try {
    written = write();
  } catch (const std::bad_alloc&) {
    SetTaskActionErrorType(NS_TA::TA_MEMORY_ERROR);
    return false;
  }
  if (!written) {
    // The old file stays as it was; the failure is reported, not hidden.
    SetTaskActionErrorType(NS_TA::TA_FILE_OPEN_FAILED);
    qyxTrace(1, "CContactLocalSaveAction::%s cannot write [%s]", step, path.c_str());
    return false;
  }
  return true;
}

// ---- The reloader ----------------------------------------------------------------

CContactLocalReloader::CContactLocalReloader() = default;

// Gives back the reference the factory took. The action itself is not stopped here.
CContactLocalReloader::~CContactLocalReloader() {
  // A result still on its way is dropped with this receiver; its reference
  // goes with the proxy message.
  if (m_pRunning != nullptr) Directory_DestroyLocalSaveAction(m_pRunning);
  m_pRunning = nullptr;
}

bool CContactLocalReloader::MyStart() {
  // Everything is set before the action is handed over, because a worker thread may start on it at
  // once. If it is not accepted, the reference is given back here and m_pRunning stays null, so
  // the next request can start afresh.
  CContactLocalSaveAction* action = Directory_CreateLocalSaveAction();
  if (action == nullptr) return false;
  action->SetSync(false);
  action->SetRead(true);
  action->SetCallback(this);
  action->SetGroupDirty(true);
  action->SetGroupFilePath(m_strGroupPath);
  action->SetItemDirty(true);
  action->SetItemFilePath(m_strContactPath);
  if (!TaskAction_ExecAction(action)) {
    Directory_DestroyLocalSaveAction(action);
    return false;
  }
  // OnTaskActionCallback accepts only the action stored here, so this must be set before the
  // result comes in.
  m_pRunning = action;
  return true;
}

bool CContactLocalReloader::StartReload(CContactGeneralModel* model, const std::string& groupPath,
                                        const std::string& contactPath) {
  if (model == nullptr) return false;
  // Model and paths are stored even while a read is running, so that the second read uses those of
  // the latest request.
  m_pModel = model;
  m_strGroupPath = groupPath;
  m_strContactPath = contactPath;
  if (m_pRunning != nullptr) {
    // The running read may predate what this request is about: read again
    // once it ends, and let only that second read reach the book.
    qyxTrace(3, "CContactLocalReloader: reload requested while one runs, read again after it");
    // A flag, not a counter: three requests during one read lead to a single further read.
    m_bAgain = true;
    return true;
  }
  return MyStart();
}

void CContactLocalReloader::OnTaskActionCallback(NS_TA::CTaskAction* action) {
  // The type is checked before the downcast, which does no check of its own.
  if (action == nullptr || action->GetRequestType() != NS_TA::TA_REQUEST_LOCAL_CONTACT_SAVE) return;
  CContactLocalSaveAction* save = static_cast<CContactLocalSaveAction*>(action);
  if (save != m_pRunning) {
    qyxTrace(2, "CContactLocalReloader: result of an unknown action ignored");
    return;
  }
  // Cleared before MyStart, which sets it to the new action. If no new one starts it stays null
  // and IsRunning answers false.
  m_pRunning = nullptr;
  if (m_bAgain) {
    m_bAgain = false;
    if (MyStart()) {
      // The first result is dropped unread once its replacement is on the way; the book hears only
      // of the second.
      Directory_DestroyLocalSaveAction(save);
      return;
    }
    qyxTrace(1, "CContactLocalReloader: second read not started, the first result is used");
  }
  CContactGeneralModel* model = CContactGeneralModel::PeekInstance();
  // The book may have been destroyed while the action ran. The stored pointer is therefore only
  // compared with the current instance, and the call below goes through the instance.
  if (model != nullptr && model == m_pModel) {
    LocalReloadResult result;
    result.m_bSucceeded = save->IsOperationSucceed();
    result.m_bRead = save->IsRead();
    result.m_bGroupLoaded = save->IsGroupDirty();
    result.m_bItemLoaded = save->IsItemDirty();
    // If only one of the two files loaded, the action counts as failed and neither list is passed
    // on. The book is still told about the failure, so that it does not wait for a result.
    if (result.m_bSucceeded) {
      result.m_listGroup = save->GetGroupList();
      result.m_listItem = save->GetItemList();
    }
    model->OnLocalReloadResult(result);
  } else {
    qyxTrace(2, "CContactLocalReloader: the book is gone, result dropped");
  }
  // Comes after the model call, since the lists are read from the action. Each accepted result is
  // released once, here or where the second read is started.
  Directory_DestroyLocalSaveAction(save);
}

}  // namespace NS_DIRECTORY

NS_DIRECTORY::CContactLocalSaveAction* Directory_CreateLocalSaveAction() {
  // Failed allocation gives null instead of an exception. The caller owns the reference added here
  // and returns it through Directory_DestroyLocalSaveAction.
  NS_DIRECTORY::CContactLocalSaveAction* action = new (std::nothrow) NS_DIRECTORY::CContactLocalSaveAction();
  if (action == nullptr) return nullptr;
  action->AddRef();
  action->SetCreatFlag(true);
  return action;
}

int Directory_DestroyLocalSaveAction(NS_DIRECTORY::CContactLocalSaveAction* action) {
  return action == nullptr ? 0 : action->Release();
}
