// The bars' texts and the "Recorder Settings" form on the run's X server: the times as the bars
// show them, and the settings dialog's form loaded from the program's resources and clicked through
// its switches: what it shows of stored settings, what OK writes and that Cancel writes nothing.
#include "UiaTestProgram_test.h"

#include "DeckBars_WIN32.h"
#include "Events_UIA.h"
#include "Init_KGL.h"
#include "KglGuiTest_WIN32_test.h"
#include "RecorderSettingsForm_WIN32.h"
#include "ResourceManager_KGL.h"
#include "SwitchControl_KGL.h"
#include "ValueEditControl_KGL.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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

} // namespace
