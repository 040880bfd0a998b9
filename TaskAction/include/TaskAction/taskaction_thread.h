#pragma once
// Worker threads of the task-action library and the manager that chooses
// one for each asynchronous action.
//
//   index 0  "ThreadPostLDAP"            request type 3
//   index 1  "ThreadLocalContactSearch"  request types 5 and 6; queued type-5
//                                        searches fold to the newest one
//   2 ..     "RandThread_1" .. "RandThread_5"  every other type (1 to 10): the
//                                        first idle one, else a random one
//
// The manager and its workers are created on first use (the first callback
// receiver or the first TaskAction_ExecAction) and live for the process.
// Workers are message threads: they also run their own thread and object
// timers between actions.
#include <atomic>
#include <mutex>
#include <random>
#include <vector>

#include "TaskAction/taskaction.h"
#include "qyx/singleton.h"

namespace NS_TA {

// A worker (src/taskaction_worker.h, internal to the library).
class CTaskActionThread;

class CTaskActionThreadManager {
 public:
  static CTaskActionThreadManager* GetInstance();
  // Shuts every worker down and deletes the manager (host shutdown only).
  static void RemoveInstance();

  // Synchronous: runs Exec on the calling thread (no callback). Asynchronous:
  // posts to the worker for the request type; true means queued.
  bool ExecAction(CTaskAction* action);

  bool CreateSpecialThread();
  bool InitThreadList(int count);
  bool ClearThreadList();
  CTaskActionThread* GetIdleTaskThread(int requestType);

  // The workers in list order (for diagnostics and tests).
  const std::vector<CTaskActionThread*>& GetThreadList() const { return m_threads; }

 private:
  CTaskActionThreadManager();
  // Shuts the workers down. It runs after the instance is unpublished, so a
  // GetInstance meanwhile waits and then makes a new manager.
  ~CTaskActionThreadManager();
  void MyInit();
  CTaskActionThread* MyPickRandomWorker();

  static std::atomic<CTaskActionThreadManager*> m_pTaskActionThreadManager;
  friend class qyx::Singleton<CTaskActionThreadManager>;
  static constexpr auto kSingletonMirror = &m_pTaskActionThreadManager;
  std::vector<CTaskActionThread*> m_threads;
  // Seeded once per process; every random choice draws from it.
  std::mutex m_randomLock;
  std::mt19937 m_random;
};

}  // namespace NS_TA
