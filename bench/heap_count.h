#pragma once
// Heap accounting for a benchmark program: every C++ allocation of the
// process (its libraries included) is counted, so that a benchmark can read
// the bytes in use and the peak since it last reset it. Include this header
// in one source file of the program only: it replaces the global operator
// new and delete.
#include <atomic>
#include <cstdlib>
#include <new>

namespace bench_heap {

inline std::atomic<long long> g_now{0};
inline std::atomic<long long> g_peak{0};
constexpr std::size_t kHeader = 16;  // keeps the block's size; malloc's alignment

inline void* Allocate(std::size_t n) {
  void* p = std::malloc(n + kHeader);
  if (p == nullptr) throw std::bad_alloc();
  *static_cast<std::size_t*>(p) = n;
  const long long now = g_now.fetch_add(static_cast<long long>(n)) + static_cast<long long>(n);
  long long peak = g_peak.load();
  while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
  }
  return static_cast<char*>(p) + kHeader;
}

inline void Free(void* p) {
  if (p == nullptr) return;
  char* block = static_cast<char*>(p) - kHeader;
  g_now.fetch_sub(static_cast<long long>(*reinterpret_cast<std::size_t*>(block)));
  std::free(block);
}

// Starts a new peak; returns the bytes in use now.
inline long long Reset() {
  const long long now = g_now.load();
  g_peak.store(now);
  return now;
}
inline long long Peak() { return g_peak.load(); }
inline long long Now() { return g_now.load(); }

}  // namespace bench_heap

void* operator new(std::size_t n) { return bench_heap::Allocate(n); }
void* operator new[](std::size_t n) { return bench_heap::Allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return bench_heap::Allocate(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return bench_heap::Allocate(n);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept { bench_heap::Free(p); }
void operator delete[](void* p) noexcept { bench_heap::Free(p); }
void operator delete(void* p, std::size_t) noexcept { bench_heap::Free(p); }
void operator delete[](void* p, std::size_t) noexcept { bench_heap::Free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { bench_heap::Free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { bench_heap::Free(p); }
