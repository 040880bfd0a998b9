// libFuzzer harness: the presence-list body of a list subscription as the
// SIP stack hands it over (resource list plus dialog documents, found by
// text search, each parsed on its own). Whatever the bytes: no entry is read
// without a list part, every entry has a state 0 to 3 and a user part of at
// most 127 characters, and the lookups stay within the entries.
#include <string>

#include "DssKey/dsskey_blflist.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string body(reinterpret_cast<const char*>(data), size);
  CBLFListParse parse;
  const bool ok = parse.Parse(body.c_str());
  if (!ok) {
    FUZZ_CHECK(parse.Count() == 0);
  }
  for (int i = 0; i < parse.Count(); ++i) {
    const BLF_DATE* e = parse.GetInfo(i);
    FUZZ_CHECK(e != nullptr);
    FUZZ_CHECK(e->status >= 0 && e->status <= 3);
    FUZZ_CHECK(e->value.size() <= 127);
    FUZZ_CHECK(parse.GetElement(e->value) != parse.end());
  }
  FUZZ_CHECK(parse.GetInfo(parse.Count()) == nullptr);
  // A second body into the same parser (a later notification).
  parse.Parse(body.c_str());
  return 0;
}
