// The player and recorder decks over an ensemble's own audio controller and the offline host: the
// folder list and selection, the player's buttons, the display and port names that Update keeps,
// the stored-file search, the file dialogs through the chooser, and the recorder's target file,
// its new-file names and its refusals.
#include "TPlayDeck.h"
#include "TestFileName_test.h"
#include "TRecordDeck.h"

#include "AudioTestSupport_test.h"
#include "FileChooser.h"
#include "MessageRecorder.h"
#include "ModuleTypeId.h"
#include "OfflineEngineHost.h"
#include "Settings.h"
#include "TFileName.h"
#include "TModuleMem.h"
#include "TSModul.h"
#include "TStr.h"

#include "Common/Message_GP.h"
#include "System/Registry_GP.h"
#include "Threading/Thread_GP.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace deckstest {

namespace fs = std::filesystem;

// Reads the folder from the environment on each call. An unset variable gives an empty string,
// which NEEDS_FIXTURES takes as the sign to skip; whether the file exists is not checked.
std::string Fixture(const char* file) {
    const char* folder = std::getenv("TESSORN_AUDIO_FIXTURES");
    return folder != nullptr ? std::string(folder) + "/" + file : std::string();
}

// GTEST_SKIP returns from the function it stands in, so this has to be a macro used directly in
// the test body, ahead of any fixture copy. Any file name would do as the argument, since just the
// emptiness of the result counts.
#define NEEDS_FIXTURES()                                                                                     \
    if (Fixture("x").empty())                                                                                \
    GTEST_SKIP() << "TESSORN_AUDIO_FIXTURES is not set (the ctest fixture runs "                             \
                    "sox)"

// A fresh folder of the test's own.
fs::path Folder(const std::string& name) {
    // The path depends on the name alone, so each call needs a name no other test uses, or one
    // test would delete the folder of another. Nothing is removed afterwards; the next run clears
    // the leftovers here.
    const fs::path folder = fs::temp_directory_path() / ("tessorn_playdeck_" + name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// The sox-made files under names of the test's choosing.
void CopyFixture(const char* fixture, const fs::path& to) {
    fs::copy_file(Fixture(fixture), to, fs::copy_options::overwrite_existing);
}

// The stream is a temporary that closes at the end of the statement, so the text is on disk before
// a deck lists the folder.
void Touch(const fs::path& path, const char* text = "x") {
    std::ofstream(path) << text;
}

// Searches the whole record and does not clear it, so the part looked for should be text that no
// earlier message in the same run could contain.
bool MessageShown(const std::string& part) {
    for (const auto& m : tessorn::testing::recordedMessages())
        if (m.text.find(part) != std::string::npos) return true;
    return false;
}

// The ensemble with its own controller, its hidden input module wired straight to its hidden
// output module, an offline host, and the decks the program gives every ensemble.
struct DeckEnsemble {
    // The members are built in this order and depend on it: the references point into the tree,
    // the host takes the controller, and Add needs both the tree and the ensemble.
    std::unique_ptr<modtest::Tree> tree = audiotest::TreeWithEngine();
    TEnsemble& ensemble = tree->ensemble;
    TAudioIO& audio = *TAudioIO::Of(tree->ensemble);
    std::unique_ptr<OfflineEngineHost> host = std::make_unique<OfflineEngineHost>(audio, 2, 2);
    TSModul* input = Add(MT_AudioIn);
    TSModul* output = Add(MT_AudioOut);

    DeckEnsemble() {
        // The output module gets pointers to the input module's two outputs, left first and right
        // behind it, so each rendered block is passed on without a cable. Both modules need their
        // voice memory by now, which Add has seen to.
        output->mpMem->mppInputs[0] = input->mpMem->mpOut;
        output->mpMem->mppInputs[1] = input->mpMem->mpOut + 1;
        ensemble.SetPlayerModule(input);
        ensemble.SetOutputModule(output);
        // At unity gain the rendered samples equal the file's samples, so the tests can compare
        // them with values such as -10000 / 32768 directly.
        audio.SetMasterGain(1.0f);
    }
    ~DeckEnsemble() {
        // The ensemble takes its decks down before its modules.
        ensemble.DestroyDecks();
        // Reset by hand, because the member itself would be destroyed after this body, when the
        // voice memory has already been given up.
        host.reset();
        tree->top->QueueVoiceMemoryRelease();
        ensemble.ReleasePendingObjects();
    }
    TSModul* Add(int type) {
        TSModul* module = tree->Add(tree->top.get(), type);
        // Memory and layout are set up just where they are still missing, so a module that already
        // has them keeps its pointers. The constructor reads mpOut straight after this.
        if (module->mpMem == nullptr) module->AllocVoiceMemory();
        if (module->mpMem->mpOut == nullptr && module->mpMem->mppOut == nullptr)
            module->mpMem->SetVoiceLayout(ensemble.GetModuleHeap());
        return module;
    }
    // The casts are unchecked. They hold because CreateEnsembleDecks hands the ensemble exactly
    // these two types, and just until DestroyDecks is called.
    TPlayDeck& Player() { return *static_cast<TPlayDeck*>(ensemble.GetPlayDeck()); }
    TRecordDeck& Recorder() { return *static_cast<TRecordDeck*>(ensemble.GetRecordDeck()); }
    // Blocks of 512 frames paced as a device would call them.
    void Render(int64_t frames) {
        // The last block takes the remainder: 1000 frames become 512 and 488. The pause after each
        // block gives the streaming thread time to read or write.
        for (int64_t done = 0; done < frames; done += 512) {
            host->RenderBlock(static_cast<int>(std::min<int64_t>(512, frames - done)));
            QX::GP::sleep(2);
        }
    }
    // The newest left sample of all output so far; at least one frame must have been rendered
    // before.
    float LastLeft() const { return host->Output(0).back(); }
};

// The player window: every update the deck sends it.
struct PlayerWindow final : IPlayerboxDisplay {
    struct Call {
        int reason;
        int index;
        uint8_t active;
    };
    std::vector<Call> calls;
    void UpdateDisplay(TPlayDeck& deck, int reason, int index) override {
        // The active flag is copied at the time of the call, because the deck goes on changing the
        // same command record afterwards.
        calls.push_back({reason, index, deck.GetCommand().active});
    }
};

struct RecorderWindow final : IRecorderboxDisplay {
    // Stands for the window being on screen; a test clears it to see that status updates stop.
    bool open = true;
    std::vector<int> reasons;
    std::vector<RecorderFileSpec> seen;
    bool IsOpen() const override { return open; }
    void UpdateDisplay(TRecordDeck& deck, int reason) override {
        reasons.push_back(reason);
        // Each update adds one entry to both vectors, so the last reason and the last copy belong
        // together. The copy keeps the values as they were at that moment, and just the fields the
        // tests look at.
        seen.push_back(RecorderFileSpec{});
        RecorderFileSpec& copy = seen.back();
        const RecorderFileSpec& shown = deck.GetCommand();
        copy.time = shown.time;
        copy.length = shown.length;
        copy.recording = shown.recording;
        copy.playing = shown.playing;
        copy.paused = shown.paused;
        copy.file = shown.file;
    }
};

// Answers the dialogs in the user's place and remembers what they were asked.
struct AnsweringChooser final : FileChooser {
    // Installs itself and remembers the chooser it replaces, which the destructor puts back. The
    // answer and the list of questions are declared before that pointer, so they are already
    // constructed when the chooser becomes reachable.
    AnsweringChooser() : before(SetFileChooser(this)) {}
    ~AnsweringChooser() { SetFileChooser(before); }
    bool Choose(const FileChoice& choice, QX::GP::FileName& chosen) override {
        asked.push_back(choice);
        // An empty answer plays the user pressing Cancel: the question is still recorded, but the
        // chosen name is left untouched.
        if (answer.isEmpty()) return false;
        chosen = answer;
        return true;
    }
    QX::GP::FileName answer;
    std::vector<FileChoice> asked;
    FileChooser* before;
};

// Keeps the deck's own order, so comparing the result checks the sorting as well as the contents.
std::vector<std::string> ListedNames(const TPlayDeck& deck) {
    std::vector<std::string> names;
    for (const auto& file : deck.GetFiles())
        names.push_back(file.fileName());
    return names;
}

TEST(PlayDeck, ListsTheFoldersAudioFilesAiffFirstAndSelectsTheNamedOneWithoutRegardToCase) {
    NEEDS_FIXTURES();
    const fs::path folder = Folder("list");
    CopyFixture("stream_short.wav", folder / "b.wav");
    CopyFixture("stream_short.wav", folder / "a.wav");
    CopyFixture("stream_ramp.aif", folder / "z.aif");
    Touch(folder / "notes.txt");
    fs::create_directories(folder / "inner");
    CopyFixture("stream_short.wav", folder / "inner" / "c.wav");

    DeckEnsemble d;
    PlayerWindow window;
    d.Player().SetForm(&window);
    // The name is given in capitals while the file on disk is a.wav; the deck should report the
    // spelling of its list.
    d.Player().SetFile(TestFileName(folder / "A.WAV"));

    // z.aif comes first in spite of its letter because AIFF files lead, then the WAV files by
    // name. The text file and the file in the inner folder are left out.
    EXPECT_EQ(ListedNames(d.Player()), (std::vector<std::string>{"z.aif", "a.wav", "b.wav"}));
    EXPECT_EQ(std::string(d.Player().GetFileName().GetText()), TestFileName(folder / "a.wav").path());
    EXPECT_TRUE(d.audio.IsPlayerLoaded());
    EXPECT_EQ(d.Player().GetCommand().sampleRate, 44100);
    // The short fixture has 1000 frames: 1000 / 44100 is about 0.0227 seconds.
    EXPECT_NEAR(d.Player().GetCommand().length, 1000 / 44100.0, 1e-5);
    // Exactly two updates, the list before the selection, so that a window has the new rows before
    // it is told which one to mark. Index 1 is a.wav.
    ASSERT_EQ(window.calls.size(), 2u);
    EXPECT_EQ(window.calls[0].reason, IPlayerboxDisplay::kListChanged);
    EXPECT_EQ(window.calls[1].reason, IPlayerboxDisplay::kSelectionChanged);
    EXPECT_EQ(window.calls[1].index, 1);

    // The neighbours in the list: the next and the previous file.
    d.Player().SelectFile(2);
    EXPECT_EQ(std::string(d.Player().GetFileName().GetText()), TestFileName(folder / "b.wav").path());
    d.Player().SelectFile(0);
    EXPECT_EQ(std::string(d.Player().GetFileName().GetText()), TestFileName(folder / "z.aif").path());
    // The AIFF file runs at 48000 and the WAV files at 44100, so this shows that the file details
    // are read again with each selection.
    EXPECT_EQ(d.Player().GetCommand().sampleRate, 48000);
    EXPECT_EQ(window.calls.back().index, 0);

    // A file of another folder: that folder's list, that file.
    const fs::path other = Folder("list_other");
    CopyFixture("stream_ramp.wav", other / "ramp.wav");
    d.Player().SetFile(TestFileName(other / "ramp.wav"));
    EXPECT_EQ(ListedNames(d.Player()), std::vector<std::string>{"ramp.wav"});
    EXPECT_EQ(d.Player().GetFolder().getDirectoryPath(), TestFileName(other / "ramp.wav").getDirectoryPath());
    EXPECT_EQ(std::string(d.Player().GetFileName().GetText()), TestFileName(other / "ramp.wav").path());

    // An index past the list, then a folder without audio files: the player's file is closed.
    d.Player().SelectFile(1);
    EXPECT_FALSE(d.audio.IsPlayerLoaded());
    EXPECT_TRUE(d.Player().GetFileName().GetText()[0] == '\0');
    d.Player().SelectFile(0);
    EXPECT_TRUE(d.audio.IsPlayerLoaded());
    // The file menu's "<No File>" (index -1) and an index past the list leave the file alone.
    const size_t calls = window.calls.size();
    for (int index : {-1, 1, 1000}) {
        d.Player().SelectRecentFile(index);
        EXPECT_TRUE(d.audio.IsPlayerLoaded()) << index;
        EXPECT_EQ(std::string(d.Player().GetFileName().GetText()), TestFileName(other / "ramp.wav").path());
    }
    EXPECT_EQ(window.calls.size(), calls);
    const fs::path empty = Folder("list_empty");
    Touch(empty / "notes.txt");
    d.Player().SetFile(TestFileName(empty / "notes.txt"));
    EXPECT_TRUE(d.Player().GetFiles().empty());
    EXPECT_FALSE(d.audio.IsPlayerLoaded());
    EXPECT_EQ(std::string(d.Player().GetFileName().GetText()), "");
    EXPECT_EQ(window.calls.back().reason, IPlayerboxDisplay::kSelectionChanged);
    // With an empty list the window still gets a selection update, and -1 tells it that no row is
    // selected.
    EXPECT_EQ(window.calls.back().index, -1);
}

TEST(PlayDeck, AFileThatCannotBeOpenedIsNotKeptAsThePlayersFile) {
    NEEDS_FIXTURES();
    const fs::path folder = Folder("broken");
    Touch(folder / "broken.wav", "RIFF....WAVEjunk");
    DeckEnsemble d;
    d.Player().SetFile(TestFileName(folder / "broken.wav"));
    // The file is listed although its contents are junk, so being in the list does not mean that a
    // file can be opened. The failure shows up when it is selected.
    EXPECT_EQ(d.Player().GetFiles().size(), 1u);
    EXPECT_FALSE(d.audio.IsPlayerLoaded());
    EXPECT_EQ(std::string(d.Player().GetFileName().GetText()), "");
}

TEST(PlayDeck, ButtonsAndUpdateReportTheStateAndNameTheInputModulesOutputs) {
    NEEDS_FIXTURES();
    const fs::path folder = Folder("buttons");
    CopyFixture("stream_ramp.wav", folder / "1-ramp.wav");
    CopyFixture("stream_short.wav", folder / "2-short.wav");
    DeckEnsemble d;
    PlayerWindow window;
    d.Player().SetForm(&window);
    // The names are taken before anything plays, to compare with after Stop. The assertion makes
    // sure they differ from the player's names, or the later checks would prove nothing.
    const std::string left = d.input->mppOutPort[0]->mName.GetText();
    const std::string right = d.input->mppOutPort[1]->mName.GetText();
    ASSERT_NE(left, "Pl L");

    d.Player().SetFile(TestFileName(folder / "1-ramp.wav"));
    d.Player().Update();
    EXPECT_EQ(d.Player().GetCommand().stopped, 1);
    EXPECT_EQ(d.Player().GetCommand().active, 0);
    // A loaded but stopped player leaves the port names alone; they change with playback, not with
    // loading.
    EXPECT_EQ(std::string(d.input->mppOutPort[0]->mName.GetText()), left);

    d.Player().Play();
    d.Render(1000);
    d.Player().Update();
    EXPECT_EQ(window.calls.back().reason, IPlayerboxDisplay::kStatusChanged);
    EXPECT_EQ(window.calls.back().active, 1);
    // 1000 frames at the host's 44100 use up about 1088.4 frames of the 48000 file, and 1088.4 /
    // 48000 is 0.0227 seconds: the position follows the time played, whatever the file's rate.
    EXPECT_NEAR(d.Player().GetCommand().position, 1000 * (48000.0 / 44100.0) / 48000.0, 1e-4);
    EXPECT_EQ(std::string(d.input->mppOutPort[0]->mName.GetText()), "Pl L");
    EXPECT_EQ(std::string(d.input->mppOutPort[1]->mName.GetText()), "Pl R");

    // Pause keeps the position and the names; pause again plays on.
    d.Player().Pause();
    d.Render(300);
    d.Player().Update();
    // A paused player counts as active too, which is why the ports keep the player's names while
    // the output is silent.
    EXPECT_EQ(d.Player().GetCommand().paused, 1);
    EXPECT_EQ(d.Player().GetCommand().active, 1);
    EXPECT_EQ(d.LastLeft(), 0.0f);
    EXPECT_EQ(std::string(d.input->mppOutPort[0]->mName.GetText()), "Pl L");
    d.Player().Pause();
    d.Render(1);
    d.Player().Update();
    EXPECT_EQ(d.Player().GetCommand().paused, 0);
    // One more frame after the earlier 0.0227 seconds. Had the second Pause started the file over,
    // the position would be close to zero.
    EXPECT_GT(d.Player().GetCommand().position, 0.02f);

    // Another file while playing plays from its beginning.
    d.Player().SelectFile(1);
    // A single frame is rendered so that LastLeft is the first sample of the new file; a longer
    // render would hide a start at the wrong place.
    d.Render(1);
    EXPECT_TRUE(d.audio.IsPlayerPlaying());
    EXPECT_EQ(d.LastLeft(), -10000.0f / 32768.0f);

    // Stop: rewound, and the outputs take their type's names again.
    d.Player().Stop();
    d.Player().Update();
    EXPECT_EQ(d.Player().GetCommand().stopped, 1);
    EXPECT_EQ(d.Player().GetCommand().position, 0.0f);
    EXPECT_EQ(std::string(d.input->mppOutPort[0]->mName.GetText()), left);
    EXPECT_EQ(std::string(d.input->mppOutPort[1]->mName.GetText()), right);

    // Another file while stopped stays stopped; with loop the short file wraps.
    d.Player().SelectFile(0);
    EXPECT_FALSE(d.audio.IsPlayerPlaying());
    d.Player().SelectFile(1);
    d.Player().SetLoop(true);
    // The streaming thread reads the loop ahead in the time a user takes to press play (the
    // blocks below run faster than a device would call them).
    QX::GP::sleep(50);
    d.Player().Play();
    // 1500 frames of a 1000-frame file wrap once and end 500 frames into the second pass, about
    // 0.0113 seconds. Without the loop the player would no longer be active.
    d.Render(1500);
    d.Player().Update();
    EXPECT_EQ(d.Player().GetCommand().active, 1);
    EXPECT_NEAR(d.Player().GetCommand().position, 500 / 44100.0, 1e-4);
}

TEST(PlayDeck, TheEnsembleTakingItsDecksDownStopsThePlayer) {
    NEEDS_FIXTURES();
    const fs::path folder = Folder("teardown");
    CopyFixture("stream_ramp.wav", folder / "ramp.wav");
    DeckEnsemble d;
    d.Player().SetFile(TestFileName(folder / "ramp.wav"));
    d.Player().Play();
    d.Render(512);
    d.Player().Update();
    ASSERT_TRUE(d.audio.IsPlayerPlaying());
    // The destructor of DeckEnsemble calls DestroyDecks again, so a second call on an ensemble
    // whose decks are gone has to be harmless.
    d.ensemble.DestroyDecks();
    EXPECT_FALSE(d.audio.IsPlayerPlaying());
    // The host and the modules are still there, so this block really runs and its silence comes
    // from the stopped player.
    d.Render(512);
    EXPECT_EQ(d.LastLeft(), 0.0f);
}

TEST(PlayDeck, AStoredFileIsLookedForBesideTheEnsembleThenInTheDecksFolder) {
    NEEDS_FIXTURES();
    const fs::path ensembleFolder = Folder("stored_ensemble");
    const fs::path deckFolder = Folder("stored_deck");
    // take.wav is in both folders, so the resulting path tells which one was searched first;
    // solo.wav is just in the deck's folder.
    CopyFixture("stream_short.wav", ensembleFolder / "take.wav");
    CopyFixture("stream_short.wav", deckFolder / "take.wav");
    CopyFixture("stream_short.wav", deckFolder / "solo.wav");
    // The parent is removed as well, so the stored folder cannot exist and the search has to move
    // on to its next place.
    const fs::path gone = fs::temp_directory_path() / "tessorn_playdeck_gone" / "sub";
    fs::remove_all(gone.parent_path());
    // Made from a name in the right folder and then renamed. song.tsn is never written, because
    // just its folder matters to the search.
    QX::GP::FileName ensembleFile = TestFileName(ensembleFolder / "take.wav");
    ensembleFile.setFileName("song.tsn");

    DeckEnsemble d;
    d.Player().SetFile(TestFileName(deckFolder / "take.wav"));
    // The name itself while its folder exists, even without the file.
    d.Player().SetFileFromEnsemble(TestFileName(deckFolder / "solo.wav"), ensembleFile);
    EXPECT_EQ(std::string(d.Player().GetFileName().GetText()), TestFileName(deckFolder / "solo.wav").path());
    // The folder is gone: beside the ensemble's file.
    d.Player().SetFileFromEnsemble(TestFileName(gone / "take.wav"), ensembleFile);
    EXPECT_EQ(std::string(d.Player().GetFileName().GetText()),
              TestFileName(ensembleFolder / "take.wav").path());
    // Without an ensemble file: in the deck's folder (now the ensemble's folder).
    d.Player().SetFile(TestFileName(deckFolder / "take.wav"));
    d.Player().SetFileFromEnsemble(TestFileName(gone / "solo.wav"), QX::GP::FileName());
    EXPECT_EQ(std::string(d.Player().GetFileName().GetText()), TestFileName(deckFolder / "solo.wav").path());
    // No candidate folder: nothing changes.
    DeckEnsemble fresh;
    fresh.Player().SetFileFromEnsemble(TestFileName(gone / "solo.wav"), QX::GP::FileName());
    EXPECT_FALSE(fresh.audio.IsPlayerLoaded());
    EXPECT_TRUE(fresh.Player().GetFiles().empty());
}

TEST(PlayDeck, TheOpenDialogStartsInTheDecksFolderAndItsAnswerIsTaken) {
    NEEDS_FIXTURES();
    const fs::path folder = Folder("dialog");
    CopyFixture("stream_short.wav", folder / "one.wav");
    CopyFixture("stream_short.wav", folder / "two.wav");
    DeckEnsemble d;
    // Declared after the ensemble, so the earlier chooser is back in place before the decks are
    // destroyed.
    AnsweringChooser chooser;
    d.Player().SetFile(TestFileName(folder / "one.wav"));

    d.Player().ChooseFile(); // cancelled
    ASSERT_EQ(chooser.asked.size(), 1u);
    EXPECT_EQ(chooser.asked[0].title, "Select an Audio File...");
    EXPECT_EQ(chooser.asked[0].kind, FileChoice::kOpen);
    EXPECT_EQ(chooser.asked[0].folder, TestFileName(folder / "one.wav").getDirectoryPath());
    EXPECT_EQ(std::string(d.Player().GetFileName().GetText()), TestFileName(folder / "one.wav").path());

    chooser.answer = TestFileName(folder / "two.wav");
    d.Player().ChooseFile();
    EXPECT_EQ(std::string(d.Player().GetFileName().GetText()), TestFileName(folder / "two.wav").path());
    EXPECT_TRUE(d.audio.IsPlayerLoaded());
}

// The deck's settings for the test's time (in a settings store of the test's own when the program
// has none), put back afterwards.
struct DeckSettings {
    // The index is shared with the saved values: 0 is the folder and 1 the file name.
    static constexpr const char* kNames[2] = {"PlayDeckDirectory", "PlayDeckLastFileName"};
    DeckSettings()
        : ownStore(QX::GP::Registry::instance() == nullptr &&
                   QX::GP::Registry::create("Tessorn 4 Deck Test", "Tsn4")) {
        for (int i = 0; i < 2; ++i)
            before[i] = GetSettingString(TStr(kNames[i]), TStr("")).GetText();
    }
    ~DeckSettings() {
        for (int i = 0; i < 2; ++i) {
            // An empty saved value stands for a setting that did not exist, so it is deleted again
            // and not written back as an empty string.
            if (before[i].empty())
                DeleteSetting(TStr(kNames[i]));
            else
                SetSettingString(TStr(kNames[i]), TStr(before[i].c_str()));
        }
        // Comes last, because the loop above still writes to the store.
        if (ownStore) QX::GP::Registry::destroy();
    }
    static std::string Get(int i) { return GetSettingString(TStr(kNames[i]), TStr("")).GetText(); }
    bool ownStore;
    std::string before[2];
};

TEST(PlayDeck, TheNextDeckStartsInTheFolderOfTheLastChosenFile) {
    NEEDS_FIXTURES();
    // Declared ahead of both ensembles and so destroyed after them; the old values are put back
    // when no deck is left to write its own.
    DeckSettings settings;
    const fs::path folder = Folder("remembered");
    CopyFixture("stream_short.wav", folder / "one.wav");
    const std::string folderPath = TestFileName(folder / "one.wav").getDirectoryPath();
    {
        DeckEnsemble d;
        d.Player().SetFile(TestFileName(folder / "one.wav"));
    }
    EXPECT_EQ(DeckSettings::Get(0), folderPath);
    EXPECT_EQ(DeckSettings::Get(1), "one.wav");

    DeckEnsemble next;
    // No SetFile has been called on this deck; its folder can just come from the settings.
    EXPECT_EQ(next.Player().GetFolder().getDirectoryPath(), folderPath);
    AnsweringChooser chooser;
    next.Player().ChooseFile();
    ASSERT_EQ(chooser.asked.size(), 1u);
    EXPECT_EQ(chooser.asked[0].folder, folderPath);
}

TEST(RecordDeck, NewFileTakesTheNextFreeUntitledNameInTheTargetsFolder) {
    const fs::path folder = Folder("untitled");
    // The plain name and number 1 are taken, so the next free name is number 2.
    Touch(folder / "untitled Audiofile.wav");
    Touch(folder / "untitled Audiofile1.wav");
    DeckEnsemble d;
    RecorderWindow window;
    d.Recorder().SetForm(&window);
    EXPECT_EQ(d.Recorder().GetCommand().file.fileName(), "untitled Audiofile.wav");

    // Moves the target to the test's folder first, since NewFile looks for a free name in the
    // folder of the current target.
    d.Recorder().SetFile(TestFileName(folder / "take.wav"));
    d.Recorder().NewFile();
    EXPECT_EQ(std::string(d.Recorder().GetFileName().GetText()),
              TestFileName(folder / "untitled Audiofile2.wav").path());
    // NewFile settles on a name and does not create the file.
    EXPECT_FALSE(fs::exists(folder / "untitled Audiofile2.wav"));
    ASSERT_FALSE(window.reasons.empty());
    EXPECT_EQ(window.reasons.back(), IRecorderboxDisplay::kFileChanged);
    EXPECT_EQ(window.seen.back().file.fileName(), "untitled Audiofile2.wav");
}

TEST(RecordDeck, ArmingIntoThePlayersFileIsRefused) {
    NEEDS_FIXTURES();
    const fs::path folder = Folder("arm_player");
    CopyFixture("stream_short.wav", folder / "held.wav");
    DeckEnsemble d;
    d.Player().SetFile(TestFileName(folder / "held.wav"));
    ASSERT_TRUE(d.audio.IsPlayerLoaded());
    d.Recorder().SetFile(TestFileName(folder / "held.wav"));
    // Asking for the length of a file the player holds is allowed; just arming is refused.
    EXPECT_NEAR(d.Recorder().GetCommand().length, 1000 / 44100.0, 1e-5);
    d.Recorder().Arm();
    EXPECT_TRUE(MessageShown("The file cannot be recorded to because it is used in the Player."));
    EXPECT_FALSE(d.audio.IsRecording());
    // The unchanged size shows that the refusal came before the file was opened for writing.
    EXPECT_EQ(fs::file_size(folder / "held.wav"), fs::file_size(Fixture("stream_short.wav")));
}

TEST(RecordDeck, RecordsPlaysBackAndShowsItsStatus) {
    const fs::path folder = Folder("record");
    DeckEnsemble d;
    RecorderWindow window;
    d.Recorder().SetForm(&window);
    // The channels have opposite signs, so swapped sides would show, and they hold exactly the
    // 10000 frames rendered below.
    std::vector<float> left(10000, 0.25f), right(10000, -0.25f);
    d.host->SetInput(0, left);
    d.host->SetInput(1, right);
    const std::string in0 = d.output->mppInPort[0]->mName.GetText();
    ASSERT_NE(in0, "1+R");

    d.Recorder().SetFile(TestFileName(folder / "take.wav"));
    EXPECT_EQ(d.Recorder().GetCommand().length, 0.0f);
    d.Recorder().Arm();
    ASSERT_TRUE(d.audio.IsRecording());
    d.Recorder().Pause(); // an armed recording starts
    d.Render(10000);
    // The time shown is what reached the file; the streaming thread writes behind.
    for (int i = 0; i < 200 && d.Recorder().GetCommand().time == 0.0f; ++i) {
        QX::GP::sleep(5);
        d.Recorder().Update();
    }
    EXPECT_EQ(window.reasons.back(), IRecorderboxDisplay::kStatusChanged);
    EXPECT_EQ(window.seen.back().recording, 1);
    EXPECT_EQ(window.seen.back().playing, 0);
    EXPECT_GT(window.seen.back().time, 0.0f);
    // 10000 / 44100 is about 0.2268 seconds. Some frames may still be waiting to be written, so
    // any time up to that is right.
    EXPECT_LE(window.seen.back().time, 10000 / 44100.0);
    d.Recorder().Pause();
    d.Recorder().Update();
    EXPECT_EQ(window.seen.back().paused, 1);

    // While recording the save dialog is not shown.
    AnsweringChooser chooser;
    // The recording is paused but not finished, and its recording flag alone is enough to keep the
    // dialog away.
    d.Recorder().ChooseFile();
    EXPECT_TRUE(chooser.asked.empty());

    d.Recorder().Stop();
    EXPECT_FALSE(d.audio.IsRecording());
    // After Stop the length covers all 10000 frames, unlike the time shown during the recording.
    EXPECT_NEAR(d.Recorder().GetCommand().length, 10000 / 44100.0, 1e-5);
    EXPECT_EQ(window.reasons.back(), IRecorderboxDisplay::kFileChanged);

    // Playing back names the output module's inputs; the end of the file names them back.
    d.host->SetInput(0, {});
    d.host->SetInput(1, {});
    d.Recorder().Play();
    d.Render(600);
    d.Recorder().Update();
    EXPECT_EQ(window.seen.back().playing, 1);
    EXPECT_EQ(std::string(d.output->mppInPort[0]->mName.GetText()), "1+R");
    EXPECT_EQ(std::string(d.output->mppInPort[1]->mName.GetText()), "2+R");
    // One step of a 16-bit sample is allowed for rounding on the way through the file.
    EXPECT_NEAR(d.LastLeft(), 0.25f, 1.0f / 32768.0f);
    // With the 600 frames before, this makes 10600, past the end of the 10000-frame file.
    d.Render(10000);
    d.Recorder().Update(); // closes the finished playback
    d.Recorder().Update();
    EXPECT_EQ(d.Recorder().GetCommand().playing, 0);
    EXPECT_EQ(std::string(d.output->mppInPort[0]->mName.GetText()), in0);

    // A closed window is not told about status updates.
    window.open = false;
    const std::size_t shown = window.reasons.size();
    d.Recorder().Update();
    EXPECT_EQ(window.reasons.size(), shown);
}

TEST(RecordDeck, TheSaveDialogKeepsTheTargetWhenCancelledOrTheFileCannotBeWritten) {
    const fs::path folder = Folder("save_dialog");
    // A folder under the file's name passes the test for existence but fails to open as a file,
    // whatever rights the user has.
    fs::create_directories(folder / "taken.wav"); // exists, and cannot be opened for writing
    DeckEnsemble d;
    AnsweringChooser chooser;
    d.Recorder().SetFile(TestFileName(folder / "first.wav"));

    d.Recorder().ChooseFile(); // cancelled
    ASSERT_EQ(chooser.asked.size(), 1u);
    EXPECT_EQ(chooser.asked[0].title, "Create Audio File to record to...");
    EXPECT_EQ(chooser.asked[0].kind, FileChoice::kSave);
    EXPECT_EQ(chooser.asked[0].file.path(), TestFileName(folder / "first.wav").path());
    EXPECT_EQ(std::string(d.Recorder().GetFileName().GetText()), TestFileName(folder / "first.wav").path());

    chooser.answer = TestFileName(folder / "taken.wav");
    d.Recorder().ChooseFile();
    EXPECT_TRUE(MessageShown(" cannot be set up for recording: a File with the same name already exists"));
    // The refused name never reaches SetFile, so the earlier target stands.
    EXPECT_EQ(std::string(d.Recorder().GetFileName().GetText()), TestFileName(folder / "first.wav").path());

    // This name does not exist yet, so the check for writing is skipped and it becomes the target
    // at once.
    chooser.answer = TestFileName(folder / "second.wav");
    d.Recorder().ChooseFile();
    EXPECT_EQ(std::string(d.Recorder().GetFileName().GetText()), TestFileName(folder / "second.wav").path());
}

} // namespace deckstest
