// The program as the tests run it: a module whose start-up starts the library and attaches a
// recording application, and windows that record the events they receive.
#pragma once

#include "AppModule_UIA.h"
#include "Application_UIA.h"
#include "WindowBase_UIA.h"
#include "WindowImpl_UIA_WIN32.h"

#include <functional>
#include <vector>

namespace uia_test {

using namespace QX::UIA;

struct Recorded {
    int code;
    int32_t a = 0, b = 0, c = 0; // key value, physical key, first press; or the command id
    bool operator==(const Recorded& o) const { return code == o.code && a == o.a && b == o.b && c == o.c; }
};

inline Recorded record(int code, void* data) {
    Recorded r{code};
    if (code == kEventKeyDown || code == kEventKeyUp) {
        auto* e = static_cast<KeyEvent*>(data);
        r.a = e->keyValue;
        r.b = e->physicalKey;
        r.c = code == kEventKeyDown ? e->firstPress : 0;
    } else if (code == kEventCommand) {
        r.a = static_cast<CommandEvent*>(data)->commandId;
    }
    return r;
}

// Records the keyboard and command events that reach the application; answers the exit query.
class RecordingApp : public Application {
public:
    std::vector<Recorded> events;
    std::vector<bool> quitAnswers; // answers of the 10002 queries, in turn; true when exhausted
    int quitQueries = 0;
    bool handleCommands = true;
    int handleEvent(int code, void* data) override {
        if (code == kEventQueryQuit) {
            if (quitQueries < static_cast<int>(quitAnswers.size()))
                *static_cast<bool*>(data) = quitAnswers[quitQueries];
            ++quitQueries;
            return 1;
        }
        if (code >= 1100 && code <= 1299) events.push_back(record(code, data));
        if (code == kEventCommand && static_cast<CommandEvent*>(data)->commandId == kExitCommandId)
            return Application::handleEvent(code, data);
        return code == kEventCommand && handleCommands ? 1 : 0;
    }
};

class TestModule : public AppModule {
public:
    RecordingApp* app = nullptr;
    bool Init() override {
        if (!InitUIA(kUIAVersion, kUIABuild)) return false;
        app = new RecordingApp;
        return setApplication(app);
    }
    void Exit(bool) override {
        deleteApplication();
        app = nullptr;
        ExitUIA();
    }
};

// The window library started with a plain application, for programs whose windows handle their
// own commands.
class PlainAppModule : public AppModule {
public:
    bool Init() override { return InitUIA(kUIAVersion, kUIABuild) && setApplication(new Application); }
    void Exit(bool) override {
        deleteApplication();
        ExitUIA();
    }
};

// The started program for one test: InitAppModule on construction, ShutdownAppModule at the end.
struct StartedProgram {
    TestModule module;
    StartedProgram() {
        module.setInstance(GetModuleHandleA(nullptr));
        started = InitAppModule();
    }
    ~StartedProgram() { ShutdownAppModule(); }
    RecordingApp& app() { return *module.app; }
    bool started = false;
};

// A window that records its events; handles what the test asks it to.
class RecordingWindow : public WindowBase {
public:
    std::vector<Recorded> events;
    std::vector<int> codes;
    bool handleKeys = false;
    bool vetoClose = false;
    std::function<void(int, void*)> onEvent;
    int handleEvent(int code, void* data) override {
        codes.push_back(code);
        if (code >= 1100 && code <= 1299) events.push_back(record(code, data));
        if (onEvent) onEvent(code, data);
        if (code == kEventCloseRequest && vetoClose) {
            static_cast<CloseRequest*>(data)->mayClose = false;
            return 1;
        }
        return handleKeys && (code == kEventKeyDown || code == kEventKeyUp || code == kEventChar) ? 1 : 0;
    }
    // Creates a normal top-level window from the description, as the window kinds do.
    HWND create(const WindowDescription& description, DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE) {
        auto* impl = new WindowImplWin32(this);
        setImpl(impl);
        impl->create(description, kNormalWindow, style, 0, true, nullptr);
        return static_cast<HWND>(getHandle());
    }
};

inline WindowDescription clientDescription(int x, int y, int width, int height) {
    WindowDescription d;
    d.flags = WindowDescription::kSize | WindowDescription::kClientSize | WindowDescription::kPosition;
    d.area = TArea(x, y, x + width, y + height);
    return d;
}

} // namespace uia_test
