// What the main controller holds of the program around it, as the model sees it: its tool windows,
// the recent-ensemble list on the menu bar, and the device side of the audio bridge (audio and MIDI
// ports, routing, the stored device settings and the "Audio Setup" dialog). The program hands the
// controller a factory of the windows and the list, and the device side; without them (batch jobs,
// most tests) the controller runs without windows and without a device.
#pragma once

#include "ControllerWindows.h"

#include <cstdint>
#include <memory>
#include <string>

class TTessorn;
namespace QX::GP {
class FileName;
}
namespace QX::UIA {
class MenuItems;
}

// The kinds of tool window, in the order the controller makes them. The window of a kind implements
// its interface of ControllerWindows.h: the toolbox IToolboxWindow, the browser IBrowserWindow, the
// snapshot window ISnapshotWindow, the properties window IPropertiesWindow, the map editor
// IMapEditorWindow; the player, recorder and OSC windows IToolWindow alone.
enum ToolWindowKind : int {
    kToolbox,
    kPlayerWindow,
    kRecorderWindow,
    kOscWindow,
    kBrowserWindow,
    kSnapshotWindow,
    kPropertiesWindow,
    kMapEditorWindow,
    kToolWindowCount
};

// The recent-ensemble list as the controller keeps it from start to exit.
class IRecentFiles {
public:
    virtual ~IRecentFiles() = default;
    // Finds its menu below the menu bar (an opaque menu handle; null: none) and loads the list.
    virtual void AttachToMenu(void* menuBar) = 0;
    // Forgets the menu and writes the list to the settings.
    virtual void DetachFromMenu() = 0;
    // The file becomes the newest entry (moved there when listed).
    virtual void Add(const QX::GP::FileName& file) = 0;
    // Entry index (0 newest); null without one.
    virtual const QX::GP::FileName* Entry(int32_t index) const = 0;
    // A popup menu is about to open (event 1202): when it is the list's menu, its items are brought
    // in line with the entries and the answer is true.
    virtual bool RebuildMenuOf(QX::UIA::MenuItems* popup) {
        (void)popup;
        return false;
    }
};

class IControllerParts {
public:
    virtual ~IControllerParts() = default;
    // The window of the kind over the controller, hidden (null: none of that kind).
    virtual std::unique_ptr<IToolWindow> CreateToolWindow(ToolWindowKind kind, TTessorn& controller) = 0;
    virtual std::unique_ptr<IRecentFiles> CreateRecentFiles() = 0;
    // The application turns the key (a shortcut word) into the command.
    virtual void BindShortcut(uint32_t key, int32_t command) { (void)key, (void)command; }
    // The preferences dialog over the controller, modal over its main window; returns when it has
    // closed.
    virtual void RunPreferences(TTessorn& controller) { (void)controller; }
    // The modal about box over the controller's main window.
    virtual void RunAboutBox(TTessorn& controller) { (void)controller; }
    // The modal "Batch Processing" dialog over the main window (nothing where the program has none).
    virtual void RunBatchDialog(TTessorn& controller) { (void)controller; }
};

// The bridge's device side. Directions: 0 input, 1 output.
class IDeviceSide {
public:
    virtual ~IDeviceSide() = default;
    // Opens and starts the stored devices with their stored settings; false when none opens.
    virtual bool LoadDeviceSettings() = 0;
    // The modal "Audio Setup" dialog over the main window.
    virtual void ShowSetupDialog() = 0;
    // Ports of the open audio device (0 without one).
    virtual int32_t AudioPortCount(int direction) const = 0;
    // The device channel routed to instrument channel 0..31 of the direction; -1: none.
    virtual int32_t RoutedDeviceChannel(int direction, int32_t channel) const = 0;
    // Ports of the open MIDI device (0 without one), their names and enabled flags (set in the
    // dialog's MIDI page; only the first 32 have one).
    virtual int32_t MidiPortCount(int direction) const = 0;
    virtual std::string MidiPortName(int direction, int32_t port) const = 0;
    virtual bool IsMidiPortEnabled(int direction, int32_t port) const = 0;
    // Marks an instrument channel of the direction active or not (nothing without an open device).
    virtual void SetChannelActive(int direction, int32_t channel, bool active) = 0;
};
