// The program's MIDI output, built as the program builds it: its controller inside its audio bridge,
// the device side, the start from the stored settings, and the device library with the Windows
// MIDI device over the driver double (and an audio device of the bridge's tests). What a MIDI Out
// module, a panel control sending to MIDI and the engine's clock send reaches the driver.
#include "TessornAudioBridge.h"
#include "TessornController.h"
#include "TessornDeviceSide.h"

#include "BridgeTestSupport_test.h"
#include "ControllerFakes_test.h"
#include "InstrMidiCommands.h"
#include "KSAudioEngine.h"
#include "MenuCommandId.h"
#include "MessageRecorder.h"
#include "ModTestSupport_test.h"
#include "ModuleTypeId.h"
#include "TAudioIO.h"
#include "TEnsemble.h"
#include "TInstr.h"
#include "TSModul.h"
#include "TSrcVar.h"
#include "drivers/WinMidi/FakeMidiSystem_test.h"
#include "drivers/WinMidi/WinMidi.h"

#include "Events_UIA.h"
#include "System/Registry_GP.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

QX::KSA::FakeMidiSystem* gMidiSystem = nullptr;
abtest::TestAudioDevice* gAudioDevice = nullptr;

// The devices as the machine's registration orders them: the MIDI device, then the audio device.
void RegisterDevices(QX::KSA::KSAudioEngine& engine) {
    engine.addDevice(new QX::KSA::WinMidi(*gMidiSystem), QX::KSA::DeviceRole::Midi);
    gAudioDevice = new abtest::TestAudioDevice("Test Device", 3, 2, 2);
    engine.addDevice(gAudioDevice, QX::KSA::DeviceRole::DirectSound);
}

constexpr int kBlock = 441; // 10 ms at 44100 Hz

class ProgramMidiOut : public ::testing::Test {
protected:
    void SetUp() override {
        ownRegistry = QX::GP::Registry::instance() == nullptr;
        if (ownRegistry) {
            ASSERT_TRUE(QX::GP::Registry::create("Tessorn 4 Controller Settings Test", "Tsn4"));
        }
        ClearControllerSettings();
        tessorn::testing::clearRecordedMessages();
        gMidiSystem = &midi;
        before = QX::KSA::setDeviceRegistrar(RegisterDevices);

        // The start of the program: the controller and its ensemble, the engine, the bridge that
        // owns the controller, the device side; the bridge starts the device library, then the
        // controller restores its settings and opens the stored devices.
        auto owned = std::make_unique<TessornController>();
        ASSERT_TRUE(owned->CreateEnsemble());
        TAudioIO& audio = TAudioIO::AttachNew(*owned->GetAttachedEnsemble());
        controller = owned.get();
        bridge = std::make_unique<TessornAudioBridge>(std::move(owned), audio);
        side = std::make_unique<TessornDeviceSide>(*bridge);
        controller->SetControllerParts(&parts);
        controller->SetDeviceSide(side.get());
        controller->SetMenuBar(&menuBarStandIn);
        QX::AB::InterfaceKSA* ksa = bridge->getInterfaceKSA();
        ksa->setSettingsStore(store.get());
        StoreText("AudioDevice", "Test Device");
        StoreInt("OutputChannel 0", 0);
        StoreInt("OutputChannel 1", 1);
        StoreInt("MidiInPort 0", 1);
        StoreInt("MidiOutPort 0", 1);
        ASSERT_TRUE(bridge->activate(0));
        ASSERT_TRUE(controller->RestoreFromSettings());
        ASSERT_TRUE(controller->IsAudioRunning());
        ASSERT_NE(midi.sink, nullptr) << "the stored MIDI input is open";
        ASSERT_NE(gAudioDevice, nullptr);
    }
    void TearDown() override {
        if (controller != nullptr) controller->Exit();
        side.reset();
        bridge.reset();
        QX::KSA::exit();
        QX::KSA::setDeviceRegistrar(before);
        gMidiSystem = nullptr;
        gAudioDevice = nullptr;
        ClearControllerSettings();
        if (ownRegistry) QX::GP::Registry::destroy();
    }
    static void ClearControllerSettings() {
        for (const char* name : ctltest::kControllerSettings) {
            QX::GP::Registry::instance()->deleteValue(name, false);
            QX::GP::Registry::instance()->deleteValue(name, true);
        }
    }
    void StoreInt(const char* name, int value) {
        store->writeInt(bridge->getInterfaceKSA()->settingName(name).c_str(), value, false);
    }
    void StoreText(const char* name, const char* value) {
        store->writeString(bridge->getInterfaceKSA()->settingName(name).c_str(), value, false);
    }
    // A module of the type in the structure, through the Insert Module command.
    TSModul* Insert(TSModul* structure, int type) {
        const int32_t before = structure->mNumChildren;
        controller->InsertModule(type, structure, 0);
        EXPECT_EQ(structure->mNumChildren, before + 1) << "type " << type;
        return structure->mNumChildren > before ? structure->mppChild[structure->mNumChildren - 1] : nullptr;
    }
    int32_t Command(int32_t id) {
        QX::UIA::CommandEvent event{id};
        return controller->HandleCommandState(QX::UIA::kEventCommand, &event);
    }
    // One device block; its time is its end, 10 ms after the last one.
    void RunBlock() {
        blockEndMs += 10;
        gAudioDevice->run(kBlock, blockEndMs);
    }
    // A message arriving at the open MIDI input, stamped now.
    void PlayIn(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
        midi.sink->onMidiIn(QX::KSA::MidiInMessage::Data,
                            status | std::uint32_t{data1} << 8 | std::uint32_t{data2} << 16, 0, nullptr);
    }

    bool ownRegistry = false;
    QX::KSA::FakeMidiSystem midi; // the clock of the driver stands at 5000 ms
    std::uint64_t blockEndMs = 5000;
    QX::KSA::DeviceRegistrar before = nullptr;
    std::unique_ptr<QX::GP::Registry> store = abtest::TestStore();
    ctltest::FakeParts parts;
    int menuBarStandIn = 0;
    TessornController* controller = nullptr;
    std::unique_ptr<TessornAudioBridge> bridge;
    std::unique_ptr<TessornDeviceSide> side;
};

// A note played into the MIDI input goes through a Note module (MIDI Out) to the output port; a
// fader that sends its panel values to MIDI sends its controller when the panel moves it; MIDI
// clock out with the clock started sends start and clock ticks. The driver receives them in that
// order, on the stored output port.
TEST_F(ProgramMidiOut, AMidiOutNoteAPanelControllerAndTheClockReachTheDriverInOrder) {
    TEnsemble* ensemble = controller->GetAttachedEnsemble();
    TSModul* top = ensemble->mpTopModule;
    ASSERT_NE(top, nullptr);
    ASSERT_NE(top->mpInstr, nullptr);
    TSModul* pitch = Insert(top, MT_NotePitch);
    TSModul* gate = Insert(top, MT_Gate);
    TSModul* noteOut = Insert(top, MT_NoteOut);
    TSModul* fader = Insert(top, MT_Fader);
    ASSERT_FALSE(HasFailure());
    modtest::WireThroughHistory(*ensemble, pitch, 0, noteOut, 0);
    modtest::WireThroughHistory(*ensemble, gate, 0, noteOut, 1);
    SubmitSetPanelToMidi(top->mpInstr, 1);
    ASSERT_TRUE(fader->mFlags1 & TSModul::kF1PanelToMidi);
    const int controllerNumber = fader->mpSrcVar->mMidiController;
    // A MIDI Out module only plays while it is switched always active (its properties' status).
    noteOut->SetAlwaysActive(1);
    ensemble->OnTimer(); // the ensemble's timer lays out the processing of the new modules

    PlayIn(0x90, 60, 100);
    RunBlock();
    ASSERT_EQ(midi.waitForSent(1).size(), 1u);
    fader->SetControlStep(100, false, false);
    ASSERT_EQ(Command(kCmdMidiClockOut), 1);
    ASSERT_EQ(Command(kCmdClockStop), 1); // rewound: the start is a start, not a continue
    ASSERT_EQ(Command(kCmdClockStart), 1);
    ASSERT_TRUE(controller->IsClockRunning());
    for (int b = 0; b < 5; ++b) // 50 ms: two ticks at 120 BPM
        RunBlock();

    const std::vector<std::uint32_t> sent = midi.waitForSent(5);
    ASSERT_GE(sent.size(), 5u);
    EXPECT_EQ(sent[0], 0x90u | 60u << 8 | 100u << 16) << std::hex << sent[0];
    EXPECT_EQ(sent[1], 0xB0u | std::uint32_t(controllerNumber) << 8 | 100u << 16) << std::hex << sent[1];
    EXPECT_EQ(sent[2], 0xFAu) << std::hex << sent[2];
    for (std::size_t i = 3; i < sent.size(); ++i)
        EXPECT_EQ(sent[i], 0xF8u) << i;
    EXPECT_TRUE(tessorn::testing::recordedMessages().empty());
}

} // namespace
