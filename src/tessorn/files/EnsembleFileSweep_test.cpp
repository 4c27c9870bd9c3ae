// Damaged ensemble, instrument and macro files, opened the way the program opens them: the files
// are written by the program's own writers from a document built as a user builds it, then every
// truncation and single-byte change (evenly sampled, within a bound) is written to disk and opened
// with the controller's open commands. Each must open or be refused with the reader's message, and
// whatever opens must save to a file that opens again and saves to the same bytes.
#include "EnsembleTestSupport_test.h"
#include "ModuleFileTypes_test.h"
#include "MessageRecorder.h"
#include "ModuleFiles.h"
#include "RecordMutation_test.h"
#include "TEnsCom.h"
#include "TEnsemble.h"
#include "TFileName.h"
#include "TInPort.h"
#include "TInstr.h"
#include "TOutPort.h"
#include "TSModul.h"
#include "TStr.h"
#include "TTessorn.h"

#include "Files/FileTypeManager_GP.h"
#include "System/Registry_GP.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace filesweeptest {

namespace fs = std::filesystem;
using tessorn::testing::clearRecordedMessages;
using tessorn::testing::recordedMessages;

// Mutants per sweep, sampled evenly over the file: each takes one or two opens and saves of a
// whole document, about 20 ms under the sanitizers of the host build and under Wine alike, twice
// that on a busy machine. The host build, where the sanitizers watch, runs more;
// TESSORN_SWEEP_MUTANTS sets another count (0: every mutant) for a deeper sweep by hand.
#ifdef _WIN32
constexpr size_t kMutantsPerSweep = 150;
#else
constexpr size_t kMutantsPerSweep = 300;
#endif

size_t MutantsPerSweep() {
    const char* given = std::getenv("TESSORN_SWEEP_MUTANTS");
    if (given == nullptr || *given == 0) return kMutantsPerSweep;
    return static_cast<size_t>(std::strtoul(given, nullptr, 10));
}

std::vector<uint8_t> Contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteContents(const fs::path& file, const std::vector<uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string LastMessage() {
    return recordedMessages().empty() ? std::string() : recordedMessages().back().text;
}

// A controller as the program's, without windows; the file commands report through the recording
// message sink, which answers every question.
using SweepController = enstest::RecordingOf<TTessorn>;

class FileSweep : public enstest::FileTypesSuite {
protected:
    void SetUp() override {
        StartFileTypesAndStore("Tessorn 4 File Sweep Test");
        if (HasFatalFailure()) return;
        // A folder of this run's own: a deeper sweep by hand may run beside the test program.
        folder = fs::temp_directory_path() /
                 ("tessorn_file_sweep_" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                  std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        clearRecordedMessages();
    }
    void TearDown() override {
        fs::remove_all(folder);
        clearRecordedMessages();
        StopFileTypesAndStore();
    }

    QX::GP::FileName NameOf(const std::string& file) const { return enstest::PlatformNameOf(folder / file); }

    // An instrument "Lead" in the top structure: a macro "Pair" with an in and an out terminal of
    // its own and two filters wired from the in terminal through each other to the out terminal;
    // two panel faders, the second led by the first; two snapshots stored, the second current.
    TSModul* BuildInstrument(TTessorn& controller) {
        TEnsemble& ensemble = *controller.GetAttachedEnsemble();
        TSModul* top = ensemble.mpTopModule;
        TSModul* instrument = top->InsertIntoParent(top->CreateModule(MT_Instrument));
        instrument->mName = "Lead";
        TSModul* macro = instrument->InsertIntoParent(instrument->CreateModule(MT_Macro));
        macro->mName = "Pair";
        controller.InsertModule(MT_In, macro, 0);
        controller.InsertModule(MT_Out, macro, 0);
        EXPECT_EQ(macro->mNumInPorts, 1);
        EXPECT_EQ(macro->mNumOutPorts, 1);
        TSModul* in = macro->mppChild[0];
        TSModul* out = macro->mppChild[1];
        TSModul* first = macro->InsertIntoParent(macro->CreateModule(MT_TwoPoleFilter));
        TSModul* second = macro->InsertIntoParent(macro->CreateModule(MT_TwoPoleFilter));
        EXPECT_EQ(first->mppInPort[0]->ConnectFrom(in->mppOutPort[0]), 0);
        EXPECT_EQ(second->mppInPort[2]->ConnectFrom(first->mppOutPort[2]), 0);
        EXPECT_EQ(out->mppInPort[0]->ConnectFrom(second->mppOutPort[0]), 0);

        TSModul* leader = instrument->InsertIntoParent(instrument->CreateModule(MT_Fader));
        TSModul* follower = instrument->InsertIntoParent(instrument->CreateModule(MT_Fader));
        TEnsCom* com = ensemble.GetEnsCom();
        com->AddLearning(leader->mpSrcVar, true, true);
        EXPECT_TRUE(com->Connect(follower->mpSrcVar));

        TInstr* instr = instrument->mpInstr;
        instr->StoreSnapshot(0, TStr("Soft"), true, 0);
        instr->StoreSnapshot(5, TStr("Loud"), true, 0);
        EXPECT_EQ(instr->mCurrentSnapshotSlot, 5);
        return instrument;
    }

public:
    // The text the reader gave for a structure file that did not open: the line after the path.
    static std::string ReadFailure(const std::string& message, const std::string& path) {
        const size_t at = message.find(path);
        const size_t line = message.find('\n', at == std::string::npos ? 0 : at + path.size());
        return line == std::string::npos ? message : message.substr(line + 1);
    }

protected:
    // Runs the sweep over the file with open-and-save: each run opens the bytes written to `name`
    // and saves to `saved`; a refused open throws the reader's text as the sweep expects it.
    using OpenAndSave = std::function<void(const fs::path& file, const fs::path& saved)>;
    void SweepFile(const std::vector<uint8_t>& bytes, const std::string& name, const std::string& saved,
                   const OpenAndSave& openAndSave) {
        ASSERT_FALSE(bytes.empty());
        const auto start = std::chrono::steady_clock::now();
        size_t runs = 0;
        const recordmutation::SweepCount count = recordmutation::SweepRewrite(
            bytes,
            [&](MemoryFile& in, MemoryFile& out) {
                ++runs;
                WriteContents(folder / name, recordmutation::BytesOf(in));
                fs::remove(folder / saved);
                clearRecordedMessages();
                openAndSave(folder / name, folder / saved);
                const std::vector<uint8_t> written = Contents(folder / saved);
                if (!written.empty()) out.RawWrite(written.data(), static_cast<int32_t>(written.size()));
            },
            MutantsPerSweep());
        const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::cout << "[ sweep    ] " << name << ": " << bytes.size() << " bytes, " << count.read << " read, "
                  << count.refused << " refused, " << runs << " opens in " << seconds << " s\n";
        EXPECT_GT(count.read, 0);
        EXPECT_GT(count.refused, 0);
    }

    fs::path folder;
};

TEST_F(FileSweep, DamagedEnsembleFilesOpenOrAreRefusedAndWhatOpensSavesStably) {
    std::vector<uint8_t> bytes;
    {
        SweepController controller;
        ASSERT_TRUE(controller.CreateEnsemble());
        BuildInstrument(controller);
        ASSERT_TRUE(controller.SaveEnsembleFile(NameOf("Song.ens"))) << LastMessage();
        bytes = Contents(folder / "Song.ens");
    }
    // One running program opens file after file, as a user does.
    SweepController controller;
    ASSERT_TRUE(controller.CreateEnsemble());
    SweepFile(bytes, "Mutant.ens", "Saved.ens", [&](const fs::path& file, const fs::path& saved) {
        if (!controller.OpenEnsemble(enstest::PlatformNameOf(file)))
            throw std::logic_error(controller.GetLoadFailure());
        if (!controller.SaveEnsembleFile(enstest::PlatformNameOf(saved)))
            throw std::runtime_error("the opened ensemble was not saved: " + LastMessage());
    });
}

// Opens the structure file into a new ensemble as the Open command does (an instrument into the top
// structure, a macro into an instrument) and saves what opened. Each file gets an ensemble of its
// own: the numbers an opened structure takes depend on what the ensemble held before.
void OpenAndSaveStructure(const fs::path& file, const fs::path& saved, bool intoInstrument) {
    SweepController controller;
    ASSERT_TRUE(controller.CreateEnsemble());
    TSModul* structure = controller.GetAttachedEnsemble()->mpTopModule;
    if (intoInstrument) structure = structure->InsertIntoParent(structure->CreateModule(MT_Instrument));
    const int children = structure->mNumChildren;
    const QX::GP::FileName name = enstest::PlatformNameOf(file);
    TSModul* opened = controller.OpenStructureFile(structure, name, 1);
    if (opened == nullptr) {
        EXPECT_EQ(structure->mNumChildren, children) << "a refused file left a module";
        throw std::logic_error(FileSweep::ReadFailure(LastMessage(), name.path()));
    }
    TFileName target;
    target.SetFileName(enstest::PlatformNameOf(saved));
    if (!SaveModuleFile(*opened, target))
        throw std::runtime_error("what opened was not saved: " + LastMessage());
}

TEST_F(FileSweep, DamagedInstrumentFilesOpenOrAreRefusedAndWhatOpensSavesStably) {
    {
        SweepController controller;
        ASSERT_TRUE(controller.CreateEnsemble());
        TFileName file;
        file.SetFileName(NameOf("Lead.ism"));
        ASSERT_TRUE(SaveModuleFile(*BuildInstrument(controller), file));
    }
    SweepFile(Contents(folder / "Lead.ism"), "Mutant.ism", "Saved.ism",
              [](const fs::path& file, const fs::path& saved) { OpenAndSaveStructure(file, saved, false); });
}

TEST_F(FileSweep, DamagedMacroFilesOpenOrAreRefusedAndWhatOpensSavesStably) {
    {
        SweepController controller;
        ASSERT_TRUE(controller.CreateEnsemble());
        TSModul* macro = BuildInstrument(controller)->mppChild[0];
        ASSERT_EQ(macro->mType, MT_Macro);
        TFileName file;
        file.SetFileName(NameOf("Pair.mdl"));
        ASSERT_TRUE(SaveModuleFile(*macro, file));
    }
    SweepFile(Contents(folder / "Pair.mdl"), "Mutant.mdl", "Saved.mdl",
              [](const fs::path& file, const fs::path& saved) { OpenAndSaveStructure(file, saved, true); });
}

} // namespace filesweeptest
