#pragma once
// Test API of the LDAP client. Not for product code.

// Replaces the waits in milliseconds: connecting, the bind answer, and the
// longest search-answer wait (a cap on the caller's time-out). A value of 0
// or less restores that wait's default (5 s, 10 s, no cap).
void quorvex_ldap_TestSetTimeouts(int connectMs, int bindMs, int resultCapMs);

// Number of open connection handles.
int quorvex_ldap_TestOpenHandles();
