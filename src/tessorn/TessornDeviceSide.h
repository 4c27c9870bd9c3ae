// The controller's view of the audio bridge's device interface: ports, routing, the MIDI ports
// switched on, the stored device settings, and the modal "Audio Setup" dialog, which goes through a
// seam that tests (and starts without a screen) answer in its place.
#pragma once

#include "ControllerParts.h"

#include <functional>

namespace QX::AB {
class ImpKSA;
}

class TessornDeviceSide : public IDeviceSide {
public:
    // Over the bridge; the dialog is owned by the window (null: none).
    explicit TessornDeviceSide(QX::AB::ImpKSA& bridge, void* parentWindow = nullptr)
        : mBridge(bridge), mpParent(parentWindow) {}
    void SetParentWindow(void* parentWindow) { mpParent = parentWindow; }

    bool LoadDeviceSettings() override;
    void ShowSetupDialog() override;
    int32_t AudioPortCount(int direction) const override;
    int32_t RoutedDeviceChannel(int direction, int32_t channel) const override;
    int32_t MidiPortCount(int direction) const override;
    std::string MidiPortName(int direction, int32_t port) const override;
    bool IsMidiPortEnabled(int direction, int32_t port) const override;
    void SetChannelActive(int direction, int32_t channel, bool active) override;

    // Replaces the dialog by the function (empty: the dialog itself); answers the one before.
    using SetupDialogSeam = std::function<void()>;
    static SetupDialogSeam SetSetupDialogSeam(SetupDialogSeam seam);

private:
    QX::AB::ImpKSA& mBridge;
    void* mpParent;
};
