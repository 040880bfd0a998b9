// libFuzzer harness: the time-zone file AutoDST.xml of the date and time
// settings. The input is the user copy (a factory copy with one zone stands
// by). Whatever the input, the load ends with a list; a list text is the
// zone's time text, one blank and its zone text; loading the same file again
// gives the same list; and a reload from a broken file with no factory copy
// keeps the list as it was.
#include <cstdio>
#include <list>
#include <string>

#include "Setting/datetime.h"
#include "fuzz_common.h"
#include "qyx/root.h"

namespace {

std::list<std::string> Texts(const NS_SETTING::CDateAndTimeModel& model) {
  NS_SETTING::TimeZoneListData data;
  FUZZ_CHECK(model.GetTimeZoneList(&data));
  return data.listZone;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::UseTemporaryRoot();
  fuzzing::WriteFile("/phone/factory/data/AutoDST.xml",
                     "<DSTData><DST szTime=\"0\" szZone=\"Factory\"/></DSTData>");
  fuzzing::WriteFile("/config/data/AutoDST.xml", data, size);
  NS_SETTING::CDateAndTimeModel model;
  const std::list<std::string> first = Texts(model);
  FUZZ_CHECK(first.size() == model.Zones().size());
  auto text = first.begin();
  for (const auto& zone : model.Zones()) {
    FUZZ_CHECK(*text == zone->szTime + " " + zone->szZone);
    ++text;
  }
  const bool loaded = model.ReloadTimeZoneList();
  if (loaded) FUZZ_CHECK(Texts(model) == first);
  std::remove(qyx::RealPath("/phone/factory/data/AutoDST.xml").c_str());
  fuzzing::WriteFile("/config/data/AutoDST.xml", "<DSTData");
  const std::list<std::string> before = Texts(model);
  FUZZ_CHECK(!model.ReloadTimeZoneList());
  FUZZ_CHECK(Texts(model) == before);
  return 0;
}
