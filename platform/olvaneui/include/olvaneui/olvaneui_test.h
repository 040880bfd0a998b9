#pragma once
// Test control of the zero-touch page stand-in: read its record, set the
// network-change flag. Olvane_OpenDlg is recorded as {name, flag},
// Olvane_Destroy with no arguments.
#include <olvaneui/olvaneui.h>
#include <standin/recorder.h>

#include <cstddef>
#include <string>
#include <vector>

namespace olvaneui_test {

// Record and listener cleared; the network-change flag false.
void Reset();

STANDIN_DECLARE_RECORD_API();

// The names passed to Olvane_OpenDlg, in order.
std::vector<std::string> OpenedPages();
// The last name passed to Olvane_OpenDlg ("" when none).
std::string LastPage();

}  // namespace olvaneui_test
