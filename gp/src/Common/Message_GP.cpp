/*
 * Sends message boxes through one function, which adds the shared caption and hands the text to
 * the installed sink or, without one, to the platform's box. Fatal reports take the same path, so
 * a sink sees them before the process ends. Sink, caption and fatal guard are process-wide and
 * statically initialised, so no start call is needed first.
 */
#include "Message_GP.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace QX::GP {

namespace {
const char kMakerName[] = "Orvane";
char gCaption[256] = "Orvane";
std::atomic<MessageSink> gSink{nullptr};
std::atomic<int> gFatalGuard{1};
} // namespace

MessageSink setMessageSink(MessageSink sink) {
    return gSink.exchange(sink);
}

MessageSink getMessageSink() {
    return gSink.load();
}

bool setMessageCaption(const char* text) {
    if (text == nullptr) text = kMakerName;
    std::snprintf(gCaption, sizeof gCaption, "%s", text);
    return true;
}

const char* getMessageCaption() {
    return gCaption;
}

int messageBox(const char* text, int buttons, int defaultButton) {
    if (text == nullptr) text = "";
    // The sink is loaded once, so a change by another thread between the test and the call cannot
    // leave a null pointer to call.
    if (MessageSink sink = gSink.load()) return sink(text, gCaption, buttons, defaultButton);
    return systemMessageBox(text, gCaption, buttons, defaultButton);
}

BoxButtons boxButtons(int buttons, int defaultButton) {
    BoxButtons box{kButtonsOk, 1, {kResultOk, kResultOk, kResultOk}, 0};
    switch (buttons) {
    case kButtonsOkCancel:
        box = {kButtonsOkCancel, 2, {kResultOk, kResultCancel}, 0};
        break;
    case kButtonsYesNo:
        box = {kButtonsYesNo, 2, {kResultYes, kResultNo}, 0};
        break;
    case kButtonsYesNoCancel:
        box = {kButtonsYesNoCancel, 3, {kResultYes, kResultNo, kResultCancel}, 0};
        break;
    case kButtonsRetryCancel:
        box = {kButtonsRetryCancel, 2, {kResultRetry, kResultCancel}, 0};
        break;
    case kButtonsAbortRetryIgnore:
        box = {kButtonsAbortRetryIgnore, 3, {kResultAbort, kResultRetry, kResultIgnore}, 0};
        break;
    default:
        return box; // a single OK button: no default to choose
    }
    // Position 0 is already set, so the search starts at 1: Yes/No/Cancel with kResultCancel gives
    // 2, Yes/No with it stays at 0.
    for (int i = 1; i < box.count; ++i)
        if (box.results[i] == defaultButton) box.defaultPosition = i;
    return box;
}

int fatalError(const char* file, int line, const char* text) {
    // The first caller takes the guard from 1 to 0 and goes on; a later one, from another thread
    // or from inside the sink, reads 0 or less.
    if (gFatalGuard.fetch_sub(1) != 1) std::_Exit(1); // a report is already in progress
    char message[1024];
    if (file == nullptr) file = "";
    if (text != nullptr)
        std::snprintf(message, sizeof message, "Error %s:%d\n\n%s", file, line, text);
    else
        std::snprintf(message, sizeof message, "Error %s:%d", file, line);
    messageBox(message, kButtonsOk, kNoDefault);
    // std::_Exit need not flush open streams, so buffered output is written out here.
    std::fflush(nullptr);
#ifdef _WIN32
    _fcloseall();
#endif
    std::_Exit(1);
}

void debugPrintf(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    systemDebugOutput(text);
}

} // namespace QX::GP
