#pragma once
// The LDAP library's process-wide facade. It owns the model (made by MyInit,
// deleted by MyFinal); every operation forwards to it and answers false, an
// empty text or nothing without one.
#include <atomic>
#include <string>

#include "ldap/ldap_model.h"
#include "qyx/singleton.h"

namespace NS_LDAP {

class CLdapController {
 public:
  static CLdapController* GetInstance() { return qyx::Singleton<CLdapController>::Get(); }
  static CLdapController* PeekInstance() { return qyx::Singleton<CLdapController>::Peek(); }
  static void ReleaseInstance() { qyx::Singleton<CLdapController>::Release(); }

  // Refuses an empty key or a null receiver before it forwards.
  bool SearchAsync(const std::string& key, int fromIndex, int count, NS_TA::CTaskActionCallbackBase* receiver,
                   void* thread);
  bool IsOn() const;
  void SetStatus(bool on);
  std::string GetName() const;
  void SetName(const std::string& name);
  bool IsCallInSearchOn() const;
  void SetCallInSearch(bool on);
  bool IsCallOutSearchOn() const;
  void SetCallOutSearch(bool on);
  // Accepted for compatibility: each request names its own thread.
  void SetCallBackThread(void* thread);
  // Dials through the talk logic with no account chosen (-1).
  int CallOut(const std::string& number, const std::string& name);

  CLdapModel* GetModel() const { return m_pModel.load(); }

  // Run by the singleton right after construction / before destruction.
  bool MyInit();
  void MyFinal();

 private:
  friend class qyx::Singleton<CLdapController>;
  CLdapController() = default;
  ~CLdapController() = default;

  std::atomic<CLdapModel*> m_pModel{nullptr};
};

}  // namespace NS_LDAP
