// Date and time settings and the time-zone list of AutoDST.xml.
#include "Setting/datetime.h"

#include <cstdlib>

#include "Setting/setting_frame.h"
#include "Setting/setting_msg.h"
#include "drimmel/drimmel.h"
#include "kolbrin/kolbrin.h"
#include "qyx/trace.h"
#include "qyx/xmlfile.h"

namespace NS_SETTING {

namespace {

// Both directories end in a slash because MyLoadXmlFile joins them to the bare file name with
// nothing between: "/config/data/" and "AutoDST.xml" give "/config/data/AutoDST.xml".
constexpr const char* kUserDataDir = "/config/data/";
constexpr const char* kFactoryDataDir = "/phone/factory/data/";
constexpr const char* kZoneFileName = "AutoDST.xml";

constexpr const char* kKeyTimeType = "LocalTimeType";
// The current zone is held as two entries, this one for the text before the first blank and the
// next one for the rest. SetCurrentTimeZone writes both on each call, so an old half is not left
// beside a new one.
constexpr const char* kKeyZoneTime = "CurrentTimeZoneTime";
constexpr const char* kKeyZoneZone = "CurrentTimeZoneZone";
constexpr const char* kKeyNtp1 = "LocalTimeServer1";
constexpr const char* kKeyNtp2 = "LocalTimeServer2";
constexpr const char* kKeyDaylight = "LocalTimeDaylightSaving";
constexpr const char* kKeyDateFormat = "LocalTimeDateFormatType";
constexpr const char* kKeyTimeFormat = "LocalTimeTimeFormatType";
constexpr const char* kKeyDhcpTime = "LocalTimeDhcpTimeSwitch";

// An attribute's text, or the field's default when absent or empty.
void ReadAttribute(const QYX_FileHelper::xmlElement& element, const char* name, std::string* field) {
  // Held in a named local because text is converted from it on the next line; a temporary would be
  // destroyed at the end of that statement, before text is read.
  QYX_FileHelper::xmlString value = element.GetAttributeValue(name);
  const char* text = value;
  // The field is written only for a non-empty text, so the value TimeZoneData was constructed with
  // stands in for a missing attribute.
  if (text != nullptr && *text != '\0') *field = text;
}

// The zone entries of a loaded document into out; false without "DSTData".
bool ParseZones(const QYX_FileHelper::xmlDocument& doc,
                std::vector<std::unique_ptr<CDateAndTimeModel::TimeZoneData>>* out) {
  // Without this element the function returns before it touches out. With the element but no "DST"
  // inside, the loop does not run and the result is true with nothing added.
  QYX_FileHelper::xmlElement* data = doc.FindChildElement("DSTData");
  if (data == nullptr) return false;
  QYX_FileHelper::xmlBaseNode* node = data->FindChildElement("DST");
  for (; node != nullptr; node = xmlGetNextElement(node)) {
    QYX_FileHelper::xmlElement* element = node->ToElement();
    // A node that is no element is skipped, not treated as an error; continue still runs the
    // loop's step to the next node.
    if (element == nullptr) continue;
    auto zone = std::make_unique<CDateAndTimeModel::TimeZoneData>();
    ReadAttribute(*element, "szTime", &zone->szTime);
    ReadAttribute(*element, "szZone", &zone->szZone);
    ReadAttribute(*element, "szStart", &zone->szStart);
    ReadAttribute(*element, "szEnd", &zone->szEnd);
    ReadAttribute(*element, "szOffset", &zone->szOffset);
    std::string type;
    ReadAttribute(*element, "iType", &type);
    // Guarded so that a missing iType keeps the default of the struct. A text without leading
    // digits is not rejected: atoi turns "abc" into 0, while "2" gives 2.
    if (!type.empty()) zone->iType = std::atoi(type.c_str());
    // Ownership moves into the list, which frees the entry when it is cleared or swapped out and
    // destroyed.
    out->push_back(std::move(zone));
  }
  return true;
}

}  // namespace

// ---- Model ---------------------------------------------------------------

CDateAndTimeModel::CDateAndTimeModel() { MyInit(); }

CDateAndTimeModel::~CDateAndTimeModel() { MyFinal(); }

// The constructor drops this result, so a model whose zone file could not be read still exists,
// with an empty zone list and working configuration getters and setters.
bool CDateAndTimeModel::MyInit() { return MyLoadXmlFile(kZoneFileName); }

void CDateAndTimeModel::MyFinal() { MyClearTimeZone(); }

// Loads the user's copy first and the factory copy only if that load fails. The choice is made on
// loading alone: a user file that loads but has no "DSTData" ends in false without a try at the
// factory copy. With both unreadable, both paths are traced and the held list stays.
bool CDateAndTimeModel::MyLoadXmlFile(const std::string& name) {
  const std::string userPath = kUserDataDir + name;
  QYX_FileHelper::xmlFile file;
  if (!file.LoadFromFile(userPath.c_str())) {
    qyxTrace(2, "Warning! Can't load timezone from [%s] !", userPath.c_str());
    const std::string factoryPath = kFactoryDataDir + name;
    if (!file.LoadFromFile(factoryPath.c_str())) {
      qyxTrace(2, "Error !! Can't load timezone from factory config [%s] !", factoryPath.c_str());
      return false;
    }
  }
  // Read aside and swapped in on success, so a bad file never costs the
  // list already held.
  std::vector<std::unique_ptr<TimeZoneData>> zones;
  if (!ParseZones(file, &zones)) return false;
  // After the swap the local holds the former entries and frees them on return. A file with
  // "DSTData" but no zones counts as success too, and leaves the list empty.
  m_zones.swap(zones);
  return true;
}

void CDateAndTimeModel::MyClearTimeZone() { m_zones.clear(); }

bool CDateAndTimeModel::ReloadTimeZoneList() { return MyLoadXmlFile(kZoneFileName); }

// Appends to the caller's list without clearing it, so a struct used twice holds the zones twice.
// True only means that data was given; an empty zone list also returns true.
bool CDateAndTimeModel::GetTimeZoneList(TimeZoneListData* data) const {
  if (data == nullptr) return false;
  // The same "time zone" form that GetCurrentTimeZone builds, so an entry picked from this list
  // can be passed to SetCurrentTimeZone and compared with the current zone as text.
  for (const auto& zone : m_zones) data->listZone.push_back(zone->szTime + " " + zone->szZone);
  return true;
}

// The blank is added even when both entries are empty, so an unset zone reads as " " and not as an
// empty string.
std::string CDateAndTimeModel::GetCurrentTimeZone() const {
  return kolbrin_GetConfigString(kKeyZoneTime) + " " + kolbrin_GetConfigString(kKeyZoneZone);
}

// Splits at the first blank only, since a zone name may hold blanks itself: "-3:30 Canada
// Newfoundland" is stored as "-3:30" and "Canada Newfoundland". The blank itself is dropped, and
// GetCurrentTimeZone puts it back.
void CDateAndTimeModel::SetCurrentTimeZone(const std::string& zone) {
  const std::string::size_type blank = zone.find(' ');
  if (blank == std::string::npos) {
    kolbrin_SetConfigString(kKeyZoneTime, zone);
    // Text without a blank is all time part. The zone entry is emptied on purpose, or the name of
    // the previous zone would be joined to the new time.
    kolbrin_SetConfigString(kKeyZoneZone, std::string());
  } else {
    kolbrin_SetConfigString(kKeyZoneTime, zone.substr(0, blank));
    kolbrin_SetConfigString(kKeyZoneZone, zone.substr(blank + 1));
  }
}

int CDateAndTimeModel::GetTimeType() const { return kolbrin_GetConfigInt(kKeyTimeType); }
void CDateAndTimeModel::SetTimeType(int type) { kolbrin_SetConfigInt(kKeyTimeType, type); }
std::string CDateAndTimeModel::GetNtpServer1() const { return kolbrin_GetConfigString(kKeyNtp1); }
void CDateAndTimeModel::SetNtpServer1(const std::string& server) {
  kolbrin_SetConfigString(kKeyNtp1, server);
}
std::string CDateAndTimeModel::GetNtpServer2() const { return kolbrin_GetConfigString(kKeyNtp2); }
void CDateAndTimeModel::SetNtpServer2(const std::string& server) {
  kolbrin_SetConfigString(kKeyNtp2, server);
}
int CDateAndTimeModel::GetDaylightSavingStatus() const { return kolbrin_GetConfigInt(kKeyDaylight); }
void CDateAndTimeModel::SetDaylightSavingStatus(int status) { kolbrin_SetConfigInt(kKeyDaylight, status); }
int CDateAndTimeModel::GetDateFormatType() const { return kolbrin_GetConfigInt(kKeyDateFormat); }
void CDateAndTimeModel::SetDateFormatType(int type) { kolbrin_SetConfigInt(kKeyDateFormat, type); }
int CDateAndTimeModel::GetTimeFormatType() const { return kolbrin_GetConfigInt(kKeyTimeFormat); }
void CDateAndTimeModel::SetTimeFormatType(int type) { kolbrin_SetConfigInt(kKeyTimeFormat, type); }
// On means exactly 1 after StrictCheck; any other result reads as off. SetDHCPStatus writes just 1
// or 0 to match.
bool CDateAndTimeModel::IsDHCPOn() const { return StrictCheck(kolbrin_GetConfigInt(kKeyDhcpTime)) == 1; }
void CDateAndTimeModel::SetDHCPStatus(bool on) { kolbrin_SetConfigInt(kKeyDhcpTime, on ? 1 : 0); }

// ---- Controller ----------------------------------------------------------

bool CDateAndTimeController::MyInit() {
  // Building the model also loads the zone list, through its constructor. A repeated call keeps
  // the model and its list; ReloadTimeZoneList is the way to read the file again.
  if (m_pModel == nullptr) m_pModel = new CDateAndTimeModel();
  return m_pModel != nullptr;
}

void CDateAndTimeController::MyFinal() {
  delete m_pModel;
  // Cleared so that later calls take the null-model path, and a later MyInit builds a new model.
  m_pModel = nullptr;
}

bool CDateAndTimeController::ReloadTimeZoneList() {
  return m_pModel != nullptr && m_pModel->ReloadTimeZoneList();
}

bool CDateAndTimeController::GetTimeZoneList(TimeZoneListData* data) const {
  if (data == nullptr || m_pModel == nullptr) return false;
  return m_pModel->GetTimeZoneList(data);
}

std::string CDateAndTimeController::GetCurrentTimeZone() const {
  return m_pModel != nullptr ? m_pModel->GetCurrentTimeZone() : std::string();
}

void CDateAndTimeController::SetCurrentTimeZone(const std::string& zone) {
  if (m_pModel != nullptr) m_pModel->SetCurrentTimeZone(zone);
}

// On false the struct is left as the caller passed it, so the result must be checked before the
// fields are used.
bool CDateAndTimeController::GetGeneralData(DateTimeGeneralData* data) const {
  if (data == nullptr || m_pModel == nullptr) return false;
  data->iTimeType = m_pModel->GetTimeType();
  data->strCurrentTimeZone = m_pModel->GetCurrentTimeZone();
  data->strNtpServer1 = m_pModel->GetNtpServer1();
  data->strNtpServer2 = m_pModel->GetNtpServer2();
  data->iDaylightSavingStatus = m_pModel->GetDaylightSavingStatus();
  return true;
}

// Writes all five settings, changed or not. A caller that means to change one should fill the
// struct with GetGeneralData first, or the other four are overwritten with whatever it holds.
void CDateAndTimeController::SetGeneralData(const DateTimeGeneralData& data) {
  if (m_pModel == nullptr) return;
  m_pModel->SetTimeType(data.iTimeType);
  m_pModel->SetCurrentTimeZone(data.strCurrentTimeZone);
  m_pModel->SetNtpServer1(data.strNtpServer1);
  m_pModel->SetNtpServer2(data.strNtpServer2);
  m_pModel->SetDaylightSavingStatus(data.iDaylightSavingStatus);
}

time_t CDateAndTimeController::GetLocalTime() const { return netGetLocalTime(); }

bool CDateAndTimeController::SetLocalTime(const tm& time) {
  netSetLocalTime(time.tm_year, time.tm_mon, time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec);
  return true;
}

bool CDateAndTimeController::GetDHCPData(DateTimeDHCPData* data) const {
  if (data == nullptr || m_pModel == nullptr) return false;
  data->bDHCPTimeOn = m_pModel->IsDHCPOn();
  return true;
}

void CDateAndTimeController::SetDHCPData(const DateTimeDHCPData& data) {
  if (m_pModel != nullptr) m_pModel->SetDHCPStatus(data.bDHCPTimeOn);
}

bool CDateAndTimeController::GetDateAndTimeFormat(DateAndTimeFormatData* data) const {
  if (data == nullptr || m_pModel == nullptr) return false;
  data->iDateFormatType = m_pModel->GetDateFormatType();
  data->iTimeFormatType = m_pModel->GetTimeFormatType();
  return true;
}

void CDateAndTimeController::SetDateAndTimeFormat(const DateAndTimeFormatData& data) {
  if (m_pModel == nullptr) return;
  m_pModel->SetDateFormatType(data.iDateFormatType);
  m_pModel->SetTimeFormatType(data.iTimeFormatType);
}

// Returns 1 only when the list was really reloaded. Another message gives 0, and so does a failed
// load or a controller without a model.
int OnUpdateTimeZoneMessage(QYX_MsgQueueHelper::msgObject& msg) {
  if (msg.message != settingmsg::kUpdateTimeZone) return 0;
  return CDateAndTimeController::GetInstance()->ReloadTimeZoneList() ? 1 : 0;
}

}  // namespace NS_SETTING

// ---- Names ---------------------------------------------------------------

std::string GetWeeday(const int& weekday) {
  static const char* const kNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  // Counts from 0 for Sunday, as tm_wday does: 0 gives "Sun" and 6 gives "Sat". The check keeps
  // the index inside the table; 7 gives an empty string.
  if (weekday < 0 || weekday > 6) return std::string();
  return kNames[weekday];
}

std::string GetMonth(const int& month) {
  static const char* const kNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Counts from 1, unlike tm_mon: 1 gives "Jan", 12 gives "Dec" and 0 an empty string. A caller
  // holding a tm must pass tm_mon + 1.
  if (month < 1 || month > 12) return std::string();
  return kNames[month - 1];
}
