// The about box's switches and addresses: pages, close, and the links, which reach the shell seam
// only as "http://" and one of the program's fixed addresses.
#include "AboutModel.h"

#include "testing/MessageRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tessorn::gui::AboutAddresses;
using tessorn::gui::AboutModel;
using tessorn::gui::AboutView;

// Stands in for the window; ended stays -1 until EndBox is called, which the model does with 1.
struct RecordingView : AboutView {
    std::vector<std::pair<int, int>> switches;
    int ended = -1;
    void SwitchPage(int from, int to) override { switches.push_back({from, to}); }
    void EndBox(int result) override { ended = result; }
};

// The opener is a plain function pointer that cannot capture the fixture, so its record and its
// answer are globals that SetUp resets for each test.
std::vector<std::string> gOpened;
bool gShellAnswer = true;
bool RecordShell(const char* url) {
    // Copies the text, whose buffer is gone once OpenLink returns.
    gOpened.push_back(url);
    return gShellAnswer;
}

// Each test gets a new model on page 0 and the recording opener in place of the platform's, so no
// browser starts. The former opener is put back afterwards.
class AboutModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        gOpened.clear();
        gShellAnswer = true;
        previous = tessorn::gui::SetAboutShellOpener(&RecordShell);
    }
    void TearDown() override { tessorn::gui::SetAboutShellOpener(previous); }
    tessorn::gui::AboutShellOpener previous = nullptr;
    RecordingView view;
    AboutModel model;
};

TEST_F(AboutModelTest, PageSwitchesShowTheirPagesAndTheShownPageChangesNothing) {
    struct Case {
        int id, page;
    };
    // Page 0 comes last because the model starts there, and switch 2 at the start would change
    // nothing. The recorded pairs are 0 to 1, 1 to 4, 4 to 3, 3 to 2 and 2 to 0.
    for (const Case& c : {Case{3, 1}, Case{4, 4}, Case{5, 3}, Case{6, 2}, Case{2, 0}}) {
        const int from = model.GetShownPage();
        view.switches.clear();
        EXPECT_TRUE(model.SwitchChanged(c.id, 100001, view));
        EXPECT_EQ(model.GetShownPage(), c.page) << c.id;
        ASSERT_EQ(view.switches.size(), 1u) << c.id;
        EXPECT_EQ(view.switches[0], std::make_pair(from, c.page));
        // Still handled, but the view gets no second call.
        EXPECT_TRUE(model.SwitchChanged(c.id, 100001, view));
        EXPECT_EQ(view.switches.size(), 1u) << "the shown page again, switch " << c.id;
    }
    EXPECT_EQ(view.ended, -1);
    EXPECT_TRUE(gOpened.empty());
}

TEST_F(AboutModelTest, CloseEndsTheBoxAndOtherIdsOrNotificationsAreNotHandled) {
    // The close id with another notification code is refused, then id 7, the version label, and id
    // 9, which is in no table. The check of ended comes before the real close, so it covers these
    // three alone.
    EXPECT_FALSE(model.SwitchChanged(1, 100003, view));
    EXPECT_FALSE(model.SwitchChanged(7, 100001, view));
    EXPECT_FALSE(model.SwitchChanged(9, 100001, view));
    EXPECT_EQ(view.ended, -1);
    EXPECT_TRUE(model.SwitchChanged(1, 100001, view));
    EXPECT_EQ(view.ended, 1);
}

TEST_F(AboutModelTest, LinksReachTheShellWithTheFixedAddressesOfTheLanguage) {
    struct Case {
        int id;
        const char* international;
        const char* german;
    };
    const Case cases[] = {
        {8, "http://www.orvane.com/tessorn/update", "http://www.orvane.de/tessorn/update"},
        {10, "http://www.orvane.com", "http://www.orvane.de"},
        {11, "http://www.orvane.com/tessorn/library", "http://www.orvane.de/tessorn/library"},
        {16, "http://forum.orvane.com", "http://forum.orvane.com"},
        {20, "http://www.orvane.com/tessorn/faq", "http://www.orvane.com/tessorn/faq"},
        {21, "http://www.orvane.de/tessorn/faq", "http://www.orvane.de/tessorn/faq"},
        {22, "http://www.orvane.com/support", "http://www.orvane.de/support"},
    };
    // The same model takes both sets in turn, so the second has to replace the first entirely.
    for (bool german : {false, true}) {
        model.SetAddresses(AboutAddresses::ForLanguage(german));
        for (const Case& c : cases) {
            gOpened.clear();
            EXPECT_TRUE(model.SwitchChanged(c.id, 100001, view));
            ASSERT_EQ(gOpened.size(), 1u) << c.id;
            EXPECT_EQ(gOpened[0], german ? c.german : c.international) << c.id;
        }
    }
    EXPECT_TRUE(tessorn::testing::recordedMessages().empty());
}

TEST_F(AboutModelTest, BeforeTheAddressesAreSetEveryLinkIsTheHomePageAndHomeIsEmpty) {
    // With no SetAddresses call the constructor's set is in use; switch 8 stands for the links
    // other than home.
    model.SwitchChanged(8, 100001, view);
    model.SwitchChanged(10, 100001, view);
    EXPECT_EQ(gOpened, (std::vector<std::string>{"http://www.orvane.com", "http://"}));
}

TEST_F(AboutModelTest, ABrowserThatDoesNotStartGivesTheMessageAndTheBoxStays) {
    gShellAnswer = false;
    model.SetAddresses(AboutAddresses::ForLanguage(false));
    // True although the opener refused, since the id was known; the refusal shows only in the
    // recorded message.
    EXPECT_TRUE(model.SwitchChanged(16, 100001, view));
    ASSERT_EQ(tessorn::testing::recordedMessages().size(), 1u);
    EXPECT_EQ(tessorn::testing::recordedMessages()[0].text, "Problems when starting the Internet browser.");
    EXPECT_EQ(view.ended, -1);
}

} // namespace
