// The wires of a structure window: the rectangle and line between the two ports' wire points, the
// hit rules of sloped, horizontal and vertical wires, the context menu and the deletion it asks for,
// and the hint: at a muted source, and a line per voice of a polyphonic one.
#include "WireView.h"

#include "StructureTestSupport_test.h"

#include "IDrawContext.h"
#include "ModuleTypeId.h"
#include "TInPort.h"
#include "TInstr.h"
#include "TModuleMem.h"
#include "TOutPort.h"
#include "TSModul.h"
#include "Wire.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

using structtest::WiringFixture;

namespace {

// A draw context that keeps the lines drawn.
class LineRecorder : public IDrawContext {
public:
    void GetOffset(TPoint& out) const override { out = TPoint(); }
    void SetOffset(const TPoint&) override {}
    void DrawBitmap(IBmp*, const TPoint&, int32_t, const TArea*) override {}
    void MoveTo(int32_t x, int32_t y) override { mAt = TPoint(x, y); }
    void LineTo(int32_t x, int32_t y, const uint32_t& colour) override {
        lines.push_back({mAt, TPoint(x, y), colour});
        mAt = TPoint(x, y);
    }
    void FillRect(const TArea&, const uint32_t&) override {}
    void DrawBitmapInRect(const TArea&, IBmp*, int32_t, const TArea*) override {}
    void DrawText(const TPoint&, const TArea&, IFnt&, const uint32_t*, const TStr&) override {}
    void DrawTextRight(const TPoint&, const TArea&, IFnt&, const uint32_t*, const TStr&) override {}
    void DrawTextCentered(int32_t, const TArea&, IFnt&, const uint32_t*, const TStr&) override {}

    struct Line {
        TPoint from;
        TPoint to;
        uint32_t colour;
    };
    std::vector<Line> lines;

private:
    TPoint mAt;
};

class WireViewTest : public WiringFixture {
protected:
    // A Constant whose output's wire point is (outX, outY) wired into a Lamp whose input's wire
    // point is (inX, inY): the Constant's output box is at the top of its 88-wide box, the Lamp's
    // input box at the top-left of its box.
    WireViewBase* WireBetween(int32_t outX, int32_t outY, int32_t inX, int32_t inY) {
        source = Create(MT_Constant);
        target = Create(MT_Lamp);
        structure.Wire(source, 0, target, 0);
        Show(source, TArea(outX + 1 - 88, outY - 8, outX + 1, outY - 8 + 56));
        Show(target, TArea(inX + 1, inY - 8, inX + 1 + 32, inY - 8 + 24));
        return InputOf(*target, 0)->mpWire->GetView();
    }
    TSModul* source = nullptr;
    TSModul* target = nullptr;
};

TEST_F(WireViewTest, AWireSpansBothWirePointsAndDrawsItsLineCornerToCorner) {
    struct Case {
        TPoint out, in;
        TArea rect;
        bool rising;
        TPoint from, to;
    };
    const Case cases[] = {
        // The input above and to the right: rising from the lower left.
        {{100, 50}, {300, 20}, {100, 14, 301, 57}, true, {0, 36}, {200, 6}},
        // The input below and to the right: falling.
        {{100, 20}, {300, 50}, {100, 14, 301, 57}, false, {0, 6}, {200, 36}},
        // The input below and to the left: rising again.
        {{300, 20}, {100, 50}, {100, 14, 301, 57}, true, {0, 36}, {200, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.out.x << "," << c.out.y << " -> " << c.in.x << "," << c.in.y);
        WireViewBase* wire = WireBetween(c.out.x, c.out.y, c.in.x, c.in.y);
        ASSERT_NE(wire, nullptr);
        EXPECT_EQ(wire->GetRect(), c.rect);
        EXPECT_EQ(wire->IsRising(), c.rising);
        LineRecorder context;
        wire->Draw(context, TArea());
        ASSERT_EQ(context.lines.size(), 1u);
        EXPECT_EQ(context.lines[0].from, c.from);
        EXPECT_EQ(context.lines[0].to, c.to);
        EXPECT_EQ(context.lines[0].colour, WireViewBase::kNormalColour);
        TearDown();
    }
}

TEST_F(WireViewTest, AWireIsHitNearItsLineOnly) {
    struct Case {
        const char* name;
        TPoint out, in;
        TPoint point;
        bool hit;
    };
    const Case cases[] = {
        // Rising from (100, 50) to (300, 20): the line's height halfway is about 35.
        {"on the slope", {100, 50}, {300, 20}, {200, 35}, true},
        {"6 beside the slope", {100, 50}, {300, 20}, {200, 41}, true},
        {"far beside the slope", {100, 50}, {300, 20}, {200, 50}, false},
        // Horizontal at y = 40: 8 pixels above and below still hit.
        {"8 above a horizontal", {100, 40}, {300, 40}, {200, 32}, true},
        {"9 above a horizontal", {100, 40}, {300, 40}, {200, 31}, false},
        {"8 below a horizontal", {100, 40}, {300, 40}, {200, 48}, true},
        {"9 below a horizontal", {100, 40}, {300, 40}, {200, 49}, false},
        // Vertical at x = 200: 2 pixels beside it.
        {"2 left of a vertical", {200, 20}, {200, 120}, {198, 60}, true},
        {"3 left of a vertical", {200, 20}, {200, 120}, {197, 60}, false},
        {"2 right of a vertical", {200, 20}, {200, 120}, {202, 60}, true},
        {"3 right of a vertical", {200, 20}, {200, 120}, {203, 60}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WireViewBase* wire = WireBetween(c.out.x, c.out.y, c.in.x, c.in.y);
        ASSERT_NE(wire, nullptr);
        EXPECT_EQ(wire->HitTest(TessornKGLControlBase::kHitSelect, c.point, false), c.hit);
        EXPECT_EQ(wire->HitTest(TessornKGLControlBase::kHitRightPress, c.point, false), c.hit);
        TearDown();
    }
}

TEST_F(WireViewTest, TheMenuDeletesTheWireAfterTheEventAndIsEmptyWhenProtected) {
    WireViewBase* wire = WireBetween(100, 50, 300, 20);
    ASSERT_NE(wire, nullptr);
    window.choice = WireViewBase::kDeleteWireCommand;
    EXPECT_TRUE(wire->ShowContextMenu(TPoint(150, 30)));
    ASSERT_EQ(window.menus.size(), 1u);
    EXPECT_EQ(window.menus[0].lines, std::vector<std::string>{"Delete Wire"});
    ASSERT_EQ(window.pending.size(), 1u);
    EXPECT_EQ(window.pending[0].first, InputOf(*target, 0));
    EXPECT_EQ(window.pending[0].second, OutputOf(*source, 0));
    window.FlushPendingWireDeletes();
    EXPECT_EQ(InputOf(*target, 0)->mpWire, nullptr);
    EXPECT_EQ(UndoName(), "Delete Wire");
    structure.undo().Undo();
    ASSERT_NE(InputOf(*target, 0)->mpWire, nullptr);

    structure.ensemble.SetPanelLocked(true);
    WireViewBase* again = InputOf(*target, 0)->mpWire->GetView();
    ASSERT_NE(again, nullptr);
    again->ShowContextMenu(TPoint(150, 30));
    ASSERT_EQ(window.menus.size(), 2u);
    EXPECT_TRUE(window.menus[1].lines.empty());
    again->QueueForDeletion();
    EXPECT_TRUE(window.pending.empty());
    structure.ensemble.SetPanelLocked(false);
}

TEST_F(WireViewTest, SelectingRaisesTheLineAndAWireOfASelectedModuleStaysSelected) {
    WireViewBase* wire = WireBetween(100, 50, 300, 20);
    ASSERT_NE(wire, nullptr);
    wire->SetSelected(true, false);
    EXPECT_TRUE(wire->IsSelected());
    EXPECT_EQ(wire->GetControl().getLayer(), WireViewBase::kSelectedAnchor);
    LineRecorder context;
    wire->Draw(context, TArea());
    ASSERT_EQ(context.lines.size(), 1u);
    EXPECT_EQ(context.lines[0].colour, WireViewBase::kSelectedColour);

    SetModuleSelected(*source, true);
    EXPECT_TRUE(wire->FollowsSelectedModule());
    wire->SetSelected(false, false);
    EXPECT_TRUE(wire->IsSelected());
    SetModuleSelected(*source, false);
    wire->SetSelected(false, false);
    EXPECT_FALSE(wire->IsSelected());
    EXPECT_EQ(wire->GetControl().getLayer(), WireViewBase::kNormalAnchor);
}

TEST_F(WireViewTest, TheHintOfAWireFromAMutedModuleReadsInactive) {
    source = Create(MT_Noise);
    target = Create(MT_Invert);
    structure.Wire(source, 0, target, 0);
    Show(source, TArea(0, 0, 88, 56));
    Show(target, TArea(200, 0, 232, 24));
    WireViewBase* wire = InputOf(*target, 0)->mpWire->GetView();
    ASSERT_NE(wire, nullptr);
    struct Case {
        bool muted;
        bool first;
        bool answer;
        bool inactive;
    };
    const Case cases[] = {
        {true, true, true, true}, {true, false, false, false}, // no text after the first request
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.muted << c.first);
        source->SetMute(c.muted);
        TStr text;
        EXPECT_EQ(wire->GetInfoText(text, c.first ? 1 : 0), c.answer);
        EXPECT_EQ(std::string(text.GetText()) == "Inactive", c.inactive);
        EXPECT_EQ(text.GetLength() > 0, c.answer);
    }
    source->SetMute(false);
}

// A polyphonic wire's hint has a line per voice, from the voice played last on along the ring: the
// line's number, the voice's key or "Off" and the output's value for that voice. An instrument of
// more voices than the hint's tables hold shows as many lines as the tables have, each read from a
// voice they hold.
TEST_F(WireViewTest, APolyphonicWiresHintHasALinePerVoiceUpToItsTablesSize) {
    struct Case {
        int32_t voices;
        size_t lines;
    };
    for (const Case c : {Case{4, 4}, Case{1500, static_cast<size_t>(WireViewBase::kHintVoices)}}) {
        SCOPED_TRACE(testing::Message() << c.voices << " voices");
        TInstr& instrument = *structure.top->mpInstr;
        instrument.mVoices = c.voices;
        instrument.AllNotesOff(false);
        source = Create(MT_Sawtooth);
        TSModul* combiner = Create(MT_AudioVoiceCombiner);
        target = Create(MT_AudioOut);
        structure.Wire(source, 0, combiner, 0);
        structure.Wire(combiner, 0, target, 0);
        Show(source, TArea(0, 0, 88, 56));
        Show(combiner, TArea(200, 0, 288, 56));
        WireViewBase* wire = InputOf(*combiner, 0)->mpWire->GetView();
        ASSERT_NE(wire, nullptr);
        TModuleMem& memory = *source->mpMem;
        ASSERT_EQ(memory.mNumVoices, c.voices);
        ASSERT_NE(memory.mppOut, nullptr) << "the sawtooth got no voice memory";
        ASSERT_EQ(OutputOf(*source, 0)->mKind, PK_PolyAudio);
        // Each voice's output holds its number; the key 64 takes a voice, which the hint lists first.
        for (int32_t v = 0; v < c.voices; ++v)
            memory.mppOut[OutputOf(*source, 0)->mSlot][v] = static_cast<float>(v);
        instrument.NoteOn(64, 1.0f);
        const int32_t played = instrument.GetLastPlayedVoice();
        ASSERT_GE(played, 0);

        TStr text;
        ASSERT_TRUE(wire->GetInfoText(text, 1));
        std::vector<std::string> lines;
        std::istringstream in(text.GetText());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        ASSERT_EQ(lines.size(), c.lines);
        char first[64];
        std::snprintf(first, sizeof(first), "  0:Note :  64,  %G", static_cast<double>(played));
        EXPECT_EQ(lines.front(), first);
        EXPECT_EQ(lines[1].rfind("  1:Note : Off, ", 0), 0u) << lines[1];
        // A second request widens each line's range by what the voice's output did meanwhile.
        memory.mppOut[OutputOf(*source, 0)->mSlot][played] = static_cast<float>(played) + 2.0f;
        ASSERT_TRUE(wire->GetInfoText(text, 0));
        std::snprintf(first, sizeof(first), "  0:Note :  64,  %G ... %G", static_cast<double>(played),
                      static_cast<double>(played) + 2.0);
        EXPECT_EQ(std::string(text.GetText()).substr(0, std::strlen(first)), first);
        instrument.AllNotesOff(false);
    }
}

} // namespace
