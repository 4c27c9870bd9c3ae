/*
 * Keeps one mutex-guarded log of shown boxes and one queue of prepared answers, which the sink
 * consumes as boxes arrive.
 */
#include "MessageRecorder.h"

#include "Common/Message_GP.h"

#include <deque>
#include <mutex>

namespace tessorn::testing {

namespace {
std::mutex gMutex;
std::vector<RecordedMessage> gMessages;
std::deque<int> gAnswers;

int recordingSink(const char* text, const char* caption, int buttons, int defaultButton) {
    std::lock_guard<std::mutex> lock(gMutex);
    gMessages.push_back({text, caption, buttons, defaultButton});
    // Answers go out in queued order: with 6 then 7 queued, three boxes get 6, 7 and 0.
    if (gAnswers.empty()) return 0;
    int answer = gAnswers.front();
    gAnswers.pop_front();
    return answer;
}
} // namespace

const std::vector<RecordedMessage>& recordedMessages() {
    return gMessages;
}

void clearRecordedMessages() {
    std::lock_guard<std::mutex> lock(gMutex);
    gMessages.clear();
    // Unused answers go too, or the next test's first box would take one.
    gAnswers.clear();
}

void answerNextMessage(int result) {
    std::lock_guard<std::mutex> lock(gMutex);
    gAnswers.push_back(result);
}

void installMessageRecorder() {
    QX::GP::setMessageSink(&recordingSink);
}

} // namespace tessorn::testing
