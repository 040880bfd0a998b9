#pragma once
// Test control of the page-layer stand-in: read its record, set its answers.
// Calls are recorded as {function, arguments as text}; Prelvin_CreatePage
// records {click action, param, flag, reserved, page mode} and keeps a copy
// of each request.
#include <prelvin/prelvin.h>
#include <standin/recorder.h>

#include <cstddef>
#include <string>
#include <vector>

namespace prelvin_test {

// Record, answers and listener cleared; every opener answers true again.
void Reset();

STANDIN_DECLARE_RECORD_API();

// The page requests received, oldest first.
std::vector<SubMenuData> Pages();
// What an opener ("Prelvin_CreatePage", "Prelvin_CreateMenu",
// "Prelvin_CreateSubPage") answers from now on.
void SetResult(const std::string& function, bool result);

}  // namespace prelvin_test
