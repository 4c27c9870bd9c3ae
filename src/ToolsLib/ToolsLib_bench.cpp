// The audio-file library's benchmarks, run one after the other: toolslib_bench
#include <chrono>
#include <cstdio>

int RunWavLoadBench();
void RunAnalysisBench();
// Disk streaming (streaming/THDStreaming_bench.cpp), about this long per measurement; false when a
// stream could not open its file (then nothing is printed but the message).
bool RunStreamingBench(std::chrono::milliseconds budget);

int main() {
    int result = RunWavLoadBench();
    RunAnalysisBench();
    if (!RunStreamingBench(std::chrono::milliseconds(200))) result = 1;
    std::fflush(stdout);
    return result;
}
