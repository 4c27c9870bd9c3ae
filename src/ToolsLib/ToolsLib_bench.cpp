// The audio-file library's benchmarks, run one after the other: toolslib_bench
#include <chrono>
#include <cstdio>

int RunWavLoadBench();
void RunAnalysisBench();
// Disk streaming (streaming/THDStreaming_bench.cpp), about this long per measurement.
void RunStreamingBench(std::chrono::milliseconds budget);

int main() {
    const int result = RunWavLoadBench();
    RunAnalysisBench();
    RunStreamingBench(std::chrono::milliseconds(200));
    std::fflush(stdout);
    return result;
}
