// The machine's WinMM MIDI calls behind the MIDI ports' interface.
#include "WinMidiSystem.h"

#include <windows.h>
#include <mmsystem.h>

#include <cstring>

#undef midiInGetDevCaps
#undef midiOutGetDevCaps

namespace QX::KSA {

namespace {

// The WinMM header is built inside the native bytes; a larger one would run past their end.
static_assert(sizeof(MIDIHDR) <= sizeof(MidiBuffer::native));

// Prepare, add, unprepare and the done check all go through here, so WinMM sees one header at one
// address for the buffer's whole use.
MIDIHDR* header(MidiBuffer& buffer) {
    return reinterpret_cast<MIDIHDR*>(buffer.native);
}

// Translates WinMM's input callback for the sink that inOpen passed as instance data. The sink
// must therefore outlive the open handle, up to MIM_CLOSE.
void CALLBACK inputCallback(HMIDIIN, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR param2) {
    auto* sink = reinterpret_cast<MidiInSink*>(instance);
    switch (message) {
    case MIM_OPEN:
        sink->onMidiIn(MidiInMessage::Open, 0, 0, nullptr);
        break;
    case MIM_CLOSE:
        sink->onMidiIn(MidiInMessage::Close, 0, 0, nullptr);
        break;
    case MIM_DATA:
        sink->onMidiIn(MidiInMessage::Data, static_cast<std::uint32_t>(param1),
                       static_cast<std::uint32_t>(param2), nullptr);
        break;
    case MIM_LONGDATA: {
        auto* hdr = reinterpret_cast<MIDIHDR*>(param1);
        // dwUser holds the buffer's address, put there by inPrepare, and leads from the driver's
        // header back to our buffer.
        auto* buffer = hdr ? reinterpret_cast<MidiBuffer*>(hdr->dwUser) : nullptr;
        sink->onMidiIn(MidiInMessage::LongData, hdr ? hdr->dwBytesRecorded : 0, 0, buffer);
        break;
    }
    case MIM_LONGERROR:
        sink->onMidiIn(MidiInMessage::LongError, 0, 0, nullptr);
        break;
    default:
        sink->onMidiIn(MidiInMessage::Other, 0, 0, nullptr);
        break;
    }
}

// Serves the input and output capability structures alike. The whole field is copied, so a name
// without a terminator stays without one, and the assertion stops the build if the sizes differ.
template <class Caps> void copyProduct(const Caps& from, MidiDevCaps& to) {
    static_assert(sizeof from.szPname == sizeof to.productName);
    std::memcpy(to.productName, from.szPname, sizeof to.productName);
}

// Forwards each call to WinMM and holds no state of its own; handles travel as void* and are cast
// back here.
class WindowsMidiSystem final : public WinMidiSystem {
public:
    std::uint32_t inputCount() override { return midiInGetNumDevs(); }
    std::uint32_t outputCount() override { return midiOutGetNumDevs(); }
    bool midiInGetDevCaps(std::uint32_t device, MidiDevCaps& caps) override {
        MIDIINCAPSA native{};
        // The A call is named outright because the name field is made of char, whatever the
        // UNICODE setting.
        if (midiInGetDevCapsA(device, &native, sizeof native) != MMSYSERR_NOERROR) return false;
        copyProduct(native, caps);
        return true;
    }
    bool midiOutGetDevCaps(std::uint32_t device, MidiDevCaps& caps) override {
        MIDIOUTCAPSA native{};
        if (midiOutGetDevCapsA(device, &native, sizeof native) != MMSYSERR_NOERROR) return false;
        copyProduct(native, caps);
        return true;
    }
    // MIM_OPEN can reach the sink before this returns, so the sink must be ready beforehand and
    // must not count on the handle yet.
    bool inOpen(Handle* handle, std::uint32_t device, MidiInSink* sink) override {
        HMIDIIN in = nullptr;
        const MMRESULT r = midiInOpen(&in, device, reinterpret_cast<DWORD_PTR>(&inputCallback),
                                      reinterpret_cast<DWORD_PTR>(sink), CALLBACK_FUNCTION);
        *handle = in;
        return r == MMSYSERR_NOERROR;
    }
    void inMessage(Handle handle, std::uint32_t message) override {
        midiInMessage(static_cast<HMIDIIN>(handle), message, 0, 0);
    }
    void inReset(Handle handle) override { midiInReset(static_cast<HMIDIIN>(handle)); }
    bool inStart(Handle handle) override {
        return midiInStart(static_cast<HMIDIIN>(handle)) == MMSYSERR_NOERROR;
    }
    void inStop(Handle handle) override { midiInStop(static_cast<HMIDIIN>(handle)); }
    void inClose(Handle handle) override { midiInClose(static_cast<HMIDIIN>(handle)); }
    // Rebuilds the header from zero, which clears the done flag and byte count of the last use.
    // The buffer must not be in the driver's queue at that moment. It needs to succeed before
    // inAddBuffer, which WinMM refuses for an unprepared header.
    bool inPrepare(Handle handle, MidiBuffer& buffer) override {
        MIDIHDR* hdr = header(buffer);
        std::memset(hdr, 0, sizeof *hdr);
        hdr->lpData = reinterpret_cast<LPSTR>(buffer.data);
        hdr->dwBufferLength = sizeof buffer.data;
        hdr->dwUser = reinterpret_cast<DWORD_PTR>(&buffer);
        return midiInPrepareHeader(static_cast<HMIDIIN>(handle), hdr, sizeof *hdr) == MMSYSERR_NOERROR;
    }
    bool inAddBuffer(Handle handle, MidiBuffer& buffer) override {
        return midiInAddBuffer(static_cast<HMIDIIN>(handle), header(buffer), sizeof(MIDIHDR)) ==
               MMSYSERR_NOERROR;
    }
    void inUnprepare(Handle handle, MidiBuffer& buffer) override {
        midiInUnprepareHeader(static_cast<HMIDIIN>(handle), header(buffer), sizeof(MIDIHDR));
    }
    // A buffer that was never queued has neither flag set and counts as done, so close() does not
    // wait for it. One in the queue has MHDR_INQUEUE without MHDR_DONE and gives false.
    bool bufferDone(MidiBuffer& buffer) override {
        const DWORD flags = header(buffer)->dwFlags;
        return (flags & MHDR_DONE) || !(flags & MHDR_INQUEUE);
    }
    // Opened without a callback: nothing reports back from an output port.
    bool outOpen(Handle* handle, std::uint32_t device) override {
        HMIDIOUT out = nullptr;
        const MMRESULT r = midiOutOpen(&out, device, 0, 0, CALLBACK_NULL);
        *handle = out;
        return r == MMSYSERR_NOERROR;
    }
    void outClose(Handle handle) override { midiOutClose(static_cast<HMIDIOUT>(handle)); }
    void outShortMessage(Handle handle, std::uint32_t packed) override {
        midiOutShortMsg(static_cast<HMIDIOUT>(handle), packed);
    }
    // Wraps to 0 after 2^32 ms, about 49.7 days of Windows running time.
    std::uint32_t milliseconds() override { return timeGetTime(); }
};

} // namespace

// One shared instance, constructed on the first call; the language makes that construction
// thread-safe.
WinMidiSystem& windowsMidiSystem() {
    static WindowsMidiSystem system;
    return system;
}

} // namespace QX::KSA
