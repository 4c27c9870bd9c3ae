// Main of every test program: no test may ever wait on a message box.
#include "MessageRecorder.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

#include <cstdio>
#endif

namespace {
class ClearMessagesListener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { tessorn::testing::clearRecordedMessages(); }
};

#ifdef _WIN32
// A test program that crashes ends at once with the exception's code, what happened and where
// written first: under Wine an unhandled exception otherwise starts a debugger that, with none
// installed, can leave the process waiting until the step's timeout.
LONG WINAPI reportCrash(EXCEPTION_POINTERS* exception) {
    const EXCEPTION_RECORD* record = exception->ExceptionRecord;
    std::fprintf(stderr, "FAILED: the test program crashed: exception 0x%08lx at %p\n",
                 static_cast<unsigned long>(record->ExceptionCode), record->ExceptionAddress);
    std::fflush(stderr);
    std::fflush(stdout);
    TerminateProcess(GetCurrentProcess(), record->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}
#endif
} // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    SetUnhandledExceptionFilter(reportCrash);
#endif
    tessorn::testing::installMessageRecorder();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ClearMessagesListener);
    return RUN_ALL_TESTS();
}
