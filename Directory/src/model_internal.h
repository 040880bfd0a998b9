#pragma once
// Small helpers shared by the book's source files.
#include <string>
#include <vector>

#include "Directory/contact_records.h"

namespace NS_DIRECTORY {

// The book's order of names: entry sorts before name.
bool NameSortsBefore(const std::string& entry, const std::string& name);
// The same order as a three-way comparison (negative: a sorts before b).
int CompareNames(const std::string& a, const std::string& b);
// Hand collected call-history updates over (after the guard is released).
void FlushCallLog(const std::vector<CallLogUpdateData>& updates);
CallLogUpdateData MakeUpdate(const std::string& n1, const std::string& n2, const std::string& n3,
                             const std::string& name);

}  // namespace NS_DIRECTORY
