// The "Audio Setup" dialog on the run's X server, run over the test devices and driven by real
// clicks from the steps of its modal loop: the tabs show the pages, a routing row's menu moves a
// device channel, Cancel restores the stored routing and OK applies it. Every click waits, bounded,
// for what it must cause.
#include "UiaTestProgram_test.h"

#include "BridgeTestSupport_test.h"
#include "FormManager_KGL.h"
#include "GuiTest_WIN32.h"
#include "KglGuiTest_WIN32_test.h"
#include "AudioSetupLists.h"
#include "ImpKSASetupDialog_WIN32.h"
#include "Init_KGL.h"
#include "ListControl_KGL.h"
#include "ResourceManager_KGL.h"
#include "StartUIA.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using abtest::Opened;
using abtest::TestAudioDevice;
using QX::AB::ImpKSASetupDialog;
using QX::KGL::Form;
using QX::KGL::Rect;
namespace gui = tessorn::testing::gui;

std::vector<TestAudioDevice*> StereoAndEight() {
    return {new TestAudioDevice("Stereo Card", 3, 2, 2), new TestAudioDevice("Eight Channel", 3, 8, 8)};
}

class SetupDialogGui : public kgltest::KglGuiTest {
protected:
    SetupDialogGui() : KglGuiTest(170) {}
    using Step = std::function<bool()>;
    // Where to click: a rectangle of a form, or of the window when the form is null.
    using Target = std::function<std::pair<Form*, Rect>()>;

    void SetUp() override {
        KglGuiTest::SetUp();
        if (!Ready()) return;
        // The stored setting: the stereo card with its two channels on outputs 1 and 2.
        ASSERT_TRUE(o.openStored("Stereo Card", {{0, 0}, {1, 1}}));
    }
    void TearDown() override {
        dialog.reset();
        KglGuiTest::TearDown();
    }

    HWND content() { return static_cast<HWND>(dialog->getContent().getHandle()); }

    // The steps of one click: point at the target's middle, press, release, then wait for done (none
    // for a click that ends the modal loop).
    void Click(Target target, Step done, const std::string& what) {
        steps.push_back([this, target, what] {
            if (content() == nullptr || !IsWindowVisible(content())) return false;
            auto [form, r] = target();
            if (form != nullptr) dialog->getFormManager()->formRectToWindow(form, r);
            log.push_back(what);
            return gui::pointClient(content(), (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        });
        steps.push_back([] { return gui::sendLeftButton(true); });
        steps.push_back([] { return gui::sendLeftButton(false); });
        if (done) steps.push_back(std::move(done));
    }
    void ClickControl(std::function<Form&()> form, std::int32_t id, Step done, const std::string& what) {
        Click([form, id] { return std::pair<Form*, Rect>(&form(), form().getControl(id)->getRect()); },
              std::move(done), what);
    }
    void ClickTab(std::int32_t id, std::function<Form*()> page) {
        ClickControl([this]() -> Form& { return dialog->getTabForm(); }, id,
                     [this, page] { return dialog->getShownPage() == page(); }, "tab " + std::to_string(id));
    }
    QX::KGL::ListControl& routingList() {
        return *static_cast<QX::KGL::ListControl*>(dialog->getRoutingPage().getControl(1));
    }
    std::string routedText(int row) {
        const auto* r = routingList().getRow(row);
        return r != nullptr ? r->texts[1] : "(no row)";
    }
    // On the routing page: the row's menu, then its item (0 "- not connected -", k channel k).
    void Route(int row, int item) {
        Click(
            [this, row] {
                return std::pair<Form*, Rect>(&dialog->getRoutingPage(), routingList().getCellRect(row, 0));
            },
            [] { return QX::KGL::PopupMenu::getOpenMenu() != nullptr; }, "row " + std::to_string(row));
        Click(
            [this, item] {
                QX::KGL::PopupMenu& menu = dialog->getRoutingPage().getMenu();
                menuItems = menu.getItemCount();
                const Rect area = menu.getItemArea();
                const std::int32_t top = area.top + item * menu.getRowHeight();
                return std::pair<Form*, Rect>(
                    nullptr, {area.left + 2, top + 1, area.right - 2, top + menu.getRowHeight() - 1});
            },
            [this] { return !dialog->getRoutingPage().getMenu().isOpen(); }, "item " + std::to_string(item));
    }
    // Runs a new dialog through the steps; its result.
    int Run() {
        dialog = std::make_unique<ImpKSASetupDialog>(*o.bridge, &resources, true);
        gui::ModalSteps modal(
            steps, [this] { dialog->close(); }, 150, 60000);
        const int result = dialog->run(nullptr);
        std::string done;
        for (const std::string& s : log)
            done += s + "; ";
        // Every step ran: the last click closed the dialog, not the time limit.
        EXPECT_TRUE(modal.finished()) << "the steps stopped after: " << done;
        steps.clear();
        log.clear();
        return result;
    }

    Opened o{StereoAndEight};
    std::unique_ptr<ImpKSASetupDialog> dialog;
    std::vector<Step> steps;
    std::vector<std::string> log;
    int menuItems = 0;
    // Taken inside the modal loop, checked after it.
    std::vector<std::string> routed;
    std::vector<std::uint32_t> buttonPixels;
    std::string buttonWhere;
};

TEST_F(SetupDialogGui, TabsShowThePagesARowsMenuMovesAChannelCancelRestoresAndOkApplies) {
    // The tabs show their pages, the sound card page first.
    bool soundCardFirst = false;
    steps.push_back([&] {
        if (dialog->getHandle() == nullptr) return false;
        soundCardFirst = dialog->getShownPage() == &dialog->getSoundCardPage();
        return true;
    });
    ClickTab(104, [&]() -> Form* { return &dialog->getMidiPage(); });
    ClickTab(100, [&]() -> Form* { return &dialog->getSoundCardPage(); });
    ClickTab(103, [&]() -> Form* { return &dialog->getRoutingPage(); });
    steps.push_back([&] {
        routed = {std::to_string(routingList().getRowCount()), routedText(0)};
        // The last column of a row is drawn as a button: its face, its light and dark edges and its
        // arrow in the window's back buffer.
        gui::screenshotClient(content(), "audio-setup-routing", nullptr);
        Rect cell = routingList().getCellRect(0, QX::AB::AudioRoutingList::kButtonColumn);
        dialog->getFormManager()->paintForms(dialog->getFormManager()->getPicture(), false);
        const QX::UIA::Picture& shown = dialog->getFormManager()->getPicture();
        dialog->getFormManager()->formRectToWindow(&dialog->getRoutingPage(), cell);
        buttonWhere = std::to_string(cell.left) + "," + std::to_string(cell.top) + "," +
                      std::to_string(cell.right) + "," + std::to_string(cell.bottom) + " in " +
                      std::to_string(shown.getWidth()) + "x" + std::to_string(shown.getHeight());
        if (cell.left < 0 || cell.top < 0 || cell.right > shown.getWidth() || cell.bottom > shown.getHeight())
            return true;
        std::uint32_t arrow = 0;
        for (std::int32_t y = cell.top + 1; y < cell.bottom - 1; ++y)
            for (std::int32_t x = cell.left + 1; x < cell.right - 1; ++x)
                if (shown.getPixel(x, y) == QX::AB::AudioRoutingList::kButtonArrow)
                    arrow = shown.getPixel(x, y);
        buttonPixels = {shown.getPixel(cell.left, cell.top), shown.getPixel(cell.right - 1, cell.bottom - 1),
                        shown.getPixel(cell.left + 2, cell.bottom - 3), arrow};
        return true;
    });
    // Output 6 takes device channel 1, which output 1 gives up; then Cancel.
    Route(5, 1);
    steps.push_back([&] {
        routed.push_back(routedText(5));
        routed.push_back(routedText(0));
        return true;
    });
    ClickControl([&]() -> Form& { return dialog->getButtonForm(); }, 2, nullptr, "Cancel");
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(soundCardFirst);
    EXPECT_EQ(buttonPixels, (std::vector<std::uint32_t>{QX::AB::AudioRoutingList::kButtonLight,
                                                        QX::AB::AudioRoutingList::kButtonShadow,
                                                        QX::AB::AudioRoutingList::kButtonFace,
                                                        QX::AB::AudioRoutingList::kButtonArrow}))
        << buttonWhere;
    EXPECT_EQ(menuItems, 3); // "- not connected -" and the card's two channels
    EXPECT_EQ(routed, (std::vector<std::string>{"16", " 1: Out 1", " 1: Out 1", " - not connected -"}));
    // Cancel: the stored routing is back and the device runs with it.
    EXPECT_EQ(o.ksa()->routing(1)[0], 0);
    EXPECT_EQ(o.ksa()->routing(1)[5], -1);
    EXPECT_TRUE(o.bridge->isProcessing());
    dialog.reset();

    // Again, with OK: the move is applied, stored and the device runs with it.
    ClickTab(103, [&]() -> Form* { return &dialog->getRoutingPage(); });
    Route(5, 1);
    ClickControl([&]() -> Form& { return dialog->getButtonForm(); }, 1, nullptr, "OK");
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(o.ksa()->routing(1)[5], 0);
    EXPECT_EQ(o.ksa()->routing(1)[0], -1);
    EXPECT_TRUE(o.bridge->isProcessing());
}

TEST(StartUIAWindows, TheFrameworkStartsAndIsMarkedStarted) {
    ASSERT_TRUE(QX::AB::StartUIA(QX::UIA::kUIAVersion, QX::UIA::kUIABuild));
    EXPECT_TRUE(QX::AB::IsUIAStarted());
    QX::UIA::ExitUIA();
}

} // namespace
