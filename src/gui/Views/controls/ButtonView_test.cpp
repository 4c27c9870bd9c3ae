// Button views in a real form, pressed with real mouse records: the press and the release that a
// button sends wherever the mouse comes up or when the capture is lost, the frames of the three
// button modes, and the unlocked panel that moves rather than plays.
#include "ButtonView.h"

#include "ModuleTypeId.h"
#include "PanelColours.h"
#include "PanelPicture.h"
#include "PanelTestSupport_test.h"
#include "TSModul.h"

#include <gtest/gtest.h>

namespace {

using paneltest::PanelFixture;

// The view keeps its own copies of these in an unnamed namespace of its source file, out of reach
// here, so the two sets of numbers must be changed together.
constexpr int32_t kTrigger = 1;
constexpr int32_t kGate = 2;
constexpr int32_t kToggle = 3;

// The rows at 63 and 64 pin the threshold of the on state, and the trigger rows show that its
// frame does not depend on the position. Modes 0, 4 and -1 lie outside the known range and must
// give -1 whether pressed or not.
TEST(ButtonViewFrames, EachModeShowsItsFrameOrNone) {
    const struct {
        int32_t mode, position;
        bool pressed;
        int32_t frame;
    } cases[] = {
        {kTrigger, 0, false, 0}, {kTrigger, 64, false, 0}, {kTrigger, 64, true, 2}, {kTrigger, 0, true, 2},
        {kGate, 0, false, 0},    {kGate, 63, false, 0},    {kGate, 64, false, 1},   {kGate, 64, true, 3},
        {kGate, 0, true, 2},     {kToggle, 127, false, 1}, {kToggle, 64, true, 3},  {kToggle, 10, true, 2},
        {0, 64, false, -1},      {4, 0, true, -1},         {-1, 64, true, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ButtonView::FrameFor(c.mode, c.position, c.pressed), c.frame)
            << "mode " << c.mode << " at " << c.position << (c.pressed ? " pressed" : "");
}

struct ButtonPanel : PanelFixture {
    void SetUp() override {
        PanelFixture::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the lines below would go on with a half-built fixture.
        if (HasFatalFailure()) return;
        PanelColours& colours = structure->top->mpInstr->GetColours();
        // The colours are set before the view is shown because its layout fetches a picture tinted
        // with the panel and indicator colours.
        colours.Set(PCC_Back, 0xff8090a0u);
        colours.Set(PCC_Indicator, 0xffe05010u);
        colours.DerivePanelColors();
        button = Create(MT_Button);
        view = dynamic_cast<ButtonView*>(Show(button, 1, TArea(40, 40, 40, 40)));
        ASSERT_NE(view, nullptr);
        // The view sends steps only on a locked panel, so tests of the unlocked case call
        // Lock(false) themselves.
        Lock(true);
    }
    // The middle of the button's picture, in panel coordinates.
    TPoint Middle() const {
        // The graphic area is relative to the view, so the view's position is added to get panel
        // coordinates. With the view at x = 40 and an area from 0 to 20, the result is 40 + 10 =
        // 50.
        const TArea& g = view->GetGraphicArea();
        const TPoint p = view->GetPosition();
        return TPoint(p.x + (g.left + g.right) / 2, p.y + (g.top + g.bottom) / 2);
    }

    TSModul* button = nullptr;
    ButtonView* view = nullptr;
};

TEST_F(ButtonPanel, APressSendsPressedAndTheReleaseComesWhereverTheMouseGoesUp) {
    button->SetButtonMode(kGate);
    ASSERT_NE(view->GetPicture(), nullptr) << "the button picture of the program's resources";
    EXPECT_EQ(view->GetGraphicArea().Width(), view->GetPicture()->getFrameWidth());
    const TPoint at = Middle();
    panelA->Press(at.x, at.y);
    EXPECT_TRUE(view->IsPressed());
    EXPECT_EQ(button->GetDisplayValue(), 64);
    // A gate at 64 counts 1 for on and 2 for held, which makes frame 3.
    EXPECT_EQ(view->GetShownFrame(), 3);
    // Dragged far off the button it stays pressed.
    panelA->Move(at.x + 200, at.y + 150);
    EXPECT_TRUE(view->IsPressed());
    EXPECT_EQ(button->GetDisplayValue(), 64);
    // The release outside sends it.
    panelA->Release(at.x + 200, at.y + 150);
    EXPECT_FALSE(view->IsPressed());
    EXPECT_EQ(button->GetDisplayValue(), 0);
    EXPECT_EQ(view->GetShownFrame(), 0);
    // A grab left behind would keep sending this view the mouse events meant for other controls.
    EXPECT_FALSE(view->GetControl().hasMouseGrab());
}

TEST_F(ButtonPanel, AButtonUnderALampShownAfterItStillTakesThePress) {
    button->SetButtonMode(kGate);
    // A lamp shown later over the button's picture: the button's anchor keeps it on top.
    const TPoint at = Middle();
    TSModul* lamp = Create(MT_Lamp);
    CtrlView* cover = Show(lamp, 1, TArea(at.x - 2, at.y - 2, at.x - 2, at.y - 2));
    ASSERT_NE(cover, nullptr);
    const QX::KGL::Rect& r = cover->GetControl().getRect();
    // Without this check the test could pass simply because the lamp lies beside the point that is
    // pressed.
    ASSERT_TRUE(at.x >= r.left && at.x < r.right && at.y >= r.top && at.y < r.bottom) << "the lamp covers it";
    panelA->Press(at.x, at.y);
    EXPECT_TRUE(view->IsPressed());
    EXPECT_EQ(button->GetDisplayValue(), 64);
    panelA->Release(at.x, at.y);
    EXPECT_EQ(button->GetDisplayValue(), 0);
}

TEST_F(ButtonPanel, ALostCaptureSendsTheRelease) {
    button->SetButtonMode(kGate);
    const TPoint at = Middle();
    panelA->Press(at.x, at.y);
    ASSERT_EQ(button->GetDisplayValue(), 64);
    // Another window takes the mouse.
    view->GetControl().releaseMouseGrab();
    // The grab is already gone at this point; the event is what tells the view, which has to end
    // the press just as a mouse release would.
    view->GetControl().processEvent(QX::KGL::kEventGrabCancelled, nullptr);
    EXPECT_FALSE(view->IsPressed());
    EXPECT_EQ(button->GetDisplayValue(), 0);
    // The mouse coming up later sends nothing more.
    button->SetControlStep(64, true, false);
    // The position was put back to 64 by hand, so a second release from the view would show up as
    // a 0 here.
    panelA->Release(at.x, at.y);
    EXPECT_EQ(button->GetDisplayValue(), 64);
}

TEST_F(ButtonPanel, AToggleShowsThePressedOnFrameWhileHeldAndTheOnFrameAfter) {
    button->SetButtonMode(kToggle);
    const TPoint at = Middle();
    // The position changes on the press and stays through the release. The first press turns it to
    // 64, giving frame 1 + 2 = 3 while held and 1 after; the second turns it back to 0, giving 2
    // and then 0.
    const struct {
        int32_t pressedFrame, releasedFrame, position;
    } presses[] = {{3, 1, 64}, {2, 0, 0}, {3, 1, 64}};
    for (const auto& p : presses) {
        panelA->Press(at.x, at.y);
        EXPECT_EQ(view->GetShownFrame(), p.pressedFrame);
        panelA->Release(at.x, at.y);
        EXPECT_EQ(view->GetShownFrame(), p.releasedFrame);
        EXPECT_EQ(button->GetDisplayValue(), p.position);
    }
}

TEST_F(ButtonPanel, TheDrawnFrameIsThePicturesFrameOfTheState) {
    button->SetButtonMode(kGate);
    const QX::UIA::Picture off = panelA->Paint();
    const TPoint at = Middle();
    panelA->Press(at.x, at.y);
    const QX::UIA::Picture pressed = panelA->Paint();
    panelA->Release(at.x, at.y);
    const QX::UIA::Picture released = panelA->Paint();
    // The picture's frame pixels at the graphic's corner.
    const IBmp* picture = view->GetPicture();
    ASSERT_NE(picture, nullptr);
    const TPoint corner(view->GetPosition().x + view->GetGraphicArea().left,
                        view->GetPosition().y + view->GetGraphicArea().top);
    // The picture's frames are stacked from top to bottom, so row y of frame 3 is row 3 * h + y of
    // the whole picture.
    const int32_t h = picture->getFrameHeight();
    const int32_t mx = picture->getFrameWidth() / 2;
    const int32_t my = h / 2;
    // The lamp in the middle: frame 3 (on, pressed) while held; frame 0 before and after.
    EXPECT_EQ(pressed.getPixel(corner.x + mx + 1, corner.y + my + 1) & 0xffffff,
              picture->getPixel(mx + 1, 3 * h + my + 1) & 0xffffff);
    // The mask drops the top byte, so only the colour bits of the painted panel and the picture
    // are compared.
    EXPECT_EQ(off.getPixel(corner.x + mx, corner.y + my) & 0xffffff, picture->getPixel(mx, my) & 0xffffff);
    EXPECT_EQ(released.getPixel(corner.x + mx, corner.y + my), off.getPixel(corner.x + mx, corner.y + my));
    // Guards the check of the pressed frame: if both frames had the same colour at this pixel,
    // that check would prove nothing.
    EXPECT_NE(pressed.getPixel(corner.x + mx + 1, corner.y + my + 1),
              off.getPixel(corner.x + mx + 1, corner.y + my + 1));
}

// The same press that sends 64 on a locked panel must leave the module at 0 here, and the release
// must not send a step either, since no press was begun.
TEST_F(ButtonPanel, OnAnUnlockedPanelAPressSelectsAndSendsNothing) {
    button->SetButtonMode(kGate);
    Lock(false);
    const TPoint at = Middle();
    panelA->Press(at.x, at.y);
    EXPECT_FALSE(view->IsPressed());
    EXPECT_EQ(button->GetDisplayValue(), 0);
    EXPECT_TRUE(view->IsSelected());
    panelA->Release(at.x, at.y);
    EXPECT_EQ(button->GetDisplayValue(), 0);
}

// Covers the branch of OnLeftUp that ends a press although the panel is no longer locked.
TEST_F(ButtonPanel, APanelUnlockedWhileTheButtonIsHeldStillGetsTheRelease) {
    button->SetButtonMode(kGate);
    const TPoint at = Middle();
    panelA->Press(at.x, at.y);
    ASSERT_EQ(button->GetDisplayValue(), 64);
    Lock(false);
    panelA->Release(at.x, at.y);
    EXPECT_FALSE(view->IsPressed());
    EXPECT_EQ(button->GetDisplayValue(), 0) << "a gate left open would hold its note";
    EXPECT_FALSE(view->GetControl().hasMouseGrab());
}

} // namespace
