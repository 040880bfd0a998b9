#pragma once
// LDAP client: one directory search at a time over OpenLDAP's libldap.
//
// The caller knows nothing of the directory: the client reads the server,
// the credentials, the base, the filters and the attributes from the
// configuration store on every bind and search:
//
//   "LdapServer"          host name or address, or a URL "ldap://host[:port]"
//                         or "ldaps://host[:port]" (TLS from the start)
//   "LdapPort"            port when "LdapServer" names none; 636 with a bare
//                         host means ldaps
//   "LdapProtocolVersion" 2 or 3 (anything else is 3)
//   "LdapUserName"        bind DN; empty = anonymous bind
//   "LdapUserPassword"    bind password (never traced)
//   "LdapBase"            search base (subtree search)
//   "LdapNameFilter"      filter template for names, e.g. "(|(cn=%*)(sn=%*))"
//   "LdapNumberFilter"    filter template for numbers, e.g. "(telephoneNumber=%*)"
//   "LdapNameAttr"        attribute(s) giving the name, separated by spaces
//                         or commas; the first one with a value is used
//   "LdapNumberAttr"      attribute(s) giving numbers, separated likewise;
//                         every value of them gives one result record
//   "LdapMaxHits"         most entries asked of the server and most records
//                         returned (1..1000; out of range means 50)
//
// In a filter template every '%' stands for the search key. The key is
// escaped as a filter value first ('*', '(', ')', '\' and NUL become \2a,
// \28, \29, \5c, \00), so a key cannot change the filter's structure. With
// both templates set the search asks for either: "(|<name><number>)".
//
// Every wait is bounded: connecting (network time-out), the bind answer, and
// the search answer (the caller's time-out, 15 s when none is given).
#include <sys/time.h>

#ifdef __cplusplus
extern "C" {
#endif

// One result record; a list owned by the client, freed with
// quorvex_ldap_memfree. Texts are zero-terminated and cut to fit (at a
// character boundary of UTF-8 text).
typedef struct quorvex_ldap_record {
  char name[100];
  char number[32];
  struct quorvex_ldap_record* next;  // null at the end
} quorvex_ldap_record;

// Connects and binds with the configured settings. Sets *handle to a
// non-zero connection handle and returns it, or sets 0 and returns 0 when no
// bound connection could be made (bad settings, no answer, refused bind).
int quorvex_ldap_bind(int* handle);

// Sends the search for key (a zero-terminated text) on the connection and
// sets *msgid to its id. Non-zero: the search was sent. Zero for an unknown
// handle, an empty key, no usable filter template, or a refused request.
int quorvex_ldap_search(int* handle, int* msgid, const char* key);

// Waits up to *timeout (15 s when null) for the whole answer of search
// msgid. Non-zero: the answer arrived and *first holds its records (null
// when nothing matched); zero: no answer in time (the search is abandoned)
// or the server reported an error. A server that stops at the size limit
// still gives the records it sent.
int quorvex_ldap_result(int* handle, int msgid, struct timeval* timeout, quorvex_ldap_record** first);

// Frees a record list returned by quorvex_ldap_result (null is harmless).
void quorvex_ldap_memfree(quorvex_ldap_record* first);

// Unbinds and closes the connection; *handle becomes 0. Returns 0 when the
// connection is gone (the unbind message is sent where the link still
// works), -1 for a null pointer or an unknown handle.
int quorvex_ldap_ubind(int* handle);

#ifdef __cplusplus
}  // extern "C"
#endif
