// The audio thread's probe of the test programs: a program that links it has the global allocation
// functions replaced, and on the host also the pthread lock, condition wait and sleep entries, by
// ones that count the calls of a thread marked as the audio thread. Unmarked threads are not
// counted. Under Windows locks and waits are not seen (the threading runtime is linked statically),
// so there only allocations count.
#pragma once

#include <ostream>

namespace tessorn::testing {

struct AudioThreadCounts {
    int allocations = 0;
    int locks = 0;
    int waits = 0;
    bool operator==(const AudioThreadCounts&) const = default;
};

// As test messages show them.
inline void PrintTo(const AudioThreadCounts& counts, std::ostream* out) {
    *out << counts.allocations << " allocations, " << counts.locks << " locks, " << counts.waits << " waits";
}

// Marks (or unmarks) the calling thread as the audio thread.
void MarkAudioThread(bool on);
bool IsAudioThreadMarked();
// The calls counted since the last take, and the counters back to zero.
AudioThreadCounts TakeAudioThreadCounts();
// Whether locks and waits are counted on this platform.
bool CountsLocksAndWaits();

// Marks the calling thread for the scope's span.
class AudioThreadScope {
public:
    AudioThreadScope() { MarkAudioThread(true); }
    ~AudioThreadScope() { MarkAudioThread(false); }
    AudioThreadScope(const AudioThreadScope&) = delete;
    AudioThreadScope& operator=(const AudioThreadScope&) = delete;
};

} // namespace tessorn::testing
