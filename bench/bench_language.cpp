// Loading GUI language files: the widget library's loader (the base
// library's expression engine over the file's 16-bit text) beside
// std::wregex with the same pattern in ECMAScript form, on the same files in
// one run:
//   entries/3000    about 150 KB of ordinary entries
//   entries/20000   about 1 MB
//   escaped         one entry whose translation is 500 KB of escaped quotes
//   stray           a stray quote followed by 500 KB of text without quotes
// std::regex runs in a child process per iteration (its recursion can
// exhaust the stack on long runs); a child that dies is reported in the
// label, not fatal. Both loaders must give the same table: the counters
// "keys" and "same_table" say so (same_table 1 when every first-wins entry
// of std::regex translates the same through the widget library).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <regex>
#include <string>

#include "Glavin/languagehelper.h"
#include "qyx/file.h"
#include "qyx/root.h"

namespace {

enum Kind { kEntries3000, kEntries20000, kEscaped, kStray };

std::string PathOf(int kind) {
  return "/phone/resource/language/" + std::to_string(kind) + ".GUI.Bench.lang";
}

std::string Generate(int kind) {
  std::string text = "# generated\nName = Bench\nFONT = Tahoma\n";
  switch (kind) {
    case kEntries3000:
    case kEntries20000: {
      const int n = kind == kEntries3000 ? 3000 : 20000;
      for (int i = 0; i < n; ++i)
        text += "\"Menu item number " + std::to_string(i) + "\" =\t\"Men\\\"upunkt Nummer " +
                std::to_string(i) + " mit Text\"\n";
      break;
    }
    case kEscaped:
      text += "\"Long\" = \"";
      for (int i = 0; i < 250000; ++i) text += "\\\"";
      text += "\"\n\"After\" = \"Danach\"\n";
      break;
    case kStray:
      text += "\"Before\" = \"Davor\"\n\"";
      for (int i = 0; i < 10000; ++i) text += "a line of text without quotes, fifty bytes long..\n";
      break;
  }
  return text;
}

void Prepare() {
  static bool done = false;
  if (done) return;
  done = true;
  char tmpl[] = "/tmp/bench_language.XXXXXX";
  const char* dir = mkdtemp(tmpl);
  qyx::SetRoot(dir != nullptr ? dir : "/tmp");
  qyx::MakeDirectories("/phone/resource/language");
  for (int kind = kEntries3000; kind <= kStray; ++kind) {
    const std::string text = Generate(kind);
    qyx::WriteFileAtomic(PathOf(kind), text.data(), text.size());
  }
}

// std::wregex over the file's text: first-wins map of key to translation,
// with the two escapes applied.
std::map<std::string, std::string> StdRegexTable(const std::string& text) {
  static const std::wregex entry(LR"re("((?:\\"|[^"])+)"[ \t]*=[ \t]*"((?:\\"|[^"])+)")re",
                                 std::regex::ECMAScript);
  const std::wstring wide(text.begin(), text.end());  // the generated files are ASCII
  std::map<std::string, std::string> table;
  auto unescape = [](std::wstring s) {
    std::string out(s.begin(), s.end());
    for (const char* pair : {"\\n", "\\\""}) {
      const std::string to = pair[1] == 'n' ? "\n" : "\"";
      for (std::size_t at = out.find(pair); at != std::string::npos; at = out.find(pair, at + 1))
        out.replace(at, 2, to);
    }
    return out;
  };
  for (std::wsregex_iterator it(wide.begin(), wide.end(), entry), end; it != end; ++it)
    table.emplace(unescape((*it)[1].str()), unescape((*it)[2].str()));
  return table;
}

struct ChildResult {
  bool ok = false;
  int signal = 0;
  double seconds = 0;
  std::map<std::string, std::string> table;
};

// One std::regex load in a child process; the table comes back through a pipe.
ChildResult StdRegexInChild(const std::string& text) {
  ChildResult result;
  int fds[2];
  if (pipe(fds) != 0) return result;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const auto start = std::chrono::steady_clock::now();
    const auto table = StdRegexTable(text);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::string out = std::to_string(seconds) + "\n";
    for (const auto& e : table)
      out +=
          std::to_string(e.first.size()) + " " + std::to_string(e.second.size()) + " " + e.first + e.second;
    std::size_t done = 0;
    while (done < out.size()) {
      const ssize_t n = write(fds[1], out.data() + done, out.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    _exit(0);
  }
  close(fds[1]);
  std::string in;
  char buffer[65536];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
    in.append(buffer, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
    return result;
  }
  const std::size_t line = in.find('\n');
  if (line == std::string::npos) return result;
  result.seconds = std::stod(in.substr(0, line));
  std::size_t at = line + 1;
  while (at < in.size()) {
    std::size_t keyLength = 0, valueLength = 0;
    int used = 0;
    if (std::sscanf(in.c_str() + at, "%zu %zu %n", &keyLength, &valueLength, &used) != 2) break;
    at += static_cast<std::size_t>(used);
    result.table.emplace(in.substr(at, keyLength), in.substr(at + keyLength, valueLength));
    at += keyLength + valueLength;
  }
  result.ok = true;
  return result;
}

void BM_LoadWidgetLibrary(benchmark::State& state) {
  Prepare();
  const int kind = static_cast<int>(state.range(0));
  const std::string path = PathOf(kind);
  CLanguageHelper* helper = GetLanguageHelper();
  for (auto _ : state) {
    helper->UninitializeLangHelper();
    benchmark::DoNotOptimize(helper->LoadLanguage(path.c_str()));
  }
  // The same table as std::regex gives (taken once, outside the timing).
  const ChildResult reference = StdRegexInChild(Generate(kind));
  if (reference.ok) {
    bool same = true;
    for (const auto& e : reference.table) same = same && e.second == helper->Translate(e.first.c_str());
    state.counters["keys"] = static_cast<double>(reference.table.size());
    state.counters["same_table"] = same ? 1 : 0;
  } else {
    state.SetLabel("no reference: std::regex died with signal " + std::to_string(reference.signal));
  }
  helper->UninitializeLangHelper();
}

void BM_LoadStdRegexChild(benchmark::State& state) {
  Prepare();
  const std::string text = Generate(static_cast<int>(state.range(0)));
  int deaths = 0;
  std::size_t keys = 0;
  for (auto _ : state) {
    const ChildResult r = StdRegexInChild(text);
    if (!r.ok) {
      ++deaths;
      state.SetLabel("std::regex died with signal " + std::to_string(r.signal) +
                     (r.signal == SIGSEGV ? " (stack exhausted)" : ""));
      state.SetIterationTime(1e-9);
      continue;
    }
    keys = r.table.size();
    state.SetIterationTime(r.seconds);
  }
  state.counters["keys"] = static_cast<double>(keys);
  state.counters["deaths"] = deaths;
}

}  // namespace

BENCHMARK(BM_LoadWidgetLibrary)
    ->Arg(kEntries3000)
    ->Arg(kEntries20000)
    ->Arg(kEscaped)
    ->Arg(kStray)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadStdRegexChild)
    ->Arg(kEntries3000)
    ->Arg(kEntries20000)
    ->Arg(kEscaped)
    ->Arg(kStray)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

BENCHMARK_MAIN();
