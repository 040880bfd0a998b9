#pragma once
// Latency figures of the benchmarks: microseconds between two instants and
// the median and 99th percentile of a set of samples.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

namespace bench_latency {

inline double Micros(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double, std::micro>(b - a).count();
}

struct Stats {
  double median, p99;
};

// {0, 0} for no samples.
inline Stats Summary(std::vector<double> us) {
  std::sort(us.begin(), us.end());
  const size_t n = us.size();
  if (n == 0) return {0, 0};
  return {us[n / 2], us[std::min(n - 1, static_cast<size_t>(n * 0.99))]};
}

}  // namespace bench_latency
