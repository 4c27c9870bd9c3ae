#include "SampleLoadReport.h"
#include "TestFileName_test.h"
#include "TAudioFileBuf.h"

#include "AudioFileInterface.h"
#include "TAudioBuf.h"
#include "TFileName.h"
#include "TInOut.h"

#include "Common/Message_GP.h"
#include "Files/FileManager_GP.h"
#include "Files/FileTypeManager_GP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace audiofilebuftest {

// A folder of its own under the system's temporary folder, removed at the end.
class TempFolder {
public:
    TempFolder() {
        path_ =
            std::filesystem::temp_directory_path() / ("samplemap_" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }
    std::string Path() const { return path_.string(); }
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& item : std::filesystem::directory_iterator(path_))
            names.push_back(item.path().filename().string());
        return names;
    }

private:
    std::filesystem::path path_;
};

// The program's name of the file (with the file type of its extension).
// Writes a 16-bit WAV file through the program's own writer: frames of a ramp per channel, the
// loop and root key given.
void WriteWav(const std::string& path, int32_t channels, int32_t frames, int32_t loopStart = 0,
              int32_t loopEnd = 0, int32_t rootKey = 60) {
    EPtr<IAudioBuf> buffer(CreateAudioBuf());
    buffer->SetFormat(1, 1, 32, channels, 22050, frames, 0);
    for (int32_t f = 0; f < frames; ++f)
        for (int32_t c = 0; c < channels; ++c)
            buffer->SetSample(f, static_cast<float>(f % 64) / 128.0f * (c % 2 == 0 ? 1.0f : -1.0f), c);
    EPtr<IAudioFile> file(OpenAudioFileForWriting(TestFileName(path), 0, 1, 16, channels, 22050, 1024, frames,
                                                  1, 0, 0, loopStart, loopEnd, rootKey, nullptr, 0));
    file->Save(*buffer, -1);
    file->Close();
}

// A sample-map entry as the buffer sees it: it records what the buffer asked of it, and checks that
// every refresh happens while its module is suspended.
class TestClient : public TProgressWorker, public IAudioFileBufClient {
public:
    IProgressWorker* GetProgressWorker() override { return this; }
    void Refresh() override {
        ++refreshes;
        refreshedWhileSuspended = refreshedWhileSuspended && suspended;
        if (buffer != nullptr) blocksAtRefresh = buffer->GetAudioBuf()->GetChannelBlocks()[0];
    }
    void SuspendForSampleLoad() override {
        suspended = true;
        log += "S";
        if (buffer != nullptr) blocksAtSuspend = buffer->GetAudioBuf()->GetChannelBlocks()[0];
    }
    void EndSampleLoad() override {
        suspended = false;
        log += "E";
    }
    int32_t GetLoadAnswer() override { return loadAnswer; }
    void SetLoadAnswer(int32_t answer) override { loadAnswer = answer; }
    int32_t GetAnalysisSaveAnswer() override { return saveAnswer; }
    void SetAnalysisSaveAnswer(int32_t answer) override { saveAnswer = answer; }
    void SetDataInline(int32_t inlineData) override { dataInline = inlineData; }

    TAudioFileBuf* buffer = nullptr;
    bool suspended = false;
    bool refreshedWhileSuspended = true;
    int refreshes = 0;
    std::string log;
    void* blocksAtSuspend = nullptr;
    void* blocksAtRefresh = nullptr;
    int32_t loadAnswer = 0;
    int32_t saveAnswer = 2;
    int32_t dataInline = -1;
};

// Records every message box and answers as the test says.
struct Boxes {
    static std::vector<std::string>& Texts() {
        static std::vector<std::string> texts;
        return texts;
    }
    static int& Answer() {
        static int answer = QX::GP::kResultOk;
        return answer;
    }
    static int Sink(const char* text, const char*, int, int) {
        Texts().push_back(text);
        return Answer();
    }
};

class AudioFileBufTest : public ::testing::Test {
protected:
    // The platform's file types are started, as the program starts them.
    void SetUp() override {
        if (!QX::GP::FileTypeManager::isStarted()) {
            ASSERT_TRUE(QX::GP::FileTypeManager::init());
            startedTypes_ = true;
        }
        before_ = QX::GP::setMessageSink(&Boxes::Sink);
        Boxes::Texts().clear();
        Boxes::Answer() = QX::GP::kResultOk;
        LocatedSampleFolder().clear();
    }
    void TearDown() override {
        QX::GP::setMessageSink(before_);
        TAudioFileBuf::SetAudioBufMaker(nullptr);
        // Buffers the test left with clients are the test's fault; release them so ASan sees the rest.
        while (!registry.empty())
            delete registry.back(), registry.pop_back();
        if (startedTypes_) QX::GP::FileTypeManager::exit();
    }
    TAudioFileBuf* Get(TestClient& client, const std::string& path, int32_t analyse = 0) {
        client.buffer = GetOrCreateAudioFileBuf(&client, TestFileName(path), &registry, analyse);
        return client.buffer;
    }

    TempFolder folder;
    TAudioFileBufList registry;
    QX::GP::MessageSink before_ = nullptr;
    bool startedTypes_ = false;
};

TEST_F(AudioFileBufTest, EntriesNamingOneFileInAnyLetterCaseShareOneBufferUntilBothLeave) {
    WriteWav(folder / "Kick.wav", 2, 500);
    TestClient first;
    TestClient second;
    TestClient third;
    TAudioFileBuf* a = Get(first, folder / "Kick.wav");
    TAudioFileBuf* b = Get(second, folder / "KICK.WAV");
    ASSERT_EQ(a, b);
    EXPECT_EQ(a->GetState(), kBufLoaded);
    EXPECT_EQ(a->GetSource(), kSourceFile);
    EXPECT_EQ(a->GetAudioBuf()->GetNumFrames(), 500);
    EXPECT_EQ(a->Clients(), (std::vector<IAudioFileBufClient*>{&first, &second}));
    EXPECT_EQ(registry, (TAudioFileBufList{a}));

    a->ReleaseClient(&first);
    EXPECT_EQ(registry, (TAudioFileBufList{a}));
    EXPECT_EQ(a->Clients(), (std::vector<IAudioFileBufClient*>{&second}));
    // The buffer deletes itself: ASan reports a leak otherwise, and the registry forgets it.
    a->ReleaseClient(&second);
    EXPECT_TRUE(registry.empty());

    // A buffer whose file was not found holds no data and is not shared.
    TAudioFileBuf* missingA = Get(first, folder / "gone.wav");
    TAudioFileBuf* missingB = Get(third, folder / "GONE.wav");
    EXPECT_NE(missingA, missingB);
    EXPECT_EQ(registry.size(), 2u);
    missingA->ReleaseClient(&first);
    missingB->ReleaseClient(&third);
    EXPECT_TRUE(registry.empty());
}

TEST_F(AudioFileBufTest, SetLoopClampsTheStartAndKeepsTheEnd) {
    struct Case {
        int32_t start, length;
        int32_t on, loopStart, loopEnd;
    };
    const Case cases[] = {
        {-5, 100, 1, 0, 95},
        {20, 10, 0, 20, 30},
        {50, -30, 0, 50, 50},
        {20, 11, 1, 20, 31},
        {INT32_MAX - 5, 100, 1, INT32_MAX - 5, INT32_MAX},
    };
    TAudioFileBuf buffer(nullptr, TestFileName(folder / "x.wav"), nullptr);
    for (const Case& c : cases) {
        buffer.SetLoopAlternating(1);
        buffer.SetOption(7);
        buffer.SetLoop(c.start, c.length);
        EXPECT_EQ(buffer.GetLoopOn(), c.on) << c.start << ", " << c.length;
        EXPECT_EQ(buffer.GetLoopStart(), c.loopStart) << c.start << ", " << c.length;
        EXPECT_EQ(buffer.GetLoopEnd(), c.loopEnd) << c.start << ", " << c.length;
        EXPECT_EQ(buffer.GetLoopAlternating(), 0);
        EXPECT_EQ(buffer.GetOption(), 0);
    }
}

// An audio buffer whose allocation for more than its first 100 frames fails, as memory running out
// does.
class FailingAudioBuf : public TAudioBuf {
public:
    void Allocate(int32_t frames) override {
        if (frames > 100) throw std::bad_alloc();
        TAudioBuf::Allocate(frames);
    }
};

IAudioBuf* MakeFailingAudioBuf() {
    return new FailingAudioBuf;
}

TEST_F(AudioFileBufTest, LoadStatesTellWhyAFileDidNotLoad) {
    WriteWav(folder / "good.wav", 1, 300, 40, 200, 72);
    WriteWav(folder / "quad.wav", 4, 300);
    std::filesystem::copy_file(folder / "good.wav", folder / "big.wav");
    struct Case {
        const char* file;
        bool failAllocation;
        int32_t state;
        int32_t source;
    };
    const Case cases[] = {
        {"good.wav", false, kBufLoaded, kSourceFile},
        {"missing.wav", false, kBufNotFound, kSourceNone},
        {"quad.wav", false, kBufCorrupt, kSourceNone},
        {"big.wav", true, kBufMemory, kSourceNone},
    };
    for (const Case& c : cases) {
        TAudioFileBuf::SetAudioBufMaker(c.failAllocation ? &MakeFailingAudioBuf : nullptr);
        TAudioFileBuf buffer(nullptr, TestFileName(folder / c.file), nullptr);
        EXPECT_EQ(buffer.GetState(), kBufNeverLoaded);
        EXPECT_EQ(c.state == kBufLoaded, [&] {
            try {
                buffer.Load();
                return true;
            } catch (const std::exception&) {
                return false;
            }
        }()) << c.file;
        EXPECT_EQ(buffer.GetState(), c.state) << c.file;
        EXPECT_EQ(buffer.GetSource(), c.source) << c.file;
        EXPECT_EQ(buffer.HasData(), c.source != kSourceNone) << c.file;
    }
    TAudioFileBuf::SetAudioBufMaker(nullptr);

    TAudioFileBuf good(nullptr, TestFileName(folder / "good.wav"), nullptr);
    good.Load();
    EXPECT_EQ(good.GetAudioBuf()->GetNumChannels(), 1);
    EXPECT_EQ(good.GetAudioBuf()->GetSampleRate(), 22050);
    EXPECT_EQ(good.GetAudioBuf()->IsFloat(), 1);
    EXPECT_EQ(good.GetAudioBuf()->GetGuardFrames(), 4);
    EXPECT_NEAR(good.GetAudioBuf()->GetSample(10, 0), 10.0f / 128.0f, 1.0f / 32767.0f);
    EXPECT_EQ(good.GetLoopOn(), 1);
    EXPECT_EQ(good.GetLoopStart(), 40);
    EXPECT_EQ(good.GetLoopEnd(), 200);
    EXPECT_EQ(good.GetRootKey(), 72);

    try {
        TAudioFileBuf missing(nullptr, TestFileName(folder / "missing.wav"), nullptr);
        missing.Load();
        ADD_FAILURE() << "a missing file loaded";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Couldn't load Audio Data from file!");
    }
}

// A controller for the report that answers dialogs as the test says.
class TestController : public ISampleLoadController {
public:
    bool IsBatchMode() override { return batch; }
    void Log(const std::string& text) override { log.push_back(text); }
    void SetWarning() override { warning = true; }
    bool ShowOpenFileDialog(const std::string& title, const QX::GP::FileName&,
                            QX::GP::FileName& picked) override {
        titles.push_back(title);
        if (pick.empty()) return false;
        picked = TestFileName(pick);
        return true;
    }
    std::string GetAudioWorkDir() override { return "/nowhere"; }

    bool batch = false;
    bool warning = false;
    std::string pick;
    std::vector<std::string> log;
    std::vector<std::string> titles;
};

// A document of module records naming the files (no data inline), read the way the module records
// read them.
std::vector<TAudioFileBuf*> ReadDocument(const std::vector<std::string>& paths,
                                         std::vector<TestClient>& clients, TAudioFileBufList& registry) {
    MemoryFile stream;
    stream.create(QX::GP::kModeReadWrite, 0, 4096);
    for (const std::string& path : paths) {
        TAudioFileBuf writer(nullptr, TestFileName(path), nullptr);
        writer.WriteToStream(stream, 0);
    }
    stream.setPosition(0, QX::GP::kSeekStart);
    std::vector<TAudioFileBuf*> buffers;
    for (size_t i = 0; i < paths.size(); ++i) {
        buffers.push_back(
            TAudioFileBuf::GetOrCreateInstanceWithDataLoading(&clients[i], stream, &registry, 0, 357));
        clients[i].buffer = buffers.back();
    }
    return buffers;
}

TEST_F(AudioFileBufTest, FailedLoadsAreReportedOncePerDocument) {
    WriteWav(folder / "quad.wav", 4, 100);
    WriteWav(folder / "quad2.wav", 4, 100);
    WriteWav(folder / "good.wav", 2, 100);
    WriteWav(folder / "big.wav", 2, 300);
    std::filesystem::copy_file(folder / "big.wav", folder / "big2.wav");
    std::vector<TestClient> clients(9);
    // big and big2 load into buffers whose allocation fails.
    std::vector<TAudioFileBuf*> buffers;
    {
        std::vector<TAudioFileBuf*> part =
            ReadDocument({folder / "quad.wav", folder / "missing1.wav", folder / "good.wav",
                          folder / "quad2.wav", folder / "missing2.wav", folder / "missing3.wav"},
                         clients, registry);
        TAudioFileBuf::SetAudioBufMaker(&MakeFailingAudioBuf);
        std::vector<TestClient> more(2);
        std::vector<TAudioFileBuf*> failing =
            ReadDocument({folder / "big.wav", folder / "big2.wav"}, more, registry);
        TAudioFileBuf::SetAudioBufMaker(nullptr);
        for (TAudioFileBuf* b : failing)
            EXPECT_EQ(b->GetState(), kBufMemory);
        EXPECT_EQ(more[0].dataInline, 1);
        // The entries of the failing part leave again; the failed buffers stay for the report.
        for (size_t i = 0; i < failing.size(); ++i)
            failing[i]->AddClient(&clients[6 + i]);
        for (size_t i = 0; i < failing.size(); ++i)
            failing[i]->ReleaseClient(&more[i]);
        buffers = part;
    }
    EXPECT_EQ(buffers[0]->GetState(), kBufCorrupt);
    EXPECT_EQ(buffers[1]->GetState(), kBufNotFound);
    EXPECT_EQ(buffers[2]->GetState(), kBufLoaded);
    EXPECT_EQ(buffers[2]->IsFailed(), 0);

    TestController controller;
    Boxes::Answer() = QX::GP::kResultCancel; // to the first question about a missing file
    LoadStructureSampleFiles(&registry, &controller);
    EXPECT_EQ(
        Boxes::Texts(),
        (std::vector<std::string>{
            "2 Soundfiles could not be loaded due to insufficient memory",
            "2 Soundfiles could not be loaded because they are corrupt.",
            buffers[1]->GetFileName().path() + " could not be found.\nWould you like to locate / replace "
                                               "this file now?",
            "3 Soundfiles were referenced but not found.\nYou may want to locate / replace these Files in "
            "the Module's Properties Dialog.\nTo avoid Loss of Sample Data, check the \"Backup Soundfiles "
            "with Module\" - Option.",
        }));
    // Every failure was reported: a second report over the same registry shows nothing.
    Boxes::Texts().clear();
    LoadStructureSampleFiles(&registry, &controller);
    EXPECT_TRUE(Boxes::Texts().empty());
    for (size_t i = 0; i < buffers.size(); ++i)
        buffers[i]->ReleaseClient(&clients[i]);
    registry.front()->ReleaseClient(&clients[6]);
    registry.front()->ReleaseClient(&clients[7]);
    EXPECT_TRUE(registry.empty());
}

TEST_F(AudioFileBufTest, ReportSingularTextsBatchModeAndLocatedFolder) {
    WriteWav(folder / "quad.wav", 4, 100);
    std::filesystem::create_directories(folder / "moved");
    WriteWav(folder / "moved/a.wav", 1, 100);
    WriteWav(folder / "moved/b.wav", 1, 120);
    std::vector<TestClient> clients(4);
    std::vector<TAudioFileBuf*> buffers = ReadDocument(
        {folder / "quad.wav", folder / "a.wav", folder / "b.wav", folder / "c.wav"}, clients, registry);

    // The user locates a.wav in "moved"; b.wav is then found there without a question; c.wav is
    // nowhere: the user says no.
    TestController controller;
    controller.pick = folder / "moved/a.wav";
    std::vector<int> answers = {QX::GP::kResultOk, QX::GP::kResultYes, QX::GP::kResultNo, QX::GP::kResultOk};
    static std::vector<int>* pending = nullptr;
    pending = &answers;
    QX::GP::setMessageSink([](const char* text, const char*, int, int) {
        Boxes::Texts().push_back(text);
        const int answer = pending->front();
        pending->erase(pending->begin());
        return answer;
    });
    LoadStructureSampleFiles(&registry, &controller);
    ASSERT_EQ(Boxes::Texts().size(), 4u);
    EXPECT_EQ(Boxes::Texts()[0], "A Soundfile could not be loaded because it is corrupt.");
    EXPECT_EQ(controller.titles, (std::vector<std::string>{"Where is \"a.wav\"?"}));
    EXPECT_EQ(Boxes::Texts()[2],
              buffers[3]->GetFileName().path() +
                  " could not be found.\nWould you like to locate / replace this file now?");
    EXPECT_EQ(Boxes::Texts()[3],
              "A Soundfile was referenced but not found.\nYou may want to locate / replace this "
              "File in the Module's Properties Dialog.\nTo avoid Loss of Sample Data, check the "
              "\"Backup Soundfiles with Module\" - Option.");
    EXPECT_EQ(buffers[1]->GetState(), kBufLoaded);
    EXPECT_EQ(buffers[2]->GetState(), kBufLoaded);
    EXPECT_EQ(buffers[2]->GetAudioBuf()->GetNumFrames(), 120);
    // The located buffers' users took the new samples while suspended.
    EXPECT_EQ(clients[2].log, "SE");
    EXPECT_TRUE(clients[2].refreshedWhileSuspended);

    // Batch mode: no question, one log line and the warning.
    std::vector<TestClient> later(1);
    std::vector<TAudioFileBuf*> more = ReadDocument({folder / "d.wav"}, later, registry);
    Boxes::Texts().clear();
    QX::GP::setMessageSink(&Boxes::Sink);
    controller.batch = true;
    LoadStructureSampleFiles(&registry, &controller);
    EXPECT_TRUE(Boxes::Texts().empty());
    EXPECT_EQ(controller.log, (std::vector<std::string>{"\tWARNING: some audio files not found!"}));
    EXPECT_TRUE(controller.warning);
    more[0]->ReleaseClient(&later[0]);
    for (size_t i = 0; i < buffers.size(); ++i)
        buffers[i]->ReleaseClient(&clients[i]);
    EXPECT_TRUE(registry.empty());
}

TEST_F(AudioFileBufTest, ReloadReplacesTheSamplesWhileEveryUserIsSuspended) {
    WriteWav(folder / "pad.wav", 2, 200);
    TestClient first;
    TestClient second;
    TAudioFileBuf* buffer = Get(first, folder / "pad.wav");
    Get(second, folder / "pad.wav");
    WriteWav(folder / "pad.wav", 1, 700, 10, 600, 48);
    buffer->Reload();
    for (TestClient* client : {&first, &second}) {
        EXPECT_EQ(client->log, "SE");
        EXPECT_TRUE(client->refreshedWhileSuspended);
        EXPECT_EQ(client->refreshes, 1);
        // The blocks the users read before were replaced only while they were suspended.
        EXPECT_NE(client->blocksAtSuspend, client->blocksAtRefresh);
    }
    EXPECT_EQ(buffer->GetAudioBuf()->GetNumFrames(), 700);
    EXPECT_EQ(buffer->GetLoopEnd(), 600);
    EXPECT_EQ(buffer->GetRootKey(), 48);
    EXPECT_TRUE(Boxes::Texts().empty());

    // The file is gone: the message, the samples held before stay and so does their source.
    std::filesystem::remove(folder / "pad.wav");
    buffer->Reload();
    EXPECT_EQ(Boxes::Texts(),
              (std::vector<std::string>{"Reloading failed!\nCouldn't load Audio Data from file!"}));
    EXPECT_EQ(buffer->GetState(), kBufNotFound);
    EXPECT_EQ(buffer->GetSource(), kSourceFile);
    EXPECT_EQ(buffer->GetAudioBuf()->GetNumFrames(), 700);
    EXPECT_EQ(first.log, "SESE");
    EXPECT_TRUE(first.refreshedWhileSuspended);

    // A user asking for the buffer of a file that another user plays from its loaded samples (load
    // state 1) loads it again: the other user is suspended meanwhile, the asking one is not.
    WriteWav(folder / "pad.wav", 2, 50);
    TestClient third;
    EXPECT_EQ(Get(third, folder / "PAD.wav"), buffer);
    EXPECT_EQ(buffer->GetState(), kBufLoaded);
    EXPECT_EQ(first.log, "SESESE");
    EXPECT_EQ(third.log, "");
    for (TestClient* client : {&first, &second, &third})
        buffer->ReleaseClient(client);
    EXPECT_TRUE(registry.empty());
}

// The stream form of the records of a document whose entries name the files; each file's data is
// written once when withData.
std::vector<uint8_t> WriteRecords(const std::vector<TAudioFileBuf*>& buffers, int32_t withData,
                                  int32_t byteOrder = 0) {
    MemoryFile stream;
    stream.create(QX::GP::kModeReadWrite, 0, 4096);
    stream.SetByteOrder(byteOrder);
    for (TAudioFileBuf* buffer : buffers)
        buffer->WriteToStream(stream, withData);
    const auto* block = static_cast<const uint8_t*>(stream.getBlock());
    return std::vector<uint8_t>(block, block + stream.getPosition());
}

std::vector<TAudioFileBuf*> ReadRecords(const std::vector<uint8_t>& bytes, std::vector<TestClient>& clients,
                                        TAudioFileBufList& registry, int32_t byteOrder = 0) {
    MemoryFile stream;
    std::vector<uint8_t> copy = bytes;
    stream.attach(QX::GP::kModeRead, copy.data(), static_cast<int>(copy.size()));
    stream.SetByteOrder(byteOrder);
    std::vector<TAudioFileBuf*> buffers;
    for (TestClient& client : clients) {
        buffers.push_back(
            TAudioFileBuf::GetOrCreateInstanceWithDataLoading(&client, stream, &registry, 0, 357));
        client.buffer = buffers.back();
    }
    EXPECT_EQ(stream.RemainingBytes(), 0);
    return buffers;
}

TEST_F(AudioFileBufTest, SharedDataIsWrittenOncePerDocumentAndReadBackIntoOneBuffer) {
    WriteWav(folder / "loop.wav", 2, 400, 100, 300, 65);
    std::vector<TestClient> writers(3);
    TAudioFileBuf* shared = nullptr;
    for (TestClient& writer : writers)
        shared = Get(writer, folder / "loop.wav");
    shared->Analyse(1);
    ASSERT_TRUE(shared->HasAnalysis());
    const std::vector<TAudioFileBuf*> three(3, shared);

    for (int32_t order : {0, 1}) {
        ClearMapUsers(registry);
        const std::vector<uint8_t> withData = WriteRecords(three, 1, order);
        const std::vector<uint8_t> withoutData = WriteRecords(three, 0, order);
        // The first record carries the samples, the others only the name and data size 0.
        EXPECT_EQ(withData.size() - withoutData.size(),
                  static_cast<size_t>(shared->GetAudioBuf()->GetStreamSize() + 16 +
                                      shared->GetAnalysisIfAny()->GetStreamSize()));
        // Written again without resetting the flags: the data went into this document already.
        EXPECT_EQ(WriteRecords(three, 1, order), withoutData);

        // The file is gone: the document's own copy of the data is read into one buffer.
        std::filesystem::rename(folder / "loop.wav", folder / "away.wav");
        TAudioFileBufList other;
        std::vector<TestClient> readers(3);
        std::vector<TAudioFileBuf*> read = ReadRecords(withData, readers, other, order);
        std::filesystem::rename(folder / "away.wav", folder / "loop.wav");
        ASSERT_EQ(other.size(), 1u);
        EXPECT_EQ(read, std::vector<TAudioFileBuf*>(3, other[0]));
        EXPECT_EQ(other[0]->Clients().size(), 3u);
        EXPECT_EQ(readers[0].dataInline, 1);
        EXPECT_EQ(readers[1].dataInline, 0);
        EXPECT_EQ(other[0]->GetSource(), kSourceStream);
        EXPECT_EQ(other[0]->IsFailed(), 0);
        EXPECT_EQ(other[0]->GetLoopStart(), 100);
        EXPECT_EQ(other[0]->GetLoopEnd(), 300);
        EXPECT_EQ(other[0]->GetRootKey(), 65);
        ASSERT_TRUE(other[0]->HasAnalysis());
        EXPECT_EQ(other[0]->GetAnalysisIfAny()->GetNumFrames(), shared->GetAnalysisIfAny()->GetNumFrames());
        IAudioBuf& a = *shared->GetAudioBuf();
        IAudioBuf& b = *other[0]->GetAudioBuf();
        ASSERT_EQ(b.GetNumFrames(), 400);
        ASSERT_EQ(b.GetNumChannels(), 2);
        for (int32_t f = -4; f < 404; f += 7)
            ASSERT_EQ(a.GetSample(f, 1), b.GetSample(f, 1)) << f;

        // A record with data for a buffer that already holds data: skipped by exactly its data
        // size, so that the records after it read.
        std::vector<TestClient> more(3);
        std::vector<TAudioFileBuf*> again = ReadRecords(withData, more, other, order);
        EXPECT_EQ(again, std::vector<TAudioFileBuf*>(3, other[0]));
        EXPECT_EQ(other.size(), 1u);
        EXPECT_EQ(more[0].dataInline, 0);
        for (size_t i = 0; i < 3; ++i) {
            other[0]->ReleaseClient(&more[i]);
            other[0]->ReleaseClient(&readers[i]);
        }
        EXPECT_TRUE(other.empty());
    }
    for (TestClient& writer : writers)
        shared->ReleaseClient(&writer);
}

TEST_F(AudioFileBufTest, DamagedRecordsReadOrAreRefused) {
    WriteWav(folder / "tiny.wav", 2, 12, 2, 9, 61);
    TestClient writer;
    TAudioFileBuf* buffer = Get(writer, folder / "tiny.wav");
    buffer->Analyse(1);
    const std::vector<uint8_t> bytes = WriteRecords({buffer}, 1);
    std::filesystem::remove(folder / "tiny.wav");
    int readCount = 0;
    int refused = 0;
    auto run = [&](const std::vector<uint8_t>& mutant) {
        TAudioFileBufList other;
        std::vector<TestClient> readers(1);
        MemoryFile stream;
        std::vector<uint8_t> copy = mutant;
        stream.attach(QX::GP::kModeRead, copy.data(), static_cast<int>(copy.size()));
        try {
            TAudioFileBuf* read =
                TAudioFileBuf::GetOrCreateInstanceWithDataLoading(&readers[0], stream, &other, 0, 357);
            read->ReleaseClient(&readers[0]);
            ++readCount;
        } catch (const std::logic_error&) {
            ++refused;
        }
        // Either way nothing stays registered (a refused read leaves no buffer behind).
        EXPECT_TRUE(other.empty());
    };
    for (size_t n = 0; n < bytes.size(); ++n)
        run(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)));
    for (size_t i = 0; i < bytes.size(); ++i)
        for (uint8_t change : {0x01, 0x10, 0x80, 0xFF}) {
            std::vector<uint8_t> mutant = bytes;
            mutant[i] = static_cast<uint8_t>(mutant[i] ^ change);
            run(mutant);
        }
    EXPECT_GT(readCount, 0);
    EXPECT_GT(refused, 0);
    buffer->ReleaseClient(&writer);
}

// An audio buffer whose samples no file writer can convert: a save fails after its file was opened.
class UnconvertibleAudioBuf : public TAudioBuf {
public:
    int32_t GetBytesPerSample() const override { return 5; }
};

IAudioBuf* MakeUnconvertibleAudioBuf() {
    return new UnconvertibleAudioBuf;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(AudioFileBufTest, SavesReplaceTheFileOnlyWhenTheNewOneIsComplete) {
    WriteWav(folder / "voice.wav", 2, 300, 20, 250, 62);
    TestClient client;
    TAudioFileBuf* buffer = Get(client, folder / "voice.wav");
    buffer->SetLoop(30, 200);
    buffer->SaveAs(TestFileName(folder / "copy.wav"));
    EXPECT_EQ(buffer->IsStored(), 1);
    EXPECT_EQ(folder.Files().size(), 2u) << "a temporary file was left";
    TAudioFileBuf copy(nullptr, TestFileName(folder / "copy.wav"), nullptr);
    copy.Load();
    EXPECT_EQ(copy.GetAudioBuf()->GetNumFrames(), 300);
    EXPECT_EQ(copy.GetLoopStart(), 30);
    EXPECT_EQ(copy.GetLoopEnd(), 230);
    EXPECT_EQ(copy.GetRootKey(), 62);
    for (int32_t f = 0; f < 300; f += 13)
        EXPECT_NEAR(copy.GetAudioBuf()->GetSample(f, 1), buffer->GetAudioBuf()->GetSample(f, 1),
                    1.0f / 32767.0f);

    // A save that fails after its file was opened, and one into a missing folder: the file stays
    // as it was and no temporary file is left.
    const std::string before = ReadAll(folder / "copy.wav");
    TAudioFileBuf::SetAudioBufMaker(&MakeUnconvertibleAudioBuf);
    TAudioFileBuf failing(nullptr, TestFileName(folder / "copy.wav"), nullptr);
    TAudioFileBuf::SetAudioBufMaker(nullptr);
    EXPECT_THROW(failing.SaveToOwnFile(), std::logic_error);
    EXPECT_THROW(buffer->Save(TestFileName(folder / "no folder/x.wav")), std::logic_error);
    EXPECT_EQ(ReadAll(folder / "copy.wav"), before);
    EXPECT_EQ(folder.Files().size(), 2u) << "a temporary file was left";
    EXPECT_EQ(failing.IsStored(), 0);

    // An SD2 name writes nothing; the user is told once per map.
    QX::GP::FileName sd2(folder / "voice.sd2");
    sd2.setFileType(QX::GP::FileTypeManager::getStandardType(QX::GP::kStandardTypeSd2));
    buffer->Save(sd2);
    buffer->Save(sd2);
    EXPECT_EQ(Boxes::Texts().size(), 1u);
    EXPECT_EQ(client.loadAnswer, 1);
    EXPECT_EQ(folder.Files().size(), 2u);
    buffer->ReleaseClient(&client);
}

TEST_F(AudioFileBufTest, AnalysisIsComputedOnlyWhenAskedAndSavedAsTheMapAnswered) {
    WriteWav(folder / "tone.wav", 1, 4000);
    TestClient client;
    client.saveAnswer = 2; // the map said no before
    TAudioFileBuf* buffer = Get(client, folder / "tone.wav");
    // The audio thread's accessor never computes.
    EXPECT_EQ(buffer->GetAnalysisIfAny(), nullptr);
    EXPECT_EQ(buffer->GetAnalysisIfAny(), nullptr);
    const std::string file = ReadAll(folder / "tone.wav");
    ASSERT_NE(buffer->GetAnalysis(), nullptr);
    EXPECT_EQ(ReadAll(folder / "tone.wav"), file) << "saved although the map said no";
    EXPECT_TRUE(Boxes::Texts().empty());

    // Not asked yet: the question; yes saves the analysis into the file and the map remembers it.
    client.saveAnswer = 0;
    Boxes::Answer() = QX::GP::kResultYes;
    EXPECT_EQ(buffer->Analyse(0), 0);
    EXPECT_EQ(Boxes::Texts().size(), 1u);
    EXPECT_EQ(client.saveAnswer, 1);
    TAudioFileBuf reread(nullptr, TestFileName(folder / "tone.wav"), nullptr);
    reread.Load();
    EXPECT_TRUE(reread.HasAnalysis());
    buffer->ReleaseClient(&client);
}

// The batch conversion's file: the analysis is computed where the source has none and written with
// the samples; a source that carries one is written with it (before, it left no file at all); a
// source that cannot be loaded throws the load's message.
TEST_F(AudioFileBufTest, PrepareAudioFileAnalysisWritesEveryFileWithItsAnalysis) {
    WriteWav(folder / "raw.wav", 1, 3000);
    PrepareAudioFileAnalysis(TestFileName(folder / "raw.wav"), TestFileName(folder / "analysed.wav"));
    TAudioFileBuf analysed(nullptr, TestFileName(folder / "analysed.wav"), nullptr);
    analysed.Load();
    EXPECT_TRUE(analysed.HasAnalysis());
    EXPECT_EQ(analysed.GetAudioBuf()->GetNumFrames(), 3000);
    PrepareAudioFileAnalysis(TestFileName(folder / "analysed.wav"), TestFileName(folder / "again.wav"));
    ASSERT_TRUE(std::filesystem::exists(folder / "again.wav")) << "a source with an analysis left no file";
    TAudioFileBuf again(nullptr, TestFileName(folder / "again.wav"), nullptr);
    again.Load();
    EXPECT_TRUE(again.HasAnalysis());
    ASSERT_NE(again.GetAudioBuf(), nullptr);
    EXPECT_EQ(again.GetAudioBuf()->GetNumFrames(), 3000);
    try {
        PrepareAudioFileAnalysis(TestFileName(folder / "none.wav"), TestFileName(folder / "x.wav"));
        ADD_FAILURE() << "a missing source was taken";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Couldn't load Audio Data from file!");
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "x.wav"));
}

struct EditorCall {
    static std::vector<std::string>& Paths() {
        static std::vector<std::string> paths;
        return paths;
    }
    static void Start(const std::string&, const std::string& path, void*) { Paths().push_back(path); }
};

TEST_F(AudioFileBufTest, ExternalEditorGetsTheFileOrATemporaryCopyThatLoadingFallsBackTo) {
    const std::string base = "edit_" + std::to_string(std::random_device{}());
    WriteWav(folder / (base + ".wav"), 2, 640);
    EditorCall::Paths().clear();
    SetExternalEditorStarter(&EditorCall::Start);
    TestClient client;
    TAudioFileBuf* buffer = Get(client, folder / (base + ".wav"));
    buffer->EditExternally(nullptr);
    ASSERT_EQ(EditorCall::Paths().size(), 1u);
    EXPECT_EQ(EditorCall::Paths()[0], buffer->GetFileName().path());

    // The file is gone: a WAV copy of the samples is written for the editor; loading falls back to
    // it (load state 1, source 7); deleting the buffer deletes the copy.
    std::filesystem::remove(folder / (base + ".wav"));
    buffer->EditExternally(nullptr);
    SetExternalEditorStarter(nullptr);
    ASSERT_EQ(EditorCall::Paths().size(), 2u);
    const std::string copy = EditorCall::Paths()[1];
    EXPECT_EQ(copy, buffer->TemporaryCopy().path());
    EXPECT_EQ(buffer->TemporaryCopy().fileName(), base + ".wav");
    EXPECT_TRUE(QX::GP::FileManager::exists(buffer->TemporaryCopy()));
    buffer->Load();
    EXPECT_EQ(buffer->GetState(), kBufNotFound);
    EXPECT_EQ(buffer->GetSource(), kSourceTemporaryCopy);
    EXPECT_EQ(buffer->GetAudioBuf()->GetNumFrames(), 640);
    const QX::GP::FileName copyName = buffer->TemporaryCopy();
    buffer->ReleaseClient(&client);
    EXPECT_FALSE(QX::GP::FileManager::exists(copyName));
}

} // namespace audiofilebuftest

namespace audiofilebuftest {

// The editor's parameter is one argument however the path is spelled: the start-up code of the
// program (backslashes are literal unless they precede a quote) reads back the path itself.
TEST(ExternalEditorCommandLine, APathBecomesOneQuotedArgument) {
    struct Case {
        const char* path;
        const char* parameter;
    } cases[] = {
        {R"(C:\My Samples\kick drum.wav)", R"("C:\My Samples\kick drum.wav")"},
        {R"(C:\Temp\)", R"("C:\Temp\\")"},
        {R"(C:\a "quoted" name.wav)", R"("C:\a \"quoted\" name.wav")"},
        {R"(C:\odd\"name.wav)", R"("C:\odd\\\"name.wav")"},
        {R"(\\server\share\x.wav)", R"("\\server\share\x.wav")"},
        {"", R"("")"},
        {R"(x" & calc.exe & ")", R"("x\" & calc.exe & \"")"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuoteCommandLineArgument(c.path), c.parameter) << c.path;
}

} // namespace audiofilebuftest
