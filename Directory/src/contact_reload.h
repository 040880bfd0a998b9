#pragma once
// Background reload of the two local files of the address book.
//
// CContactLocalSaveAction (request type 10) reads and parses
// contact_group_list.xml and contact_list.xml on a general worker thread into
// its own lists (or writes both files from lists given to it). The book's
// own ILocalReloader (src/contact_reloader.h, internal) runs one such action
// per reload and hands the parsed lists to the book on the GUI thread
// (CContactGeneralModel::OnLocalReloadResult).
//
// A reload requested while one runs is not run beside it: the running
// action's result is dropped when it arrives and a fresh action reads the
// files again, so the book takes exactly one result - one read after the
// latest request - and stays closed to changes until then.
//
// The action's two factories, Directory_CreateLocalSaveAction and
// Directory_DestroyLocalSaveAction, belong to the library's function
// interface (Directory/directory_api.h).
#include <functional>
#include <list>
#include <string>

#include "Directory/contact_general_model.h"
#include "TaskAction/taskaction.h"
#include "TaskAction/taskaction_callback.h"
#include "directory_services.h"

namespace NS_DIRECTORY {

class CContactLocalSaveAction : public NS_TA::CTaskAction {
 public:
  CContactLocalSaveAction();
  ~CContactLocalSaveAction() override;

  // IsRead() ? Load() : Save()
  bool Exec() override;
  // LoadGroup() and LoadItem(), both always; true (error type 0) only when
  // both succeed.
  bool Load();
  // SaveGroup() and SaveItem(), likewise.
  bool Save();
  // Each step does nothing and fails when its flag is clear. Reading: 43 the
  // file cannot be read or parsed, 45 its root element is missing.
  bool LoadGroup();
  bool LoadItem();
  // Writing: 40 the root element cannot be made, 43 the file not written.
  bool SaveGroup();
  bool SaveItem();

  void SetGroupFilePath(const std::string& path) { m_strGroupFilePath = path; }
  void SetItemFilePath(const std::string& path) { m_strItemFilePath = path; }
  const std::string& GetGroupFilePath() const { return m_strGroupFilePath; }
  const std::string& GetItemFilePath() const { return m_strItemFilePath; }
  void SetGroupDirty(bool dirty) { m_bGroupDirty = dirty; }
  bool IsGroupDirty() const { return m_bGroupDirty; }
  void SetItemDirty(bool dirty) { m_bItemDirty = dirty; }
  bool IsItemDirty() const { return m_bItemDirty; }
  void SetGroupList(const std::list<CContactGeneralModel::GroupData>& groups) { m_listGroup = groups; }
  const std::list<CContactGeneralModel::GroupData>& GetGroupList() const { return m_listGroup; }
  void SetItemList(const std::list<CContactGeneralModel::ItemData>& items) { m_listItem = items; }
  const std::list<CContactGeneralModel::ItemData>& GetItemList() const { return m_listItem; }

 private:
  // Writes one file through the book's file writer and records the error type
  // of a failure (no memory, or the file not written).
  bool MySaveFile(const char* step, const std::string& path, const std::function<bool()>& write);

  std::list<CContactGeneralModel::ItemData> m_listItem;
  std::list<CContactGeneralModel::GroupData> m_listGroup;
  std::string m_strGroupFilePath;
  std::string m_strItemFilePath;
  bool m_bGroupDirty = false;
  bool m_bItemDirty = false;
};

}  // namespace NS_DIRECTORY
