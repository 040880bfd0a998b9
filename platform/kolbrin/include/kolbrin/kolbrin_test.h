#pragma once
// Test API of the configuration store. Not for product code.
#include <string>
#include <utility>
#include <vector>

// Forgets everything the store holds in memory: cached files, the write log,
// the unknown keys already traced, a pending fault. Files are not touched.
// The store also resets itself when the root prefix changes.
void kolbrin_TestReset();

// Stores a value without trace and without a write-log entry (test set-up).
// Returns the KOLBRIN_SET_* result.
int kolbrin_TestSetValue(const std::string& key, const std::string& value);

// Every accepted set since the last reset, in order: (key, value as stored).
// Password values appear here as stored (the log is memory only).
std::vector<std::pair<std::string, std::string>> kolbrin_TestWriteLog();
void kolbrin_TestClearWriteLog();

// Makes the next file write stop after the temporary file is written and
// synced but before the rename, as a power cut would: the set reports
// KOLBRIN_SET_IO_ERROR and the temporary file is left behind.
void kolbrin_TestFailNextWriteBeforeRename();
