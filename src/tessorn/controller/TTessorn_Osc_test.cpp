// The controller's OSC window services: the four synchronisation roles the window chooses and the
// "OSC Settings" command, which closes the window and shows it again.
#include "ControllerParts.h"
#include "TEnsemble.h"
#include "TOSCPortManager.h"
#include "TTessorn.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ttessorn_osc_test {

// The "&OSC Settings..." menu command.
constexpr int32_t kOscSettingsCommand = 1305;

// An OSC window that notes what the controller asks of it.
class RecordingWindow : public IToolWindow {
public:
    explicit RecordingWindow(std::vector<std::string>& calls) : mCalls(calls) {}
    bool IsShown() const override { return mShown; }
    void Show(bool show) override {
        mShown = show;
        mCalls.push_back(show ? "show" : "hide");
    }
    void Close() override {
        mShown = false;
        mCalls.push_back("close");
    }

private:
    std::vector<std::string>& mCalls;
    bool mShown = false;
};

class OscWindowParts : public IControllerParts {
public:
    std::unique_ptr<IToolWindow> CreateToolWindow(ToolWindowKind kind, TTessorn&) override {
        if (kind != kOscWindow) return nullptr;
        return std::make_unique<RecordingWindow>(calls);
    }
    std::unique_ptr<IRecentFiles> CreateRecentFiles() override { return nullptr; }
    std::vector<std::string> calls;
};

TEST(ControllerOscWindow, TheRolesSetTheSyncModeAndTheSlavesResync) {
    TTessorn controller;
    // Without an ensemble there is nothing to set.
    controller.SetOscTimeSlave(true);
    ASSERT_TRUE(controller.CreateEnsemble());
    TOSCPortManager& ports = *controller.GetAttachedEnsemble()->GetOSCPortManager();
    struct Case {
        void (TTessorn::*set)(bool);
        int32_t mode;
        bool resync;
    };
    const Case cases[] = {{&TTessorn::SetOscRealtimeMaster, 3, false},
                          {&TTessorn::SetOscTimeMaster, 1, false},
                          {&TTessorn::SetOscTimeSlave, 2, true},
                          {&TTessorn::SetOscRealtimeSlave, 4, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ports.mResync.store(false);
        (controller.*c.set)(true);
        EXPECT_EQ(ports.mNetworkSync, c.mode);
        EXPECT_EQ(ports.mResync.load(), c.resync);
        ports.mResync.store(false);
        (controller.*c.set)(false);
        EXPECT_EQ(ports.mNetworkSync, 0);
        EXPECT_FALSE(ports.mResync.load());
    }
}

TEST(ControllerOscWindow, TheCommandClosesTheWindowAndShowsItAgain) {
    TTessorn controller;
    OscWindowParts parts;
    controller.SetControllerParts(&parts);
    // Before the windows exist the command does nothing.
    int32_t value = 0;
    EXPECT_TRUE(controller.HandleCommand(kOscSettingsCommand, 0, &value));
    EXPECT_TRUE(parts.calls.empty());
    controller.CreateToolWindows();
    parts.calls.clear();
    ASSERT_TRUE(controller.HandleCommand(kOscSettingsCommand, 0, &value));
    EXPECT_EQ(parts.calls, (std::vector<std::string>{"close", "show"}));
    EXPECT_TRUE(controller.GetToolWindow(kOscWindow)->IsShown());
    controller.HideOscWindow();
    EXPECT_FALSE(controller.GetToolWindow(kOscWindow)->IsShown());
    controller.SetControllerParts(nullptr);
}

} // namespace ttessorn_osc_test
