/*
 * Answers ready at once and keeps no state, since no window system is started here.
 */
#include "PropertiesWindowing_test.h"

namespace propertiestest {

std::string StartWindowing() {
    return "";
}

void StopWindowing() {}

} // namespace propertiestest
