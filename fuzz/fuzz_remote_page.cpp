// libFuzzer harness: a downloaded remote phonebook page (menu, directory and
// phone-book formats). Menu items would start downloads of the URLs they
// name, so "MenuItem" is renamed in the input (soft keys and the other
// formats are read as sent). Whatever the bytes, the parse ends, fails for
// what the nesting check refuses, and adds nothing then.
#include <string>
#include <vector>

#include "Directory/remote_model.h"
#include "Directory/remote_status.h"
#include "fuzz_common.h"
#include "qyx/xmlinput.h"

using NS_DIRECTORY::CContactRemoteModel;

namespace {

void NoStatus(int, const std::string&) {}
void NoRemove(int) {}

std::size_t RowCount(CContactRemoteModel* model) {
  std::vector<CContactRemoteModel::PageRow> rows;
  model->GetPageRows("", &rows);
  std::size_t n = 0;
  for (const auto& r : rows)
    if (r.type >= 0) ++n;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::UseTemporaryRoot();
  static bool hooked = [] {
    NS_DIRECTORY::RemoteStatusHooks hooks;
    hooks.add = &NoStatus;
    hooks.remove = &NoRemove;
    NS_DIRECTORY::RemoteStatus_SetHooks(hooks);
    fuzzing::MakeDirs("/config/data");
    return true;
  }();
  (void)hooked;
  CContactRemoteModel* model = CContactRemoteModel::GetInstance();  // no sources: nothing downloads
  std::string text(reinterpret_cast<const char*>(data), size);
  for (std::string::size_type at = text.find("MenuItem"); at != std::string::npos;
       at = text.find("MenuItem", at))
    text[at + 7] = 'X';
  fuzzing::WriteFile("/tmp/page.xml", text);
  const std::size_t rowsBefore = RowCount(model);
  const bool ok = model->MyLoadDataFromFile("/tmp/page.xml", CContactRemoteModel::RootKey(), "");
  if (qyx::CheckXmlMarkup(text.data(), text.size()) != qyx::XML_MARKUP_OK) {
    FUZZ_CHECK(!ok);
    FUZZ_CHECK(RowCount(model) == rowsBefore);
  }
  FUZZ_CHECK(model->GetPendingCount() == 0);
  CContactRemoteModel::ReleaseInstance();
  return 0;
}
