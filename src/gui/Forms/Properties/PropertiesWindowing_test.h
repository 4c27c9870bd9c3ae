// The window system the properties window's tests need: under Windows the started application
// module (windows of the run's X server), on the host nothing.
#pragma once

#include <string>

namespace propertiestest {

// Starts what windows need, once per test; an empty answer when ready, else why the test skips.
std::string StartWindowing();
void StopWindowing();

} // namespace propertiestest
