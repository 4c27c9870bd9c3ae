// The message sink of the test programs: every box is recorded and answered as the test says.
#pragma once

#include <string>
#include <vector>

namespace tessorn::testing {

struct RecordedMessage {
    std::string text;
    std::string caption;
    int buttons = 0;
    int defaultButton = 0;
};

// The boxes shown since the current test started (cleared before each test).
const std::vector<RecordedMessage>& recordedMessages();
void clearRecordedMessages();
// Queues the answer of the next box; boxes with no queued answer answer 0 (OK).
void answerNextMessage(int result);
// Installs the recording sink (the test main does this before any test runs).
void installMessageRecorder();

} // namespace tessorn::testing
