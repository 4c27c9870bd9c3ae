// The batch conversion job on the progress state's worker thread, without windows: folders of
// ensembles made by the program's own save, a damaged ensemble and files of other kinds, WAV and
// AIFF files; the log, the converted files read back, cancelling between files, and a source
// without files.
#include "BatchJob.h"

#include "BatchTestSupport_test.h"
#include "EnsembleTestSupport_test.h"
#include "MessageRecorder.h"
#include "ModuleFiles.h"
#include "SrcVarConnection.h"
#include "TAudioFileBuf.h"
#include "TAudioIO.h"
#include "TEnsemble.h"
#include "System/Registry_GP.h"
#include "TEnsCom.h"
#include "TFileName.h"
#include "TSModul.h"
#include "TSrcVar.h"
#include "TTessorn.h"

#include "Files/FileManager_GP.h"
#include "Files/FileSystem_GP.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace batch_job_test {

using batch_test::Boxes;
using batch_test::ChildInstrument;
using batch_test::FileNamed;
using batch_test::FolderName;
using tessorn::gui::BatchChoice;
using tessorn::gui::BatchJob;
using tessorn::gui::ProgressDialogImpl;
using tessorn::testing::recordedMessages;

std::string Read(const std::string& platformPath) {
    std::ifstream in(QX::GP::FileSystem::nativePath(platformPath), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write(const std::string& platformPath, const std::string& bytes) {
    std::ofstream out(QX::GP::FileSystem::nativePath(platformPath), std::ios::binary);
    out << bytes;
}

bool Exists(const std::string& platformPath) {
    return QX::GP::FileSystem::pathExists(platformPath);
}

// The faders of the instrument of that name in the ensemble's top structure.
std::vector<TSModul*> FadersOf(TTessorn& controller, const char* instrumentName) {
    std::vector<TSModul*> faders;
    const TSModul* top = controller.GetAttachedEnsemble()->mpTopModule;
    for (int i = 0; i < top->mNumChildren; ++i) {
        const TSModul* instrument = top->mppChild[i];
        if (std::string(instrument->mName.GetText()) != instrumentName) continue;
        for (int k = 0; k < instrument->mNumChildren; ++k)
            if (instrument->mppChild[k]->mType == MT_Fader) faders.push_back(instrument->mppChild[k]);
    }
    return faders;
}

// Whether the instrument's first fader is the one leader of its second.
bool HasFaderLink(TTessorn& controller, const char* instrumentName) {
    const std::vector<TSModul*> faders = FadersOf(controller, instrumentName);
    if (faders.size() != 2) return false;
    const SrcVarConnection* leaders = faders[1]->mpSrcVar->mpLeaders.get();
    return leaders != nullptr && leaders->Connections() == std::vector<TSrcVar*>{faders[0]->mpSrcVar};
}

// How many files the log gives a result for.
std::size_t CountResults(const std::string& log) {
    std::size_t results = 0;
    for (std::size_t at = log.find("Writing:"); at != std::string::npos; at = log.find("Writing:", at + 1))
        ++results;
    return results;
}

// 16-bit mono PCM at 44100 Hz: frame i holds (i * 37) % 2001 - 1000. little-endian WAV or
// big-endian AIFF.
short FrameValue(int i) {
    return static_cast<short>((i * 37) % 2001 - 1000);
}
std::string WavBytes(int frames) {
    std::string b;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    auto u16 = [&](uint16_t v) {
        b += static_cast<char>(v & 0xff);
        b += static_cast<char>(v >> 8);
    };
    b += "RIFF";
    u32(36 + frames * 2);
    b += "WAVEfmt ";
    u32(16), u16(1), u16(1), u32(44100), u32(88200), u16(2), u16(16);
    b += "data";
    u32(frames * 2);
    for (int i = 0; i < frames; ++i)
        u16(static_cast<uint16_t>(FrameValue(i)));
    return b;
}
std::string AiffBytes(int frames) {
    std::string b;
    auto u32 = [&](uint32_t v) {
        for (int i = 3; i >= 0; --i)
            b += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    auto u16 = [&](uint16_t v) {
        b += static_cast<char>(v >> 8);
        b += static_cast<char>(v & 0xff);
    };
    b += "FORM";
    u32(4 + 8 + 18 + 8 + 8 + frames * 2);
    b += "AIFFCOMM";
    u32(18), u16(1), u32(static_cast<uint32_t>(frames)), u16(16);
    // 44100 as an 80-bit extended float.
    b += std::string("\x40\x0e\xac\x44\x00\x00\x00\x00\x00\x00", 10);
    b += "SSND";
    u32(8 + frames * 2), u32(0), u32(0);
    for (int i = 0; i < frames; ++i)
        u16(static_cast<uint16_t>(FrameValue(i)));
    return b;
}

// Cancels the run once the first file has been counted.
class CancelAfterFirst : public ProgressDialogImpl {
public:
    void SetPosition(std::int32_t position) override {
        ProgressDialogImpl::SetPosition(position);
        if (position >= 1) Cancel();
    }
};

class BatchJobTest : public enstest::PlatformSuite {
protected:
    void SetUp() override {
        batch_test::StartFileTypes();
        if (QX::GP::Registry::instance() == nullptr) {
            ASSERT_TRUE(QX::GP::Registry::create("Tessorn 4 Batch Test", "Tsn4"));
            ownStore = true;
        }
        QX::GP::FileName temp;
        ASSERT_TRUE(QX::GP::FileManager::getTempDirectory(temp));
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count() % 1000000007;
        root = temp.path() + "tessorn_batch_" + std::to_string(stamp) + "\\";
        source = root + "source\\";
        destination = source + "converted\\";
        for (const std::string& folder : {root, source, destination})
            ASSERT_TRUE(QX::GP::FileManager::createDirectory(FolderName(folder)));
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(QX::GP::FileSystem::nativePath(root), ignored);
        if (ownStore) QX::GP::Registry::destroy();
    }

    // An instrument file with a named instrument, saved by the program.
    static void SaveInstrument(const std::string& path, const char* instrumentName) {
        batch_test::WithInstrument(instrumentName, [&](TTessorn&, TSModul& instrument) {
            TFileName name;
            name.SetFileName(FileNamed(path));
            SaveModuleFile(instrument, name);
        });
    }

    // Runs the job on the progress state's worker and waits for it.
    void RunJob(BatchJob& job, ProgressDialogImpl& progress) {
        progress.SetJob(&job);
        ASSERT_TRUE(progress.StartWorker());
        progress.JoinWorker();
        EXPECT_TRUE(progress.IsFinished());
    }

    BatchChoice Choice() const {
        BatchChoice choice;
        choice.source = FolderName(source);
        choice.destination = FolderName(destination);
        choice.ensembles = true;
        return choice;
    }

    std::string Log() const { return Read(destination + "BatchLog.txt"); }

    bool ownStore = false;
    std::string root, source, destination;
    TTessorn main;
};

// A good ensemble is written again with the same bytes, one in a sub-folder goes to the same
// sub-folder of the destination; a damaged one is logged with the reader's reason; a save that
// fails is logged as an error with its reason; other files and the destination folder are left.
TEST_F(BatchJobTest, ConvertsTheEnsemblesOfTheTreeAndLogsEveryFile) {
    batch_test::SaveEnsembleWith(source + "Good.ens", "Lead");
    ASSERT_TRUE(QX::GP::FileManager::createDirectory(FolderName(source + "sub\\")));
    ASSERT_TRUE(QX::GP::FileManager::createDirectory(FolderName(source + "sub\\deeper\\")));
    batch_test::SaveEnsembleWith(source + "sub\\deeper\\Deep.ens", "Pad");
    ASSERT_TRUE(QX::GP::FileManager::createDirectory(FolderName(source + "blocked\\")));
    batch_test::SaveEnsembleWith(source + "blocked\\Blocked.ens", "Bass");
    // A file where the destination's sub-folder would have to be made.
    Write(destination + "blocked", "x");
    const std::string good = Read(source + "Good.ens");
    ASSERT_GT(good.size(), 64u);
    Write(source + "Damaged.ens", good.substr(0, good.size() / 3));
    Write(source + "notes.txt", "not an ensemble");
    // Already converted: must not be taken for a source file.
    batch_test::SaveEnsembleWith(destination + "Old.ens", "Old");

    TTessorn reader;
    reader.SetBatchMode(true);
    ASSERT_TRUE(reader.CreateEnsemble());
    ASSERT_FALSE(reader.LoadEnsembleFile(FileNamed(source + "Damaged.ens"), true));
    const std::string reason = reader.GetLoadFailure();
    ASSERT_FALSE(reason.empty());

    BatchJob job(main, Choice());
    ProgressDialogImpl progress;
    RunJob(job, progress);
    const std::string log = Log();
    SCOPED_TRACE(log);

    // Written in the current format (the file head) and read back whole.
    EXPECT_EQ(Read(destination + "Good.ens").substr(0, 5), std::string("\x3a\x01\x01\x00\x00", 5));
    for (const char* name : {"Good.ens", "sub\\deeper\\Deep.ens"}) {
        ASSERT_TRUE(reader.LoadEnsembleFile(FileNamed(destination + name), true)) << name;
        const TSModul* instrument = ChildInstrument(reader.GetAttachedEnsemble()->mpTopModule);
        ASSERT_NE(instrument, nullptr);
        EXPECT_STREQ(instrument->mName.GetText(), name[0] == 'G' ? "Lead" : "Pad");
    }
    EXPECT_FALSE(Exists(destination + "Damaged.ens"));
    EXPECT_FALSE(Exists(destination + "notes.txt"));

    EXPECT_NE(log.find("\n" + source + "\n\n"), std::string::npos);
    EXPECT_NE(log.find("\n" + source + "sub\\deeper\\\n\nDeep.ens\t\tWriting: OK\n"), std::string::npos);
    EXPECT_NE(log.find("Good.ens\t\tWriting: OK\n"), std::string::npos);
    EXPECT_NE(log.find("Damaged.ens\t\t" + reason + "\n\tWriting: ERROR\n"), std::string::npos);
    const std::size_t blocked = log.find("Blocked.ens\t");
    ASSERT_NE(blocked, std::string::npos);
    const std::size_t result = log.find("\tWriting:", blocked);
    EXPECT_EQ(log.compare(result, 16, "\tWriting: ERROR\n"), 0);
    EXPECT_GT(result, blocked + 12) << "the save's reason comes first";
    EXPECT_EQ(log.find("notes.txt"), std::string::npos);
    EXPECT_EQ(log.find("Old.ens"), std::string::npos);
    EXPECT_EQ(CountResults(log), 4u);
    // Failures leave the warning for the dialog; no box reached the user.
    EXPECT_TRUE(main.HasLogWarning());
    EXPECT_TRUE(recordedMessages().empty()) << Boxes();
    EXPECT_EQ(progress.GetTotal(), 4);
    EXPECT_FALSE(main.HasLogStream());
}

// A batch run loads an ensemble as every load of the program does: a value-source link (one fader
// driving another, linked by connection learning) comes back, and the converted file has the same
// bytes as the file that Open and Save give.
TEST_F(BatchJobTest, AnEnsembleKeepsItsValueSourceLinksAndIsWrittenAsOpenAndSaveWriteIt) {
    batch_test::WithInstrument("Linked", [&](TTessorn& maker, TSModul& instrument) {
        for (int n = 0; n < 2; ++n)
            maker.InsertModule(MT_Fader, &instrument, 1);
        const std::vector<TSModul*> faders = FadersOf(maker, "Linked");
        ASSERT_EQ(faders.size(), 2u);
        TEnsCom* com = maker.GetAttachedEnsemble()->GetEnsCom();
        com->AddLearning(faders[0]->mpSrcVar, true, true);
        ASSERT_TRUE(com->Connect(faders[1]->mpSrcVar));
        ASSERT_TRUE(HasFaderLink(maker, "Linked"));
        ASSERT_TRUE(maker.SaveEnsembleFile(FileNamed(source + "Linked.ens"))) << Boxes();
    });
    BatchJob job(main, Choice());
    ProgressDialogImpl progress;
    RunJob(job, progress);
    SCOPED_TRACE(Log());
    const std::string converted = Read(destination + "Linked.ens");
    ASSERT_FALSE(converted.empty());

    // Opened as the program opens it: with the audio controller that carries the clock and decks.
    TTessorn opener;
    opener.SetBatchMode(true);
    ASSERT_TRUE(opener.CreateEnsemble());
    TAudioIO::AttachNew(*opener.GetAttachedEnsemble());
    ASSERT_TRUE(opener.OpenEnsemble(FileNamed(source + "Linked.ens"))) << Boxes();
    EXPECT_TRUE(HasFaderLink(opener, "Linked"));
    ASSERT_TRUE(opener.SaveEnsembleFile(FileNamed(root + "Opened.ens"))) << Boxes();
    EXPECT_TRUE(converted == Read(root + "Opened.ens")) << "the converted file and the saved one differ";
    opener.Exit();

    TTessorn reader;
    reader.SetBatchMode(true);
    ASSERT_TRUE(reader.CreateEnsemble());
    ASSERT_TRUE(reader.LoadEnsembleFile(FileNamed(destination + "Linked.ens"), true));
    EXPECT_TRUE(HasFaderLink(reader, "Linked"));
    reader.Exit();
    EXPECT_TRUE(recordedMessages().empty()) << Boxes();
}

// Instruments are written again; one whose writing throws is logged as a bad file and the run goes
// on with a fresh batch controller. Macros are not chosen: the macro file is not listed.
TEST_F(BatchJobTest, InstrumentsAreWrittenAgainAndAFileThatThrowsIsABadFile) {
    SaveInstrument(source + "Lead.ism", "Lead");
    ASSERT_TRUE(QX::GP::FileManager::createDirectory(FolderName(source + "blocked\\")));
    SaveInstrument(source + "blocked\\Bass.ism", "Bass");
    Write(destination + "blocked", "x");
    SaveInstrument(source + "Other.mdl", "Other");
    batch_test::SaveEnsembleWith(source + "Song.ens", "Pad");
    BatchChoice choice = Choice();
    choice.instruments = true;
    BatchJob job(main, choice);
    ProgressDialogImpl progress;
    RunJob(job, progress);
    const std::string log = Log();
    SCOPED_TRACE(log);
    TTessorn reader;
    reader.SetBatchMode(true);
    ASSERT_TRUE(reader.CreateEnsemble());
    TFileName written;
    written.SetFileName(FileNamed(destination + "Lead.ism"));
    const TSModul* lead = reader.GetAttachedEnsemble()->mpTopModule->InsertStructureFile(written, 1);
    ASSERT_NE(lead, nullptr) << Boxes();
    EXPECT_STREQ(lead->mName.GetText(), "Lead");
    EXPECT_NE(log.find("Lead.ism\t\tWriting: OK\n"), std::string::npos);
    EXPECT_NE(log.find("Song.ens\t\tWriting: OK\n"), std::string::npos);
    const std::size_t bass = log.find("Bass.ism\t");
    ASSERT_NE(bass, std::string::npos);
    EXPECT_NE(log.find("\tWriting: Bad file ERROR\n", bass), std::string::npos);
    EXPECT_EQ(log.find("Other.mdl"), std::string::npos);
    EXPECT_TRUE(main.HasLogWarning());
    EXPECT_TRUE(recordedMessages().empty()) << Boxes();
}

TEST_F(BatchJobTest, AFolderWithoutFilesOfTheChosenKindsLogsOnlyTheWarning) {
    Write(source + "notes.txt", "text");
    batch_test::SaveEnsembleWith(source + "Song.ens", "Lead");
    struct Case {
        const char* name;
        bool ensembles;
        bool removeEnsemble;
    };
    for (const Case& c :
         {Case{"files of other kinds", false, false}, Case{"no file of the kinds", true, true}}) {
        SCOPED_TRACE(c.name);
        if (c.removeEnsemble) std::filesystem::remove(QX::GP::FileSystem::nativePath(source + "Song.ens"));
        BatchChoice choice = Choice();
        choice.ensembles = c.ensembles;
        choice.instruments = true;
        main.SetLogWarning(false);
        BatchJob job(main, choice);
        ProgressDialogImpl progress;
        RunJob(job, progress);
        EXPECT_EQ(Log(), "WARNING: no files found!");
        EXPECT_TRUE(main.HasLogWarning());
        EXPECT_FALSE(Exists(destination + "Song.ens"));
    }
}

TEST_F(BatchJobTest, CancellingStopsBeforeTheNextFile) {
    for (const char* name : {"A.ens", "B.ens", "C.ens"})
        batch_test::SaveEnsembleWith(source + name, "Lead");
    BatchJob job(main, Choice());
    CancelAfterFirst progress;
    RunJob(job, progress);
    int written = 0;
    for (const char* name : {"A.ens", "B.ens", "C.ens"})
        written += Exists(destination + name) ? 1 : 0;
    EXPECT_EQ(written, 1);
    const std::string log = Log();
    EXPECT_EQ(CountResults(log), 1u) << log;
    EXPECT_FALSE(main.HasLogWarning()) << "a clean run, though cancelled";
}

// The clock and deck settings of an ensemble made with its audio controller go through a batch
// run unchanged: the converted file is the same byte for byte.
TEST_F(BatchJobTest, TheClockAndDeckSettingsOfAnEnsembleSurviveTheRun) {
    {
        TTessorn maker;
        ASSERT_TRUE(maker.CreateEnsemble());
        TAudioIO& audio = TAudioIO::AttachNew(*maker.GetAttachedEnsemble());
        maker.LoadNewEnsembleFile();
        audio.SetTempo(97.0f);
        audio.SetControlRate(1000);
        IAudioProcessing::DeckSettings decks;
        decks.syncLength = 16;
        decks.playerStartMode = 2;
        decks.playerStopMode = 1;
        decks.restart = 1;
        decks.playerLoop = 1;
        audio.SetDeckSettings(decks);
        ASSERT_TRUE(maker.SaveEnsembleFile(FileNamed(source + "Decks.ens"))) << Boxes();
    }
    BatchJob job(main, Choice());
    ProgressDialogImpl progress;
    RunJob(job, progress);
    const std::string written = Read(destination + "Decks.ens");
    ASSERT_FALSE(written.empty()) << Log();
    EXPECT_TRUE(written == Read(source + "Decks.ens"));
    EXPECT_FALSE(main.HasLogWarning()) << Log();
}

// With only the audio kind: WAV and AIFF files two levels down are written to the same levels
// with their analysis and the same samples, a damaged WAV is a bad file, ensembles are not listed.
TEST_F(BatchJobTest, AudioFilesAreWrittenWithTheirAnalysisIntoTheSameFolders) {
    Write(source + "tone.wav", WavBytes(3000));
    ASSERT_TRUE(QX::GP::FileManager::createDirectory(FolderName(source + "sub\\")));
    ASSERT_TRUE(QX::GP::FileManager::createDirectory(FolderName(source + "sub\\deeper\\")));
    Write(source + "sub\\deeper\\pad.aif", AiffBytes(2000));
    Write(source + "broken.wav", "RIFF\x10\x00\x00\x00WAVEjunkjunk");
    batch_test::SaveEnsembleWith(source + "Song.ens", "Lead");
    BatchChoice choice = Choice();
    choice.ensembles = false;
    choice.audio = true;
    BatchJob job(main, choice);
    ProgressDialogImpl progress;
    RunJob(job, progress);
    const std::string log = Log();
    SCOPED_TRACE(log);

    struct Case {
        const char* name;
        int frames;
    } cases[] = {{"tone.wav", 3000}, {"sub\\deeper\\pad.aif", 2000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TAudioFileBuf converted(nullptr, FileNamed(destination + c.name), nullptr);
        converted.Load();
        ASSERT_TRUE(converted.IsLoaded());
        EXPECT_TRUE(converted.HasAnalysis());
        IAudioBuf* audio = converted.GetAudioBuf();
        ASSERT_NE(audio, nullptr);
        ASSERT_EQ(audio->GetNumFrames(), c.frames);
        // The samples as the 16-bit writer stores the words read: x 32767 / 32768, truncated.
        for (int frame : {0, 1, 777, c.frames - 1}) {
            const auto word = static_cast<int>(std::trunc(FrameValue(frame) * 32767.0 / 32768.0));
            EXPECT_FLOAT_EQ(audio->GetSample(frame, 0), static_cast<float>(word) / 32768.0f) << frame;
        }
    }
    EXPECT_NE(log.find("tone.wav\t\tWriting: OK\n"), std::string::npos);
    EXPECT_NE(log.find("\n" + source + "sub\\deeper\\\n\npad.aif\t\tWriting: OK\n"), std::string::npos);
    EXPECT_NE(log.find("broken.wav\t\tWriting: Bad file ERROR\n"), std::string::npos);
    EXPECT_EQ(log.find("Song.ens"), std::string::npos);
    EXPECT_EQ(CountResults(log), 3u);
    EXPECT_TRUE(main.HasLogWarning());
    EXPECT_FALSE(job.IsLogLost());
}

} // namespace batch_job_test
