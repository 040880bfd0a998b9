// Runs one fuzz harness over its seed corpus and its regression inputs:
// every file of fuzz/corpus/<name> and fuzz/regressions/<name> goes through
// LLVMFuzzerTestOneInput once. A property the harness checks ends the
// program, which fails the test with the input's name in its output.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> files;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') files.push_back(dir + "/" + e->d_name);
    closedir(d);
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

TEST(FuzzRegression, EveryCorpusAndRegressionInputHolds) {
  const std::string base = FUZZ_DIR;
  std::vector<std::string> files = FilesIn(base + "/corpus/" + FUZZ_NAME);
  const std::vector<std::string> regressions = FilesIn(base + "/regressions/" + FUZZ_NAME);
  files.insert(files.end(), regressions.begin(), regressions.end());
  ASSERT_FALSE(files.empty()) << "no inputs for " << FUZZ_NAME;
  for (const std::string& f : files) {
    std::ifstream in(f, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::fprintf(stderr, "input %s (%zu bytes)\n", f.c_str(), bytes.size());
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
}
