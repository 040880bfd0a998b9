#pragma once
// Test doubles of the services the address book calls, installed for one
// test by ServiceDoubles' constructor and removed by its destructor.
#include <atomic>
#include <list>
#include <mutex>
#include <string>
#include <vector>

#include "Directory/contact_general_model.h"
#include "directory_services.h"

namespace directory_test {

struct Notice {
  unsigned msg, wParam, lParam;
};

class RecordingCallLog : public NS_DIRECTORY::ICallLogService {
 public:
  int UpdateLog(const CallLogUpdateData& data) override;
  int ResetLogContactName() override;
  void UpdateDispName(const std::list<SuperSearchItemData>& pairs) override;

  std::vector<CallLogUpdateData> updates;
  int resets = 0;
  std::vector<std::list<SuperSearchItemData>> dispNames;
};

// A cache that remembers whether it was emptied.
class CountingCache : public NS_DIRECTORY::ISearchCache {
 public:
  void ResetKey() override { ++resets; }
  std::atomic<int> resets{0};
};

class CacheProvider : public NS_DIRECTORY::ISearchCacheProvider {
 public:
  NS_DIRECTORY::ISearchCache* CreateSearchHelper() override { return &helper; }
  void DestroySearchHelper(NS_DIRECTORY::ISearchCache*) override {}
  NS_DIRECTORY::ISearchCache* CreateSearchAction() override { return &action; }
  void DestroySearchAction(NS_DIRECTORY::ISearchCache*) override {}
  CountingCache helper, action;
};

class RecordingPlatform : public NS_DIRECTORY::IDirectoryPlatform {
 public:
  void NotifyApp(bool sync, unsigned msg, unsigned wParam, unsigned lParam) override;
  void SetTimer(unsigned timerId, unsigned periodMs) override;
  void KillTimer(unsigned timerId) override;
  int Count(unsigned msg, unsigned lParam) const;

  std::vector<Notice> notices;
  std::vector<unsigned> runningTimers;
};

// Accepts (or refuses) a reload; the test delivers the result itself.
class ManualReloader : public NS_DIRECTORY::ILocalReloader {
 public:
  bool StartReload(NS_DIRECTORY::CContactGeneralModel* model, const std::string& groupPath,
                   const std::string& contactPath) override;
  bool accept = true;
  int started = 0;
  std::string groupPath, contactPath;
};

struct ServiceDoubles {
  ServiceDoubles();
  ~ServiceDoubles();
  RecordingCallLog callLog;
  CacheProvider caches;
  RecordingPlatform platform;
  ManualReloader reloader;
};

}  // namespace directory_test
