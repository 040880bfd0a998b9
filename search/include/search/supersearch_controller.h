#pragma once
// The unified search's process-wide controller: it owns the source model and
// the one engine, turns each request into one queued execution of the
// engine, rebuilds the engine's remote rows when the directory's downloads
// finish (0x71E) and reloads the sources on the configuration broadcast
// 0x10007 with class 0x43. Every member runs on the GUI thread; the engine
// never looks the controller up (it is handed the source list).
#include <mutex>

#include "qyx/msgqueue.h"
#include "qyx/singleton.h"
#include "search/supersearch_action.h"
#include "search/supersearch_model.h"

namespace NS_TA {
class CTaskActionCallbackBase;
}

namespace NS_SS {

class CSuperSearchController : public QYX_MsgQueueHelper::chMsgProcesser {
 public:
  static CSuperSearchController* GetInstance();
  // Null while there is none.
  static CSuperSearchController* PeekInstance();
  // Stops the engine first (a search still queued delivers nothing), drops
  // the controller's reference on it, deletes the model and unregisters.
  static void ReleaseInstance();

  bool SearchUnion(const std::string& key, int fromIndex, int count,
                   NS_TA::CTaskActionCallbackBase* receiver);
  bool GetEnableCfgList(SuperSearchCfgListData* out) const;
  bool PreInit();

  // The registered handler of 0x71E and 0x10007.
  static int OnMessage(QYX_MsgQueueHelper::msgObject& msg);
  bool MyOnRemoteMessage(QYX_MsgQueueHelper::msgObject& msg);
  bool MyOnConfigureMessage(QYX_MsgQueueHelper::msgObject& msg);

  CSuperSearchAction* GetSearchAction() const { return m_pSearchAction; }
  CSuperSearchModel* GetModel() const { return m_pModel; }

 private:
  CSuperSearchController() = default;
  ~CSuperSearchController() override = default;
  bool MyInit();
  bool MyFinal();
  void MyHandSources();

  CSuperSearchAction* m_pSearchAction = nullptr;
  CSuperSearchModel* m_pModel = nullptr;
  static CSuperSearchController* m_pInst;
  friend class qyx::Singleton<CSuperSearchController>;
  static constexpr auto kSingletonMirror = &m_pInst;
};

}  // namespace NS_SS
