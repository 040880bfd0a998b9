#pragma once
// Comparing file contents (or any large byte strings) in a test without
// printing them: a failure names both sizes, a hash of each and the first
// byte where they differ, never the bytes themselves.
//
//   EXPECT_TRUE(testkit::SameContent(testkit::ReadFile("/tmp/t.bin"), big));
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace testkit {

// FNV-1a, 64 bits: enough to tell two contents apart in a failure message.
inline std::uint64_t ContentHash(const std::string& bytes) {
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// "N bytes, FNV-1a 0x..."
inline std::string ContentSummary(const std::string& bytes) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%zu bytes, FNV-1a 0x%016llx", bytes.size(),
                static_cast<unsigned long long>(ContentHash(bytes)));
  return buf;
}

inline ::testing::AssertionResult SameContent(const std::string& actual, const std::string& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  return ::testing::AssertionFailure()
         << "contents differ: actual " << ContentSummary(actual) << ", expected " << ContentSummary(expected)
         << ", first difference at byte " << at;
}

}  // namespace testkit
