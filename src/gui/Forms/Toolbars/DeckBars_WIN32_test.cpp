// The bars' texts and the "Recorder Settings" form on the run's X server: the times as the bars
// show them, and the settings dialog's form loaded from the program's resources and clicked through
// its switches: what it shows of stored settings, what OK writes and that Cancel writes nothing.
// The bars' forms over the decks of a program's ensemble: the player's file menu and "<No File>",
// the recorder's file-name field left empty.
#include "UiaTestProgram_test.h"

#include "DeckBars_WIN32.h"
#include "Events_UIA.h"
#include "Init_KGL.h"
#include "KglGuiTest_WIN32_test.h"
#include "ModuleFileTypes_test.h"
#include "PopupMenu_KGL.h"
#include "RecorderSettingsForm_WIN32.h"
#include "ResourceManager_KGL.h"
#include "SwitchControl_KGL.h"
#include "TextEditControl_KGL.h"
#include "ValueEditControl_KGL.h"

#include "TAudioIO.h"
#include "TEnsemble.h"
#include "TFileName.h"
#include "TPlayDeck.h"
#include "TRecordDeck.h"
#include "TStr.h"
#include "TessornController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>

namespace {

using tessorn::gui::DeckTimeText;
using tessorn::gui::RecorderSettings;
using tessorn::gui::RecorderSettingsForm;

TEST(DeckBarTimes, MinutesAndTheRestWithTheRestShownAsZeroWhereAsked) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double seconds;
        bool zeroRest;
        const char* text;
    } cases[] = {
        {0.0, false, "00:00.0"},   {0.5, false, "00:00.5"},      {59.94, false, "00:59.9"},
        {61.25, false, "01:01.2"}, {600.0, true, "10:00.0"},     {-1.5, true, "00:00.0"},
        {nan, true, "00:00.0"},    {INFINITY, false, "00:00.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeckTimeText(c.seconds, c.zeroRest), c.text) << c.seconds << " " << c.zeroRest;
}

class RecorderSettingsDialog : public kgltest::KglGuiTest {
protected:
    RecorderSettingsDialog() : KglGuiTest(60, 1, 1) {}

    // The form over the settings, loaded as the dialog's manager loads it.
    std::unique_ptr<RecorderSettingsForm> Load(RecorderSettings& settings) {
        auto form = std::make_unique<RecorderSettingsForm>(settings, nullptr);
        form->setResourceManager(&resources);
        EXPECT_TRUE(form->loadFromResource(RecorderSettingsForm::kFormId));
        return form;
    }
    // A press and release of the left button in the middle of the control.
    static void Click(RecorderSettingsForm& form, int32_t id) {
        const QX::KGL::Rect r = form.getControl(id)->getRect();
        for (int32_t action : {1, 2}) {
            QX::UIA::MouseButtonEvent e{(r.left + r.right) / 2, (r.top + r.bottom) / 2, 0, 1, action};
            form.handleEvent(QX::UIA::kEventMouseButton, &e);
        }
    }
    static int32_t On(RecorderSettingsForm& form, int32_t id) {
        return dynamic_cast<QX::KGL::SwitchControl*>(form.getControl(id))->getValue();
    }
    static float Bars(RecorderSettingsForm& form, int32_t id) {
        return dynamic_cast<QX::KGL::ValueEditControl*>(form.getControl(id))->getValue();
    }
};

TEST_F(RecorderSettingsDialog, ShowsTheStoredSettingsInBarsAndOkWritesTheChoiceInQuarterNotes) {
    if (!Ready()) return;
    RecorderSettings settings;
    settings.startMode = 1; // Clock Start
    settings.stopMode = 3;  // Loop Length
    settings.startOffset = 7;
    settings.loopLength = 8;
    settings.slavePlayer = true;
    auto form = Load(settings);
    using F = RecorderSettingsForm;
    EXPECT_EQ(On(*form, F::kManual), 0);
    EXPECT_EQ(On(*form, F::kClockStart), 1);
    EXPECT_EQ(On(*form, F::kNoteOn), 0);
    EXPECT_EQ(On(*form, F::kLoopLength), 1);
    EXPECT_EQ(On(*form, F::kManualOnly) + On(*form, F::kClockStop) + On(*form, F::kNoteOff), 0);
    EXPECT_EQ(On(*form, F::kSlavePlayer), 1);
    // 7 quarter notes show as 1 bar (whole bars, truncated), 8 as 2.
    EXPECT_EQ(Bars(*form, F::kStartOffsetBars), 1.0f);
    EXPECT_EQ(Bars(*form, F::kLoopLengthBars), 2.0f);

    // Note On and Note Off chosen: exactly one switch of each group stays on.
    Click(*form, F::kNoteOn);
    Click(*form, F::kNoteOff);
    EXPECT_EQ(On(*form, F::kNoteOn), 1);
    EXPECT_EQ(On(*form, F::kClockStart) + On(*form, F::kManual), 0);
    EXPECT_EQ(On(*form, F::kNoteOff), 1);
    EXPECT_EQ(On(*form, F::kLoopLength) + On(*form, F::kManualOnly) + On(*form, F::kClockStop), 0);
    EXPECT_EQ(settings.startMode, 1) << "a switch wrote before OK";

    Click(*form, F::kOk);
    EXPECT_TRUE(form->WasAccepted());
    EXPECT_EQ(settings.startMode, 2);
    EXPECT_EQ(settings.stopMode, 2);
    EXPECT_EQ(settings.startOffset, 4) << "1 bar is 4 quarter notes";
    EXPECT_EQ(settings.loopLength, 8);
    EXPECT_TRUE(settings.slavePlayer);
}

TEST_F(RecorderSettingsDialog, CancelLeavesEverySettingAfterSwitchesWereClicked) {
    if (!Ready()) return;
    RecorderSettings settings;
    settings.startOffset = 12;
    settings.loopLength = 16;
    const RecorderSettings before = settings;
    auto form = Load(settings);
    using F = RecorderSettingsForm;
    Click(*form, F::kClockStart);
    Click(*form, F::kClockStop);
    Click(*form, F::kSlavePlayer);
    EXPECT_EQ(form->GetStartMode(), 1);
    EXPECT_EQ(form->GetStopMode(), 1);
    Click(*form, F::kCancel);
    EXPECT_FALSE(form->WasAccepted());
    EXPECT_EQ(settings.startMode, before.startMode);
    EXPECT_EQ(settings.stopMode, before.stopMode);
    EXPECT_EQ(settings.startOffset, before.startOffset);
    EXPECT_EQ(settings.loopLength, before.loopLength);
    EXPECT_EQ(settings.slavePlayer, before.slavePlayer);
}

namespace fs = std::filesystem;
using tessorn::gui::PlayerboxForm;
using tessorn::gui::RecorderboxForm;

QX::GP::FileName NameOf(const fs::path& path) {
    TFileName name;
    name.SetPath(TStr(path.string().c_str()));
    return name.GetFileName();
}

// A 16-bit mono PCM WAV file of 100 silent frames at 44100 Hz.
void WriteWav(const fs::path& path) {
    std::ofstream out(path, std::ios::binary);
    const auto put = [&](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    out.write("RIFF", 4);
    put(36 + 200, 4);
    out.write("WAVEfmt ", 8);
    for (auto [value, bytes] :
         {std::pair{16u, 4}, {1u, 2}, {1u, 2}, {44100u, 4}, {88200u, 4}, {2u, 2}, {16u, 2}})
        put(value, bytes);
    out.write("data", 4);
    put(200, 4);
    for (int i = 0; i < 200; ++i)
        out.put(0);
}

// The bars' forms loaded from the program's resources over the decks of the program's ensemble
// (its controller and audio controller made as the program makes them), in a folder of two WAVs.
class DeckBarForms : public kgltest::KglGuiTest {
protected:
    DeckBarForms() : KglGuiTest(60, 1, 1) {}
    void SetUp() override {
        KglGuiTest::SetUp();
        if (!Ready()) return;
        RegisterModuleFileTypesOnce();
        folder = fs::temp_directory_path() / "tessorn_deck_bar_forms";
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (const char* name : {"First.wav", "Second.wav"})
            WriteWav(folder / name);
        controller.CreateEnsemble();
        ensemble = controller.GetAttachedEnsemble();
        ASSERT_NE(ensemble, nullptr);
        TAudioIO::AttachNew(*ensemble);
        player = dynamic_cast<TPlayDeck*>(ensemble->GetPlayDeck());
        recorder = dynamic_cast<TRecordDeck*>(ensemble->GetRecordDeck());
        ASSERT_NE(player, nullptr);
        ASSERT_NE(recorder, nullptr);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        KglGuiTest::TearDown();
    }
    template <class F> void Load(F& form) {
        form.setResourceManager(&resources);
        ASSERT_TRUE(form.loadFromResource(F::kFormId));
        form.updateAppearance();
    }

    fs::path folder;
    TessornController controller;
    TEnsemble* ensemble = nullptr;
    TPlayDeck* player = nullptr;
    TRecordDeck* recorder = nullptr;
};

TEST_F(DeckBarForms, ThePlayersFileMenuShowsOnlyWithFilesAndNoFileLeavesThePlayFile) {
    if (!Ready()) return;
    PlayerboxForm form(controller);
    Load(form);
    if (HasFatalFailure()) return;
    auto* menu = dynamic_cast<QX::KGL::ButtonMenuControl*>(form.getControl(PlayerboxForm::kFileMenu));
    ASSERT_NE(menu, nullptr);
    // No file yet: the menu is not shown and its caption asks for one.
    form.UpdateDisplay(*player, IPlayerboxDisplay::kListChanged | IPlayerboxDisplay::kSelectionChanged, 0);
    EXPECT_FALSE(menu->isVisible());

    player->SetFile(NameOf(folder / "Second.wav"));
    form.UpdateDisplay(*player, IPlayerboxDisplay::kListChanged | IPlayerboxDisplay::kSelectionChanged, 0);
    EXPECT_TRUE(menu->isVisible());
    QX::KGL::PopupMenu& items = menu->getMenu();
    ASSERT_GE(player->GetFiles().size(), 2u);
    ASSERT_EQ(items.getItemCount(), static_cast<int32_t>(player->GetFiles().size()) + 1);
    EXPECT_EQ(items.getItem(0)->text, "<No File>");
    const std::string chosen = player->GetFileName().GetText();
    EXPECT_EQ(NameOf(chosen).fileName(), "Second.wav");

    // The menu's choices as the popup menu hands them to its button: "<No File>" keeps the file,
    // the first file's row takes it.
    const auto choose = [&](int32_t index) {
        QX::KGL::MenuChoiceRecord choice{QX::KGL::kNotifyValueChanged, nullptr, index, &items};
        menu->controlChanged(menu->getId(), QX::KGL::kNotifyValueChanged, &choice);
    };
    choose(0);
    EXPECT_EQ(std::string(player->GetFileName().GetText()), chosen) << "\"<No File>\" changed the play file";
    int32_t first = 1;
    while (first < items.getItemCount() && items.getItem(first)->text != "First.wav")
        ++first;
    ASSERT_LT(first, items.getItemCount()) << "no row of First.wav";
    choose(first);
    EXPECT_EQ(NameOf(player->GetFileName().GetText()).fileName(), "First.wav");
    choose(0);
    EXPECT_EQ(NameOf(player->GetFileName().GetText()).fileName(), "First.wav");
}

TEST_F(DeckBarForms, AnEmptyFileNameRenamesTheRecordFileToUntitledAudiofile) {
    if (!Ready()) return;
    RecorderboxForm form(controller);
    Load(form);
    if (HasFatalFailure()) return;
    auto* field = dynamic_cast<QX::KGL::TextEditControl*>(form.getControl(RecorderboxForm::kFileName));
    ASSERT_NE(field, nullptr);
    const auto key = [&](int32_t value) {
        QX::UIA::KeyEvent e{value, value & 0xffff, true};
        return field->handleEvent(QX::UIA::kEventKeyDown, &e);
    };
    // The field's text replaced by its keys and the edit ended with Enter.
    const auto retype = [&](const std::string& text) {
        const QX::KGL::Rect r = field->getRect();
        ASSERT_TRUE(field->beginEditAt(r.left + 2, (r.top + r.bottom) / 2));
        key(QX::KGL::DETAIL::kKeyEnd);
        for (std::size_t i = field->getText().size(); i > 0; --i)
            key(QX::KGL::DETAIL::kKeyBackspace);
        ASSERT_EQ(field->getText(), "");
        for (char c : text)
            key(static_cast<unsigned char>(c));
        key(QX::KGL::DETAIL::kKeyEnter);
    };
    // The deck's file named otherwise first (this program registers no audio file types, so names
    // keep no extension).
    recorder->Rename("Take");
    const std::string taken = recorder->GetFileName().GetText();
    ASSERT_EQ(taken.find("untitled Audiofile"), std::string::npos) << taken;
    form.UpdateDisplay(*recorder, IRecorderboxDisplay::kFileChanged);
    retype("");
    const std::string renamed = recorder->GetFileName().GetText();
    const std::size_t at = renamed.rfind("untitled Audiofile");
    ASSERT_NE(at, std::string::npos) << renamed;
    EXPECT_EQ(renamed.substr(0, at), taken.substr(0, taken.rfind("Take"))) << "the file left its folder";
    EXPECT_EQ(field->getText().rfind("untitled Audiofile", 0), 0u) << field->getText();
}

} // namespace
