// TTessorn: the main controller as the module model sees it. The model calls it for the audio
// device's channels and to report renamed ports; the operations here do what the controller does
// without a device and without windows (nothing). The application's controller derives from it.
#pragma once

#include <cstdint>

class TInPort;
class TOutPort;

class TTessorn {
public:
    TTessorn() = default;
    TTessorn(const TTessorn&) = delete;
    TTessorn& operator=(const TTessorn&) = delete;
    virtual ~TTessorn() = default;

    // Direction 0 an audio input channel, 1 an output channel; free 1 marks it unused (switched
    // off), 0 in use.
    virtual void CallBridgeDevice(int32_t direction, int32_t channel, int32_t free)
    {
        (void)direction, (void)channel, (void)free;
    }
    // A port got a new name: lists that show port names are refreshed.
    virtual void InPortRenamed(TInPort* port) { (void)port; }
    virtual void OutPortRenamed(TOutPort* port) { (void)port; }
};
