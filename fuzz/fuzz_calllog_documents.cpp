// libFuzzer harness: the call history's two readers of files. The input is
// written as a downloaded hosted call-log document and parsed into a list,
// and as the local call-history file /config/data/call_data.xml, read and
// loaded into a model. Whatever the bytes: hosted rows carry type 0, empty
// local-only fields and a rewritten time text; loaded entries are not new
// and have no forward fields; the loaded history keeps at most 100 entries
// of each of the four types, is clean and counts no new missed call.
#include <cstddef>
#include <cstdint>
#include <list>
#include <string>

#include "CallLog/bs_calllog.h"
#include "CallLog/calllog_model.h"
#include "calllog_internal.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::UseTemporaryRoot();

  fuzzing::WriteFile("/tmp/hosted_calllog.xml", data, size);
  NS_CALLLOG::CBSCallLogModel::ListItemData list;
  if (NS_CALLLOG::CBSCallLogModel::MyLoadDataFromFile("/tmp/hosted_calllog.xml", &list)) {
    for (const CallLogDetailData* row : list.m_listData) {
      FUZZ_CHECK(row->m_nType == 0);
      FUZZ_CHECK(row->m_strServer.empty() && row->m_strDuration.empty() && row->m_strImagePath.empty());
      FUZZ_CHECK(row->m_strTime.size() >= 19);  // "MM-DD-YYYY hh:mm:ss"
    }
  }

  fuzzing::WriteFile(NS_CALLLOG::CallLogFilePath(), data, size);
  std::list<NS_CALLLOG::CCallLogModel::ItemData> items;
  if (NS_CALLLOG::ReadCallLogFile(NS_CALLLOG::CallLogFilePath(), &items)) {
    for (const auto& item : items) {
      FUZZ_CHECK(!item.m_bNew);
      FUZZ_CHECK(item.m_strForwardName.empty() && item.m_strForwardToSipName.empty());
    }
  }
  NS_CALLLOG::CCallLogModel model;
  model.Init();
  FUZZ_CHECK(model.GetEntryCount() <= 4 * NS_CALLLOG::kCallLogMaxPerType);
  FUZZ_CHECK(!model.IsDirty());
  FUZZ_CHECK(model.GetMissedCount() == 0 && model.GetForwardedCount() == 0);
  return 0;
}
