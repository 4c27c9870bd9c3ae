// The audio setup's list types and the device menu's choice, as the bridge and the dialog's pages
// reach them.
#include "AudioSetupLists.h"
#include "AudioSetupModel.h"
#include "BridgeTestSupport_test.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using abtest::Opened;
using abtest::TestAudioDevice;
using QX::AB::AudioSetupModel;

std::vector<TestAudioDevice*> ThreeDevices() {
    return {new TestAudioDevice("Stereo Card", 3, 2, 2), new TestAudioDevice("Eight Channel", 3, 8, 8),
            new TestAudioDevice("Wave Out", 2, 0, 2)};
}

TEST(AudioSetupLists, TheBridgesActivateRegistersBothListTypesWithTheFormLibrary) {
    // The form library forgets every type when it stops; the next activate registers them again.
    QX::KGL::ClearControlFactories();
    ASSERT_EQ(QX::KGL::CreateControlByType("AudioRoutingList"), nullptr);
    Opened o(ThreeDevices);
    std::unique_ptr<QX::KGL::Control> routing(QX::KGL::CreateControlByType("AudioRoutingList"));
    std::unique_ptr<QX::KGL::Control> midi(QX::KGL::CreateControlByType("AudioMidiList"));
    EXPECT_NE(dynamic_cast<QX::AB::AudioRoutingList*>(routing.get()), nullptr);
    EXPECT_NE(dynamic_cast<QX::AB::AudioMidiList*>(midi.get()), nullptr);
    EXPECT_NE(dynamic_cast<QX::KGL::ListControl*>(midi.get()), nullptr);
    QX::KGL::ClearControlFactories();
}

// A view that keeps the device name it was last shown.
struct NameView : QX::AB::ISetupView {
    void refresh(const AudioSetupModel& model) override { shown = model.deviceName(); }
    std::string shown;
};

TEST(AudioSetupLists, TheDeviceMenuSelectsAnotherDeviceAndKeepsTheSameOne) {
    Opened o(ThreeDevices);
    NameView view;
    AudioSetupModel model(*o.bridge, &view);
    model.begin();
    model.route(1, 1, 1); // row 1 takes device channel 0
    model.chooseDevice(o.device(0).id);
    EXPECT_TRUE(o.device(0).acquired) << "choosing the selected device keeps it";
    EXPECT_EQ(model.routingEntry(1, 1), 0) << "and its routing";
    model.chooseDevice(o.device(2).id);
    EXPECT_EQ(view.shown, "Wave Out");
    EXPECT_EQ(model.selectedDriverType(), 2);
    EXPECT_FALSE(o.device(0).acquired);
    EXPECT_TRUE(o.device(2).acquired);
    EXPECT_EQ(model.routingEntry(1, 0), 0);
    EXPECT_EQ(model.routingEntry(1, 1), 1);
    EXPECT_EQ(model.routingEntry(1, 2), -1);
}

TEST(AudioSetupLists, TheRoutingListsButtonCellHasItsFaceEdgesAndArrowWithinTheCell) {
    QX::UIA::Picture picture;
    ASSERT_TRUE(picture.create(40, 20));
    picture.fillArea(0, 0, 40, 20, 0xFF112233u);
    QX::AB::AudioRoutingList list;
    const QX::KGL::Rect cell{10, 4, 28, 16}; // 18 x 12, as a row of the routing page
    list.drawCell(picture, cell, "", false, QX::AB::AudioRoutingList::kButtonColumn);
    using L = QX::AB::AudioRoutingList;
    EXPECT_EQ(picture.getPixel(10, 4), L::kButtonLight);
    EXPECT_EQ(picture.getPixel(10, 14), L::kButtonLight);
    EXPECT_EQ(picture.getPixel(27, 15), L::kButtonShadow);
    EXPECT_EQ(picture.getPixel(27, 5), L::kButtonShadow);
    EXPECT_EQ(picture.getPixel(12, 13), L::kButtonFace);
    EXPECT_EQ(picture.getPixel(19, 10), L::kButtonArrow); // the arrow's tip, in the middle
    EXPECT_EQ(picture.getPixel(19, 12), L::kButtonFace);  // below the tip
    // Nothing outside the cell, and a clip narrower than the cell is kept.
    EXPECT_EQ(picture.getPixel(9, 4), 0xFF112233u);
    EXPECT_EQ(picture.getPixel(28, 10), 0xFF112233u);
    EXPECT_EQ(picture.getPixel(19, 16), 0xFF112233u);
    picture.setClipRect({0, 0, 15, 20});
    list.drawCell(picture, {20, 4, 38, 16}, "", false, L::kButtonColumn);
    EXPECT_EQ(picture.getPixel(20, 4), L::kButtonLight);
}

} // namespace
