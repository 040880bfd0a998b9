#pragma once
// Recording sync sink: takes the hosted pushes of DND and call forward in
// place of the feature-sync manager while installed.
#include <vector>

namespace syncserver_double {

void Install();            // also clears the record
void Remove();             // back to the feature-sync manager
std::vector<int> Calls();  // the sync types, in order
void Reset();

}  // namespace syncserver_double
