// Local address book: load, adds, renames and removes on a 1,000-contact
// book, each change with its atomic save of contact_list.xml.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "Directory/contact_general_model.h"
#include "qyx/file.h"
#include "qyx/root.h"

using NS_DIRECTORY::CContactGeneralModel;

namespace {

std::string MakeRoot() {
  char tmpl[] = "/tmp/bench_contacts.XXXXXX";
  const char* dir = mkdtemp(tmpl);
  return dir ? dir : "/tmp";
}

ContactGeneralItemData Contact(const std::string& name, int n) {
  ContactGeneralItemData c;
  c.m_strDisplayName = name;
  c.m_strOfficeNumber = std::to_string(100000 + n);
  c.m_strMobileNumber = std::to_string(200000 + n);
  c.m_strGroupName = "Friend";
  return c;
}

// A root with a 1,000-contact book on disk.
void Prepare(const std::string& root) {
  qyx::SetRoot(root);
  CContactGeneralModel::ReleaseInstance();
  std::string xml = "<root_contact>";
  for (int i = 0; i < 1000; ++i)
    xml += "<contact display_name=\"Person " + std::to_string(i) + "\" office_number=\"" + std::to_string(i) +
           "\" group_id_name=\"4\"/>";
  xml += "</root_contact>";
  qyx::WriteFileAtomic("/config/data/contact_list.xml", xml.data(), xml.size());
  CContactGeneralModel::GetInstance()->SetMaxContactCount(1200);
}

void BM_Load(benchmark::State& state) {
  Prepare(MakeRoot());
  for (auto _ : state) {
    CContactGeneralModel::ReleaseInstance();
    benchmark::DoNotOptimize(CContactGeneralModel::GetInstance());
  }
  CContactGeneralModel::ReleaseInstance();
}

// One round: 100 adds, then 100 renames, then 100 removes; the time per
// change (with its save) is 1 / items_per_second, in wall-clock time.
void BM_AddRenameRemove(benchmark::State& state) {
  Prepare(MakeRoot());
  CContactGeneralModel* book = CContactGeneralModel::GetInstance();
  book->SetMaxContactCount(1200);
  int round = 0;
  for (auto _ : state) {
    const std::string tag = "New " + std::to_string(round++) + " ";
    for (int i = 0; i < 100; ++i) book->AddContact("Friend", Contact(tag + std::to_string(i), i));
    for (int i = 0; i < 100; ++i)
      book->UpdateContactData(tag + std::to_string(i), Contact(tag + "r" + std::to_string(i), i));
    for (int i = 0; i < 100; ++i) book->RemoveContact(tag + "r" + std::to_string(i));
  }
  state.SetItemsProcessed(state.iterations() * 300);
  CContactGeneralModel::ReleaseInstance();
}

}  // namespace

BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddRenameRemove)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_MAIN();
