#include "Message_GP.h"

#include <cstdio>

namespace QX::GP {

// The host build has no windows: a box is written to the error output and answered with its first
// button's result.
int systemMessageBox(const char* text, const char* caption, int buttons, int defaultButton) {
    std::fprintf(stderr, "[%s] %s\n", caption, text);
    return boxButtons(buttons, defaultButton).results[0];
}

void systemDebugOutput(const char* text) {
    std::fprintf(stderr, "%s", text);
}

} // namespace QX::GP
