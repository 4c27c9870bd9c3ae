// A controller with its ensemble and audio controller, a settings store of its own for the run, and
// parts and a device side that record what the controller asks of them.
#pragma once

#include "ControllerParts.h"
#include "Settings.h"
#include "System/Registry_GP.h"
#include "TAudioIO.h"
#include "TEnsemble.h"
#include "TTessorn.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ctltest {

// A tool window of the interface that logs what it is asked.
template <class Interface> struct LoggedWindow : Interface {
    // The log is borrowed, not owned: FakeParts hands in the address of its own vector, so a
    // window must not outlive the parts object that made it.
    LoggedWindow(ToolWindowKind k, std::vector<std::string>* l) : kind(k), log(l) {}
    bool IsShown() const override { return open; }
    // Every call is logged, even one that leaves the state as it was, so two calls of Show(true)
    // give two "show" entries. The number after the word is the window's kind.
    void Show(bool show) override {
        open = show;
        log->push_back((show ? "show " : "hide ") + std::to_string(kind));
    }
    // Only logs. `open` stays as the last Show left it, so IsShown can still answer true after a
    // Close.
    void Close() override { log->push_back("close " + std::to_string(kind)); }
    ToolWindowKind kind;
    std::vector<std::string>* log;
    bool open = false;
};

// Like the real toolbox, showing or hiding it writes "ShowToolbar".
struct FakeToolbox : LoggedWindow<IToolboxWindow> {
    using LoggedWindow::LoggedWindow;
    // The base is named in full because a plain Show here would call this override again without
    // end. The log entry comes first, then the setting as 1 or 0.
    void Show(bool show) override {
        LoggedWindow::Show(show);
        SetSettingInt(TStr("ShowToolbar"), show ? 1 : 0);
    }
    void UpdateDisplay() override {}
};

// ShowWindow goes through Show, so the log holds the same "show" entry for either call. The module
// and port notifications leave no trace.
struct FakeBrowser : LoggedWindow<IBrowserWindow> {
    using LoggedWindow::LoggedWindow;
    void ShowWindow() override { Show(true); }
    void ModuleSelected(TSModul*) override {}
    void ModuleDeselected(TSModul*) override {}
    void ModuleRenamed(TSModul*) override {}
    void StructureChanged(TSModul*) override {}
    void InPortRenamed(TInPort*) override {}
    void OutPortRenamed(TOutPort*) override {}
};

struct FakeSnapshots : LoggedWindow<ISnapshotWindow> {
    using LoggedWindow::LoggedWindow;
    // The argument is dropped: the log tells that the window was shown, not for which value.
    void ShowWindow(int32_t) override { Show(true); }
    TInstr* GetInstrument() const override { return nullptr; }
    void SetInstrument(TInstr*) override {}
    void Update(int32_t) override {}
    void MarkDirty(int32_t) override {}
};

struct FakeProperties : LoggedWindow<IPropertiesWindow> {
    using LoggedWindow::LoggedWindow;
    TSModul* GetObject() const override { return object; }
    // Keeps the plain pointer without owning or logging it; a test reads it back through GetObject
    // or the field.
    void SetObject(TSModul* m) override { object = m; }
    void Reload() override {}
    bool WasCleared() const override { return false; }
    void ResetCleared() override {}
    void SetValue(int32_t) override {}
    TSModul* object = nullptr;
};

struct FakeMapEditor : LoggedWindow<IMapEditorWindow> {
    using LoggedWindow::LoggedWindow;
    // The entry carries the window's kind, not the module, and is written for null too. Which
    // module was set is read from `module`.
    void SetModule(TSModul* m) override {
        module = m;
        log->push_back("module " + std::to_string(kind));
    }
    void SetSelection(int32_t) override {}
    TAudioFileMap* GetMap() const override { return nullptr; }
    void MapSelectionChanged() override {}
    TSModul* module = nullptr;
};

struct FakeRecent : IRecentFiles {
    explicit FakeRecent(std::vector<std::string>* l) : log(l) {}
    // The pointer is only compared with null, never followed, which is why the fixture can pass
    // the address of an int as its menu bar.
    void AttachToMenu(void* menuBar) override {
        log->push_back(menuBar != nullptr ? "attach bar" : "attach none");
    }
    void DetachFromMenu() override { log->push_back("detach"); }
    void Add(const QX::GP::FileName&) override {}
    const QX::GP::FileName* Entry(int32_t) const override { return nullptr; }
    std::vector<std::string>* log;
};

struct FakeParts : IControllerParts {
    // The caller owns the returned window; `windows` and `mapEditor` keep plain pointers to it for
    // the tests. Nothing here clears them, so they may be used only while the controller still
    // holds the window.
    std::unique_ptr<IToolWindow> CreateToolWindow(ToolWindowKind kind, TTessorn&) override {
        log.push_back("create " + std::to_string(kind));
        std::unique_ptr<IToolWindow> window;
        // The five kinds named here get a fake that implements their own interface. Any other kind
        // gets the plain logged window, which has no more than the common calls.
        switch (kind) {
        case kToolbox:
            window = std::make_unique<FakeToolbox>(kind, &log);
            break;
        case kBrowserWindow:
            window = std::make_unique<FakeBrowser>(kind, &log);
            break;
        case kSnapshotWindow:
            window = std::make_unique<FakeSnapshots>(kind, &log);
            break;
        case kPropertiesWindow:
            window = std::make_unique<FakeProperties>(kind, &log);
            break;
        case kMapEditorWindow: {
            auto editor = std::make_unique<FakeMapEditor>(kind, &log);
            // Taken before the move, which leaves `editor` empty. The typed pointer lets a test
            // read the fake's `module` without a cast.
            mapEditor = editor.get();
            window = std::move(editor);
            break;
        }
        default:
            window = std::make_unique<LoggedWindow<IToolWindow>>(kind, &log);
            break;
        }
        // A second window of the same kind replaces the first one's entry.
        windows[kind] = window.get();
        return window;
    }
    // Shares the log with the windows, so a test can check the order of calls across both.
    std::unique_ptr<IRecentFiles> CreateRecentFiles() override { return std::make_unique<FakeRecent>(&log); }
    // Binding a key again replaces its command; the map shows the last binding, not how many there
    // were.
    void BindShortcut(uint32_t key, int32_t command) override { shortcuts[key] = command; }
    std::vector<std::string> log;
    std::map<int, IToolWindow*> windows;
    FakeMapEditor* mapEditor = nullptr;
    std::map<uint32_t, int32_t> shortcuts;
};

struct FakeDevice : IDeviceSide {
    // A test sets `opens` to false before the call to play a device that fails to load.
    bool LoadDeviceSettings() override { return opens; }
    void ShowSetupDialog() override { ++dialogs; }
    // `direction` indexes arrays of two here and below, so it must be 0 or 1; SetChannelActive
    // logs 0 as "in" and 1 as "out".
    int32_t AudioPortCount(int direction) const override { return audioPorts[direction]; }
    // An unrouted channel answers -1. With routing[1] = {{3, 5}}, output channel 3 answers 5 and
    // channel 4 answers -1.
    int32_t RoutedDeviceChannel(int direction, int32_t channel) const override {
        auto it = routing[direction].find(channel);
        return it == routing[direction].end() ? -1 : it->second;
    }
    int32_t MidiPortCount(int direction) const override {
        return static_cast<int32_t>(midiNames[direction].size());
    }
    // `port` must be below MidiPortCount for the same direction; the index is not checked.
    std::string MidiPortName(int direction, int32_t port) const override {
        return midiNames[direction][static_cast<size_t>(port)];
    }
    // Only the presence of a key counts, not its bool: an entry {2, false} disables port 2 as
    // well. Ports from 32 up are off whatever the map holds.
    bool IsMidiPortEnabled(int direction, int32_t port) const override {
        return port < 32 && !disabled[direction].count(port);
    }
    void SetChannelActive(int direction, int32_t channel, bool active) override {
        // Switching input 3 on gives "in 3+", switching output 0 off gives "out 0-".
        channelCalls.push_back((direction ? "out " : "in ") + std::to_string(channel) + (active ? "+" : "-"));
    }
    bool opens = true;
    int dialogs = 0;
    int32_t audioPorts[2] = {0, 0};
    std::map<int32_t, int32_t> routing[2];
    std::vector<std::string> midiNames[2];
    std::map<int32_t, bool> disabled[2];
    std::vector<std::string> channelCalls;
};

class BatchController : public TTessorn {
public:
    // Read afresh at each call, so a test can change `batch` between two steps.
    bool IsBatchMode() const override { return batch; }
    bool batch = false;
};

// The settings the controller reads and writes, removed from both scopes of the run's store.
inline const char* const kControllerSettings[] = {"ShowHints",
                                                  "GlobalEventLoopDisabled",
                                                  "OscWasRunning",
                                                  "ExternalSync",
                                                  "MasterSync",
                                                  "LastEnsPath",
                                                  "ShowToolbar",
                                                  "Tool Windows Restore Window Settings",
                                                  "Browser Restore Window Settings",
                                                  "MainWindowShowMode",
                                                  "MainWindowPos",
                                                  "MainWindowSize"};

class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A store that already exists is used and left in place; only one created here is
        // destroyed in TearDown.
        ownStore = QX::GP::Registry::instance() == nullptr;
        if (ownStore) {
            ASSERT_TRUE(QX::GP::Registry::create("Tessorn 4 Controller Settings Test", "Tsn4"));
        }
        // Values left by an earlier test or run would otherwise be read as this test's settings.
        // The flag picks the scope: false the user's, true the machine's.
        for (const char* name : kControllerSettings) {
            Store().deleteValue(name, false);
            Store().deleteValue(name, true);
        }
        // The ensemble has to exist before the audio controller can be attached to it, and the
        // null check guards the dereference that follows.
        ASSERT_TRUE(controller.CreateEnsemble());
        ensemble = controller.GetAttachedEnsemble();
        ASSERT_NE(ensemble, nullptr);
        audio = &TAudioIO::AttachNew(*ensemble);
        controller.SetControllerParts(&parts);
        controller.SetDeviceSide(&device);
        controller.SetMenuBar(&menuBarStandIn);
    }
    void TearDown() override {
        // Exit runs before the settings are deleted, so that whatever it writes is removed too.
        // The store goes last because the deletions need it.
        controller.Exit();
        for (const char* name : kControllerSettings) {
            Store().deleteValue(name, false);
            Store().deleteValue(name, true);
        }
        if (ownStore) QX::GP::Registry::destroy();
    }
    static QX::GP::Registry& Store() { return *QX::GP::Registry::instance(); }
    static std::string StoredText(const char* name) {
        std::string value;
        // "(absent)" tells a missing value from a stored empty text. Only the user's scope is
        // read.
        return Store().readString(name, "", &value, QX::GP::kScopeUser) ? value : "(absent)";
    }
    static int StoredInt(const char* name) {
        // -99 stands for a missing value, so a test should not store that number itself.
        int value = -99;
        Store().readInt(name, -99, &value, QX::GP::kScopeUser);
        return value;
    }

    bool ownStore = false;
    FakeParts parts;
    FakeDevice device;
    int menuBarStandIn = 0;
    BatchController controller;
    TEnsemble* ensemble = nullptr;
    TAudioIO* audio = nullptr;
};

} // namespace ctltest
