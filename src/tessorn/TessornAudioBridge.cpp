/*
 * Connects the device library, the audio engine and the main controller: each device block goes
 * through process to the engine, which calls back here for its MIDI input. The constructor
 * registers the bridge with the controller and the engine; the destructor suspends processing,
 * unhooks the engine and then releases the controller. After releaseController, calls that ask the
 * controller return a fixed answer instead.
 */
#include "TessornAudioBridge.h"

#include "TAudioIO.h"
#include "TEnsemble.h"
#include "TTessorn.h"
#include "TessornOsc.h"

#include <cstdio>

namespace {
// The format needs exactly one %d. Channels are counted from 0 but shown from 1, so index 15 reads
// 16.
void channelName(const char* format, int index, std::string& text) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, index + 1);
    text = buffer;
}
} // namespace

// The last initializer reads both mpTessorn and mAudio, so those members must stay declared before
// mEngineOfControllersEnsemble.
TessornAudioBridge::TessornAudioBridge(std::unique_ptr<TTessorn> controller, TAudioIO& audio,
                                       QX::AB::InterfaceKSA* deviceInterface)
    : QX::AB::ImpKSA(deviceInterface), mpTessorn(std::move(controller)), mAudio(audio),
      mEngineOfControllersEnsemble(EngineOfControllersEnsemble()) {
    setResampleAllowed(true);
    setClipOutput(true);
    if (mpTessorn) {
        mpInstrument = std::make_unique<TessornInstrument>(*mpTessorn);
        mpTessorn->SetAudioBridge(this);
        mpTessorn->SetOscNetworkMaker(&MakeOscNetwork);
    }
    mAudio.SetEngineHost(this);
}

TessornAudioBridge::~TessornAudioBridge() {
    // No block may reach the controller while it goes.
    setProcessingSuspended(true);
    // IsEngineAlive comes first because mAudio may refer to a deleted engine. The second test
    // leaves a host that was set later in place.
    if (IsEngineAlive() && mAudio.GetEngineHost() == this) mAudio.SetEngineHost(nullptr);
    releaseController();
}

// Compares the engine's address without using the engine, so it can be called after the engine is
// gone.
bool TessornAudioBridge::EngineOfControllersEnsemble() const {
    const TEnsemble* ensemble = mpTessorn ? mpTessorn->GetAttachedEnsemble() : nullptr;
    return ensemble != nullptr && ensemble->GetEngine() == &mAudio;
}

bool TessornAudioBridge::IsEngineAlive() const {
    return !mEngineOfControllersEnsemble || EngineOfControllersEnsemble();
}

// The instrument refers to the controller and therefore goes before it. A second call finds both
// pointers null and does nothing.
void TessornAudioBridge::releaseController() {
    if (mpTessorn) mpTessorn->SetAudioBridge(nullptr);
    mpInstrument.reset();
    mpTessorn.reset();
}

bool TessornAudioBridge::open(std::int32_t systemHandle) {
    if (!activate(systemHandle)) return false;
    return loadDeviceSettings();
}

void TessornAudioBridge::close() {
    QX::AB::ImpKSA::close();
}

void TessornAudioBridge::process(float* const* inputs, float* const* outputs, int nIn, int nOut, int frames) {
    mAudio.ProcessBlock(inputs, outputs, nIn, nOut, frames);
}

void TessornAudioBridge::inputChannelName(int index, std::string& text) {
    channelName("In Channel %d", index, text);
}

void TessornAudioBridge::outputChannelName(int index, std::string& text) {
    channelName("Out Channel %d", index, text);
}

void TessornAudioBridge::setSampleRate(float rate) {
    if (mpTessorn) mpTessorn->SetSampleRate(rate);
}

bool TessornAudioBridge::CountAudioOverloads(bool overloaded) {
    return mpTessorn && mpTessorn->CountAudioOverloads(overloaded, mAudio.WasRebuiltInBlock());
}

bool TessornAudioBridge::IsOptimizationOn() const {
    return mpTessorn && mpTessorn->GetOptimization() != 0;
}

// Without a controller the answer is true; with one, a group width of 1 means no.
bool TessornAudioBridge::HasSseSupport() const {
    return mpTessorn == nullptr || mpTessorn->GetVoiceGroupWidth() > 1;
}

// Sets nextFrame even when it returns false, and leaves event untouched then. If frame 100 finds
// nothing but 90 is reported as next, the lookup is repeated at 90 and that event is returned.
bool TessornAudioBridge::NextMidiEvent(int frame, EngineMidiEvent& event, int& nextFrame) {
    QX::AB::MidiEvent record;
    std::int32_t next = -1;
    bool found = nextMidiEvent(frame, &record, &next);
    // An event stamped before the frame (the ring out of order) is due now.
    if (!found && next >= 0 && next < frame) found = nextMidiEvent(next, &record, &next);
    nextFrame = next;
    if (!found) return false;
    event.status = record.data.bytes[0];
    event.data1 = record.data.bytes[1];
    event.data2 = record.data.bytes[2];
    event.port = record.port;
    return true;
}

void TessornAudioBridge::SendMidiRealtime(int port, std::uint8_t status) {
    QX::AB::MidiEvent event;
    event.data.bytes[0] = status;
    event.kind = QX::AB::kMidiShort;
    for (int p = 0; p < QX::AB::kMaxChannels; ++p) {
        // Port -1 sends to every port; a port outside the range sends nothing.
        if (port != -1 && p != port) continue;
        event.port = p;
        sendMidiEvent(&event);
    }
}

void TessornAudioBridge::SendMidiOut(const BridgeMidiEvent& message) {
    if (getInterface() == nullptr) return;
    QX::AB::MidiEvent event;
    event.data.bytes[0] = message.status;
    event.data.bytes[1] = message.data1;
    event.data.bytes[2] = message.data2;
    event.port = message.port;
    event.kind = QX::AB::kMidiShort;
    sendMidiEvent(&event);
}
