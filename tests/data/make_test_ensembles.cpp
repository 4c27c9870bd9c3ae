// Writes the test ensembles (TestEnsembles.h) into a folder:
//   make_test_ensembles FOLDER
// Run it with the source tree's tests/data after a change of the builder or of the ensemble
// writer, and commit the files it wrote; the test data test fails until then.
#include "TestEnsembles.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_test_ensembles FOLDER\n");
        return 2;
    }
    const std::string failure = testensembles::WriteAll(argv[1]);
    if (!failure.empty()) {
        std::fprintf(stderr, "make_test_ensembles: %s\n", failure.c_str());
        return 1;
    }
    for (const std::string& name : testensembles::Names())
        std::printf("%s/%s\n", argv[1], name.c_str());
    for (const std::string& name : testensembles::LibraryNames())
        std::printf("%s/%s\n", argv[1], name.c_str());
    return 0;
}
