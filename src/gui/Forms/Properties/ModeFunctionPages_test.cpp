// The mode, sampler, file and tape deck pages: a mode menu shows the module's mode by the type's
// own item names and records "Set Quality" only for another mode; the curve switches record only a
// new curve and leave the switches alone for a curve none stands for; "Enable" of a macro is one
// named group; a Sample Lookup without a map shows "<empty>"; a streaming deck refuses a size.
#include "ModeFunctionPages.h"

#include "DocumentAccess.h"
#include "IDelayBuffer.h"
#include "FunctionPagesTestSupport_test.h"
#include "LabelControl_KGL.h"
#include "ModuleTypeId.h"
#include "TRecordBuffer.h"
#include "TSModul.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace mode_function_pages_test {

using functionpagetest::PageTest;
using ModePages = PageTest;

// Each row puts a fresh module into a mode, loads its page, compares the menu's caption and then
// picks an item by its text. The item's index becomes the mode: a ladder filter at 1 shows "High",
// and "Excellent", the third item, records mode 2.
TEST_F(ModePages, ModeMenusShowTheModeAndRecordOnlyAnotherOne) {
    const struct Case {
        int type;
        int32_t mode;
        const char* shown;
        const char* chosen;
        int32_t after; // -1: nothing recorded
    } cases[] = {
        {MT_MultiTapDelay, 0, "No Interpolation, Controlrate", "Linear Interpolation", 2},
        {MT_DiffuserDelay, 2, "High Quality Interpolation", "No Interpolation", 0},
        {MT_DiffuserDelay, 1, "Linear Interpolation", "Linear Interpolation", -1},
        {MT_RampOsc, 0, "Standard", "Hi-Res", 2},
        {MT_LadderFilter, 1, "High", "Excellent", 2},
        {MT_Lookup, 0, "Poor", "Good", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.chosen);
        TSModul* module = s->Create(c.type);
        // The mode is set on the module before the page loads, so the caption checked below comes
        // from loading alone. The assert stops a row whose mode the module did not take, as its
        // later checks would mean nothing.
        module->SetMode(c.mode, true);
        ASSERT_EQ(module->GetMode(), c.mode);
        std::unique_ptr<PropertiesForm> page;
        switch (c.type) {
        case MT_RampOsc:
            page = Load<PrpFuncRampOscForm>(module);
            break;
        case MT_LadderFilter:
            page = Load<PrpFuncLadderForm>(module);
            break;
        case MT_Lookup:
            page = Load<PrpFuncScrubForm>(module);
            break;
        // Both delay types share this page, and their item lists depend on the type: "Linear
        // Interpolation" is mode 2 on the Multi-Tap Delay but mode 1 on the Diffuser Delay.
        default:
            page = Load<PrpFuncDelayForm>(module);
        }
        EXPECT_EQ(Caption(*page, PrpModeMenuForm::kMode), c.shown);
        // Counted after creating and loading, so that only the choice itself can add a step.
        const int steps = Steps();
        Choose(*page, PrpModeMenuForm::kMode, c.chosen);
        // The Diffuser row at mode 1 picks the item already shown. No step was added, so the undo
        // below must be skipped; it would have nothing of this row to take back.
        if (c.after < 0) {
            EXPECT_EQ(Steps(), steps);
            continue;
        }
        EXPECT_EQ(Steps(), steps + 1);
        EXPECT_EQ(LastStep(), "Set Quality");
        EXPECT_EQ(module->GetMode(), c.after);
        Undo().Undo();
        EXPECT_EQ(module->GetMode(), c.mode);
    }
}

// A Crossfade at curve 1 stays at 1 without a step when Sine is clicked, and goes to 0 with one
// step for Linear. The None row needs a Selector, because the Crossfade page has no such switch;
// there curve 0 becomes 3.
TEST_F(ModePages, CurveSwitchesRecordOnlyANewCurve) {
    const struct Case {
        int type;
        int32_t curve;
        int32_t clicked;
        int added;
        int32_t after;
    } cases[] = {
        {MT_Crossfade, 1, PrpCurveForm::kSine, 0, 1},
        {MT_Crossfade, 1, PrpCurveForm::kLinear, 1, 0},
        {MT_Selector, 0, PrpCurveForm::kNone, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.clicked));
        TSModul* module = s->Create(c.type);
        module->SetMode(c.curve, true);
        std::unique_ptr<PropertiesForm> page;
        if (c.type == MT_Crossfade)
            page = Load<PrpFuncXFadeForm>(module);
        else
            page = Load<PrpFuncRelayM1Form>(module);
        const int steps = Steps();
        Click(*page, c.clicked);
        EXPECT_EQ(Steps(), steps + c.added);
        if (c.added == 1) {
            EXPECT_EQ(LastStep(), "Crossfade Curve Type");
        }
        EXPECT_EQ(module->GetMode(), c.after);
        // Checked for the row without a step too: clicking the switch of the current curve must
        // leave it on rather than toggle it off.
        EXPECT_EQ(State(*page, c.clicked), 1);
    }
}

TEST_F(ModePages, ACurveNoSwitchStandsForLeavesTheSwitches) {
    TSModul* relay = s->Create(MT_Selector);
    relay->SetMode(1, true);
    auto page = Load<PrpFuncRelayM1Form>(relay);
    EXPECT_EQ(State(*page, PrpCurveForm::kSine), 1);
    // Curve 2 belongs to none of the switches, which stand for 3, 0 and 1. It is set on the module
    // directly, so the page meets it only in the refresh, and the switches must still show curve 1
    // from loading.
    relay->SetMode(2, true);
    page->RefreshAll();
    EXPECT_EQ(State(*page, PrpCurveForm::kSine), 1);
    EXPECT_EQ(State(*page, PrpCurveForm::kLinear), 0);
    EXPECT_EQ(State(*page, PrpCurveForm::kNone), 0);
}

TEST_F(ModePages, MacroEnableIsOneGroupThatRebuildsTheProcessing) {
    TSModul* macro = s->Create(MT_Macro);
    for (int round = 0; round < 2; ++round) {
        auto page = Load<PrpFuncMacroForm>(macro);
        // Read from the module instead of assumed, so the test holds for either starting state.
        // The switch shows the opposite of this flag: on means that loops are enabled.
        const bool off = AreEventLoopsOff(*macro);
        EXPECT_EQ(State(*page, PrpFuncMacroForm::kEnableLoops), off ? 0 : 1);
        const int steps = Steps();
        // Reset right before the click, so the processing count below holds only what the click
        // caused and nothing from creating the macro or loading the page.
        s->listener.Reset();
        Click(*page, PrpFuncMacroForm::kEnableLoops);
        EXPECT_EQ(Steps(), steps + 1);
        EXPECT_EQ(LastStep(), "Enable Event Loops");
        EXPECT_EQ(AreEventLoopsOff(*macro), !off);
        // At least one notice is required; the exact number is left open.
        EXPECT_GE(s->listener.processing, 1);
        Undo().Undo();
        EXPECT_EQ(AreEventLoopsOff(*macro), off);
        // The second round starts from the other state.
        Undo().Redo();
    }
}

TEST_F(ModePages, SampleLookupWithoutAMapShowsEmpty) {
    TSModul* lookup = s->Create(MT_Lookup);
    auto page = Load<PrpFuncScrubForm>(lookup);
    // The cast gives null if the control is absent or of another type, and the assert then ends
    // the test before the text is read.
    auto* label = dynamic_cast<QX::KGL::LabelControl*>(page->getControl(PrpFuncScrubForm::kFileName));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getText(), "<empty>");
}

TEST_F(ModePages, DeckSizeIsTakenInMemoryModeAndRefusedWhileStreaming) {
    int32_t ms = 0;
    // Seconds become whole milliseconds: 1.2345 is cut to 1234, -5 is raised to 0, and 1e9 is held
    // to the hour, 60 * 60 * 1000 = 3600000. NaN is refused, and then the output is not compared.
    const struct Conversion {
        float seconds;
        bool taken;
        int32_t ms;
    } conversions[] = {{60.0f, true, 60000},
                       {1.2345f, true, 1234},
                       {-5.0f, true, 0},
                       {1e9f, true, 3600000},
                       {std::nanf(""), false, 0}};
    for (const Conversion& c : conversions) {
        EXPECT_EQ(mode_pages::DeckMillisecondsOf(c.seconds, ms), c.taken) << c.seconds;
        if (c.taken) {
            EXPECT_EQ(ms, c.ms) << c.seconds;
        }
    }

    TSModul* module = s->Create(MT_Tapedeck1Ch);
    TRecordBuffer* deck = TapeDeckOf(*module);
    ASSERT_NE(deck, nullptr);
    auto page = Load<PrpFuncTapedeckForm>(module);
    EXPECT_EQ(State(*page, PrpFuncTapedeckForm::kMemory), 1);
    EXPECT_EQ(State(*page, PrpFuncTapedeckForm::kStream), 0);
    deck->SetDiskMode(true);
    page->RefreshAll();
    // The deck may stay in memory mode after being asked to stream. The checks below make sense
    // only for a streaming deck, so the test is skipped in that case.
    if (!deck->IsDiskMode()) GTEST_SKIP() << "the deck did not stream";
    EXPECT_EQ(State(*page, PrpFuncTapedeckForm::kStream), 1);
    // Kept to show that the 60 seconds entered next do not reach the deck: the field falls back to
    // 0 and the length stays as it was.
    const int32_t length = deck->GetLengthMs();
    Enter(*page, PrpFuncTapedeckForm::kMaxSize, 60.0f);
    EXPECT_FLOAT_EQ(Value(*page, PrpFuncTapedeckForm::kMaxSize), 0.0f);
    EXPECT_EQ(deck->GetLengthMs(), length);
}

// The rings a delay would get from the engine, as far as the pages see them: a voice count, a
// save voice taken only within it, a length in milliseconds.
class PageRings : public TBase, public IDelayBuffer {
public:
    explicit PageRings(int32_t voices) : voices_(voices) {}
    int32_t GetNumVoices() const override { return voices_; }
    void SetNumVoices(int32_t voices) override { voices_ = voices; }
    int32_t GetMaxDelayTime() const override { return ms_; }
    // Frames are counted at 44 per millisecond, so 1000 ms reads as 44000 frames. The setter below
    // divides by the same 44 and cuts the rest: 100 frames become 2 ms.
    int32_t GetMaxDelayFrames() const override { return ms_ * 44; }
    void SetMaxDelayTime(int32_t ms) override { ms_ = ms; }
    void SetMaxDelayFrames(int32_t frames) override { ms_ = frames / 44; }
    IAudioBuf* GetVoiceBuffer(int32_t) override { return nullptr; }
    void SaveToFile(const QX::GP::FileName&) override {}
    int32_t GetSaveVoice() const override { return save_; }
    // Voices count from 1. A voice outside the range is ignored and the old one stays, which the
    // last row of the test below relies on: with four voices, 5 changes nothing.
    void SetSaveVoice(int32_t voice) override {
        if (voice >= 1 && voice <= voices_) save_ = voice;
    }
    void UpdateSampleRate() override {}

private:
    int32_t voices_;
    // The test expects this length and the save voice below in the cloud page's fields right after
    // loading.
    int32_t ms_ = 1000;
    int32_t save_ = 1;
};

// The delays' buffer field and the Grain Cloud Delay's voice field: one named step each, the
// buffer taking the length (or the voice), undo bringing the old one back; a voice the buffer does
// not have is recorded as entered and the field shows the kept voice again.
TEST_F(ModePages, DelayBufferAndSelectedVoiceFieldsRecordOneStep) {
    TSModul* single = s->Create(MT_SingleDelay);
    TSModul* multiTap = s->Create(MT_MultiTapDelay);
    TSModul* cloud = s->Create(MT_CloudDelay);
    PageRings* rings = new PageRings(4);
    // The test puts its own buffer into the module, so there must be none that it would displace.
    ASSERT_EQ(cloud->mpBuffer, nullptr);
    cloud->mpBuffer = rings;
    auto singlePage = Load<PrpFuncDelayForm>(single);
    auto multiTapPage = Load<PrpFuncDelayForm>(multiTap);
    auto cloudPage = Load<PrpFuncGCloudDelayForm>(cloud);
    EXPECT_FLOAT_EQ(Value(*cloudPage, PrpFuncGCloudDelayForm::kBufferLength), 1000.0f);
    EXPECT_FLOAT_EQ(Value(*cloudPage, PrpFuncGCloudDelayForm::kSelectedVoice), 1.0f);

    // The fields adjust what is entered: 40.6 is rounded to 41 and 2e7 is held to 1000000. The
    // expected value is the one the module reports afterwards, not the one typed.
    const struct Case {
        PropertiesForm* page;
        TSModul* module;
        int32_t field;
        float entered;
        int32_t taken;
        const char* step;
    } cases[] = {
        {singlePage.get(), single, PrpFuncDelayForm::kBufferLength, 250.0f, 250, "Change Delay Buffer Size"},
        {multiTapPage.get(), multiTap, PrpFuncDelayForm::kBufferLength, 2e7f, 1000000,
         "Change Delay Buffer Size"},
        {cloudPage.get(), cloud, PrpFuncGCloudDelayForm::kBufferLength, 40.6f, 41,
         "Change Delay Buffer Size"},
        {cloudPage.get(), cloud, PrpFuncGCloudDelayForm::kSelectedVoice, 3.0f, 3, "Change Selected Voice"},
        // The buffer has four voices: the fifth is not taken.
        {cloudPage.get(), cloud, PrpFuncGCloudDelayForm::kSelectedVoice, 5.0f, 1, "Change Selected Voice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.step) + " " + std::to_string(c.entered));
        // Control numbers belong to their page, so the field number alone does not identify the
        // voice field; the page is compared as well.
        const bool voice = c.field == PrpFuncGCloudDelayForm::kSelectedVoice && c.page == cloudPage.get();
        const auto read = [&] { return voice ? DelaySaveVoice(*c.module) : DelayBufferLength(*c.module); };
        // Every row undoes its step, so the next one starts from the old value. After the row for
        // voice 3 the voice is 1 again, which is why the refused voice 5 leaves 1 and not 3.
        const int32_t before = read();
        const int steps = Steps();
        Enter(*c.page, c.field, c.entered);
        EXPECT_EQ(Steps(), steps + 1);
        EXPECT_EQ(LastStep(), c.step);
        EXPECT_EQ(read(), c.taken);
        c.page->RefreshAll();
        EXPECT_FLOAT_EQ(Value(*c.page, c.field), static_cast<float>(c.taken));
        Undo().Undo();
        EXPECT_EQ(read(), before);
    }
    // Detached before it is destroyed, so that the module is not left pointing at a released
    // buffer.
    cloud->mpBuffer = nullptr;
    rings->Destroy();
}

} // namespace mode_function_pages_test
