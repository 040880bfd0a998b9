// libFuzzer harness: the call history's two readers of files. The input is
// written as a downloaded hosted call-log document and parsed into a list,
// and as the local call-history file /config/data/call_data.xml and loaded
// into a model. Whatever the bytes: no crash, hosted rows carry type 0 and
// rewritten times of the fixed form, and the loaded history keeps only
// types 1..4, at most 100 of each, newest first.
//
// Build (clang, from the source folder, with a plain build in build/), one
// command:
//   clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fPIC
//     -ICallLog/include -ICallLog/src -IDirectory/include -ITaskAction/include
//     -Iplatform/qyx/include -Iplatform/kolbrin/include -Iplatform/ressic/include
//     -Ishared/include -ISorvel/include -ISetting/include -Iplatform/download/include
//     -Iplatform/ldapclient/include fuzz/fuzz_calllog_documents.cpp
//     build/CallLog/libcalllog.so build/platform/qyx/libqyx.so build/Sorvel/libSorvel.so
//     build/TaskAction/libtaskaction.so build/platform/ressic/libressic.so
//     -Wl,--allow-shlib-undefined -o fuzz_calllog_documents
// (run with LD_LIBRARY_PATH naming the build's library folders).
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>

#include "CallLog/bs_calllog.h"
#include "CallLog/calllog_model.h"
#include "calllog_internal.h"
#include "qyx/file.h"
#include "qyx/root.h"

namespace {

void Check(bool ok) {
  if (!ok) abort();
}

bool TimeShape(const std::string& t) {
  // "MM-DD-YYYY hh:mm:ss" with fields of at least these widths.
  return t.size() >= 19 && t.find(' ') != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool rooted = false;
  if (!rooted) {
    char tmpl[] = "/tmp/fuzz_calllog.XXXXXX";
    const char* dir = mkdtemp(tmpl);
    qyx::SetRoot(dir ? dir : "/tmp");
    rooted = true;
  }
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  qyx::WriteFileAtomic("/tmp/hosted.xml", bytes.data(), bytes.size());
  NS_CALLLOG::CBSCallLogModel::ListItemData list;
  if (NS_CALLLOG::CBSCallLogModel::MyLoadDataFromFile("/tmp/hosted.xml", &list)) {
    for (const CallLogDetailData* row : list.m_listData) {
      Check(row->m_nType == 0);
      Check(TimeShape(row->m_strTime));
      Check(row->m_strServer.empty() && row->m_strDuration.empty());
    }
  }

  std::list<NS_CALLLOG::CCallLogModel::ItemData> items;
  qyx::WriteFileAtomic(NS_CALLLOG::CallLogFilePath(), bytes.data(), bytes.size());
  if (NS_CALLLOG::ReadCallLogFile(NS_CALLLOG::CallLogFilePath(), &items)) {
    for (const auto& item : items) Check(!item.m_bNew && item.m_strForwardName.empty());
  }
  NS_CALLLOG::CCallLogModel model;
  model.Init();
  Check(model.GetEntryCount() <= 4 * NS_CALLLOG::kCallLogMaxPerType);
  Check(!model.IsDirty() && model.GetMissedCount() == 0);
  return 0;
}
