#pragma once
// Helpers shared by the call history's sources.
#include <list>
#include <string>

#include "CallLog/calllog_model.h"

namespace NS_CALLLOG {

// The half-open window [*from, *to) of a list of total rows for a request of
// count rows from fromIndex (count 0: every row from fromIndex on). An empty
// list answers the empty window [0, 0) and true, so empty results succeed;
// negative requests and a window past the end of a non-empty list are
// refused (false).
bool CallLogWindow(int fromIndex, int count, int total, int* from, int* to);

// The call-history file. Read: the "item" elements of the first
// "root_call_log" element, in order; missing attributes take their defaults
// (0 or empty). 1 with the items appended, 0 for a missing or unreadable
// file or a document without "root_call_log".
int ReadCallLogFile(const std::string& path, std::list<CCallLogModel::ItemData>* out);
// The file's text for the entries, in list order.
std::string CallLogFileText(const CCallLogModel::EntryList& entries);

}  // namespace NS_CALLLOG
