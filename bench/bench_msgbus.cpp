// Message bus against a plain mutex + condition-variable queue, in the same
// run, on the same data:
//   - post-and-dispatch with 1, 2 and 4 producer threads (ns per message,
//     wall clock, and the CPU time of every thread per message);
//   - a cross-thread round trip (a synchronous send and its reply against a
//     post and a reply on a second plain queue), with the CPU of both sides;
//   - both again with the whole program on one core (the program runs itself
//     again under `taskset -c <cpu>`).
// Each figure is the median of several repetitions. One line per benchmark:
//   bus ... | baseline ... | ratio r target t meets|misses
// Targets: post-and-dispatch within 1.5x of the plain queue at 1, 2 and 4
// producers; a round trip no slower than the plain queue on one core (and
// within 1.5x of it on several cores).
#include <benchmark/benchmark.h>
#include <pthread.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "qyx/msgqueue.h"

using namespace QYX_MsgQueueHelper;

namespace {

double ThreadCpuNs() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e9 + ts.tv_nsec;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Set when every message of a round has been handled.
class Done {
 public:
  void Arm(std::int64_t target) {
    std::lock_guard<std::mutex> lock(m_);
    target_ = target;
    done_ = false;
  }
  void Count(std::int64_t processed) {
    if (processed != target_.load(std::memory_order_relaxed)) return;
    std::lock_guard<std::mutex> lock(m_);
    done_ = true;
    c_.notify_all();
  }
  void Wait() {
    std::unique_lock<std::mutex> lock(m_);
    c_.wait(lock, [&] { return done_; });
  }

 private:
  std::mutex m_;
  std::condition_variable c_;
  std::atomic<std::int64_t> target_{-1};
  bool done_ = false;
};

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

enum { kStop = 0, kCount = 1, kEcho = 2, kCpu = 9 };

// Takes messages and counts them; kEcho answers on the reply queue, kCpu
// reports the worker's own CPU time there.
class PlainWorker {
 public:
  PlainWorker() : thread_([this] { Run(); }) {}
  ~PlainWorker() {
    in.Post({kStop, 0, 0});
    thread_.join();
  }
  double Cpu() {
    in.Post({kCpu, 0, 0});
    reply.Take();
    return cpu_;
  }
  PlainQueue in, reply;
  Done done;
  alignas(64) std::int64_t processed = 0;  // the worker's own

 private:
  void Run() {
    for (;;) {
      PlainMsg m = in.Take();
      if (m.id == kStop) return;
      if (m.id == kCpu) {
        cpu_ = ThreadCpuNs();
        reply.Post({kCpu, 0, 0});
        continue;
      }
      if (m.id == kEcho) reply.Post({3, m.w, 0});
      done.Count(++processed);
    }
  }
  double cpu_ = 0;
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
    if (msg.message == kCpu) {
      cpu_ = ThreadCpuNs();
      return 1;
    }
    done.Count(++processed);
    return static_cast<int>(msg.wParam) + 1;
  }
  double Cpu() {
    msgSendMsgToThread(GetThreadHandle(), kCpu, 0, 0);
    return cpu_;
  }
  Done done;
  alignas(64) std::int64_t processed = 0;

 private:
  double cpu_ = 0;
};

// ------------------------------------------------------------- measurement

struct Sample {
  double wallNs = 0;       // per message / per round trip
  double workerCpuNs = 0;  // per message / per round trip
  double senderCpuNs = 0;  // all producers (or the sender), per message / trip
};

struct Series {
  std::vector<Sample> samples;
  Sample Median() const {
    std::vector<double> w, c, s;
    for (const Sample& x : samples) {
      w.push_back(x.wallNs);
      c.push_back(x.workerCpuNs);
      s.push_back(x.senderCpuNs);
    }
    return {::Median(w), ::Median(c), ::Median(s)};
  }
};
std::map<std::string, Series> g_series;

constexpr int kRoundMessages = 20000;
constexpr int kTrips = 2000;

// Producer threads that live for a whole benchmark (as a program's threads
// do), so that each round measures posting, not thread start-up.
class Producers {
 public:
  Producers(int n, std::function<void(int)> post) : post_(std::move(post)), cpu_(n, 0) {
    for (int p = 0; p < n; ++p) threads_.emplace_back([this, p] { Run(p); });
  }
  ~Producers() {
    {
      std::lock_guard<std::mutex> lock(m_);
      stop_ = true;
    }
    c_.notify_all();
    for (auto& t : threads_) t.join();
  }
  // Each producer posts `each` messages; returns their CPU time in total.
  double Round(int each) {
    std::unique_lock<std::mutex> lock(m_);
    each_ = each;
    finished_ = 0;
    ++generation_;
    c_.notify_all();
    c_.wait(lock, [&] { return finished_ == static_cast<int>(threads_.size()); });
    double total = 0;
    for (double c : cpu_) total += c;
    return total;
  }

 private:
  void Run(int p) {
    std::uint64_t seen = 0;
    for (;;) {
      int each;
      {
        std::unique_lock<std::mutex> lock(m_);
        c_.wait(lock, [&] { return stop_ || generation_ != seen; });
        if (stop_) return;
        seen = generation_;
        each = each_;
      }
      const double c0 = ThreadCpuNs();
      for (int i = 0; i < each; ++i) post_(i);
      const double c1 = ThreadCpuNs();
      std::lock_guard<std::mutex> lock(m_);
      cpu_[p] = c1 - c0;
      ++finished_;
      c_.notify_all();
    }
  }
  std::function<void(int)> post_;
  std::vector<double> cpu_;
  std::vector<std::thread> threads_;
  std::mutex m_;
  std::condition_variable c_;
  std::uint64_t generation_ = 0;
  int each_ = 0;
  int finished_ = 0;
  bool stop_ = false;
};

// One round of post-and-dispatch: the producers post kRoundMessages between
// them, as fast as they can; the round ends when the worker has handled all.
template <typename Worker>
Sample PostRound(Worker& w, Producers& producers, int n) {
  const int each = kRoundMessages / n;
  w.done.Arm(w.processed + static_cast<std::int64_t>(each) * n);
  const double cpu0 = w.Cpu();
  const auto t0 = std::chrono::steady_clock::now();
  const double producerCpu = producers.Round(each);
  w.done.Wait();
  const double wall = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
  const double cpu1 = w.Cpu();
  const double msgs = static_cast<double>(each) * n;
  return {wall / msgs, (cpu1 - cpu0) / msgs, producerCpu / msgs};
}

template <typename Worker, typename TripFn>
Sample TripRound(Worker& w, TripFn trip) {
  const double cpu0 = w.Cpu();
  const double c0 = ThreadCpuNs();
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kTrips; ++i) trip(i);
  const double wall = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
  const double c1 = ThreadCpuNs();
  const double cpu1 = w.Cpu();
  return {wall / kTrips, (cpu1 - cpu0) / kTrips, (c1 - c0) / kTrips};
}

void Record(benchmark::State& state, const std::string& name, const Sample& s) {
  state.SetIterationTime(s.wallNs * 1e-9);
  g_series[name].samples.push_back(s);
  state.counters["ns_per_op"] = s.wallNs;
}

void BM_PlainPost(benchmark::State& state) {
  const int producers = static_cast<int>(state.range(0));
  PlainWorker w;
  Producers pool(producers, [&](int i) { w.in.Post({kCount, i, 0}); });
  for (auto _ : state)
    Record(state, "plain_post_" + std::to_string(producers), PostRound(w, pool, producers));
}

void BM_BusPost(benchmark::State& state) {
  const int producers = static_cast<int>(state.range(0));
  BusWorker w;
  const msgThread h = w.GetThreadHandle();
  Producers pool(producers, [h](int i) { msgPostMsgToThread(h, kCount, i, 0); });
  for (auto _ : state) Record(state, "bus_post_" + std::to_string(producers), PostRound(w, pool, producers));
}

void BM_PlainTrip(benchmark::State& state) {
  PlainWorker w;
  for (auto _ : state)
    Record(state, "plain_trip", TripRound(w, [&](int i) {
             w.in.Post({kEcho, i, 0});
             benchmark::DoNotOptimize(w.reply.Take());
           }));
}

void BM_BusTrip(benchmark::State& state) {
  BusWorker w;
  const msgThread h = w.GetThreadHandle();
  for (auto _ : state)
    Record(state, "bus_trip",
           TripRound(w, [&](int i) { benchmark::DoNotOptimize(msgSendMsgToThread(h, kEcho, i, 0)); }));
}

constexpr int kReps = 7;
BENCHMARK(BM_PlainPost)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->UseManualTime()
    ->Iterations(5)
    ->Repetitions(kReps)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_BusPost)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->UseManualTime()
    ->Iterations(5)
    ->Repetitions(kReps)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_PlainTrip)->UseManualTime()->Iterations(5)->Repetitions(kReps)->ReportAggregatesOnly(true);
BENCHMARK(BM_BusTrip)->UseManualTime()->Iterations(5)->Repetitions(kReps)->ReportAggregatesOnly(true);

int AllowedCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return CPU_COUNT(&set);
}

void Line(const char* what, const std::string& bus, const std::string& plain, double target,
          const char* cores) {
  const Sample b = g_series[bus].Median(), p = g_series[plain].Median();
  const double ratio = p.wallNs > 0 ? b.wallNs / p.wallNs : 0;
  std::printf(
      "msgbus %-28s %-9s bus %8.1f ns (cpu worker %7.1f, senders %7.1f) | cv queue %8.1f ns (cpu worker "
      "%7.1f, "
      "senders %7.1f) | ratio %5.2f target <= %.2f %s\n",
      what, cores, b.wallNs, b.workerCpuNs, b.senderCpuNs, p.wallNs, p.workerCpuNs, p.senderCpuNs, ratio,
      target, ratio <= target ? "meets" : "misses");
}

}  // namespace

int main(int argc, char** argv) {
  bool oneCoreChild = false;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--one-core-child") == 0)
      oneCoreChild = true;
    else
      args.push_back(argv[i]);
  }
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
  const int cpus = AllowedCpus();
  double load[3] = {0, 0, 0};
  if (getloadavg(load, 3) < 0) load[0] = -1;
  std::printf("msgbus: %d cpus allowed, load average %.1f, medians of %d repetitions\n", cpus, load[0],
              kReps);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const char* cores = cpus == 1 ? "one-core" : "all-cores";
  for (int p : {1, 2, 4})
    Line(("post-and-dispatch " + std::to_string(p) + " producer" + (p > 1 ? "s" : "")).c_str(),
         "bus_post_" + std::to_string(p), "plain_post_" + std::to_string(p), 1.5, cores);
  Line("round trip", "bus_trip", "plain_trip", cpus == 1 ? 1.0 : 1.5, cores);
  std::fflush(stdout);
  if (!oneCoreChild && cpus > 1) {
    // The same again with the whole program on one core.
    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof set, &set);
    int cpu = 0;
    while (!CPU_ISSET(cpu, &set)) ++cpu;
    char self[4096];
    const ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
    if (len > 0) {
      self[len] = '\0';
      const std::string cmd =
          "taskset -c " + std::to_string(cpu) + " '" + self + "' --one-core-child --benchmark_filter=.";
      const int rc = std::system(cmd.c_str());
      if (rc != 0) std::printf("msgbus: the one-core run failed (%d)\n", rc);
    }
  }
  return 0;
}
