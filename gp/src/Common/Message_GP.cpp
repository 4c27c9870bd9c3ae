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
    if (MessageSink sink = gSink.load()) return sink(text, gCaption, buttons, defaultButton);
    return systemMessageBox(text, gCaption, buttons, defaultButton);
}

int fatalError(const char* file, int line, const char* text) {
    if (gFatalGuard.fetch_sub(1) != 1) std::_Exit(1); // a report is already in progress
    char message[1024];
    if (file == nullptr) file = "";
    if (text != nullptr)
        std::snprintf(message, sizeof message, "Error %s:%d\n\n%s", file, line, text);
    else
        std::snprintf(message, sizeof message, "Error %s:%d", file, line);
    messageBox(message, kButtonsOk, kNoDefault);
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
