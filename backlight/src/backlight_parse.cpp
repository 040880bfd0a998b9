// backLight.xml: the event rows (type, initial brightness, priority, time).
#include <tinyxml.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "backlight/backlight_manager.h"
#include "qyx/root.h"
#include "qyx/tinyxmlload.h"
#include "qyx/trace.h"

namespace {

const char kEventFile[] = "/phone/resource/device-res/backLight/backLight.xml";

// Values that mark an absent attribute.
const int kMissingTime = -2;
// Time uses -2 as its mark because -1 is a valid time meaning no timeout. For these two attributes
// -1 is the mark, so a row that really says -1 is refused as well.
const int kMissingInitLight = -1;
const int kMissingPriority = -1;

// The attribute as a decimal integer; `missing` when it is absent or is no
// integer (a row with such an attribute is refused like one without it).
int IntAttribute(const TiXmlElement* element, const char* name, int missing) {
  const char* text = element->Attribute(name);
  if (!text) return missing;
  // strtol sets errno on overflow but does not clear it, so an old ERANGE would otherwise reject a
  // good number.
  errno = 0;
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  // Where long is wider than int, 3000000000 converts without ERANGE, so the int range is tested
  // separately.
  if (end == text || errno == ERANGE || value < INT_MIN || value > INT_MAX) return missing;
  while (*end == ' ' || *end == '\t') ++end;
  // Trailing blanks are accepted, other text is not: "30 " gives 30, "30s" counts as missing.
  if (*end != '\0') return missing;
  return static_cast<int>(value);
}

}  // namespace

// The result is ignored: after a failed load the list is empty and lookups return the default
// record.
BackLightEventParse::BackLightEventParse() { LoadEventData(); }

BackLightEventParse::~BackLightEventParse() = default;

// Clearing first makes a repeated load replace the rows. A bad row is skipped with a warning while
// the others are kept, so true means the file and its root were found, not that any row was
// accepted.
bool BackLightEventParse::LoadEventData() {
  m_listEvent.clear();
  TiXmlDocument document;
  if (!qyx::LoadTinyXmlFile(&document, kEventFile)) {
    QYX_WARNING(false, "BackLightEventParse::LoadEventData load file error!");
    return false;
  }
  const TiXmlElement* root = document.FirstChildElement("backlight");
  if (!root) {
    QYX_WARNING(false, "BackLightEventParse::LoadEventData find root node error!");
    return false;
  }
  for (const TiXmlElement* row = root->FirstChildElement("event"); row;
       row = row->NextSiblingElement("event")) {
    BackLightEvent event;
    const char* name = row->Attribute("eventname");
    event.type = StringToType(name ? name : "");
    event.time = IntAttribute(row, "time", kMissingTime);
    event.initlight = IntAttribute(row, "initlight", kMissingInitLight);
    event.priority = IntAttribute(row, "priority", kMissingPriority);
    if (CheckParseResult(event)) {
      m_listEvent.push_back(event);
    } else {
      QYX_WARNING(false, "BackLightEventParse::LoadEventData file data error");
    }
  }
  return true;
}

// The fallback record has type BACK_LIGHT_NONE, so the manager's MyEventRow writes the asked type
// into it.
BackLightEvent BackLightEventParse::GetEventDataByType(BACK_LIGHT_TYPE type) const {
  for (const BackLightEvent& event : m_listEvent) {
    if (event.type == type) return event;
  }
  QYX_WARNING(false, "BackLightEventParse::GetEventDataByType input type error");
  return BackLightEvent();
}

// Tests for the marks, not for sensible values: initlight 5 passes, and DoEvent then treats it
// like 0 because it compares with 1.
bool BackLightEventParse::CheckParseResult(const BackLightEvent& event) const {
  return event.type != BACK_LIGHT_NONE && event.time != kMissingTime &&
         event.initlight != kMissingInitLight && event.priority != kMissingPriority;
}

// The match is exact and case-sensitive; "Talk" gives BACK_LIGHT_NONE, and CheckParseResult then
// refuses the row.
BACK_LIGHT_TYPE BackLightEventParse::StringToType(const std::string& name) const {
  if (name == "reset") return BACK_LIGHT_RESET;
  if (name == "account") return BACK_LIGHT_ACCOUNT;
  if (name == "talk") return BACK_LIGHT_TALK;
  if (name == "network") return BACK_LIGHT_NETWORK;
  if (name == "lighten") return BACK_LIGHT_LIGHTEN;
  QYX_WARNING(false, "BackLightEventParse::StringToType string error!");
  return BACK_LIGHT_NONE;
}
