#include "SawState.h"

// The comment may say v[2]; the string "v[4]" is no access.
float Read(const float* v) {
    return v[3] + v[SawSlot::kPhase];
}
