#pragma once
// Classes of the backlight library: the event rows of backLight.xml and the
// manager that applies the strongest active event.
#include <string>
#include <vector>

#include "backlight/backlight.h"
#include "qyx/msgqueue.h"
#include "qyx/singleton.h"
#include "qyx/timer.h"

// One event row. Priority: smaller is stronger. initlight 1: the active level
// first, else the inactive one. time: ms until the level flips, -1 none, on
// the reset row 0 = the configured idle time.
struct BackLightEvent {
  int type = BACK_LIGHT_NONE;
  int initlight = 1;
  int priority = 0;
  int time = -1;
};

// The rows of "/phone/resource/device-res/backLight/backLight.xml", in file
// order, loaded by the constructor.
class BackLightEventParse {
 public:
  BackLightEventParse();
  ~BackLightEventParse();

  bool LoadEventData();
  // The first row of the type; the default record (bright, priority 0, no
  // time) with a warning when there is none.
  BackLightEvent GetEventDataByType(BACK_LIGHT_TYPE type) const;
  bool CheckParseResult(const BackLightEvent& event) const;
  BACK_LIGHT_TYPE StringToType(const std::string& name) const;

  const std::vector<BackLightEvent>& GetEvents() const { return m_listEvent; }

 private:
  std::vector<BackLightEvent> m_listEvent;
};

class BackLightManager : public QYX_MsgQueueHelper::chMsgProcesser {
 public:
  static BackLightManager* GetInstance();
  static void ReleaseInstance();
  // The manager when it exists, without creating it.
  static BackLightManager* PeekInstance() { return qyx::Singleton<BackLightManager>::Peek(); }

  void AddEvent(BACK_LIGHT_TYPE type);
  void EarseEvent(BACK_LIGHT_TYPE type);
  void Reset();
  void RefreshEvent();
  BackLightEvent GetTopEvent() const;
  int GetTopEventPriority() const;
  // Position in the active list; -1 when the type is not active.
  int FindItemByType(BACK_LIGHT_TYPE type) const;
  void DoEvent(const BackLightEvent& event);
  bool OnTimerOut(QYX_MsgQueueHelper::msgObject& msg);
  void OpenBackLightEvent(bool open);
  bool IsOpenBackLight() const { return m_bOpen; }
  void MySetBacklightLevel(int level);
  void SetBacklightLevel(int level);
  void ClearData();

  // The active events in the order they were raised.
  const std::vector<BackLightEvent>& GetActiveEvents() const { return m_listSaverEvent; }

 private:
  BackLightManager();
  ~BackLightManager() override;
  BackLightManager(const BackLightManager&) = delete;
  BackLightManager& operator=(const BackLightManager&) = delete;

  BackLightEvent MyEventRow(BACK_LIGHT_TYPE type) const;
  void MyStartTimer(int milliseconds);
  void MyStopTimer();

  static BackLightManager* m_pOneSelf;
  friend class qyx::Singleton<BackLightManager>;
  static constexpr auto kSingletonMirror = &m_pOneSelf;

  BackLightEventParse m_eventParse;
  std::vector<BackLightEvent> m_listSaverEvent;
  QYX_MsgQueueHelper::chThreadTimer m_timer;
  bool m_bOpen;
};
