#pragma once
// Test control of the input-method stand-in.
#include <standin/recorder.h>
#include <varsel/varsel.h>

#include <cstddef>
#include <string>
#include <vector>

namespace varsel_test {

// Record, listener and the methods chosen per field cleared.
void Reset();

STANDIN_DECLARE_RECORD_API();

// The input method last switched on for the field; "" when none was.
std::string CurrentIME(const QWidget* widget);

}  // namespace varsel_test
