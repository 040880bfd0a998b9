// The backlight manager: active events, the top event's level and its time.
#include "backlight/backlight_manager.h"

#include <algorithm>

#include "drimmel/drimmel.h"
#include "kolbrin/kolbrin.h"
#include "qyx/trace.h"

BackLightManager* BackLightManager::m_pOneSelf = nullptr;

namespace {

bool IsValidType(BACK_LIGHT_TYPE type) { return type >= BACK_LIGHT_RESET && type <= BACK_LIGHT_TYPE_MAX; }

}  // namespace

BackLightManager* BackLightManager::GetInstance() { return qyx::Singleton<BackLightManager>::Get(); }

void BackLightManager::ReleaseInstance() { qyx::Singleton<BackLightManager>::Release(); }

BackLightManager::BackLightManager() : m_bOpen(true) {
  BackLightEvent reset = MyEventRow(BACK_LIGHT_RESET);
  m_listSaverEvent.push_back(reset);
  DoEvent(reset);
}

BackLightManager::~BackLightManager() { MyStopTimer(); }

BackLightEvent BackLightManager::MyEventRow(BACK_LIGHT_TYPE type) const {
  BackLightEvent event = m_eventParse.GetEventDataByType(type);
  // Without a row for the type the default record stands in; it carries the
  // asked type so that the event can be found, raised again and dropped.
  event.type = type;
  return event;
}

void BackLightManager::AddEvent(BACK_LIGHT_TYPE type) {
  if (!IsValidType(type)) {
    QYX_WARNING(false, "BackLightManager::AddEvent type error!");
    return;
  }
  if (FindItemByType(type) < 0) {
    BackLightEvent event = MyEventRow(type);
    if (event.priority < GetTopEventPriority()) DoEvent(event);
    m_listSaverEvent.push_back(event);
    return;
  }
  BackLightEvent top = GetTopEvent();
  if (top.type == type) DoEvent(top);
}

void BackLightManager::EarseEvent(BACK_LIGHT_TYPE type) {
  if (!IsValidType(type)) {
    QYX_WARNING(false, "BackLightManager::EarseEvent type error!");
    return;
  }
  if (type == BACK_LIGHT_RESET) {
    QYX_WARNING(false, "BackLightManager::EarseEvent can not earse default type!");
    return;
  }
  qyxTrace(2, "BackLight Earse Event(%d)", type);
  int position = FindItemByType(type);
  if (position < 0) return;
  bool wasTop = GetTopEvent().type == type;
  m_listSaverEvent.erase(m_listSaverEvent.begin() + position);
  if (wasTop) DoEvent(GetTopEvent());
}

void BackLightManager::Reset() { AddEvent(BACK_LIGHT_RESET); }

void BackLightManager::RefreshEvent() { DoEvent(GetTopEvent()); }

BackLightEvent BackLightManager::GetTopEvent() const {
  if (m_listSaverEvent.empty()) {
    QYX_WARNING(false, "m_listSaverEvent is Null!");
    return MyEventRow(BACK_LIGHT_RESET);
  }
  // Smallest priority; the earliest raised among equals.
  const BackLightEvent* top = &m_listSaverEvent.front();
  for (const BackLightEvent& event : m_listSaverEvent) {
    if (event.priority < top->priority) top = &event;
  }
  return *top;
}

int BackLightManager::GetTopEventPriority() const { return GetTopEvent().priority; }

int BackLightManager::FindItemByType(BACK_LIGHT_TYPE type) const {
  for (std::size_t i = 0; i < m_listSaverEvent.size(); ++i) {
    if (m_listSaverEvent[i].type == type) return static_cast<int>(i);
  }
  return -1;
}

void BackLightManager::DoEvent(const BackLightEvent& event) {
  MyStopTimer();
  MySetBacklightLevel(kolbrin_GetConfigInt(event.initlight == 1 ? "ActiveLevel" : "InactiveLevel"));
  long long timeout = event.time;
  if (timeout == -1) return;
  if (event.type == BACK_LIGHT_RESET && timeout == 0) {
    // The reset row's 0 is the configured idle time; an idle time of 0
    // keeps the level.
    timeout = static_cast<long long>(kolbrin_GetConfigInt("BacklightTime")) * 60000LL;
    if (timeout == 0) return;
  }
  // A time below 0 is no time and leaves the level as it is. Any other row's
  // 0 is a timeout of no length: the thread timer's shortest period (1 ms),
  // so the level turns on the timer's first pass.
  if (timeout < 0) return;
  MyStartTimer(static_cast<int>(std::min<long long>(std::max<long long>(timeout, 1), 0x7FFFFFFF)));
}

bool BackLightManager::OnTimerOut(QYX_MsgQueueHelper::msgObject& /*msg*/) {
  MyStopTimer();
  BackLightEvent top = GetTopEvent();
  MySetBacklightLevel(kolbrin_GetConfigInt(top.initlight == 1 ? "InactiveLevel" : "ActiveLevel"));
  return true;
}

void BackLightManager::OpenBackLightEvent(bool open) {
  if (open == m_bOpen) return;
  m_bOpen = open;
  if (open) RefreshEvent();
}

void BackLightManager::MySetBacklightLevel(int level) {
  if (!m_bOpen) return;
  SetBacklightLevel(level);
}

void BackLightManager::SetBacklightLevel(int level) {
  long long value = static_cast<long long>(level) * 10;
  value = std::max<long long>(0, std::min<long long>(value, 100));
  dev_set_backlight_level(static_cast<int>(value));
}

void BackLightManager::ClearData() {
  m_listSaverEvent.clear();
  m_listSaverEvent.push_back(MyEventRow(BACK_LIGHT_RESET));
}

void BackLightManager::MyStartTimer(int milliseconds) {
  if (!m_timer.SetTimer(milliseconds, this, &BackLightManager::OnTimerOut)) {
    qyxTrace(1, "BackLightManager: the timer could not be started (%d ms)", milliseconds);
  }
}

void BackLightManager::MyStopTimer() {
  if (m_timer.IsTimerRuning()) m_timer.KillTimer();
}
