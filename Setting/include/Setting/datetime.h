#pragma once
// Date and time settings: the time-zone list of AutoDST.xml, the current
// zone, the time source, the NTP servers, daylight saving, the DHCP time
// switch, the date and time display formats, and the device clock.
//
// Apart from the zone list nothing is kept: every getter reads its
// configuration key again. Setters write their key unconditionally and
// notify nobody. GUI thread (the singleton life cycle itself is serialised).
#include <ctime>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "qyx/msgqueue.h"
#include "qyx/singleton.h"

namespace NS_SETTING {

// The current-zone, NTP and daylight-saving settings of the date page.
struct DateTimeGeneralData {
  int iTimeType = 0;
  std::string strCurrentTimeZone;  // "<time text> <zone text>"
  std::string strNtpServer1;
  std::string strNtpServer2;
  int iDaylightSavingStatus = 0;
};

struct DateTimeDHCPData {
  bool bDHCPTimeOn = false;
};

struct DateAndTimeFormatData {
  DateAndTimeFormatData() { Reset(); }
  void Reset() {
    iDateFormatType = -1;
    iTimeFormatType = -1;
  }
  int iDateFormatType;  // 0-6 are the date texts
  int iTimeFormatType;  // 0 12-hour, 1 24-hour
};

// The zone texts, "<time text> <zone text>" each. Filled by appending.
struct TimeZoneListData {
  std::list<std::string> listZone;
};

class CDateAndTimeModel {
 public:
  // One element of the zone file.
  struct TimeZoneData {
    TimeZoneData() { Reset(); }
    void Reset() {
      szTime.clear();
      szZone.clear();
      szStart.clear();
      szEnd.clear();
      szOffset.clear();
      iType = -1;
    }
    std::string szTime;
    std::string szZone;
    std::string szStart;
    std::string szEnd;
    std::string szOffset;
    int iType;
  };

  // Loads the zone list at once.
  CDateAndTimeModel();
  ~CDateAndTimeModel();
  CDateAndTimeModel(const CDateAndTimeModel&) = delete;
  CDateAndTimeModel& operator=(const CDateAndTimeModel&) = delete;

  bool MyInit();
  void MyFinal();

  // Reads /config/data/<name>, else the factory copy /phone/factory/data/<name>.
  // The list is replaced only when a file was read; a failed load keeps the
  // list as it was.
  bool MyLoadXmlFile(const std::string& name);
  void MyClearTimeZone();
  // Reads the zone file again; on failure the previous list stays.
  bool ReloadTimeZoneList();
  // Appends "<time> <zone>" per entry, in file order.
  bool GetTimeZoneList(TimeZoneListData* data) const;
  const std::vector<std::unique_ptr<TimeZoneData>>& Zones() const { return m_zones; }

  std::string GetCurrentTimeZone() const;
  void SetCurrentTimeZone(const std::string& zone);

  int GetTimeType() const;
  void SetTimeType(int type);
  std::string GetNtpServer1() const;
  void SetNtpServer1(const std::string& server);
  std::string GetNtpServer2() const;
  void SetNtpServer2(const std::string& server);
  int GetDaylightSavingStatus() const;
  void SetDaylightSavingStatus(int status);
  int GetDateFormatType() const;
  void SetDateFormatType(int type);
  int GetTimeFormatType() const;
  void SetTimeFormatType(int type);
  bool IsDHCPOn() const;
  void SetDHCPStatus(bool on);

 private:
  std::vector<std::unique_ptr<TimeZoneData>> m_zones;
};

class CDateAndTimeController {
 public:
  // Created with its model (which loads the zone list) on first use.
  static CDateAndTimeController* GetInstance() { return qyx::Singleton<CDateAndTimeController>::Get(); }
  static void ReleaseInstance() { qyx::Singleton<CDateAndTimeController>::Release(); }

  bool ReloadTimeZoneList();
  bool GetTimeZoneList(TimeZoneListData* data) const;
  std::string GetCurrentTimeZone() const;
  void SetCurrentTimeZone(const std::string& zone);
  bool GetGeneralData(DateTimeGeneralData* data) const;
  void SetGeneralData(const DateTimeGeneralData& data);
  // The device clock.
  time_t GetLocalTime() const;
  // Hands the raw fields (years since 1900, month 0-11) to the device; true.
  bool SetLocalTime(const tm& time);
  bool GetDHCPData(DateTimeDHCPData* data) const;
  void SetDHCPData(const DateTimeDHCPData& data);
  bool GetDateAndTimeFormat(DateAndTimeFormatData* data) const;
  void SetDateAndTimeFormat(const DateAndTimeFormatData& data);

  // Life cycle, called by the singleton only.
  bool MyInit();
  void MyFinal();

 private:
  friend class qyx::Singleton<CDateAndTimeController>;
  CDateAndTimeController() = default;
  ~CDateAndTimeController() = default;

  CDateAndTimeModel* m_pModel = nullptr;
};

// MSG_UPDATE_TIMEZONE (0x2011): makes the controller if needed and reloads
// the zone list; 1 when the reload succeeded, 0 when it failed (the list
// held before stays) and for any other message.
int OnUpdateTimeZoneMessage(QYX_MsgQueueHelper::msgObject& msg);

}  // namespace NS_SETTING

// Weekday (0 Sunday .. 6) and month (1 .. 12) abbreviations; "" otherwise.
std::string GetWeeday(const int& weekday);
std::string GetMonth(const int& month);
