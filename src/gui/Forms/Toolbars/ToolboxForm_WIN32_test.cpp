// The toolbox's displays and its layout: meter levels at the thresholds, the CPU text, and the
// groups of form 1 (loaded from the program's resources) placed or hidden as the bar narrows.
#include "UiaTestProgram_test.h"

#include "Init_KGL.h"
#include "KglGuiTest_WIN32_test.h"
#include "LevelMonitorControl_KGL.h"
#include "OfflineEngineHost.h"
#include "ResourceManager_KGL.h"
#include "RunningBridge_test.h"
#include "SwitchControl_KGL.h"
#include "TAudioIO.h"
#include "TEnsemble.h"
#include "TTessorn.h"
#include "ToolboxForm_WIN32.h"
#include "ValueEditControl_KGL.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

namespace {

using tessorn::gui::ToolboxForm;
using tessorn::gui::ToolboxGroup;

// The cases sit in pairs around the thresholds: 0.0025 lies just below the first and gives 0,
// while 0.00251 reaches it and gives 1; 0.7939 gives 25 and 0.794 gives 26. The top is strict, so
// 1.0 stays at 26 and 1.0001 gives 27. NaN and both infinities must come out within 0 to 27.
TEST(ToolboxMeters, TheLevelCountsTheThresholdsReachedAndOnlyAPeakAboveFullScaleGivesTheTop) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float amplitude;
        int32_t level;
    } cases[] = {
        {0.0f, 0},  {-1.0f, 0},    {nan, 0},     {0.0025f, 0}, {0.00251f, 1}, {0.01f, 7},     {0.0999f, 16},
        {0.1f, 17}, {0.7939f, 25}, {0.794f, 26}, {1.0f, 26},   {1.0001f, 27}, {INFINITY, 27}, {-INFINITY, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tessorn::gui::ToolboxLevelIndex(c.amplitude), c.level) << c.amplitude;
}

TEST(ToolboxMeters, TheCpuFieldShowsTheEngineLoadOnlyWhenHighAndOverAbove99) {
    const struct {
        double engine, audio, shown;
    } loads[] = {{96.0, 50.0, 96.0}, {95.0, 50.0, 50.0}, {96.0, 97.0, 97.0}, {10.0, 12.5, 12.5}};
    for (const auto& c : loads)
        EXPECT_EQ(tessorn::gui::ToolboxShownLoad(c.engine, c.audio), c.shown) << c.engine << " " << c.audio;
    const struct {
        double shown;
        const char* text;
    } texts[] = {{0.0, "0.0 %"}, {12.34, "12.3 %"}, {99.0, "99.0 %"},
                 {99.1, "Over"}, {250.0, "Over"},   {std::numeric_limits<double>::quiet_NaN(), "0.0 %"}};
    for (const auto& c : texts)
        EXPECT_EQ(tessorn::gui::ToolboxCpuText(c.shown), c.text) << c.shown;
}

// Works on the form alone, without opening its window, so the layout is driven directly through
// the form's size.
class ToolboxLayout : public kgltest::KglGuiTest {
protected:
    ToolboxLayout() : KglGuiTest(60, 1, 1) {}

    std::unique_ptr<ToolboxForm> Load() {
        // The form keeps a reference to the fixture's controller. It is returned to the test as a
        // local and so is gone before the controller is.
        auto form = std::make_unique<ToolboxForm>(controller);
        form->setResourceManager(&resources);
        EXPECT_TRUE(form->loadFromResource(ToolboxForm::kFormId));
        // The appearance update is what binds the controls and builds the groups; without it Group
        // would return null and the refreshes would do nothing.
        form->updateAppearance();
        return form;
    }
    // The groups hidden, by letter.
    static std::set<char> Hidden(const ToolboxForm& form) {
        std::set<char> hidden;
        // A group that was not built is not counted as hidden, so a test has to make sure first
        // that the groups exist.
        for (int32_t i = 0; i < ToolboxForm::kGroupCount; ++i)
            if (form.Group(i) != nullptr && !form.Group(i)->IsShown())
                hidden.insert(static_cast<char>('A' + i));
        return hidden;
    }

    TTessorn controller;
};

TEST_F(ToolboxLayout, TheGroupsFollowTheResourceAndHideByTheirReservesAsTheBarNarrows) {
    if (!Ready()) return;
    auto form = Load();
    // The groups are built in order, so when the last one is there the others are too.
    ASSERT_NE(form->Group(ToolboxForm::kGroupCount - 1), nullptr);
    // Each start is the previous start plus the previous width, as neighbouring groups share a
    // separator. The reserves follow from the widths: F keeps 46 + 88 = 134 free for G and I, and
    // C keeps 104 + 88 = 192 for D and I.
    const struct {
        int32_t start, width, reserve;
    } groups[ToolboxForm::kGroupCount] = {{46, 61, 0},    {107, 80, 0},    {187, 104, 192},
                                          {291, 104, 88}, {395, 104, 317}, {499, 122, 134},
                                          {621, 46, 88},  {667, 61, 88},   {728, 88, 0}};
    for (int32_t i = 0; i < ToolboxForm::kGroupCount; ++i) {
        SCOPED_TRACE(static_cast<char>('A' + i));
        EXPECT_EQ(form->Group(i)->Start(), groups[i].start);
        EXPECT_EQ(form->Group(i)->Width(), groups[i].width);
        EXPECT_EQ(form->Group(i)->Reserve(), groups[i].reserve);
    }

    const QX::KGL::Control* browser = form->getControl(ToolboxForm::kBrowser);
    const int32_t browserLeft = browser->getRect().left;
    // At 815, E needs 395 + 104 + 317 = 816 and is hidden, so the groups after it move left by its
    // 104. At 600, F needs 395 + 122 + 134 = 651 and goes too, 226 in all. At 400, D still fits
    // with 187 + 104 + 88 = 379, although C before it does not. The final return to 816 proves
    // that hidden and moved groups come back to their first places.
    const struct {
        int32_t width;
        std::set<char> hidden;
        int32_t browserShift; // how far the browser switch moved left
    } widths[] = {
        {816, {}, 0},
        {815, {'E'}, 104},
        {600, {'E', 'F'}, 226},
        {400, {'C', 'E', 'F', 'G', 'H'}, 437},
        {300, {'C', 'D', 'E', 'F', 'G', 'H'}, 541},
        {816, {}, 0},
    };
    // The widths are applied to one form in turn, so each layout starts from the positions the
    // previous one left; a shift counted twice would show up here.
    for (const auto& c : widths) {
        SCOPED_TRACE(c.width);
        form->setSize({c.width, form->getSize().height});
        EXPECT_EQ(Hidden(*form), c.hidden);
        // The browser switch is in the last group, so its position sums up the widths of all
        // groups hidden before it.
        EXPECT_EQ(browser->getRect().left, browserLeft - c.browserShift);
        EXPECT_EQ(browser->isVisible(), true);
        // A hidden group's controls take no input.
        EXPECT_EQ(form->getControl(ToolboxForm::kSampleRateSwitch)->isEnabled(), c.hidden.count('E') == 0);
    }
    // Below the minimum width nothing more is laid out.
    form->setSize({5, form->getSize().height});
    EXPECT_EQ(form->getSize().width, 20);
}

// The controller has no ensemble here, so there is no audio controller to ask and no panel lock to
// read: the CPU field falls to its stopped text and MIDI learn stays visible.
TEST_F(ToolboxLayout, WithoutAudioTheMetersRestAndTheCpuFieldReadsOff) {
    if (!Ready()) return;
    auto form = Load();
    form->UpdateMeters();
    EXPECT_EQ(form->CpuText(), "Off");
    form->UpdateDisplay();
    EXPECT_TRUE(form->getControl(ToolboxForm::kMidiLearn)->isVisible()) << "the panel is not locked";
}

// The toolbox of a controller with an ensemble and its audio controller.
class ToolboxOfEnsemble : public ToolboxLayout {
protected:
    void SetUp() override {
        ToolboxLayout::SetUp();
        // Leaves the fixture without an ensemble when the GUI is not ready; the tests ask Ready
        // again before they use the pointers.
        if (!Ready()) return;
        ASSERT_TRUE(controller.CreateEnsemble());
        ensemble = controller.GetAttachedEnsemble();
        ASSERT_NE(ensemble, nullptr);
        audio = &TAudioIO::AttachNew(*ensemble);
    }
    bool LampLit(const ToolboxForm& form) const {
        const auto* lamp =
            dynamic_cast<const QX::KGL::SwitchControl*>(form.getControl(ToolboxForm::kMidiLamp));
        // A missing lamp, or a control of another type, reads as not lit.
        return lamp != nullptr && lamp->getValue() != 0;
    }

    // Both are borrowed: the fixture does not delete them.
    TEnsemble* ensemble = nullptr;
    TAudioIO* audio = nullptr;
};

TEST_F(ToolboxOfEnsemble, WhileAudioRunsTheMetersShowTheLastBlocksPeaksAndTheCpuFieldTheLoad) {
    if (!Ready()) return;
    auto form = Load();
    RunningBridge bridge;
    controller.SetAudioBridge(&bridge);
    {
        // Input 1 at full scale, input 2 once beyond it (a negative peak); nothing reaches the outputs.
        OfflineEngineHost host(*audio, 2, 2);
        std::vector<float> second(64, 0.25f);
        // The peak is taken from the absolute value, so this single negative sample puts the
        // second meter at the top level, 27, while the steady 1.0 of input 1 gives 26.
        second[10] = -1.5f;
        host.SetInput(0, std::vector<float>(64, 1.0f));
        host.SetInput(1, second);
        host.RenderBlock(64);
        // The bridge supplies the engine's load. At 12.0 it is not above 95, so the field shows
        // the audio controller's own load, here 0.0.
        const struct {
            double load;
            const char* text;
        } loads[] = {{99.0, "99.0 %"}, {99.1, "Over"}, {12.0, "0.0 %"}};
        for (const auto& c : loads) {
            SCOPED_TRACE(c.load);
            bridge.load = c.load;
            form->UpdateMeters();
            EXPECT_EQ(form->CpuText(), c.text);
            const auto* audioSwitch =
                dynamic_cast<const QX::KGL::SwitchControl*>(form->getControl(ToolboxForm::kAudio));
            ASSERT_NE(audioSwitch, nullptr);
            EXPECT_NE(audioSwitch->getValue(), 0);
            const int32_t ids[4] = {ToolboxForm::kMeterIn1, ToolboxForm::kMeterIn2, ToolboxForm::kMeterOut1,
                                    ToolboxForm::kMeterOut2};
            const uint32_t levels[4] = {26, 27, 0, 0};
            for (size_t i = 0; i < 4; ++i) {
                const auto* meter =
                    dynamic_cast<const QX::KGL::LevelMonitorControl*>(form->getControl(ids[i]));
                ASSERT_NE(meter, nullptr);
                EXPECT_EQ(meter->getLevel(), levels[i]) << "meter " << ids[i];
            }
        }
    }
    // The bridge is a local of this test, so it is detached before it goes; with it gone the
    // controller no longer reports running audio, and the next refresh must say so.
    controller.SetAudioBridge(nullptr);
    form->UpdateMeters();
    EXPECT_EQ(form->CpuText(), "Off");
}

// The count is set to 5 at the first refresh after the event and goes down by one after each
// showing, so refreshes 1 to 5 find it above zero and the sixth finds 0.
TEST_F(ToolboxOfEnsemble, OneMidiEventLightsTheLampForFiveMeterRefreshes) {
    if (!Ready()) return;
    auto form = Load();
    form->UpdateMeters();
    EXPECT_FALSE(LampLit(*form));
    // A note-on on channel 1, as the engine hands it to the ensemble.
    ensemble->DispatchMidiEvent(0, 1, 0, 60, 100);
    // Runs two refreshes past the end, to see that the lamp goes out and that the one event does
    // not light it again.
    for (int32_t tick = 1; tick <= ToolboxForm::kMidiLampTicks + 2; ++tick) {
        form->UpdateMeters();
        EXPECT_EQ(LampLit(*form), tick <= 5) << "refresh " << tick;
    }
    // A second event lights it again, for five refreshes counted from there.
    ensemble->DispatchMidiEvent(0, 1, 0, 62, 100);
    form->UpdateMeters();
    EXPECT_TRUE(LampLit(*form));
}

TEST_F(ToolboxOfEnsemble, TheTempoFieldTakesTemposAbove0UpTo500AndShowsTheTempoAgainOtherwise) {
    if (!Ready()) return;
    auto form = Load();
    auto* field = dynamic_cast<QX::KGL::ValueEditControl*>(form->getControl(ToolboxForm::kTempo));
    ASSERT_NE(field, nullptr);
    audio->SetTempo(120.0f);
    form->UpdateDisplay();
    // The refused tempos come first, while 120 is in force; each accepted one then replaces it.
    // 500 is the highest accepted value and 500.5 is refused. That 0.5 arrives unchanged shows
    // that the field holds floats, since rounding would have made it 1.
    const struct {
        float typed, tempo;
    } cases[] = {{0.0f, 120.0f},   {600.0f, 120.0f}, {-3.0f, 120.0f}, {500.5f, 120.0f},
                 {500.0f, 500.0f}, {0.5f, 0.5f},     {140.0f, 140.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const float before = audio->GetTempo();
        // Entered by the user: the field tells its listener, the toolbox.
        field->setValue(c.typed, true, 0, nullptr, true);
        EXPECT_EQ(audio->GetTempo(), c.tempo);
        // An unchanged tempo marks a refused entry, and only then must the field have gone back to
        // the earlier value.
        if (c.tempo == before) {
            EXPECT_EQ(field->getValue(), before) << "the field still shows the refused tempo";
        }
    }
}

} // namespace
