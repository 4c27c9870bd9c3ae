// ImpKSA: the audio bridge bound to the device library. It owns its device interface, matches the
// device's buffers with the instrument's channels through the interface's routing table and keeps
// the driver types the setup may offer.
#pragma once

#include "ImpBase.h"
#include "InterfaceKSA.h"

namespace QX::AB {

inline constexpr int kDriverTypes = 10;

class ImpKSA : public ImpBase {
public:
    // With a null interface the bridge makes its own.
    explicit ImpKSA(InterfaceKSA* deviceInterface = nullptr);
    ~ImpKSA() override;

    void close() override;
    float* const* routeOutputs(float* const* buffers, int count) override;
    float* const* routeInputs(float* const* buffers, int count) override;

    // Starts the device library and the MIDI device (the value is the device library's start flag).
    bool activate(std::int32_t systemHandle);
    bool loadDeviceSettings() { return mpInterfaceKSA->loadSettings(); }
    // Runs the "Audio Setup" dialog over the parent window (null: none) with the page tabs shown or
    // not and the title (null: "Audio Setup"): 1 after OK, 0 after Cancel or when it could not open
    // (always 0 on the host, which has no dialogs).
    int showSetupDialog(void* parent, bool showTabs, const char* title);
    InterfaceKSA* getInterfaceKSA() const { return mpInterfaceKSA; }

    // Driver types 0..9 the setup offers; other types are never offered.
    void setDriverTypeEnabled(std::int32_t type, bool enabled);
    bool isDriverTypeEnabled(std::int32_t type) const;

private:
    float* const* route(float* const* buffers, int count, int direction, int channels, float** target);

    InterfaceKSA* mpInterfaceKSA;
    bool mDriverTypeEnabled[kDriverTypes];
};

} // namespace QX::AB
