#pragma once
// Programmable-key fixture of the browser's tests: two accounts and key
// files in the test's root, loaded by the real key manager. Line key 0 uses
// account 0, line key 2 (array index 20) account 1, memory key 3 (array
// index 3) is a speed-dial key; the others are N/A keys.
namespace xbtest {

void LoadFixtureKeys();

}  // namespace xbtest
