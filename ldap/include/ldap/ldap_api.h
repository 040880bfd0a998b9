#pragma once
// The LDAP library's exported plain functions. Each reaches the controller
// through CLdapController::GetInstance (creating controller and model on
// first use), except Ldap_Final, which releases both.
#include <string>

namespace NS_TA {
class CTaskActionCallbackBase;
}

extern "C" {

bool Ldap_Init();
void Ldap_Final();
// See NS_LDAP::CLdapModel::SearchAsync; thread is the requester's message
// thread (null: the GUI thread "app_Velmora").
bool Ldap_SearchAsync(const std::string& key, int fromIndex, int count,
                      NS_TA::CTaskActionCallbackBase* receiver, void* thread);
// "LdapSwitch" is 1.
bool Ldap_IsOn();
void Ldap_SetStatus(bool on);
// "LdapName", "LDAP" when empty. The host resolves it by its C name.
std::string Ldap_GetName();
void Ldap_SetName(const std::string& name);
bool Ldap_IsCallInSearchOn();
void Ldap_SetCallInSearch(bool on);
bool Ldap_IsCallOutSearchOn();
void Ldap_SetCallOutSearch(bool on);

}  // extern "C"
