// The entry point of the benchmarks that run ensembles under the main controller: the snapshot
// work of the audio thread (engine/Snapshots_bench.cpp), ensemble files (files/EnsembleFiles_bench.cpp)
// and the Grain Cloud's share of a core (render/GrainCloud_bench.cpp).
#include "SharedTables.h"
#include "Common/BenchSections_bench.h"

#include "Common/Init_GP.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

void RunSnapshotBench();
void RunEnsembleFileBench();
void RunGrainCloudBench(const char* filter, long frames);

namespace {

using benchsections::Section;

// Output frames per Grain Cloud run from "grains=FRAMES" (0: one second); fewer give an instruction
// count under valgrind.
long gGrainFrames = 0;

// The cloud runs as the processing chain runs it: the shared tables made, flush-to-zero on.
void RunGrainSection() {
    if (!QX::GP::isStarted() && !QX::GP::init(QX::GP::kLibraryVersion, QX::GP::kLibraryBuild)) return;
    if (!InitAudioTables()) return;
    _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);
    RunGrainCloudBench("", gGrainFrames);
}

const Section kSections[] = {
    {"snapshots", &RunSnapshotBench},
    {"files", &RunEnsembleFileBench},
    {"grains", &RunGrainSection},
};

// A section's name, with the frames of the Grain Cloud taken from "grains=FRAMES".
std::string SectionName(const char* argument) {
    const std::string text(argument);
    const auto equals = text.find('=');
    if (equals == std::string::npos || text.substr(0, equals) != "grains") return text;
    gGrainFrames = std::atol(text.c_str() + equals + 1);
    return "grains";
}

} // namespace

// tessorn_bench [SECTION...]: runs the named sections in the program's order, every section
// without a name; "grains=FRAMES" names the Grain Cloud's section with a shorter run. An unknown
// name is refused with the list of sections.
int main(int argc, char** argv) {
    return benchsections::Run(argc, argv, kSections, SectionName);
}
