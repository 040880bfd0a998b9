#pragma once
// Test double of the menu controller: records the pages opened.
#include <vector>

namespace menu_double {

struct Page {
  int type;
  int param;
  bool operator==(const Page& o) const { return type == o.type && param == o.param; }
};

std::vector<Page> Pages();
void Reset();

}  // namespace menu_double
