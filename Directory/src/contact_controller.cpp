// Contact, group and editor controllers: forward to the local address book.
#include "Directory/contact_controller.h"

#include "Directory/contact_general_model.h"
#include "Sorvel/rerror.h"
#include "ressic/ressic.h"
#include "shared/errorids.h"
#include "velmora/velmora.h"

// Defined by the host program (the main program, or the setup program's own).
// The declaration of velmora.h again, only made weak (its name is
// overloaded, so #pragma weak cannot name it): the compiler checks that the
// two agree.
int talkLogic_CallOut(const std::string& number, const std::string& name, int accountId)
    __attribute__((weak));

using NS_DIRECTORY::CContactGeneralModel;

namespace {
// Shared by the contact and group lookups through GroupIdOf, so changing the pattern changes how
// both controllers read a click action.
const char kClickPattern[] = "local_contact_x";

// May be null, so callers test the result before using it. The pointer is fetched afresh for each
// operation and not kept in a member, so no controller here holds on to a book of its own.
CContactGeneralModel* Book() { return CContactGeneralModel::GetInstance(); }

// Callers take -1 as "no group id in this click action". Zero is a usable id, the one
// AddLocalContact adds to, so a result must not be tested for truth.
int GroupIdOf(const std::string& clickAction) {
  return Ressic_ParseIdByClickAction(clickAction, kClickPattern);
}

// The room check of the book's own moves, for one contact into a group;
// records the book's id (-7 or -8) when the group is full.
bool HasRoom(CContactGeneralModel* book, const std::string& name, int groupId) {
  // The room check takes a group name while the callers hold an id, so the group's data is loaded
  // first to get its display name.
  ContactGroupData target;
  // True here means "not refused", not "room was found". While the book reports an http reload, or
  // when the id matches no group, the check is skipped and the outcome is left to the
  // SetContactGroupId call that follows.
  if (book->IsReloadGroupAndItemByHttp() || !book->GetGroupDataById(&target, groupId)) return true;
  const int check = book->IsListCanMove({name}, target.m_strDisplayName);
  // Only these two results stop the move. For example, -7 is recorded as the error id and gives
  // false, while -1 or a positive result falls through to true with no error recorded here.
  if (check == -7 || check == -8) {
    Sorvel_SetErrorId(check);
    return false;
  }
  return true;
}
}  // namespace

// ---- CContactGeneralController ----------------------------------------------------

CContactGeneralController* CContactGeneralController::GetInstance() {
  return qyx::Singleton<CContactGeneralController>::Get();
}

void CContactGeneralController::ReleaseInstance() { qyx::Singleton<CContactGeneralController>::Release(); }

// Resolves the click action to a group id, then has the book fill the list for that id. A null
// list or an empty action is refused before any parsing.
bool CContactGeneralController::GetContactListByClickAction(ContactGeneralItemListData* list,
                                                            const std::string& clickAction) {
  CContactGeneralModel* book = Book();
  if (book == nullptr || list == nullptr || clickAction.empty()) return false;
  const int id = GroupIdOf(clickAction);
  if (id == -1) return false;
  return book->GetContactListById(list, id);
}

// Unlike GetContactListByClickAction, this hands the click action to the book unparsed, so no
// group id is worked out here.
bool CContactGeneralController::Search(ContactGeneralSearchItemListData* result,
                                       const std::string& clickAction, const std::string& key) {
  CContactGeneralModel* book = Book();
  return book != nullptr && book->Search(result, clickAction, key);
}

// Without a book this returns false and the callback is not touched, so a caller must not wait for
// it after that result.
bool CContactGeneralController::SearchAsync(const std::string& clickAction, const std::string& key,
                                            int fromIndex, int count,
                                            NS_TA::CTaskActionCallbackBase* callback) {
  CContactGeneralModel* book = Book();
  return book != nullptr && book->SearchAsync(clickAction, key, fromIndex, count, callback);
}

bool CContactGeneralController::SearchWithMutlNumber(ContactGeneralSearchItemListData* result,
                                                     const std::string& clickAction, const std::string& key) {
  CContactGeneralModel* book = Book();
  return book != nullptr && book->SearchWithMutlNumber(result, clickAction, key);
}

// Takes a group name where the other searches take a click action; the two strings are not
// interchangeable.
bool CContactGeneralController::SearchWithMutlNumberAsync(ContactGeneralSearchItemListData* result,
                                                          const std::string& groupName,
                                                          const std::string& key,
                                                          NS_TA::CTaskActionCallbackBase* callback) {
  CContactGeneralModel* book = Book();
  return book != nullptr && book->SearchWithMutlNumberAsync(result, groupName, key, callback);
}

// Expands to a whole function tail: it declares book, returns, and brings its own semicolon. Use
// it once per function and as the last statement, with argument checks before it. Commas inside
// the call's parentheses do not split the macro argument. A missing book gives -1.
#define FORWARD_INT(call)              \
  CContactGeneralModel* book = Book(); \
  return book != nullptr ? book->call : -1;
// A missing book gives false, which the caller cannot tell from the book itself answering false.
#define FORWARD_BOOL(call)             \
  CContactGeneralModel* book = Book(); \
  return book != nullptr && book->call;
// A missing book gives an empty string.
#define FORWARD_TEXT(call)             \
  CContactGeneralModel* book = Book(); \
  return book != nullptr ? book->call : std::string();

// This and the other count getters can return -1 when there is no book, so check for that before
// doing arithmetic with the result.
int CContactGeneralController::GetMaxContactCount() { FORWARD_INT(GetMaxContactCount()) }
int CContactGeneralController::SetMaxContactCount(int n) { FORWARD_INT(SetMaxContactCount(n)) }
int CContactGeneralController::GetCurrentContactCount() { FORWARD_INT(GetCurrentContactCount()) }
int CContactGeneralController::GetMaxBlackCount() { FORWARD_INT(GetMaxBlackCount()) }
int CContactGeneralController::SetMaxBlackCount(int n) { FORWARD_INT(SetMaxBlackCount(n)) }
int CContactGeneralController::GetCurrentBlackCount() { FORWARD_INT(GetCurrentBlackCount()) }
int CContactGeneralController::GetCurrentFavorateCount() { FORWARD_INT(GetCurrentFavorateCount()) }

int CContactGeneralController::MoveListToGroup(const std::list<std::string>& names,
                                               const std::string& groupName) {
  FORWARD_INT(MoveListToGroup(names, groupName))
}
// The result is a code, not a yes or no: HasRoom reads -7 and -8 from the same book call as a full
// group, and both would count as true in a plain test.
int CContactGeneralController::IsListCanMove(const std::list<std::string>& names,
                                             const std::string& groupName) {
  FORWARD_INT(IsListCanMove(names, groupName))
}
bool CContactGeneralController::GetFavorateList(ContactGeneralItemListData* list) {
  FORWARD_BOOL(GetFavorateList(list))
}
bool CContactGeneralController::ToFavorateList(const std::list<std::string>& names) {
  FORWARD_BOOL(ToFavorateList(names))
}
bool CContactGeneralController::RemoveFavorateList(const std::list<std::string>& names) {
  FORWARD_BOOL(RemoveFavorateList(names))
}
bool CContactGeneralController::RemoveAllFavorates() { FORWARD_BOOL(RemoveAllFavorates()) }

bool CContactGeneralController::RemoveAllContactsByClickAction(const std::string& clickAction) {
  CContactGeneralModel* book = Book();
  if (book == nullptr) return false;
  const int id = GroupIdOf(clickAction);
  // Only -1 is turned away. An action that parses to 0 goes on and empties group 0, the one
  // AddLocalContact fills.
  if (id == -1) return false;
  return book->RemoveAllContacts(id);
}

// The target group comes from the item's own m_strGroupName, whereas the next two methods pick it
// by fixed id.
int CContactGeneralController::AddContact(const ContactGeneralItemData& item) {
  FORWARD_INT(AddContact(item.m_strGroupName, item))
}
// Group 0 is the local group, the same id that Black2Local moves contacts into.
int CContactGeneralController::AddLocalContact(const ContactGeneralItemData& item) {
  FORWARD_INT(AddContactById(0, item))
}
// Group 1 is the blacklist, the id that Black2Local and Local2Black test for.
int CContactGeneralController::AddBlackContact(const ContactGeneralItemData& item) {
  FORWARD_INT(AddContactById(1, item))
}
bool CContactGeneralController::RemoveContactList(const std::list<std::string>& names) {
  FORWARD_BOOL(RemoveContactList(names))
}
bool CContactGeneralController::RemoveBlackContact(const std::string& name) {
  FORWARD_BOOL(RemoveContact(name))
}

bool CContactGeneralController::GetContactData(ContactGeneralItemData* out, const std::string& name) {
  // These checks must come before the macro, because it returns from the function.
  if (out == nullptr || name.empty()) return false;
  FORWARD_BOOL(GetContactData(out, name))
}
bool CContactGeneralController::GetContactDataByNumber(ContactGeneralItemData* out, const char* number) {
  FORWARD_BOOL(GetContactDataByNumber(out, number))
}
int CContactGeneralController::UpdateContactData(const std::string& name, const ContactGeneralItemData& item){
    // The std::string at the end of this line is the return type of the next definition, and the
    // same layout repeats below. Keep it when editing or moving this body.
    FORWARD_INT(UpdateContactData(name, item))} std::string
    CContactGeneralController::GetContactNameByPhoneNumber(const char* number){
        FORWARD_TEXT(GetContactNameByPhoneNumber(number))} std::string
    CContactGeneralController::GetContactImageByNumber(const char* number, const char* second){
        FORWARD_TEXT(GetContactImageByNumber(number, second))} std::string
    CContactGeneralController::GetContactRingByNumber(const char* number, const char* second){
        FORWARD_TEXT(GetContactRingByNumber(number, second))} std::string
    CContactGeneralController::GetGroupRingByContact(const std::string& name) {
  FORWARD_TEXT(GetGroupRingByContact(name))
}
bool CContactGeneralController::IsBlackContactNumber(const char* number) {
  FORWARD_BOOL(IsBlackContactNumber(number))
}

// Moves a contact from group 1 to group 0. The group test and the room check both come before the
// move, so a refusal by either leaves the contact where it was, with false returned.
bool CContactGeneralController::Black2Local(const std::string& name) {
  CContactGeneralModel* book = Book();
  if (book == nullptr) return false;
  // Any other group is refused: a contact in group 0 or 5 gets DIR_ERR_NOT_BLACK.
  if (book->GetContactGroupId(name) != 1) {
    Sorvel_SetErrorId(DIR_ERR_NOT_BLACK);
    return false;
  }
  // HasRoom has already recorded -7 or -8 when it returns false, so no error id is set here.
  if (!HasRoom(book, name, 0)) return false;
  return book->SetContactGroupId(name, 0);
}

// Not an exact mirror of Black2Local: it accepts a contact from any group except 1, not just from
// group 0. A contact in group 5 passes the test and goes on to the room check; one already in
// group 1 gets DIR_ERR_NOT_LOCAL.
bool CContactGeneralController::Local2Black(const std::string& name) {
  CContactGeneralModel* book = Book();
  if (book == nullptr) return false;
  if (book->GetContactGroupId(name) == 1) {
    Sorvel_SetErrorId(DIR_ERR_NOT_LOCAL);
    return false;
  }
  if (!HasRoom(book, name, 1)) return false;
  return book->SetContactGroupId(name, 1);
}

bool CContactGeneralController::ReloadContactXml() { FORWARD_BOOL(ReloadContactXml()) }
bool CContactGeneralController::SaveContactToXml() { FORWARD_BOOL(SaveContactToXml()) }
// The return type of GetGroupNameByIndex follows this body's closing brace, so the two definitions
// have to be separated with care.
bool CContactGeneralController::OnTimeoutSaveContact(unsigned timerId){FORWARD_BOOL(
    OnTimeoutSaveContact(timerId))} std::string CContactGeneralController::GetGroupNameByIndex(int index) {
  FORWARD_TEXT(GetGroupNameByIndex(index))
}
bool CContactGeneralController::ReloadGroupAndItemByHttp() { FORWARD_BOOL(ReloadGroupAndItemByHttp()) }
// HasRoom asks the book this same question and skips its room check while the answer is true.
bool CContactGeneralController::IsReloadGroupAndItemByHttp() { FORWARD_BOOL(IsReloadGroupAndItemByHttp()) }

int CContactGeneralController::CallOut(const std::string& number, const std::string& name) {
  // The declared pointer type picks the right overload of talkLogic_CallOut. Since the symbol is
  // weak, its address is null when the host does not define it, and calling it without the test
  // below would crash.
  int (*callOut)(const std::string&, const std::string&, int) = &talkLogic_CallOut;
  if (callOut == nullptr) return 0;  // a host without the talk logic
  // CallOut has no account parameter, so accountId is always passed as -1.
  return callOut(number, name, -1);
}

// ---- CContactGroupController ----------------------------------------------------

CContactGroupController* CContactGroupController::GetInstance() {
  return qyx::Singleton<CContactGroupController>::Get();
}

void CContactGroupController::ReleaseInstance() { qyx::Singleton<CContactGroupController>::Release(); }

bool CContactGroupController::GetGroupList(ContactGroupListData* list, bool flag) {
  // The list is checked here because the macro only guards against a missing book.
  if (list == nullptr) return false;
  FORWARD_BOOL(GetGroupList(list, flag))
}
bool CContactGroupController::GetGroupSimpleList(ContactGroupSimpleListData* list) {
  if (list == nullptr) return false;
  FORWARD_BOOL(GetGroupSimpleList(list))
}
int CContactGroupController::GetMaxGroupCount() { FORWARD_INT(GetMaxGroupCount()) }
int CContactGroupController::SetMaxGroupCount(int n) { FORWARD_INT(SetMaxGroupCount(n)) }
int CContactGroupController::GetCurrentGroupCount() { FORWARD_INT(GetCurrentGroupCount()) }

bool CContactGroupController::GetGroupDataByClickAction(ContactGroupData* out,
                                                        const std::string& clickAction) {
  if (out == nullptr || clickAction.empty()) return false;
  CContactGeneralModel* book = Book();
  if (book == nullptr) return false;
  const int id = GroupIdOf(clickAction);
  // Rejects every negative id, where the contact methods above reject only -1. Id 0 still goes
  // through to the book.
  if (id < 0) return false;
  return book->GetGroupDataById(out, id);
}

int CContactGroupController::AddGroup(const ContactGroupData& group) { FORWARD_INT(AddGroup(group)) }
bool CContactGroupController::RemoveGroup(const std::string& name) { FORWARD_BOOL(RemoveGroup(name)) }
int CContactGroupController::UpdateGroupData(const std::string& name, const ContactGroupData& group) {
  FORWARD_INT(UpdateGroupData(name, group))
}
int CContactGroupController::GetGroupIdByGroupName(const std::string& name) {
  // This and GetGIdByGName call two different book methods, so one should not be replaced by the
  // other without comparing what those return.
  FORWARD_INT(GetGroupIdByGroupName(name))
}
int CContactGroupController::GetGIdByGName(const std::string& name) { FORWARD_INT(GetGIdByGName(name)) }
bool CContactGroupController::ReloadGroupXml() { FORWARD_BOOL(ReloadGroupXml()) }
bool CContactGroupController::SaveGroupToXml() { FORWARD_BOOL(SaveGroupToXml()) }
bool CContactGroupController::OnTimeoutSaveGroup(unsigned timerId) {
  FORWARD_BOOL(OnTimeoutSaveGroup(timerId))
}
bool CContactGroupController::IsBlacklistIndex(int index){FORWARD_BOOL(IsBlacklistIndex(index))}

// ---- CContactEditorController ----------------------------------------------------

CContactEditorController* CContactEditorController::GetInstance() {
  return qyx::Singleton<CContactEditorController>::Get();
}

void CContactEditorController::ReleaseInstance() { qyx::Singleton<CContactEditorController>::Release(); }

// The editor's two methods do not read their arguments or reach the book; they return -1, the same
// value FORWARD_INT gives when there is no book.
int CContactEditorController::AddContact(const NS_DIRECTORY::ContactGeneralItemData&) { return -1; }
int CContactEditorController::UpdateContactData(const std::string&,
                                                const NS_DIRECTORY::ContactGeneralItemData&) {
  return -1;
}
