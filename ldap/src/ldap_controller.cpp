/*
 * Puts a thin layer over the search model and the configuration store. Searches go down to the
 * model, while the switches and the display name live in the configuration and no copy is kept
 * here; for them the model pointer only tells whether the library is up. The singleton runs MyInit
 * and MyFinal at the two ends of that period. The plain functions at the end hold no state and
 * pass their arguments on unchanged.
 */
#include "ldap/ldap_controller.h"

#include "kolbrin/kolbrin.h"
#include "ldap/ldap_api.h"
#include "qyx/trace.h"
#include "velmora/velmora.h"

namespace NS_LDAP {

// Keeps a model that already exists, so a second run does not lose its cache or pending requests.
bool CLdapController::MyInit() {
  if (m_pModel.load() == nullptr) m_pModel.store(new CLdapModel());
  return true;
}

// Empties the pointer before the delete, so a call that loads it afterwards finds null and answers
// as if the library were not started.
void CLdapController::MyFinal() {
  CLdapModel* model = m_pModel.exchange(nullptr);
  delete model;
}

bool CLdapController::SearchAsync(const std::string& key, int fromIndex, int count,
                                  NS_TA::CTaskActionCallbackBase* receiver, void* thread) {
  if (key.empty() || receiver == nullptr) return false;
  CLdapModel* model = m_pModel.load();
  return model != nullptr && model->SearchAsync(key, fromIndex, count, receiver, thread);
}

// Only the value 1 counts as on; 0, 2 and -1 read as off.
bool CLdapController::IsOn() const {
  return m_pModel.load() != nullptr && kolbrin_GetConfigInt("LdapSwitch") == 1;
}
void CLdapController::SetStatus(bool on) {
  if (m_pModel.load() != nullptr) kolbrin_SetConfigInt("LdapSwitch", on ? 1 : 0);
}

// Without a model the text is empty; the "LDAP" default applies only when a model exists and no
// name is configured.
std::string CLdapController::GetName() const {
  if (m_pModel.load() == nullptr) return std::string();
  std::string name = kolbrin_GetConfigString("LdapName");
  return name.empty() ? std::string("LDAP") : name;
}
void CLdapController::SetName(const std::string& name) {
  if (m_pModel.load() != nullptr) kolbrin_SetConfigString("LdapName", name);
}

bool CLdapController::IsCallInSearchOn() const {
  return m_pModel.load() != nullptr && kolbrin_GetConfigInt("LdapCallInSearchSwitch") == 1;
}
void CLdapController::SetCallInSearch(bool on) {
  if (m_pModel.load() != nullptr) kolbrin_SetConfigInt("LdapCallInSearchSwitch", on ? 1 : 0);
}
bool CLdapController::IsCallOutSearchOn() const {
  return m_pModel.load() != nullptr && kolbrin_GetConfigInt("LdapCallOutSearchSwitch") == 1;
}
void CLdapController::SetCallOutSearch(bool on) {
  if (m_pModel.load() != nullptr) kolbrin_SetConfigInt("LdapCallOutSearchSwitch", on ? 1 : 0);
}

void CLdapController::SetCallBackThread(void* thread) {
  qyxTrace(3, "--Ldap model: calling thread %p noted; every request names its own", thread);
}

int CLdapController::CallOut(const std::string& number, const std::string& name) {
  return talkLogic_CallOut(number, name, -1);
}

}  // namespace NS_LDAP

using NS_LDAP::CLdapController;

bool Ldap_Init() { return CLdapController::GetInstance() != nullptr; }
// A later call to one of the other functions builds a new controller, whose model has an empty
// cache.
void Ldap_Final() { CLdapController::ReleaseInstance(); }
bool Ldap_SearchAsync(const std::string& key, int fromIndex, int count,
                      NS_TA::CTaskActionCallbackBase* receiver, void* thread) {
  return CLdapController::GetInstance()->SearchAsync(key, fromIndex, count, receiver, thread);
}
bool Ldap_IsOn() { return CLdapController::GetInstance()->IsOn(); }
void Ldap_SetStatus(bool on) { CLdapController::GetInstance()->SetStatus(on); }
std::string Ldap_GetName() { return CLdapController::GetInstance()->GetName(); }
void Ldap_SetName(const std::string& name) { CLdapController::GetInstance()->SetName(name); }
bool Ldap_IsCallInSearchOn() { return CLdapController::GetInstance()->IsCallInSearchOn(); }
void Ldap_SetCallInSearch(bool on) { CLdapController::GetInstance()->SetCallInSearch(on); }
bool Ldap_IsCallOutSearchOn() { return CLdapController::GetInstance()->IsCallOutSearchOn(); }
void Ldap_SetCallOutSearch(bool on) { CLdapController::GetInstance()->SetCallOutSearch(on); }
