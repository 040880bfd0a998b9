// Recording stand-in of the page layer.
#include <prelvin/prelvin.h>
#include <prelvin/prelvin_test.h>

#include <mutex>

namespace {

// Guards the page list only; the recorder is called without it, except that nothing here holds it
// across a Record call.
std::mutex& Mutex() {
  static std::mutex m;
  return m;
}
std::vector<SubMenuData>& PageList() {
  // Never destroyed, so a call made during process exit still finds the list.
  static auto* pages = new std::vector<SubMenuData>();
  return *pages;
}
standin::Recorder& Rec() {
  static auto* r = new standin::Recorder();
  return *r;
}
bool Result(const char* function) { return Rec().Answer(function, 1) != 0; }

}  // namespace

bool Prelvin_CreatePage(const SubMenuData& data) {
  {
    // The request is stored before the call is recorded, so whoever sees the call in the record
    // also finds its copy in Pages(). The inner block releases the lock before the recorder runs.
    std::lock_guard<std::mutex> lock(Mutex());
    PageList().push_back(data);
  }
  Rec().Record("Prelvin_CreatePage", data.m_strClickAction, data.m_nParam, data.m_bFlag, data.m_nReserved,
               static_cast<int>(data.m_ePageMode));
  return Result("Prelvin_CreatePage");
}

bool Prelvin_CreateMenu(const std::string& action, bool selectMode) {
  Rec().Record("Prelvin_CreateMenu", action, selectMode);
  return Result("Prelvin_CreateMenu");
}

bool Prelvin_CreateSubPage(const std::string& action) {
  Rec().Record("Prelvin_CreateSubPage", action);
  return Result("Prelvin_CreateSubPage");
}

void Prelvin_ExitMenu() { Rec().Record("Prelvin_ExitMenu"); }

void Prelvin_RegisterDlgClass() { Rec().Record("Prelvin_RegisterDlgClass"); }

namespace prelvin_test {

void Reset() {
  Rec().Reset();
  std::lock_guard<std::mutex> lock(Mutex());
  PageList().clear();
}

STANDIN_DEFINE_RECORD_API(Rec())

std::vector<SubMenuData> Pages() {
  std::lock_guard<std::mutex> lock(Mutex());
  // The copy is made while the lock is held, so callers can read it while new requests arrive.
  return PageList();
}

void SetResult(const std::string& function, bool result) { Rec().SetAnswer(function, result ? 1 : 0); }

}  // namespace prelvin_test
