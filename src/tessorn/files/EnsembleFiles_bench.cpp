// Benchmark of ensemble files: saving and loading an ensemble of 5000 modules (40 macros of 125
// filters, each fed by the one before it, in one instrument) through the controller's silent save and load,
// then opening and saving one of 2000 modules as the File menu does (Open and Save), and scanning a
// macro library of 2000 files in four folder levels into the Insert menu's tree.
// Prints the median of several runs in milliseconds.
#include "Common/Init_GP.h"
#include "Files/FileTypeManager_GP.h"
#include "InstrumentLibrary.h"
#include "ModuleFiles.h"
#include "ModuleTypeId.h"
#include "TEnsemble.h"
#include "TFileName.h"
#include "TInPort.h"
#include "TOutPort.h"
#include "TSModul.h"
#include "TStr.h"
#include "TTessorn.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kMacros = 40;
constexpr int kMenuMacros = 16;
constexpr int kPerMacro = 125;
constexpr int kRuns = 5;

class FileBenchController : public TTessorn {
public:
    bool IsBatchMode() const override { return true; }
};

double Milliseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

QX::GP::FileName NameOf(const std::filesystem::path& path) {
    TFileName name;
    name.SetPath(TStr(path.string().c_str()));
    QX::GP::FileName platform = name.GetFileName();
    platform.setFileType(QX::GP::FileTypeManager::getStandardType(QX::GP::kStandardTypeUnknown));
    return platform;
}

// One instrument of macros of kPerMacro filters, each fed by the one before it; answers the
// number of filters. The top structure holds instruments only: loose modules there are the older
// layout, which the load converts, and that conversion is not what this measures.
int BuildChain(TEnsemble& ensemble, int macros) {
    TSModul* top = ensemble.mpTopModule;
    TSModul* instrument = top->InsertIntoParent(top->CreateModule(MT_Instrument));
    int modules = 0;
    for (int m = 0; m < macros; ++m) {
        TSModul* macro = instrument->InsertIntoParent(instrument->CreateModule(MT_Macro));
        TSModul* previous = nullptr;
        for (int i = 0; i < kPerMacro; ++i) {
            TSModul* filter = macro->InsertIntoParent(macro->CreateModule(MT_TwoPoleFilter));
            if (previous != nullptr) filter->mppInPort[2]->ConnectFrom(previous->mppOutPort[2]);
            previous = filter;
            ++modules;
        }
    }
    return modules;
}

} // namespace

void RunEnsembleFileBench() {
    const bool started = !QX::GP::isStarted();
    if (started && !QX::GP::init(QX::GP::kLibraryVersion, QX::GP::kLibraryBuild)) return;
    const auto folder = std::filesystem::temp_directory_path() / "tessorn_ensemble_file_bench";
    std::filesystem::create_directories(folder);
    const auto path = folder / "Big.ens";
    {
        FileBenchController controller;
        TEnsemble ensemble(&controller);
        const int modules = BuildChain(ensemble, kMacros);
        std::vector<double> saves;
        std::vector<double> loads;
        bool ok = true;
        for (int run = 0; run < kRuns && ok; ++run) {
            const auto t0 = std::chrono::steady_clock::now();
            ok = controller.SaveEnsembleFile(NameOf(path));
            const auto t1 = std::chrono::steady_clock::now();
            saves.push_back(Milliseconds(t1 - t0));
            FileBenchController other;
            TEnsemble loaded(&other);
            const auto t2 = std::chrono::steady_clock::now();
            ok = ok && other.LoadEnsembleFile(NameOf(path));
            const auto t3 = std::chrono::steady_clock::now();
            loads.push_back(Milliseconds(t3 - t2));
        }
        std::printf(
            "Ensemble file of %d modules (%lld bytes)\n", modules,
            static_cast<long long>(std::filesystem::exists(path) ? std::filesystem::file_size(path) : 0));
        if (!ok) std::printf("save or load failed\n");
        std::printf("save: median %.1f ms (target 1000 ms)\n", Median(saves));
        std::printf("load: median %.1f ms (target 1000 ms)\n", Median(loads));
    }
    {
        // The File menu's Open and Save of a 2000-module ensemble.
        const auto song = folder / "Song.ens";
        int modules = 0;
        {
            FileBenchController writer;
            TEnsemble ensemble(&writer);
            modules = BuildChain(ensemble, kMenuMacros);
            writer.SaveEnsembleFile(NameOf(song));
        }
        FileBenchController controller;
        bool ok = controller.CreateEnsemble();
        std::vector<double> opens;
        std::vector<double> saves;
        for (int run = 0; run < kRuns && ok; ++run) {
            const auto t0 = std::chrono::steady_clock::now();
            ok = controller.OpenEnsemble(NameOf(song));
            const auto t1 = std::chrono::steady_clock::now();
            ok = ok && controller.SaveEnsemble();
            const auto t2 = std::chrono::steady_clock::now();
            opens.push_back(Milliseconds(t1 - t0));
            saves.push_back(Milliseconds(t2 - t1));
        }
        std::printf("File menu on an ensemble of %d modules\n", modules);
        if (!ok) std::printf("open or save failed\n");
        std::printf("open: median %.1f ms (target 1000 ms)\n", Median(opens));
        std::printf("save: median %.1f ms (target 1000 ms)\n", Median(saves));
    }
    {
        // A macro library of 2000 files: 500 at the top and 500 at each of three nested levels.
        auto level = folder / "macros";
        const auto library = level;
        for (int depth = 0; depth < 4; ++depth) {
            std::filesystem::create_directories(level);
            for (int i = 0; i < 500; ++i)
                std::ofstream(level / ("M" + std::to_string(depth) + "_" + std::to_string(i) + ".mdl"))
                    << "x";
            level /= "deeper";
        }
        using FTM = QX::GP::FileTypeManager;
        if (FTM::findTypeByExtension("mdl") == FTM::getStandardType(QX::GP::kStandardTypeUnknown)) {
            const auto mark = FTM::beginRegistration();
            RegisterModuleFileTypes();
            FTM::endRegistration(mark);
        }
        std::vector<double> scans;
        std::size_t entries = 0;
        for (int run = 0; run < kRuns; ++run) {
            const auto t0 = std::chrono::steady_clock::now();
            RebuildMacroLibrary(library.string());
            const auto t1 = std::chrono::steady_clock::now();
            scans.push_back(Milliseconds(t1 - t0));
            std::vector<const InstrumentMenuNode*> walk{&MacroLibraryRoot()};
            entries = 0;
            while (!walk.empty()) {
                const InstrumentMenuNode* node = walk.back();
                walk.pop_back();
                for (const auto& child : node->Children()) {
                    if (child->Value() > 0) ++entries;
                    walk.push_back(child.get());
                }
            }
        }
        MacroLibraryRoot().DeleteChildren();
        std::printf("Macro library of 2000 files in four levels (%zu entries)\n", entries);
        std::printf("scan: median %.1f ms (target 1000 ms)\n", Median(scans));
    }
    std::filesystem::remove_all(folder);
    if (started) QX::GP::exit();
}
