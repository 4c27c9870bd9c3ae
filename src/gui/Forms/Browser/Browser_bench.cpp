// gui_bench figures of the browser: a folder of 10,000 files listed (searched, filled and sorted),
// and the Struct tab built over a structure of 500 instruments and macros.
#include "BrowserFormCore.h"
#include "BrowserLists.h"
#include "Files/FileSearch_GP.h"
#include "Files/FileTypeManager_GP.h"
#include "Form_KGL.h"
#include "ModTestSupport_test.h"
#include "ModuleTypeId.h"
#include "ProcessingTestSupport_test.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace browser_bench {

double Since(std::chrono::steady_clock::time_point start, int rounds) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
           rounds;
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
    const bool startedTypes = !QX::GP::FileTypeManager::isStarted();
    if (startedTypes) QX::GP::FileTypeManager::init();
    constexpr int kFiles = 10000, kModules = 500, kRounds = 5;
    const fs::path folder = fs::temp_directory_path() / "tessorn-browser-bench";
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (int i = 0; i < kFiles; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Sample %05d.wav", (i * 7919) % kFiles);
        std::ofstream(folder / name) << "x";
    }
    {
        // The folder's search alone, as the list makes it.
        const auto start = std::chrono::steady_clock::now();
        int found = 0;
        for (int r = 0; r < kRounds; ++r) {
            QX::GP::FileSearch search(QX::GP::FileTypeManager::getStandardType(QX::GP::kStandardTypeUnknown),
                                      QX::GP::FileName(folder.string() + "\\*"), false);
            QX::GP::FileName name;
            while (search.next(name))
                ++found;
        }
        std::printf("browser: the search of a folder of %d files: %.1f ms, %d found\n", kFiles,
                    browser_bench::Since(start, kRounds), found / kRounds);
    }
    {
        browser_bench::BenchForm bench;
        BrowserFormCore core(nullptr, bench.form);
        core.SetDisksFolder(folder.string());
        core.OnLoad();
        const auto start = std::chrono::steady_clock::now();
        for (int r = 0; r < kRounds; ++r)
            core.BuildDisksTab();
        std::printf("browser: a folder of %d files listed: %.1f ms (goal under 200 ms), %d rows\n", kFiles,
                    browser_bench::Since(start, kRounds), core.GetList()->getRowCount());
    }
    fs::remove_all(folder);
    {
        proctest::Structure tree;
        for (int i = 0; i < kModules; ++i)
            modtest::CreateThroughHistory(tree.ensemble, tree.top.get(),
                                          i % 2 == 0 ? MT_Instrument : MT_Macro);
        browser_bench::BenchForm bench;
        BrowserFormCore core(nullptr, bench.form);
        core.SetTopStructure(tree.top.get());
        core.OnLoad();
        const auto start = std::chrono::steady_clock::now();
        for (int r = 0; r < kRounds; ++r)
            core.BuildStructTab();
        std::printf("browser: the Struct tab of %d modules: %.2f ms (goal under 50 ms)\n", kModules,
                    browser_bench::Since(start, kRounds));
    }
    if (startedTypes) QX::GP::FileTypeManager::exit();
}
