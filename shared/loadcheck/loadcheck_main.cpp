// Runs only when the loader has bound every reference of every linked
// library (the program is linked with immediate binding). Prints the names
// it was given, so the log shows what was loaded.
#include <cstdio>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) std::printf("loaded %s\n", argv[i]);
  std::printf("load check: %d libraries bound\n", argc - 1);
  return 0;
}
