/*
 * Runs audio and MIDI devices through the KSA library for one bridge. open lists the devices, then
 * loadSettings or the pair selectDevice and startDevice acquires an audio device, registers
 * audioCallback and primes it. Each callback records the block's timing, scans the MIDI ring for
 * clock messages and hands the enabled channels to processBlock. The ring position is shared by
 * the clock scan and readDeviceMidiEvent, so the scan puts it back when done. The routing maps
 * hold a device channel for each instrument channel, with -1 for none, and are saved with the
 * other settings under names that carry the instance number.
 */
#include "InterfaceKSA.h"

#include "ImpBase.h"
#include "KSA.h"
#include "System/Registry_GP.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace QX::AB {

namespace {

// The instance numbers of the interfaces alive: a new interface takes the lowest free one, so a
// bridge made again after the earlier one is gone finds its settings under the same names.
std::mutex gInstanceLock;
std::vector<bool> gInstancesInUse;

// Scans for the first free slot and grows the list only when all are taken: with slots 0 and 2 in
// use and 1 free it returns 1, with 0 to 2 in use it adds slot 3. The lock covers both search and
// marking, so two interfaces made at once can't get the same number.
std::int32_t takeInstance() {
    std::lock_guard<std::mutex> lock(gInstanceLock);
    std::size_t i = 0;
    while (i < gInstancesInUse.size() && gInstancesInUse[i])
        ++i;
    if (i == gInstancesInUse.size()) gInstancesInUse.push_back(false);
    gInstancesInUse[i] = true;
    return static_cast<std::int32_t>(i);
}

// Only clears the mark and leaves the list its size, so the numbers of the other interfaces stay
// valid. A number outside the list is ignored.
void giveBackInstance(std::int32_t instance) {
    std::lock_guard<std::mutex> lock(gInstanceLock);
    if (instance >= 0 && static_cast<std::size_t>(instance) < gInstancesInUse.size())
        gInstancesInUse[static_cast<std::size_t>(instance)] = false;
}
constexpr std::int32_t kPortRecord = KSA::kKSAPortRecordBytes;

// The length of a short message by its status byte; 0 for bytes that start none.
std::int32_t messageLength(std::uint8_t status) {
    // A byte below 0x80 is a data byte, so a message that leans on running status has no length
    // here and sendMidiEvent drops it.
    if (status < 0x80) return 0;
    // Program change (0xC0) and channel pressure (0xD0) carry one data byte, the other channel
    // messages two. The low four bits are the channel: 0xC5 masks to 0xC0 and gives 2, 0x93 masks
    // to 0x90 and gives 3.
    if (status < 0xF0) return (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 2 : 3;
    switch (status) {
    case 0xF1:
    case 0xF3:
        return 2;
    case 0xF2:
        return 3;
    case 0xF6:
    case 0xF8:
    case 0xF9:
    case 0xFA:
    case 0xFB:
    case 0xFC:
    case 0xFE:
    case 0xFF:
        return 1;
    default:
        return 0; // 0xF0, 0xF4, 0xF5, 0xF7, 0xFD
    }
}

// A stored routing entry: a device channel 0..31, else unrouted.
std::int32_t checkedChannel(int value) {
    return value >= 0 && value < kMaxChannels ? value : -1;
}

// The device's full port list (count word and records), empty when it cannot be read.
std::vector<std::uint8_t> readPortList(std::int32_t id) {
    // The size is asked first, then the data is read into a buffer of that size. Less than the
    // 4-byte count word, or more than 1 MiB, counts as unreadable, which bounds the allocation.
    std::int32_t size = 0, settable = 0;
    if (KSA::getDevicePropertyInfo("PortDescription", id, &size, &settable) != 0 || size < 4 ||
        size > (1 << 20))
        return {};
    std::vector<std::uint8_t> list(static_cast<std::size_t>(size));
    std::int32_t got = size;
    if (KSA::getDeviceProperty("PortDescription", id, list.data(), &got) != 0 || got < 4 || got > size)
        return {};
    // The second call may deliver fewer bytes than announced; the list is cut to what arrived so
    // forEachPort doesn't read the zero filling as records.
    list.resize(static_cast<std::size_t>(got));
    return list;
}

// Calls f for each whole record of a port list.
template <class F> void forEachPort(const std::vector<std::uint8_t>& list, F f) {
    if (list.size() < 4) return;
    std::int32_t count = 0;
    std::memcpy(&count, list.data(), 4);
    // The count word is held to the number of whole records that really fit. A list claiming 10
    // ports with bytes for 3 and a half yields 3, and a negative count yields none.
    const std::int32_t fit = static_cast<std::int32_t>((list.size() - 4) / kPortRecord);
    count = std::clamp(count, 0, fit);
    for (std::int32_t i = 0; i < count; ++i) {
        KSA::KSAPortDescription record;
        // Copied out because the records lie at byte offsets in the buffer, and so that the name
        // can be terminated without changing the list.
        std::memcpy(&record, list.data() + 4 + static_cast<std::size_t>(i) * kPortRecord, sizeof record);
        record.name[sizeof record.name - 1] = 0;
        f(record);
    }
}

} // namespace

// resetMaps is needed here because the two channel maps have no initializer of their own; without
// it they would hold indeterminate values until open.
InterfaceKSA::InterfaceKSA(ImpBase* bridge)
    : InterfaceBase(bridge), mInstance(takeInstance()), mpStore(GP::Registry::instance()) {
    resetMaps();
}

// The devices are released first, while the object is still whole for a callback in progress. The
// instance number goes back last, so a new interface can't take over the settings names while this
// one is still shutting down.
InterfaceKSA::~InterfaceKSA() {
    if (mOpened.load(std::memory_order_acquire)) close();
    if (ImpBase* bridge = getBridge()) bridge->clearInterface();
    giveBackInstance(mInstance);
}

void InterfaceKSA::resetMaps() {
    std::fill(std::begin(mInputMap), std::end(mInputMap), -1);
    std::fill(std::begin(mOutputMap), std::end(mOutputMap), -1);
    std::fill(std::begin(mMidiInPorts), std::end(mMidiInPorts), 0);
    std::fill(std::begin(mMidiOutPorts), std::end(mMidiOutPorts), 0);
}

// A channel outside the range reads as disabled, so callers need no range check of their own. The
// index is the instrument's channel; processAudio turns it into a device channel through the maps.
bool InterfaceKSA::isChannelDisabled(int direction, int channel) const {
    if (channel < 0 || channel >= kMaxChannels) return true;
    return direction == 1 ? mOutputDisabled[channel] : mInputDisabled[channel];
}

void InterfaceKSA::setChannelDisabled(int direction, int channel, bool disabled) {
    if (channel < 0 || channel >= kMaxChannels) return;
    (direction == 1 ? mOutputDisabled : mInputDisabled)[channel] = disabled;
}

// The order matters: the -1 test keeps the library from being asked about no device, and the base
// class has its say only once the device is both acquired and primed.
bool InterfaceKSA::isActive() const {
    return mAudioDevice != -1 && KSA::isAcquired(mAudioDevice) == 1 && KSA::isPrimed(mAudioDevice) == 1 &&
           InterfaceBase::isActive();
}

// --- Opening

std::int32_t InterfaceKSA::fillDeviceList(const char* property, std::vector<std::int32_t>& list) {
    list.clear();
    std::int32_t size = 0, settable = 0;
    std::int32_t result = KSA::getPropertyInfo(property, &size, &settable);
    if (result != 0) return result;
    if (size <= 0) return KSA::kKSANoPosition;
    // Caps the request at 4096 ids, 16384 bytes, whatever size the library reports.
    size = std::min(size, 4 * 4096);
    std::vector<std::int32_t> ids(static_cast<std::size_t>(size / 4));
    std::int32_t got = size;
    result = KSA::getProperty(property, ids.data(), &got);
    if (result != 0) return result;
    // Keeps only the ids delivered: 12 bytes received leave 3 entries.
    ids.resize(static_cast<std::size_t>(std::clamp(got, 0, size) / 4));
    for (std::int32_t id : ids) {
        std::int32_t nameSize = 0;
        result = KSA::getDevicePropertyInfo("DeviceName", id, &nameSize, &settable);
        if (result != 0) continue;
        char name[512];
        // The name is read merely to prove that the device answers; its text isn't kept, and names
        // are fetched again by getDeviceName.
        std::int32_t nameBytes = std::clamp(nameSize, 0, static_cast<std::int32_t>(sizeof name));
        result = KSA::getDeviceProperty("DeviceName", id, name, &nameBytes);
        if (result == 0) list.push_back(id);
    }
    return result;
}

std::int32_t InterfaceKSA::fillAudioDeviceList(std::vector<std::int32_t>& list) {
    return fillDeviceList("AudioDeviceList", list);
}

std::int32_t InterfaceKSA::fillMidiDeviceList(std::vector<std::int32_t>& list) {
    return fillDeviceList("MIDIDeviceList", list);
}

// Prepares the library and the device lists but leaves the audio device unselected; loadSettings
// or selectDevice does that next. Routing and disabled marks from an earlier open are wiped.
bool InterfaceKSA::open(std::int32_t systemHandle) {
    KSA::init(0x10001, systemHandle);
    KSA::setMidiCallback(&InterfaceKSA::midiCallback);
    fillAudioDeviceList(mAudioDevices);
    fillMidiDeviceList(mMidiDevices);
    mAudioDevice = -1;
    resetMaps();
    std::fill(std::begin(mOutputDisabled), std::end(mOutputDisabled), false);
    std::fill(std::begin(mInputDisabled), std::end(mInputDisabled), false);
    mMidiDevice = -1;
    // Only the interface with instance number 0 takes a MIDI device, the first one listed. In the
    // others mMidiDevice stays -1, which loadSettings and close test before they use it.
    if (!mMidiDevices.empty() && mInstance == 0) {
        mMidiDevice = mMidiDevices.front();
        KSA::acquire(mMidiDevice, 1);
        // The user pointer is passed as an InterfaceKSA pointer, the type audioCallback casts it
        // back to. It is registered before priming, so the first callback already finds its
        // object.
        KSA::setAudioCallback(mMidiDevice, &InterfaceKSA::audioCallback, this, this);
        KSA::prime(mMidiDevice, 1);
    }
    // Set last, with release order: a callback that reads true also sees the fields written above.
    // Until then audioCallback puts out silence and midiCallback drops its input.
    mOpened.store(true, std::memory_order_release);
    return true;
}

// Undoes open in reverse: each device is stopped before it is released, and the library is left
// only after both. The ids are cleared at the end, so a second call finds no device to release.
void InterfaceKSA::close() {
    for (std::int32_t id : {mAudioDevice, mMidiDevice}) {
        if (id == -1) continue;
        KSA::prime(id, 0);
        KSA::acquire(id, 0);
    }
    mOpened.store(false, std::memory_order_release);
    KSA::exit();
    mAudioDevice = mMidiDevice = -1;
}

// --- Device properties

std::int32_t InterfaceKSA::readInt(std::int32_t id, const char* name) const {
    std::int32_t value = 0, size = 4;
    if (KSA::getDeviceProperty(name, id, &value, &size) != 0 || size != 4) return 0;
    return value;
}

std::string InterfaceKSA::getDeviceName(std::int32_t id) const {
    char name[256] = {};
    // One byte less than the buffer is offered, so the zeroed last byte ends the text even when
    // the name fills it. A failed read gives an empty name.
    std::int32_t size = sizeof name - 1;
    if (KSA::getDeviceProperty("DeviceName", id, name, &size) != 0) return {};
    name[sizeof name - 1] = 0;
    return name;
}

std::int32_t InterfaceKSA::getDriverType(std::int32_t id) const {
    KSA::KSADeviceDescription description{};
    std::int32_t size = sizeof description;
    if (KSA::getDeviceProperty("DeviceDescription", id, &description, &size) != 0) return 0;
    return description.driverType;
}

std::int32_t InterfaceKSA::countPorts(std::int32_t id, int direction) const {
    std::int32_t n = 0;
    forEachPort(readPortList(id), [&](const KSA::KSAPortDescription& r) {
        if (r.direction == direction) ++n;
    });
    return n;
}

// The port list is read from the device again on each call, as in countPorts. No matching record
// gives an empty name.
std::string InterfaceKSA::getPortName(std::int32_t id, std::int32_t index, int direction) const {
    std::string name;
    forEachPort(readPortList(id), [&](const KSA::KSAPortDescription& r) {
        if (r.direction == direction && r.index == index) name = r.name;
    });
    return name;
}

std::int32_t InterfaceKSA::writePortRecord(const char* property, std::int32_t id, std::int32_t index,
                                           int direction, bool on) {
    // Laid out like the list that readPortList reads: a count word of 1, one record, then four
    // more bytes left zero. Only index, direction and the two flags are filled; the property name
    // passed in decides what the write is for.
    std::uint8_t record[4 + kPortRecord + 4] = {};
    const std::int32_t count = 1;
    KSA::KSAPortDescription port{};
    port.index = index;
    port.direction = static_cast<std::uint8_t>(direction);
    port.active = port.enabled = on ? 1 : 0;
    std::memcpy(record, &count, 4);
    std::memcpy(record + 4, &port, sizeof port);
    return KSA::setDeviceProperty(property, id, record, static_cast<std::int32_t>(sizeof record));
}

void InterfaceKSA::setPort(std::int32_t id, std::int32_t index, int direction, bool on) {
    writePortRecord("PortDescription", id, index, direction, on);
}

std::int32_t InterfaceKSA::setAudioPortEnabled(std::int32_t id, std::int32_t index, int direction, bool on) {
    return writePortRecord("EnableAudioPort", id, index, direction, on);
}

std::int32_t InterfaceKSA::setAudioPortActive(std::int32_t id, std::int32_t index, int direction, bool on) {
    return writePortRecord("ActiveAudioPort", id, index, direction, on);
}

// Stores the map first, then switches every port of that direction on or off by whether an entry
// names it. With 4 ports and a map of 0, 1 and the rest -1, ports 0 and 1 go on, 2 and 3 off. A
// null map, or entries past count, leave channels unrouted.
void InterfaceKSA::applyRouting(std::int32_t id, const std::int32_t* map, std::int32_t count, int direction) {
    std::int32_t* target = direction == 1 ? mOutputMap : mInputMap;
    for (int i = 0; i < kMaxChannels; ++i)
        target[i] = map != nullptr && i < count ? checkedChannel(map[i]) : -1;
    const std::int32_t ports = countPorts(id, direction);
    for (std::int32_t p = 0; p < ports; ++p)
        setPort(id, p, direction, std::find(target, target + kMaxChannels, p) != target + kMaxChannels);
}

std::int32_t InterfaceKSA::applyMidiPorts(std::int32_t midiId, const std::int32_t* flags, std::int32_t count,
                                          int direction) {
    std::int32_t* target = direction == 1 ? mMidiOutPorts : mMidiInPorts;
    // Flags past the 32 stored ports are ignored, and ports past count keep their earlier state.
    // The result is the count passed in, not the number of ports written.
    for (std::int32_t i = 0; i < count && i < kMaxChannels; ++i) {
        target[i] = flags[i] != 0 ? 1 : 0;
        setMidiPort(midiId, i, direction, target[i] != 0);
    }
    return count;
}

std::vector<std::int32_t> InterfaceKSA::getSampleRateList(std::int32_t id) const {
    std::vector<std::int32_t> usable;
    std::int32_t size = 0, settable = 0;
    if (KSA::getDevicePropertyInfo("SampleRateList", id, &size, &settable) != 0 || size < 8 || size > 4096)
        return usable;
    // The size is rounded up to whole words, so a size that isn't a multiple of 4 still fits: 10
    // bytes take 3 words.
    std::vector<std::int32_t> list(static_cast<std::size_t>(size + 3) / 4);
    std::int32_t got = size;
    if (KSA::getDeviceProperty("SampleRateList", id, list.data(), &got) != 0) return usable;
    // Word 0 holds the number of rates that follow. It is held to the words present: a 12-byte
    // list claiming 5 rates is read as 2.
    const std::int32_t n = std::clamp(list[0], 0, static_cast<std::int32_t>(list.size()) - 1);
    for (std::int32_t i = 1; i <= n; ++i)
        if (list[static_cast<std::size_t>(i)] > 0 && isRateUsable(list[static_cast<std::size_t>(i)]))
            usable.push_back(list[static_cast<std::size_t>(i)]);
    return usable;
}

static bool readRange(std::int32_t id, const char* name, std::int32_t* min, std::int32_t* max) {
    // min and max are written only on success, so on false the caller's values stand. A range
    // whose smallest value exceeds its largest counts as a failed read.
    std::int32_t size = 0, settable = 0;
    if (KSA::getDevicePropertyInfo(name, id, &size, &settable) != 0 || size <= 11) return false;
    KSA::KSALatencyRange range{};
    std::int32_t got = sizeof range;
    if (KSA::getDeviceProperty(name, id, &range, &got) != 0 || range.smallest > range.largest) return false;
    *min = range.smallest;
    *max = range.largest;
    return true;
}

bool InterfaceKSA::getLatencyRange(std::int32_t id, std::int32_t* min, std::int32_t* max) const {
    return readRange(id, "Latency", min, max);
}

bool InterfaceKSA::getInputLatencyRange(std::int32_t id, std::int32_t* min, std::int32_t* max) const {
    return readRange(id, "SetInLatency", min, max);
}

std::vector<KSA::KSAInDeviceEntry> InterfaceKSA::getInputDeviceList(std::int32_t id, bool* ok) const {
    std::vector<KSA::KSAInDeviceEntry> entries;
    // ok tells a device that has no inputs to offer from one that couldn't be asked, since both
    // give an empty list. It is set true only after the entries have been read.
    if (ok) *ok = false;
    std::int32_t size = 0, settable = 0;
    if (KSA::getDevicePropertyInfo("AudioInDeviceList", id, &size, &settable) != 0 || size <= 0 ||
        size > 68 * 1024)
        return entries;
    entries.resize(static_cast<std::size_t>(size) / sizeof(KSA::KSAInDeviceEntry));
    std::int32_t got = static_cast<std::int32_t>(entries.size() * sizeof(KSA::KSAInDeviceEntry));
    if (KSA::getDeviceProperty("AudioInDeviceList", id, entries.data(), &got) != 0) return {};
    for (auto& e : entries)
        e.name[sizeof e.name - 1] = 0;
    if (ok) *ok = true;
    return entries;
}

bool InterfaceKSA::getActiveInputDevice(std::int32_t id, KSA::KSAInDeviceEntry* entry) const {
    std::int32_t size = sizeof *entry;
    if (KSA::getDeviceProperty("ActiveAudioInDevice", id, entry, &size) != 0) return false;
    entry->name[sizeof entry->name - 1] = 0;
    return true;
}

bool InterfaceKSA::setInputDevice(std::int32_t id, const KSA::KSAInDeviceEntry& entry) {
    return KSA::setDeviceProperty("AudioInDevice", id, &entry, sizeof entry) == 0;
}

// The base class and the MIDI clock get the new rate before the device does. The result is the
// rate asked for, whether or not the device took it, so loadSettings reads the device's rate back
// afterwards.
std::int32_t InterfaceKSA::setSampleRate(std::int32_t id, std::int32_t rate) {
    setDeviceSampleRate(rate);
    mMidiClock.setSampleRate(rate);
    KSA::setDeviceProperty("SampleRate", id, &rate, 4);
    return rate;
}

std::int32_t InterfaceKSA::getDeviceSampleRate(std::int32_t id) const {
    const std::int32_t rate = readInt(id, "SampleRate");
    return rate > 0 ? rate : 44100;
}

void InterfaceKSA::setLatency(std::int32_t id, std::int32_t ms) {
    // Remembers the value asked for, which is what saveSettings stores, even if the device settles
    // on another.
    mLatencyMs = ms;
    KSA::setDeviceProperty("Latency", id, &ms, 4);
}

void InterfaceKSA::setInputLatency(std::int32_t id, std::int32_t ms) {
    KSA::setDeviceProperty("SetInLatency", id, &ms, 4);
}

// Succeeds when the device knows the property, and reports separately whether it can be written.
// hasControlPanel and hasBufferSize use only the first answer.
static bool settableInfo(std::int32_t id, const char* name, bool* settable) {
    std::int32_t size = 0, flag = 0;
    if (KSA::getDevicePropertyInfo(name, id, &size, &flag) != 0) return false;
    *settable = flag != 0;
    return true;
}

bool InterfaceKSA::isLatencySettable(std::int32_t id, bool* settable) const {
    return settableInfo(id, "Latency", settable);
}

bool InterfaceKSA::isInputLatencySettable(std::int32_t id, bool* settable) const {
    return settableInfo(id, "SetInLatency", settable);
}

bool InterfaceKSA::hasControlPanel(std::int32_t id) const {
    bool settable = false;
    return settableInfo(id, "ControlPanel", &settable);
}

bool InterfaceKSA::hasBufferSize(std::int32_t id) const {
    bool settable = false;
    return settableInfo(id, "BufferSize", &settable);
}

// Reading this property is itself the request to the device; a nonzero value read back counts as
// success.
bool InterfaceKSA::openControlPanel(std::int32_t id) {
    std::int32_t value = 0, size = 4;
    return KSA::getDeviceProperty("ControlPanel", id, &value, &size) == 0 && value != 0;
}

// Acquiring comes first, and a refusal leaves the current device and callback as they were. The
// device doesn't run yet: startDevice primes it.
bool InterfaceKSA::selectDevice(std::int32_t id, bool on) {
    if (KSA::acquire(id, on ? 1 : 0) != 0) return false;
    if (on) KSA::setAudioCallback(id, &InterfaceKSA::audioCallback, this, this);
    mAudioDevice = id;
    return true;
}

// Sets the clock's latency from the device before streaming changes. At 44100 Hz a latency of 3 ms
// is 132.3 frames, rounded down to 132; a latency of 0 means the buffer size, already in frames,
// is used instead.
bool InterfaceKSA::startDevice(std::int32_t id, bool on) {
    const std::int32_t latency = getLatency(id);
    const double rate = getDeviceSampleRate(id);
    mMidiClock.setLatencyFrames(latency != 0 ? static_cast<std::int32_t>(std::floor(rate * 0.001 * latency))
                                             : getBufferSize(id));
    // Cleared before priming, so the first block counts from frame 0.
    mFramesTotal = 0;
    return KSA::prime(id, on ? 1 : 0) == 0;
}

std::int32_t InterfaceKSA::getDefaultDevice() const {
    std::int32_t id = 0;
    KSA::getDefaultDevice(&id);
    // The library's 0 is turned into -1, the value this class uses for no device.
    return id == 0 ? -1 : id;
}

// --- Settings

std::string InterfaceKSA::settingName(std::int32_t instance, const std::string& name) {
    char text[256];
    if (instance == 0)
        std::snprintf(text, sizeof text, "%s %s", "AB", name.c_str());
    else
        std::snprintf(text, sizeof text, "%s %d %s", "AB", instance, name.c_str());
    return text;
}

int InterfaceKSA::storedInt(const std::string& name, int defaultValue) const {
    // Starts as the default, which is therefore also the answer when no store is set.
    int value = defaultValue;
    if (mpStore) mpStore->readInt(settingName(name).c_str(), defaultValue, &value, GP::kScopeUserThenMachine);
    return value;
}

std::string InterfaceKSA::storedText(const std::string& name) const {
    std::string value;
    if (mpStore) mpStore->readText(settingName(name).c_str(), "", &value, GP::kScopeUserThenMachine);
    return value;
}

void InterfaceKSA::storeInt(const std::string& name, int value) {
    if (mpStore) mpStore->writeInt(settingName(name).c_str(), value, false);
}

void InterfaceKSA::storeText(const std::string& name, const std::string& value) {
    if (mpStore) mpStore->writeText(settingName(name).c_str(), value, false);
}

// The format must hold exactly one integer conversion: "OutputChannel %d" with 3 gives
// "OutputChannel 3". loadSettings and saveSettings must build the same names, or a stored value
// won't be found again.
static std::string indexed(const char* format, int i) {
    char text[64];
    std::snprintf(text, sizeof text, format, i);
    return text;
}

bool InterfaceKSA::loadSettings() {
    // The running device is stopped and released before the stored name is even looked at, so a
    // false result leaves no audio device selected and all maps empty.
    if (mAudioDevice != -1) {
        KSA::prime(mAudioDevice, 0);
        KSA::acquire(mAudioDevice, 0);
    }
    mAudioDevice = -1;
    resetMaps();
    const std::string stored = storedText("AudioDevice");
    if (stored.empty()) return false;
    // Devices are matched by the first 20 characters of their names, since ids aren't stored.
    // Names that differ only after that count as equal, and the first in the list wins. The input
    // device below is matched the same way.
    std::int32_t found = -1;
    for (std::int32_t id : mAudioDevices)
        if (getDeviceName(id).compare(0, 20, stored, 0, 20) == 0) {
            found = id;
            break;
        }
    if (found == -1) return false;
    mAudioDevice = found;
    if (KSA::acquire(found, 1) != 0) {
        mAudioDevice = -1;
        return false;
    }
    KSA::setAudioCallback(found, &InterfaceKSA::audioCallback, this, this);
    const std::string input = storedText("AudioInputDevice");
    if (!input.empty()) {
        for (const KSA::KSAInDeviceEntry& e : getInputDeviceList(found))
            if (std::string(e.name).compare(0, 20, input, 0, 20) == 0) {
                setInputDevice(found, e);
                break;
            }
    }
    // The routing is only stored here; the ports are switched further down, once rate and latency
    // are set.
    for (int i = 0; i < kMaxChannels; ++i) {
        mOutputMap[i] = checkedChannel(storedInt(indexed("OutputChannel %d", i), -1));
        mInputMap[i] = checkedChannel(storedInt(indexed("InputChannel %d", i), -1));
    }
    // A stored rate or latency outside what a device can run is taken as the default.
    int rate = storedInt("SampleRate", 44100);
    if (rate < 1000 || rate > 1536000) rate = 44100;
    setSampleRate(found, rate);
    // The device may have kept another rate, and then that one is adopted. readInt is used because
    // its 0 means unknown, where getDeviceSampleRate would answer 44100 and wrongly replace, say,
    // a requested 48000.
    const std::int32_t deviceRate = readInt(found, "SampleRate");
    if (deviceRate > 0 && deviceRate != rate) setSampleRate(found, deviceRate);
    auto latency = [this](const char* name) {
        const int ms = storedInt(name, 10);
        // Zero is allowed; -1 or 10001 becomes 10.
        return ms >= 0 && ms <= 10000 ? ms : 10;
    };
    setLatency(found, latency("Latency"));
    setInputLatency(found, latency("InputLatency"));
    const std::int32_t deviceLatency = getLatency(found);
    mMidiClock.setLatencyFrames(deviceLatency != 0
                                    ? static_cast<std::int32_t>(std::floor(rate * 0.001 * deviceLatency))
                                    : getBufferSize(found));
    for (int i = 0; i < kMaxChannels; ++i) {
        mMidiOutPorts[i] = storedInt(indexed("MidiOutPort %d", i), 0) != 0 ? 1 : 0;
        mMidiInPorts[i] = storedInt(indexed("MidiInPort %d", i), 0) != 0 ? 1 : 0;
    }
    // Copies are passed because applyRouting and applyMidiPorts write these same member arrays
    // while reading their argument.
    std::int32_t outputs[kMaxChannels], inputs[kMaxChannels], midiIn[kMaxChannels], midiOut[kMaxChannels];
    std::copy(std::begin(mOutputMap), std::end(mOutputMap), outputs);
    std::copy(std::begin(mInputMap), std::end(mInputMap), inputs);
    std::copy(std::begin(mMidiInPorts), std::end(mMidiInPorts), midiIn);
    std::copy(std::begin(mMidiOutPorts), std::end(mMidiOutPorts), midiOut);
    applyRouting(found, outputs, kMaxChannels, 1);
    applyRouting(found, inputs, kMaxChannels, 0);
    if (mMidiDevice != -1) {
        applyMidiPorts(mMidiDevice, midiIn, kMaxChannels, 0);
        applyMidiPorts(mMidiDevice, midiOut, kMaxChannels, 1);
    }
    // Starting comes last, so the first block already runs with the final routing, rate and ports.
    // startDevice also works out the clock latency anew from the device's own rate.
    startDevice(found, true);
    return true;
}

void InterfaceKSA::saveSettings() {
    // With no device selected nothing is written, so the settings stored earlier survive.
    if (mAudioDevice == -1) return;
    storeText("AudioDevice", getDeviceName(mAudioDevice));
    for (int i = 0; i < kMaxChannels; ++i) {
        storeInt(indexed("OutputChannel %d", i), mOutputMap[i]);
        storeInt(indexed("InputChannel %d", i), mInputMap[i]);
    }
    // The rate and the input latency are what the device reports, while the latency is the value
    // last asked for. Unrouted channels are stored as -1 and load as unrouted again.
    storeInt("SampleRate", getDeviceSampleRate(mAudioDevice));
    storeInt("Latency", mLatencyMs);
    storeInt("InputLatency", getInputLatency(mAudioDevice));
    for (int i = 0; i < kMaxChannels; ++i) {
        storeInt(indexed("MidiOutPort %d", i), mMidiOutPorts[i]);
        storeInt(indexed("MidiInPort %d", i), mMidiInPorts[i]);
    }
    KSA::KSAInDeviceEntry entry{};
    storeText("AudioInputDevice", getActiveInputDevice(mAudioDevice, &entry) ? entry.name : "");
}

// --- Audio thread

std::int32_t InterfaceKSA::audioCallback(KSA::KSAAudioBlock* block, std::int32_t, void* user, void*) {
    auto* self = static_cast<InterfaceKSA*>(user);
    if (block == nullptr || self == nullptr) return 0;
    const int frames = std::max(0, block->frames);
    // A missing buffer array counts as no channels, and the counts are bounded before they serve
    // as loop limits.
    const int outCount = block->outputBuffers ? std::clamp(block->outputChannelCount, 0, 4096) : 0;
    const int inCount = block->inputBuffers ? std::clamp(block->inputChannelCount, 0, 4096) : 0;
    // While the interface isn't open the output buffers must still be filled, or the device would
    // play whatever they held.
    if (!self->mOpened.load(std::memory_order_acquire)) {
        for (int c = 0; c < outCount; ++c)
            if (block->outputBuffers[c])
                std::memset(block->outputBuffers[c], 0, sizeof(float) * static_cast<std::size_t>(frames));
        return 0;
    }
    // These fields describe the current block for readDeviceMidiEvent, so they must be set before
    // the scan and the processing. The ring position kept here is where rewindDeviceMidi returns
    // to.
    self->mTimingBlock = block->timing;
    self->mDeviceBlockFrames = frames;
    self->mBlockStartRingPos = self->mRingReadPos;
    // Runs before the audio, so the clock already knows this block's ticks, starts and stops when
    // the instrument asks for the time.
    self->scanMidiClock();
    self->processAudio(block->inputChannels, block->outputChannels, block->inputBuffers, block->outputBuffers,
                       block->inputChannels ? inCount : 0, block->outputChannels ? outCount : 0, frames);
    // Advanced only after processing, so during a block it is the position of the block's first
    // frame.
    self->mFramesTotal += frames;
    return 0;
}

void InterfaceKSA::scanMidiClock() {
    if (mTimingBlock == nullptr) return;
    // The scan consumes events through readDeviceMidiEvent. Putting the position back at the end
    // lets the block's processing read the same events again, notes included.
    const std::int32_t saved = mRingReadPos;
    mMidiClock.beginBlock(mFramesTotal, mDeviceBlockFrames);
    MidiEvent event;
    std::int32_t frame = 0, next = -1;
    for (;;) {
        // A failed read with next at 0 or more means the next event lies at that frame, so the
        // loop jumps there and reads again. A next of -1 means nothing is left for this block and
        // ends the scan.
        if (!readDeviceMidiEvent(frame, &event, 0, &next)) {
            if (next < 0) break;
            frame = next;
            continue;
        }
        const std::uint8_t* b = event.data.bytes;
        switch (b[0]) {
        case 0xF8:
            mMidiClock.clockTick(mFramesTotal + event.frame, mDeviceBlockFrames, event.frame, event.time);
            break;
        case 0xFA:
            mMidiClock.start(mFramesTotal + event.frame);
            break;
        case 0xFB:
            mMidiClock.continuePlay();
            break;
        case 0xFC:
            mMidiClock.stop();
            break;
        case 0xF2:
            // The position comes as two 7-bit halves, low half first, in units of 6 MIDI clocks.
            // With b[1] = 16 and b[2] = 1 it is (128 + 16) * 6 = 864 clocks.
            mMidiClock.songPosition(mFramesTotal, ((b[2] & 0x7F) * 128 + (b[1] & 0x7F)) * 6);
            break;
        default:
            break;
        }
    }
    mRingReadPos = saved;
}

void InterfaceKSA::processAudio(const std::int32_t* inNumbers, const std::int32_t* outNumbers,
                                float* const* inBuffers, float* const* outBuffers, int inCount, int outCount,
                                int frames) {
    bool silentOut[kMaxChannels] = {};
    bool silentIn[kMaxChannels] = {};
    // Disabled marks belong to instrument channels but buffers to device channels, so the marks
    // are carried over through the maps. If output 2 is routed to device channel 5 and disabled,
    // channel 5 is silenced, even if another output is routed there too.
    for (int i = 0; i < kMaxChannels; ++i) {
        if (mOutputMap[i] >= 0 && mOutputMap[i] < kMaxChannels && mOutputDisabled[i])
            silentOut[mOutputMap[i]] = true;
        if (mInputMap[i] >= 0 && mInputMap[i] < kMaxChannels && mInputDisabled[i])
            silentIn[mInputMap[i]] = true;
    }
    auto marked = [](const bool* marks, std::int32_t channel) {
        return channel >= 0 && channel < kMaxChannels && marks[channel];
    };
    int nIn = 0;
    // Disabled inputs are left out and the rest packed together. mBlockInputNumbers keeps the
    // device channel of each packed buffer, so the instrument side can still tell them apart.
    for (int j = 0; j < inCount && nIn < kMaxChannels; ++j) {
        if (marked(silentIn, inNumbers[j]) || inBuffers[j] == nullptr) continue;
        mBlockInputs[nIn] = inBuffers[j];
        mBlockInputNumbers[nIn++] = inNumbers[j];
    }
    int nOut = 0;
    for (int j = 0; j < outCount; ++j) {
        float* out = outBuffers[j];
        if (out == nullptr) continue;
        // An output that won't reach processBlock, because it is disabled or beyond the 32 that
        // fit, has to be cleared here, as nothing later in the block writes it.
        if (marked(silentOut, outNumbers[j]) || nOut >= kMaxChannels) {
            std::memset(out, 0, sizeof(float) * static_cast<std::size_t>(frames));
            continue;
        }
        mBlockOutputs[nOut] = out;
        mBlockOutputNumbers[nOut++] = outNumbers[j];
    }
    processBlock(mBlockInputs, mBlockOutputs, nIn, nOut, frames);
}

// Hands out the next short message only if it falls on the frame asked for; otherwise nextFrame
// tells where it falls, or -1 when the block has none left. Long messages at the read position are
// skipped, as midiCallback handles those. A message is consumed only when it is returned.
bool InterfaceKSA::readDeviceMidiEvent(std::int32_t frame, MidiEvent* event, std::int32_t kindFilter,
                                       std::int32_t* nextFrame) {
    if (nextFrame) *nextFrame = -1;
    const KSA::KSATimingBlock* ring = mTimingBlock;
    if (ring == nullptr || (kindFilter != 0 && kindFilter != 1) || ring->events == nullptr) return false;
    const std::int32_t capacity = ring->capacity;
    // Acquire order, so that slots filled before a release store of the index are seen complete.
    // The slot at the write index itself isn't read: equal positions mean an empty ring.
    const std::int32_t write = ring->writeIndex.load(std::memory_order_acquire);
    const std::int32_t rate = getDeviceRate();
    if (capacity <= 0 || write < 0 || write >= capacity || rate <= 0) return false;
    // A position outside the ring can't be trusted, so reading resumes at the write end and
    // pending events are dropped.
    if (mRingReadPos < 0 || mRingReadPos >= capacity) mRingReadPos = write;
    while (mRingReadPos != write && ring->events[mRingReadPos].length > 4)
        mRingReadPos = (mRingReadPos + 1) % capacity;
    if (mRingReadPos == write) return false;
    const KSA::KSAMidiEvent& slot = ring->events[mRingReadPos];
    // The block's length in microseconds, taken off bufferTime to get its start: 480 frames at
    // 48000 Hz last 10000.
    const std::uint64_t duration =
        1000000ull * static_cast<std::uint64_t>(mDeviceBlockFrames) / static_cast<std::uint64_t>(rate);
    const std::uint64_t blockStart = ring->bufferTime - duration;
    // The unsigned difference is made signed, so an event from before the block comes out negative
    // and is clamped to frame 0 instead of landing far ahead. At 48000 Hz an event 2500
    // microseconds into the block gives 2 ms, which is frame 96.
    const std::int64_t ms = static_cast<std::int64_t>(slot.timeStamp - blockStart) / 1000;
    const std::int32_t f = static_cast<std::int32_t>(
        std::clamp(std::floor(static_cast<double>(ms) * rate * 0.001), 0.0, 2147483647.0));
    // An event due after this block stays in the ring for a later one.
    if (f >= mDeviceBlockFrames) return false;
    // The end of the block is tested in device frames, but the caller counts in instrument frames,
    // so the position is converted before it is reported or compared.
    const std::int32_t at = deviceToInstrumentFrame(f);
    if (nextFrame) *nextFrame = at;
    if (at != frame) return false;
    *event = MidiEvent{};
    event->size = sizeof(MidiEvent);
    event->length = 4;
    std::memcpy(event->data.bytes, slot.message.bytes, 3);
    event->port = slot.port;
    // Microseconds to whole milliseconds.
    event->time = static_cast<std::int32_t>(slot.timeStamp / 1000);
    event->kind = kMidiShort;
    event->frame = at;
    mRingReadPos = (mRingReadPos + 1) % capacity;
    return true;
}

// --- MIDI input and output

std::int32_t InterfaceKSA::midiCallback(KSA::KSAMidiEvent* event, std::int32_t, void* user, void*) {
    auto* self = static_cast<InterfaceKSA*>(user);
    if (event == nullptr || self == nullptr || !self->mOpened.load(std::memory_order_acquire)) return 0;
    MidiEvent record;
    // A length above 4 marks a system exclusive message, whose data is passed on by pointer and
    // not copied here.
    if (event->length > 4) {
        record.length = event->length;
        record.data.sysex = event->message.sysex;
        record.kind = kMidiSysex;
        self->receiveSysEx(&record);
        return 0;
    }
    // Active sensing is only a keep-alive that devices repeat several times a second, so it isn't
    // passed on.
    if (event->message.bytes[0] == 0xFE) return 0;
    std::memcpy(record.data.bytes, event->message.bytes, 3);
    record.port = event->port;
    record.kind = kMidiShort;
    self->receiveShortMidi(&record);
    return 0;
}

void InterfaceKSA::sendMidiEvent(const MidiEvent* event) {
    // Long messages aren't sent by this path.
    if (event == nullptr || event->length > 4) return;
    const std::uint8_t* b = event->data.bytes;
    KSA::KSAShortMessage out;
    // The length comes from the status byte, not from the event. Messages without a valid status,
    // or for a port outside the range or not switched on, are dropped silently.
    out.length = messageLength(b[0]);
    if (out.length == 0 || event->port < 0 || event->port >= kMaxChannels || mMidiOutPorts[event->port] == 0)
        return;
    out.port = event->port;
    std::memcpy(out.bytes, b, 3);
    KSA::sendMidi(&out);
}

void InterfaceKSA::idle() {}

} // namespace QX::AB
