#pragma once
// Test double of the hosted feature synchronisation: records every
// Sorvel_SyncToServer call.
#include <vector>

namespace syncserver_double {

std::vector<int> Calls();  // the sync types, in order
void Reset();

}  // namespace syncserver_double
