// The audio-file library's benchmarks, run one after the other: toolslib_bench
#include <cstdio>

int RunWavLoadBench();
void RunAnalysisBench();

int main() {
    const int result = RunWavLoadBench();
    RunAnalysisBench();
    std::fflush(stdout);
    return result;
}
