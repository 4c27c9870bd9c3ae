// Plays a small ensemble through the first MME device while OSC runs on a port, the way the program
// plays one: the main controller with its audio bridge, the ensemble's audio controller behind the
// device, and the user-interface timer ticking. An OSC Receive module, learnt at "/pitch", drives
// the pitch of a sawtooth whose output goes to both channels of the Audio Out; an OSC peer that
// sends "/pitch" a float moves the tone.
//   tessorn_osc_play SECONDS PORT
// Prints the device, the OSC port and "playing" once the device runs. Exit code 0 when it played,
// 77 when the machine has no MME device, 1 on a failure.
#include "Common/Init_GP.h"
#include "Common/Message_GP.h"
#include "KSA.h"
#include "OscCommands.h"
#include "System/Registry_GP.h"
#include "TAudioIO.h"
#include "TEnsCom.h"
#include "TEnsemble.h"
#include "TInPort.h"
#include "TOSCPortManager.h"
#include "TSModul.h"
#include "TTessorn.h"
#include "TessornAudioBridge.h"
#include "UndoManager.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

int printMessage(const char* text, const char*, int, int) {
    std::printf("message: %s\n", text);
    std::fflush(stdout);
    return QX::GP::kResultOk;
}

// The name of the first MME device, or an empty text.
std::string FirstMmeDevice() {
    using namespace QX::KSA;
    if (init(0x10001, 0) != 0) return {};
    std::int32_t size = 0, settable = 0;
    getPropertyInfo("AudioDeviceList", &size, &settable);
    std::vector<std::int32_t> ids(static_cast<std::size_t>(size / 4));
    if (!ids.empty()) getProperty("AudioDeviceList", ids.data(), &size);
    std::string found;
    for (std::int32_t id : ids) {
        KSADeviceDescription d{};
        std::int32_t dsize = sizeof d;
        if (getDeviceProperty("DeviceDescription", id, &d, &dsize) == 0 && d.driverType == kKSADriverMme) {
            char name[64] = {};
            std::int32_t nsize = sizeof name;
            getDeviceProperty("DeviceName", id, name, &nsize);
            found = name;
            break;
        }
    }
    QX::KSA::exit();
    return found;
}

TSModul* Make(TSModul* structure, int type) {
    TSModul* module = structure->CreateModule(type);
    return module != nullptr ? structure->InsertIntoParent(module) : nullptr;
}

bool Connect(TSModul* from, int output, TSModul* to, int input) {
    return to->mppInPort[input]->ConnectFrom(from->mppOutPort[output]) == 0;
}

constexpr int kSawtooth = 170; // inputs P (pitch) and A (amplitude)

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: tessorn_osc_play SECONDS PORT\n");
        return 1;
    }
    const int seconds = std::atoi(argv[1]);
    const int port = std::atoi(argv[2]);
    QX::GP::init(QX::GP::kLibraryVersion, QX::GP::kLibraryBuild);
    QX::GP::setMessageSink(printMessage);
    const std::string device = FirstMmeDevice();
    if (device.empty()) {
        std::printf("no mme device\n");
        return 77;
    }
    std::printf("device %s\n", device.c_str());

    auto owned = std::make_unique<TTessorn>();
    if (!owned->CreateEnsemble()) return 1;
    TEnsemble* ensemble = owned->GetAttachedEnsemble();
    TAudioIO& audio = TAudioIO::AttachNew(*ensemble);
    auto bridge = std::make_unique<TessornAudioBridge>(std::move(owned), audio);
    TTessorn* controller = bridge->controller();

    // The device and its two outputs, stored as the audio setup stores them.
    std::unique_ptr<QX::GP::Registry> store = QX::GP::Registry::createStore("TessornOscPlay");
    QX::AB::InterfaceKSA* ksa = bridge->getInterfaceKSA();
    ksa->setSettingsStore(store.get());
    store->writeString(ksa->settingName("AudioDevice").c_str(), device.c_str(), false);
    store->writeInt(ksa->settingName("OutputChannel 0").c_str(), 0, false);
    store->writeInt(ksa->settingName("OutputChannel 1").c_str(), 1, false);

    // OSC Receive -> sawtooth pitch; a fader at half scale -> its amplitude; the sawtooth -> both
    // channels of the Audio Out.
    TSModul* top = ensemble->mpTopModule;
    TSModul* receive = Make(top, MT_OscReceive);
    TSModul* saw = Make(top, kSawtooth);
    TSModul* level = Make(top, MT_Fader);
    TSModul* out = Make(top, MT_AudioOut);
    if (receive == nullptr || saw == nullptr || level == nullptr || out == nullptr) return 1;
    level->SetRangeMin(0.0f);
    level->SetRangeMax(1.0f);
    level->SetNumSteps(127);
    level->SetControlStep(64, false, false);
    if (!Connect(receive, 0, saw, 0) || !Connect(level, 0, saw, 1) || !Connect(saw, 0, out, 0) ||
        !Connect(saw, 0, out, 1))
        return 1;
    ensemble->GetUndoManager().Execute(std::make_unique<ConnectOscSourceCommand>(receive, TStr("/pitch")));
    ensemble->UpdateProcessing();

    if (!bridge->open(0)) {
        std::printf("the device did not open\n");
        return 1;
    }
    TOSCPortManager* ports = ensemble->GetOSCPortManager();
    ports->setLocalPort(port);
    controller->StartAudio();
    if (!ensemble->GetEnsCom()->StartOsc()) {
        std::printf("OSC did not start on port %d\n", port);
        bridge->close();
        return 1;
    }
    std::printf("osc port %d\n", ports->getLocalPort());
    std::printf("playing\n");
    std::fflush(stdout);
    // The user-interface timer, as the program's window runs it.
    const DWORD end = GetTickCount() + static_cast<DWORD>(seconds) * 1000;
    while (static_cast<LONG>(end - GetTickCount()) > 0) {
        ensemble->OnTimer();
        Sleep(10);
    }
    const bool running = controller->IsAudioRunning();
    ensemble->GetEnsCom()->StopOsc();
    controller->StopAudio();
    bridge->close();
    bridge.reset();
    QX::GP::exit();
    std::printf("done (audio %s)\n", running ? "running" : "stopped");
    return running ? 0 : 1;
}
