// Message bus: post-and-dispatch throughput and a cross-thread round trip,
// each side by side with a plain mutex + condition_variable queue in the
// same run. The ratios are printed at the end.
//   target: post-and-dispatch within 1.5x of the plain queue;
//           cross-thread round trip under 20 us median.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "qyx/msgqueue.h"

using namespace QYX_MsgQueueHelper;

namespace {

// ---------------------------------------------------------- the plain queue

struct PlainMsg {
  unsigned id;
  std::intptr_t w, l;
};

class PlainQueue {
 public:
  void Post(const PlainMsg& m) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      q_.push_back(m);
    }
    cond_.notify_one();
  }
  PlainMsg Take() {
    std::unique_lock<std::mutex> lock(mutex_);
    cond_.wait(lock, [&] { return !q_.empty(); });
    PlainMsg m = q_.front();
    q_.pop_front();
    return m;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cond_;
  std::deque<PlainMsg> q_;
};

// A plain worker: takes messages and counts them; id 2 answers on a reply
// queue (the round trip).
class PlainWorker {
 public:
  PlainWorker() : thread_([this] { Run(); }) {}
  ~PlainWorker() {
    in.Post({0, 0, 0});
    thread_.join();
  }
  PlainQueue in;
  PlainQueue reply;
  // Written per message by the worker: on a line of its own (as in BusWorker).
  alignas(64) std::atomic<std::int64_t> processed{0};

 private:
  void Run() {
    for (;;) {
      PlainMsg m = in.Take();
      if (m.id == 0) return;
      if (m.id == 2) reply.Post({3, m.w, 0});
      processed.fetch_add(1, std::memory_order_relaxed);
    }
  }
  std::thread thread_;
};

// ---------------------------------------------------------------- the bus

class BusWorker : public chThreadLocal {
 public:
  BusWorker() : chThreadLocal("BenchWorker") {
    uCSystemShareHelpergetGlobalObject()->LaunchLocalThread(this);
  }
  ~BusWorker() override { uCSystemShareHelpergetGlobalObject()->ShutdownLocalThread(this); }
  int TryThreadMessage(msgObject& msg) override {
    processed.fetch_add(1, std::memory_order_relaxed);
    return static_cast<int>(msg.wParam) + 1;
  }
  // Written per message by the worker: kept off the lines the posters read.
  alignas(64) std::atomic<std::int64_t> processed{0};
};

std::map<std::string, double> g_results;  // ns per message / per round trip

void Keep(const std::string& name, benchmark::State& state, double total_ns) {
  double per = total_ns / static_cast<double>(state.iterations());
  state.counters["ns_per_op"] = per;
  g_results[name] = per;
}

constexpr int kBatch = 1000;

void BM_PlainPostDispatch(benchmark::State& state) {
  PlainWorker w;
  double ns = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    std::int64_t target = w.processed.load() + kBatch;
    for (int i = 0; i < kBatch; ++i) w.in.Post({1, i, 0});
    while (w.processed.load(std::memory_order_acquire) < target) std::this_thread::yield();
    ns += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
  Keep("plain_post", state, ns / kBatch);
}

void BM_BusPostDispatch(benchmark::State& state) {
  BusWorker w;
  msgThread h = w.GetThreadHandle();
  double ns = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    std::int64_t target = w.processed.load() + kBatch;
    for (int i = 0; i < kBatch; ++i) msgPostMsgToThread(h, 1, i, 0);
    while (w.processed.load(std::memory_order_acquire) < target) std::this_thread::yield();
    ns += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
  Keep("bus_post", state, ns / kBatch);
}

std::vector<double> g_busTrips;

void BM_PlainRoundTrip(benchmark::State& state) {
  PlainWorker w;
  double ns = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    w.in.Post({2, 1, 0});
    benchmark::DoNotOptimize(w.reply.Take());
    ns += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
  }
  Keep("plain_trip", state, ns);
}

void BM_BusRoundTrip(benchmark::State& state) {
  BusWorker w;
  msgThread h = w.GetThreadHandle();
  double ns = 0;
  g_busTrips.clear();
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(msgSendMsgToThread(h, 2, 1, 0));
    double one = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    ns += one;
    if (g_busTrips.size() < 200000) g_busTrips.push_back(one);
  }
  Keep("bus_trip", state, ns);
}

BENCHMARK(BM_PlainPostDispatch)->UseRealTime();
BENCHMARK(BM_BusPostDispatch)->UseRealTime();
BENCHMARK(BM_PlainRoundTrip)->UseRealTime();
BENCHMARK(BM_BusRoundTrip)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  auto ratio = [](const char* a, const char* b) {
    auto ia = g_results.find(a), ib = g_results.find(b);
    return (ia == g_results.end() || ib == g_results.end() || ib->second == 0) ? 0.0
                                                                               : ia->second / ib->second;
  };
  double median = 0;
  if (!g_busTrips.empty()) {
    std::nth_element(g_busTrips.begin(), g_busTrips.begin() + g_busTrips.size() / 2, g_busTrips.end());
    median = g_busTrips[g_busTrips.size() / 2];
  }
  std::printf("post-and-dispatch: bus %.1f ns, plain %.1f ns, ratio %.2f (target <= 1.5)\n",
              g_results["bus_post"], g_results["plain_post"], ratio("bus_post", "plain_post"));
  std::printf("round trip: bus %.1f ns mean (median %.1f us), plain %.1f ns, ratio %.2f (target median < 20 us)\n",
              g_results["bus_trip"], median / 1000.0, g_results["plain_trip"],
              ratio("bus_trip", "plain_trip"));
  return 0;
}
