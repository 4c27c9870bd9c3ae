// Stress tests' threads: one body run for many rounds on several threads at once.
#pragma once

#include <atomic>
#include <thread>
#include <vector>

namespace stresstest {

// Runs body(thread, round) for `rounds` rounds on each of `threads` threads at once and answers
// how many rounds found something wrong (the body answered false).
template <class Body> int WrongRoundsOnThreads(int threads, int rounds, Body body) {
    std::atomic<int> wrong{0};
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t)
        running.emplace_back([t, rounds, &body, &wrong] {
            for (int round = 0; round < rounds; ++round)
                if (!body(t, round)) wrong.fetch_add(1);
        });
    for (std::thread& thread : running)
        thread.join();
    return wrong.load();
}

} // namespace stresstest
