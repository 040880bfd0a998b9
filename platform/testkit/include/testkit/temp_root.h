#pragma once
// Every test runs in a fresh temporary root: the test main creates one before
// each test, points the base library's root prefix (and PHONE_ROOT) at it and
// removes it after the test (kept when PHONE_KEEP_ROOT is set).
#include <string>

namespace testkit {

// The current test's root folder (real path).
std::string Root();

// Real path of a logical device path under the current root.
std::string Real(const std::string& logical);

// Write a file at a logical path, creating its folders.
void WriteFile(const std::string& logical, const std::string& content);
// Whole content of the file at a logical path, "" when missing.
std::string ReadFile(const std::string& logical);
bool Exists(const std::string& logical);
// Create a folder (and its parents) at a logical path.
void MakeDirs(const std::string& logical);

// Folder of the project's sources (for test data): PHONE_TEST_SOURCE_DIR when
// set, else the source folder the tests were built from.
std::string SourceDir();

}  // namespace testkit
