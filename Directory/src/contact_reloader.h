#pragma once
// The book's own background reloader (internal to the library): one
// CContactLocalSaveAction per reload; see contact_reload.h.
#include <string>

#include "TaskAction/taskaction.h"
#include "TaskAction/taskaction_callback.h"
#include "contact_reload.h"
#include "directory_services.h"

namespace NS_DIRECTORY {

class CContactGeneralModel;

// The book's background reloader. Make it on the GUI thread (its results
// arrive there) and install it with SetLocalReloader before the reloads
// start; it must outlive every reload it started.
class CContactLocalReloader : public ILocalReloader, public NS_TA::CTaskActionCallbackBase {
 public:
  CContactLocalReloader();
  ~CContactLocalReloader() override;

  bool StartReload(CContactGeneralModel* model, const std::string& groupPath,
                   const std::string& contactPath) override;
  void OnTaskActionCallback(NS_TA::CTaskAction* action) override;

  // True while an action of this reloader runs.
  bool IsRunning() const { return m_pRunning != nullptr; }

 private:
  bool MyStart();

  CContactLocalSaveAction* m_pRunning = nullptr;  // the action whose result counts
  CContactGeneralModel* m_pModel = nullptr;
  std::string m_strGroupPath;
  std::string m_strContactPath;
  bool m_bAgain = false;  // a request arrived while m_pRunning ran
};

}  // namespace NS_DIRECTORY
