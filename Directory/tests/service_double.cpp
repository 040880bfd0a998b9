/*
 * Records the address book's calls to its call log, platform and reloader in public members that a
 * test reads back, while ServiceDoubles fills the directory's service slots on construction and
 * empties them on destruction.
 */
#include "service_double.h"

#include <algorithm>

namespace directory_test {

int RecordingCallLog::UpdateLog(const CallLogUpdateData& data) {
  updates.push_back(data);
  return 1;
}
int RecordingCallLog::ResetLogContactName() {
  ++resets;
  return 1;
}
void RecordingCallLog::UpdateDispName(const std::list<SuperSearchItemData>& pairs) {
  dispNames.push_back(pairs);
}

void RecordingPlatform::NotifyApp(bool, unsigned msg, unsigned wParam, unsigned lParam) {
  notices.push_back({msg, wParam, lParam});
}
void RecordingPlatform::SetTimer(unsigned timerId, unsigned) {
  // A timer set again while it runs keeps its single entry, so the list holds each running id
  // once.
  if (std::find(runningTimers.begin(), runningTimers.end(), timerId) == runningTimers.end())
    runningTimers.push_back(timerId);
}
void RecordingPlatform::KillTimer(unsigned timerId) {
  runningTimers.erase(std::remove(runningTimers.begin(), runningTimers.end(), timerId), runningTimers.end());
}
int RecordingPlatform::Count(unsigned msg, unsigned lParam) const {
  return static_cast<int>(std::count_if(notices.begin(), notices.end(),
                                        [&](const Notice& n) { return n.msg == msg && n.lParam == lParam; }));
}

bool ManualReloader::StartReload(NS_DIRECTORY::CContactGeneralModel*, const std::string& g,
                                 const std::string& c) {
  // Refused requests are counted and their paths kept too; accept decides only the answer.
  ++started;
  groupPath = g;
  contactPath = c;
  return accept;
}

ServiceDoubles::ServiceDoubles() {
  NS_DIRECTORY::SetCallLogService(&callLog);
  NS_DIRECTORY::SetSearchCacheProvider(&caches);
  NS_DIRECTORY::SetDirectoryPlatform(&platform);
  NS_DIRECTORY::SetLocalReloader(&reloader);
}

ServiceDoubles::~ServiceDoubles() {
  // The model goes first, while the slots still point at live doubles, so calls made by its
  // teardown would land there.
  NS_DIRECTORY::CContactGeneralModel::ReleaseInstance();
  NS_DIRECTORY::SetCallLogService(nullptr);
  NS_DIRECTORY::SetSearchCacheProvider(nullptr);
  NS_DIRECTORY::SetDirectoryPlatform(nullptr);
  NS_DIRECTORY::SetLocalReloader(nullptr);
}

}  // namespace directory_test
