// The ensemble clock (24 ticks per beat), following an external clock, the tempo and its
// listeners, the song position, the control rate and the clock-notified (Start/Stop) modules.
#include "TAudioIO.h"

#include "EventForwarding.h"
#include "MidiRoutines.h"
#include "TEnsemble.h"
#include "TInstr.h"
#include "TModuleMem.h"
#include "ModuleTypeId.h"
#include "TOSCPortManager.h"
#include "TMFPlayer.h"
#include "TSModul.h"

#include <algorithm>
#include <cmath>

namespace {
// Ticks per frame per BPM and second: 24 ticks per beat / 60 seconds.
constexpr float kTicksPerBeatMinute = 0.4f;

// OSC network sync states.
constexpr int32_t kNetSendTransport = 1;
// State 3 sends the transport as well as the ticks, state 1 the transport alone. ClockStart treats
// state 4 as following the network.
constexpr int32_t kNetSendTicks = 3;

// Without an ensemble or a port manager the state is 0, which matches none of the states tested
// here, so nothing is sent.
int32_t NetSyncState(const TEnsemble* ensemble) {
    const TOSCPortManager* osc = ensemble != nullptr ? ensemble->GetOSCPortManager() : nullptr;
    return osc != nullptr ? osc->mNetworkSync : 0;
}

// Where the MIDI clock and transport go: the MIDI output port of the ensemble's top instrument
// (-1: every port), nowhere (false) while that instrument's MIDI output is switched off. An
// engine without a top instrument sends to every port.
bool MidiClockPort(const TEnsemble* ensemble, int32_t& port) {
    const TSModul* top = ensemble != nullptr ? ensemble->mpTopModule : nullptr;
    const TInstr* instrument = top != nullptr ? top->mpInstr : nullptr;
    port = instrument != nullptr ? instrument->GetMidiOutPort() : -1;
    return instrument == nullptr || instrument->mMidiOutActive != 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Rates

void TAudioIO::UpdateRateDependents() {
    // Recomputes what depends on the sample rate. At 44100 Hz and 120 BPM the increment is 0.4 *
    // 120 / 44100, about 0.00109 ticks per frame. Both increments return to the value of mTempo,
    // so a pull left by external sync is lost.
    const int32_t rate = mpEnsemble != nullptr ? mpEnsemble->GetSampleRate() : TEnsemble::kDefaultSampleRate;
    mSampleTime = rate > 0 ? 1.0f / static_cast<float>(rate) : 1.0f / 44100.0f;
    const float increment = kTicksPerBeatMinute * mTempo.Get() * mSampleTime.Get();
    mClockIncrement = increment;
    mNominalIncrement = increment;
    // These are frames per control tick, not per clock tick. The value keeps its fraction: 44100 /
    // 400 = 110.25.
    mSamplesPerTick = static_cast<float>(rate > 0 ? rate : TEnsemble::kDefaultSampleRate) /
                      static_cast<float>(mControlRate);
    ResetCpuStatistics();
}

// Zero or less selects the default rate. Returns the rate now in use, which may therefore differ
// from the argument.
int32_t TAudioIO::SetControlRate(int32_t hz) {
    mControlRate = hz > 0 ? hz : kDefaultControlRate;
    const int32_t rate = mpEnsemble != nullptr ? mpEnsemble->GetSampleRate() : TEnsemble::kDefaultSampleRate;
    mSamplesPerTick = static_cast<float>(rate > 0 ? rate : TEnsemble::kDefaultSampleRate) /
                      static_cast<float>(mControlRate);
    return mControlRate;
}

// Cuts off the fraction, 110.25 to 110. A control rate above the sample rate would give 0 here, so
// the result is held at 1 or more.
int32_t TAudioIO::GetSamplesPerTick() const {
    return std::max<int32_t>(1, static_cast<int32_t>(mSamplesPerTick.Get()));
}

// ---------------------------------------------------------------------------------------------
// Tempo

void TAudioIO::SetTempo(float bpm) {
    // Both increments are set alike, which ends any pull from external sync. They have to be
    // written before SendTempo, which derives its value from the increment and not from mTempo.
    const float increment = bpm * kTicksPerBeatMinute * mSampleTime.Get();
    mClockIncrement = increment;
    mNominalIncrement = increment;
    mTempo = bpm;
    SendTempo();
}

// Ticks per frame, divided by 24 ticks per beat and by the seconds per frame: 120 BPM gives 2.0.
// While an external clock is followed this is the momentarily pulled tempo, not the smoothed one
// in mTempo.
void TAudioIO::SendTempo() {
    // Beats per second of the increment in use (BPM / 60 at the nominal increment).
    const float value = mClockIncrement.Get() * (1.0f / 24.0f) / mSampleTime.Get();
    for (const TempoEntry& entry : CurrentChain()->tempos)
        entry.routine(entry.record, 0, value);
}

// Sets output 2 of the system info modules in the tick list to 1 and sends it on as an event for
// all voices. Entries without a record, a module or that output are passed over.
void TAudioIO::FireSystemInfo() {
    for (int32_t i = 0; i < mNumTickList; ++i) {
        TModuleMem* mem = mTickList[static_cast<std::size_t>(i)].record;
        if (mem == nullptr || mem->mpModule == nullptr || mem->mpModule->mType != MT_SystemInfo) continue;
        float* out = mem->OutputValue(2);
        if (out == nullptr) continue;
        *out = 1.0f;
        ForwardEventAllVoices(mem, 2, out);
    }
}

// ---------------------------------------------------------------------------------------------
// Clock

void TAudioIO::AdvanceFrame() {
    const float increment = mClockIncrement;
    // Grows even while the clock stands, so it has to stay above the check for a running clock.
    // SyncToExternalClock takes one tick off again at each call, which leaves the distance between
    // the two clocks.
    mPhaseError = mPhaseError.Get() + increment;
    if (mClockRunning.Get() == 0) return;
    const float x = mTickFraction.Get() + increment;
    if (x < 1.0f) {
        mTickFraction = x;
        mClockPosition = x + mClockTicks.Get();
    } else {
        // The remainder is kept, so ticks fall at the right average spacing: at 120 BPM and 44100
        // Hz one takes 918.75 frames. A frame crosses at most one boundary.
        mTickFraction = x - 1.0f;
        AdvanceClock(true);
    }
}

// Counts the tick before the clock routines run, so that they read the new position. With false
// the routines run again for the same tick. While the clock stands, a boundary still moves the
// count but nobody is told.
void TAudioIO::AdvanceClock(bool tickBoundary) {
    if (tickBoundary) {
        mClockTicks = mClockTicks.Get() + 1.0f;
        mClockPosition = mClockTicks.Get() + mTickFraction.Get();
    }
    if (mClockRunning.Get() == 0) return;
    for (const RoutineEntry& entry : CurrentChain()->clocks)
        entry.routine(entry.record);
    IEngineHost* host = GetEngineHost();
    if (host == nullptr) return;
    // Network ticks depend on the network state alone; the MIDI clock below is also held back
    // while an external clock is followed.
    if (NetSyncState(mpEnsemble) == kNetSendTicks) host->SendOscRealtime(0xF8);
    int32_t port = -1;
    if (mMidiClockOut.Get() != 0 && mExternalSync.Get() == 0 && MidiClockPort(mpEnsemble, port))
        host->SendMidiRealtime(port, 0xF8);
}

// On a clock already running this only clears mAtStart; no transport byte is sent and no module is
// reset.
void TAudioIO::ClockStart(int32_t source, bool fromStart, bool resync) {
    if (mClockRunning.Get() == 0) {
        mClockRunning = 1;
        mClockStartSource = source;
        // A count of -1 is what SetSongPosition(0, true) leaves: the first tick is still to come.
        // Continuing from there therefore counts as a start.
        const bool atBeginning = fromStart || mClockTicks.Get() == -1.0f;
        const bool following = mExternalSync.Get() != 0 || NetSyncState(mpEnsemble) == 4;
        if (following) {
            // An error of more than four ticks, gathered while the clock stood, is dropped; a
            // smaller one is kept for the sync to work off.
            if (mPhaseError.Get() > 4.0f) {
                mPhaseError = 0.0f;
                mPreviousPhaseError = 0.0f;
            }
            if (resync) {
                // The first tick falls on the next frame.
                mTickFraction = mPhaseError.Get() + 1.0f;
                mClockPosition = mTickFraction.Get() + mClockTicks.Get();
            }
        } else {
            // MIDI Start (0xFA) from the beginning, Continue (0xFB) from anywhere else. When
            // following, neither is sent.
            const std::uint8_t transport = atBeginning ? 0xFA : 0xFB;
            if (IEngineHost* host = GetEngineHost()) {
                int32_t port = -1;
                if (mMidiClockOut.Get() != 0 && MidiClockPort(mpEnsemble, port))
                    host->SendMidiRealtime(port, transport);
                const int32_t net = NetSyncState(mpEnsemble);
                if (net == kNetSendTransport || net == kNetSendTicks) host->SendOscRealtime(transport);
            }
            // Starts at the set tempo, without any pull that external sync left in the increment.
            const float increment = kTicksPerBeatMinute * mTempo.Get() * mSampleTime.Get();
            mClockIncrement = increment;
            mNominalIncrement = increment;
        }
        // The mode for ResetClockModule is 1 for a start, 2 for a continue and 0 for a stop, which
        // ClockStop passes.
        const int32_t mode = atBeginning ? 1 : 2;
        const int32_t count = mNumClockNotified;
        for (int32_t i = 0; i < count; ++i)
            if (TModuleMem* record =
                    mClockNotified[static_cast<std::size_t>(i)].load(std::memory_order_acquire))
                ResetClockModule(record, mode);
        if (mMidiFilePlayer) mMidiFilePlayer->ClockStarted();
        // A recording armed to start with the clock counts in from here.
        if (mRecordStartMode == 1 && IsRecording()) {
            // Has to come after the phase handling above, which may have moved the clock position.
            mRecordStartClock = mClockPosition.Get();
            mWaitCountIn = 1;
            mWaitPunchOut = 1;
        }
    }
    mAtStart = 0;
}

// Tick count and fraction stay as they are, so that a later ClockStart can continue from here.
// Stopping a clock that stands sends nothing and only refreshes mAtStart.
void TAudioIO::ClockStop() {
    if (mClockRunning.Get() != 0) {
        mClockRunning = 0;
        mClockStartSource = 0;
        if (IEngineHost* host = GetEngineHost()) {
            int32_t port = -1;
            // As with the ticks, MIDI Stop is withheld while an external clock is followed, but
            // the network stop is not.
            if (mMidiClockOut.Get() != 0 && mExternalSync.Get() == 0 && MidiClockPort(mpEnsemble, port))
                host->SendMidiRealtime(port, 0xFC);
            const int32_t net = NetSyncState(mpEnsemble);
            if (net == kNetSendTransport || net == kNetSendTicks) host->SendOscRealtime(0xFC);
        }
        const int32_t count = mNumClockNotified;
        for (int32_t i = 0; i < count; ++i)
            if (TModuleMem* record =
                    mClockNotified[static_cast<std::size_t>(i)].load(std::memory_order_acquire))
                ResetClockModule(record, 0);
        if (mMidiFilePlayer) mMidiFilePlayer->AllNotesOff();
        if (mRecordStopMode == 1) PauseRecording();
    }
    // A clock stopped before its first tick is still at the start.
    mAtStart = mClockTicks.Get() == -1.0f ? 1 : 0;
}

// The position is in clock ticks, 24 to a beat. Without setClock the clock itself stays put, and
// only the song position modules, the file player and mAtStart follow.
void TAudioIO::SetSongPosition(int32_t position, bool setClock) {
    const float value = static_cast<float>(position);
    if (setClock) {
        // The next frame's advance crosses a tick boundary at once.
        mTickFraction = 1.0f;
        // One less than the target, as the next advance adds it back: for 96 the count goes to 95,
        // and the first running frame makes it 96.
        mClockTicks = value - 1.0f;
        mClockPosition = value;
    }
    for (const RoutineEntry& entry : CurrentChain()->clocks) {
        TModuleMem* mem = entry.record;
        if (mem == nullptr || mem->mpModule == nullptr || mem->mpModule->mType != MT_SongPosition) continue;
        const float* current = mem->OutputValue(0);
        // An output that already shows the position is left alone, so no repeated event goes out.
        if (current != nullptr && *current != value) mem->SetOutputAndSend(0, value, 0);
    }
    if (mMidiFilePlayer) {
        mMidiFilePlayer->Reset();
        mMidiFilePlayer->Locate(position);
    }
    mAtStart = position == 0 ? 1 : 0;
}

// Expects one call per external tick. The error is the number of ticks this clock has gained on
// the other, positive when it runs ahead.
void TAudioIO::SyncToExternalClock() {
    const float e = mPhaseError;
    // Whole ticks are dropped and the fraction kept: 30.7 becomes 30.7 - 31 = -0.3. The early
    // return leaves increment and tempo untouched.
    if (e > 24.0f || e < -24.0f) {
        // More than a beat apart: re-align instead of pulling the tempo.
        mPhaseError = e - std::trunc(e + 0.5f);
        return;
    }
    // The gain fades by 3 % per tick and is fed by the error, up to 0.5: a large error is
    // corrected firmly, while a clock in step is hardly touched.
    const float g = std::min(0.97f * mSyncGain.Get() + 0.00125f * std::fabs(e), 0.5f);
    mSyncGain = g;
    // The change of the error since the last tick plus a small share, half the gain, of the last
    // error. With gain 0.5, no earlier error and e = 0.1, d is 0.1 and the increment falls by a
    // tenth of the nominal one.
    const float d = e + (0.5f * g - 1.0f) * mPreviousPhaseError.Get();
    float c = mClockIncrement.Get() - 2.0f * g * mNominalIncrement.Get() * d;
    // Between 10 and 100 ticks per second (25 to 250 BPM).
    const float sampleTime = mSampleTime;
    if (c <= 10.0f * sampleTime)
        c = 10.0f * sampleTime;
    else if (c > 100.0f * sampleTime)
        c = 100.0f * sampleTime;
    mClockIncrement = c;
    // Takes off the external tick just handled, so that the next frames count towards the
    // following one.
    mPhaseError = e - 1.0f;
    // The nominal increment takes over only 1.5 % of each correction, which smooths the jitter of
    // single ticks out of mTempo.
    mNominalIncrement = 0.985f * mNominalIncrement.Get() + 0.015f * c;
    mPreviousPhaseError = e;
    SendTempo();
    // Ticks per second times 60 / 24 gives BPM: 48 ticks per second are 120.
    mTempo = mNominalIncrement.Get() * 2.5f / sampleTime;
}

// Sync and MIDI clock output exclude each other: switching one on switches the other off. The
// calls do not go round in circles, since switching off calls nothing but SendTempo. Both may be
// off.
void TAudioIO::SetExternalSync(bool on) {
    mExternalSync = on ? 1 : 0;
    if (on) {
        mClockPosition = mClockTicks.Get() + 1.0f;
        mPhaseError = 0.0f;
        mPreviousPhaseError = 0.0f;
        // With the fraction at 1 the next running frame ticks at once, which fits the position set
        // above.
        mTickFraction = 1.0f;
        SetMidiClockOut(false);
    }
    SendTempo();
}

void TAudioIO::SetMidiClockOut(bool on) {
    mMidiClockOut = on ? 1 : 0;
    if (on) SetExternalSync(false);
    SendTempo();
}

// ---------------------------------------------------------------------------------------------
// Clock-notified modules

void TAudioIO::AddClockNotifiedModule(TModuleMem* record) {
    // A null record, a full list and a record already listed are ignored without notice to the
    // caller.
    const int32_t count = mNumClockNotified;
    if (record == nullptr || count >= kMaxClockNotified) return;
    for (int32_t i = 0; i < count; ++i)
        if (mClockNotified[static_cast<std::size_t>(i)].load(std::memory_order_relaxed) == record) return;
    // The slot is filled before the count grows; the other way round a walk could reach a slot not
    // yet written.
    mClockNotified[static_cast<std::size_t>(count)].store(record, std::memory_order_release);
    mNumClockNotified = count + 1;
}

void TAudioIO::RemoveClockNotifiedModule(TModuleMem* record) {
    const int32_t count = mNumClockNotified;
    for (int32_t i = 0; i < count; ++i) {
        if (mClockNotified[static_cast<std::size_t>(i)].load(std::memory_order_relaxed) != record) continue;
        // The later entries move up, which a walk of the clock must not see half done.
        TBlockHold hold(this);
        // Closes the gap and keeps the order: a, b, c without b becomes a, c and a null slot. The
        // hold lasts until the return; a record that is not listed takes no hold at all.
        mNumClockNotified = count - 1;
        for (int32_t j = i + 1; j < count; ++j)
            mClockNotified[static_cast<std::size_t>(j - 1)].store(
                mClockNotified[static_cast<std::size_t>(j)].load(std::memory_order_relaxed),
                std::memory_order_release);
        mClockNotified[static_cast<std::size_t>(count - 1)].store(nullptr, std::memory_order_release);
        return;
    }
}

// Returns a copy of the list as it stands, in the order of notification; the records themselves
// are not copied.
std::vector<TModuleMem*> TAudioIO::GetStartStopModules() const {
    std::vector<TModuleMem*> records;
    const int32_t count = mNumClockNotified;
    for (int32_t i = 0; i < count; ++i)
        records.push_back(mClockNotified[static_cast<std::size_t>(i)].load(std::memory_order_acquire));
    return records;
}
