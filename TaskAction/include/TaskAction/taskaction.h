#pragma once
#include <cstdint>
// The unit of work handed to the task-action library. A concrete action sets
// its request type in its constructor and implements Exec(), which performs
// the work, stores the result code and returns true on success. The result
// data stay in the action's own fields.
#include "TaskAction/taskaction_object.h"
#include "TaskAction/taskaction_types.h"

namespace NS_TA {

class CTaskActionCallbackBase;
// Serial number of a live receiver (0 for null): an action remembers the
// serial of its receiver so that a receiver destroyed meanwhile, or a new one
// at the same address, is never mistaken for it.
std::uint64_t TaskActionCallbackSerial(const CTaskActionCallbackBase* callback);

class CTaskAction : public chObject {
 public:
  CTaskAction();
  ~CTaskAction() override;

  virtual bool Exec() = 0;

  int GetRequestType() const { return m_nRequestType; }

  bool IsRead() const { return m_bRead; }
  void SetRead(bool read) {
    if (m_bRead != read) m_bRead = read;
  }

  bool IsSync() const { return m_bSync; }
  void SetSync(bool sync) {
    if (m_bSync != sync) m_bSync = sync;
  }

  CTaskActionCallbackBase* GetCallback() const { return m_pCallback; }
  void SetCallback(CTaskActionCallbackBase* callback) {
    if (m_pCallback != callback) m_pCallback = callback;
    m_nCallbackSerial = TaskActionCallbackSerial(callback);
  }
  std::uint64_t GetCallbackSerial() const { return m_nCallbackSerial; }

  TaskActionErrorType GetTaskActionErrorType() const { return m_eErrorType; }
  void SetTaskActionErrorType(TaskActionErrorType type) {
    if (m_eErrorType != type) m_eErrorType = type;
  }
  // Integer form for callers that keep the codes as plain numbers.
  void SetTaskActionErrorType(int type) { SetTaskActionErrorType(static_cast<TaskActionErrorType>(type)); }

  bool IsOperationSucceed() const { return m_eErrorType == TA_NO_ERROR; }

 protected:
  // Concrete actions call this from their constructor (1 to 10).
  void SetRequestType(int type) { m_nRequestType = type; }

  int m_nRequestType = TA_REQUEST_NONE;
  TaskActionErrorType m_eErrorType = TA_OTHER_ERROR;
  bool m_bRead = true;
  bool m_bSync = true;
  CTaskActionCallbackBase* m_pCallback = nullptr;
  std::uint64_t m_nCallbackSerial = 0;
};

}  // namespace NS_TA
