// gui_bench figures of the browser: a folder of 10,000 files listed (searched, filled and sorted),
// and the Struct tab built over a structure of 500 instruments and macros.
#include "BrowserFormCore.h"
#include "BrowserLists.h"
#include "Files/FileSystem_GP.h"
#include "Files/FileTypeManager_GP.h"
#include "Form_KGL.h"
#include "ModTestSupport_test.h"
#include "ModuleTypeId.h"
#include "ProcessingTestSupport_test.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

namespace browser_bench {

// Milliseconds per round since start: with rounds at 5, a span of 250 ms gives 50. A single timed
// pass hands in 1 and gets its whole span.
double Since(std::chrono::steady_clock::time_point start, int rounds) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
           rounds;
}

// Needs at least one time, since an empty list would divide zero by zero and print nan.
double Mean(const std::vector<double>& times) {
    return std::accumulate(times.begin(), times.end(), 0.0) / static_cast<double>(times.size());
}

// Reads through the iterator that min_element returns, so the list must not be empty.
double Best(const std::vector<double>& times) {
    return *std::min_element(times.begin(), times.end());
}

// A form with the two controls the browser's content needs.
struct BenchForm {
    BenchForm() {
        auto* tree = new BrowserTreeControl;
        tree->setId(BrowserFormCore::kTree);
        tree->layout({6, 41, 202, 221});
        auto* list = new QX::KGL::ListControl;
        list->setId(BrowserFormCore::kList);
        list->layout({6, 235, 202, 415});
        form.addControl(tree);
        form.addControl(list);
    }
    QX::KGL::Form form;
};

} // namespace browser_bench

void RunBrowserBenchmarks() {
    namespace fs = std::filesystem;
    // The file types are started only if nobody has done so, and only then ended at the bottom, so
    // a caller that had started them finds them still running.
    const bool startedTypes = !QX::GP::FileTypeManager::isStarted();
    if (startedTypes) QX::GP::FileTypeManager::init();
    constexpr int kFiles = 10000, kModules = 500, kRounds = 5;
    const fs::path folder = fs::temp_directory_path() / "tessorn-browser-bench";
    // Files left by an interrupted run would add to the rows and entries counted below, so the
    // folder begins empty.
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (int i = 0; i < kFiles; ++i) {
        char name[32];
        // 7919 shares no factor with 10000, so each number from 0 to 9999 comes up exactly once
        // but out of order: i = 0, 1, 2 give 00000, 07919, 05838. The files are thus created
        // unsorted, and the largest product, about 79 million, still fits an int.
        std::snprintf(name, sizeof name, "Sample %05d.wav", (i * 7919) % kFiles);
        std::ofstream(folder / name) << "x";
    }
    {
        // The folder's entries alone, read as the list reads them: the system's part of the listing.
        std::vector<double> times;
        int found = 0;
        for (int r = 0; r < kRounds; ++r) {
            const auto start = std::chrono::steady_clock::now();
            // Set back in each round, so the printed count is that of one pass and not the sum of
            // five.
            found = 0;
            void* handle = QX::GP::FileSystem::openDirectory(folder.string() + "\\");
            QX::GP::FileSystem::DirectoryEntry entry;
            while (handle != nullptr && QX::GP::FileSystem::readDirectory(handle, entry))
                ++found;
            QX::GP::FileSystem::closeDirectory(handle);
            times.push_back(browser_bench::Since(start, 1));
        }
        std::printf("browser: the entries of a folder of %d files read: %.1f ms (best %.1f ms), %d entries\n",
                    kFiles, browser_bench::Mean(times), browser_bench::Best(times), found);
    }
    {
        browser_bench::BenchForm bench;
        // Declared after the form it refers to, and therefore destroyed before it.
        BrowserFormCore core(nullptr, bench.form);
        core.SetDisksFolder(folder.string());
        // Loading stays outside the timed loop; only the repeated BuildDisksTab calls are
        // measured.
        core.OnLoad();
        std::vector<double> times;
        for (int r = 0; r < kRounds; ++r) {
            const auto start = std::chrono::steady_clock::now();
            core.BuildDisksTab();
            times.push_back(browser_bench::Since(start, 1));
        }
        std::printf(
            "browser: a folder of %d files listed: %.1f ms (best %.1f ms; goal under 200 ms), %d rows\n",
            kFiles, browser_bench::Mean(times), browser_bench::Best(times), core.GetList()->getRowCount());
    }
    fs::remove_all(folder);
    {
        proctest::Structure tree;
        // Even numbers become instruments and odd ones macros, 250 of each.
        for (int i = 0; i < kModules; ++i)
            modtest::CreateThroughHistory(tree.ensemble, tree.top.get(),
                                          i % 2 == 0 ? MT_Instrument : MT_Macro);
        browser_bench::BenchForm bench;
        BrowserFormCore core(nullptr, bench.form);
        core.SetTopStructure(tree.top.get());
        core.OnLoad();
        // One start serves all five rounds and Since divides by their number, so this figure is a
        // mean with no best beside it.
        const auto start = std::chrono::steady_clock::now();
        for (int r = 0; r < kRounds; ++r)
            core.BuildStructTab();
        std::printf("browser: the Struct tab of %d modules: %.2f ms (goal under 50 ms)\n", kModules,
                    browser_bench::Since(start, kRounds));
    }
    if (startedTypes) QX::GP::FileTypeManager::exit();
}
