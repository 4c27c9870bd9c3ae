// The ensemble's MIDI routing: incoming messages to the instruments that listen on their channel
// (with MIDI learn), MIDI clock and transport to the audio controller, the computer keyboard as a
// piano, and the MIDI output of the whole ensemble.
#include "TEnsemble.h"

#include "FloatToInt.h"
#include "AudioProcessingLink.h"
#include "RealtimeScope.h"
#include "TInstr.h"
#include "DocumentObserver.h"

#include <algorithm>
#include <climits>

namespace {

// Each kind is the upper half of the MIDI status byte less 8, which SendMidi relies on: note on,
// 1, becomes 0x90.
constexpr int32_t kKindNoteOff = 0;
constexpr int32_t kKindNoteOn = 1;
constexpr int32_t kKindPolyPressure = 2;
constexpr int32_t kKindController = 3;
constexpr int32_t kKindProgramChange = 4;
constexpr int32_t kKindChannelPressure = 5;
constexpr int32_t kKindPitchBend = 6;
constexpr int32_t kKindSystem = 7;

// For system messages the channel argument carries the lower half of the status byte, so the
// clock, 0xF8, arrives as 8.
constexpr int32_t kSystemClock = 8;

constexpr int32_t kBankSelect = 32;
constexpr int32_t kAllSoundOff = 120;
constexpr int32_t kAllNotesOff = 123;

// The states of the learn request slot.
constexpr int32_t kLearnFree = 0;
// The slot goes from free to writing to ready in DispatchMidiEvent and back to free in
// ApplyPendingLearn. The middle state keeps a half-filled request from being read.
constexpr int32_t kLearnReady = 1;
constexpr int32_t kLearnWriting = 2;

constexpr float kSeventhBit = 1.0f / 127.0f;
// The morph controller's factor, slightly below 1/127.
constexpr float kMorphControllerFactor = 0.007874f;
// The highest song position, in sixteenths: two 7-bit data bytes.
constexpr int32_t kMaxSongPosition = 16383;

} // namespace

void TEnsemble::MidiDispatchHook(TEnsemble* ensemble, int32_t port, int32_t kind, int32_t channel,
                                 int32_t data1, int32_t data2) {
    if (ensemble != nullptr) {
        ensemble->DispatchMidiEvent(port, kind, channel, data1, data2);
    }
}

// Guesses from two successive values, v the newer and p the previous, whether a controller sends
// steps around 64 instead of positions. A repeated value counts as steps. 65 after 63 does too,
// being close to the centre, while 100 after 20 is taken for a position.
bool TEnsemble::IsIncrementalController(int32_t v, int32_t p) {
    if (v == p) {
        return true;
    }
    if (v < 64 && p < 64) {
        // On the same side of 64 only the previous value decides: 30 after 61 counts as steps, 61
        // after 30 does not.
        return p >= 60;
    }
    if (v > 64 && p > 64) {
        return p <= 68;
    }
    if (v > 64 && p <= 64) {
        return v <= 66 || p >= 62;
    }
    if (v == 64 || (v < 64 && p >= 64)) {
        return v >= 62 || (p >= 62 && p <= 66);
    }
    return false;
}

void TEnsemble::DispatchMidiEvent(int32_t port, int32_t kind, int32_t channel, int32_t d1, int32_t d2) {
    // Mostly on the audio thread: what would allocate or touch a window is left to the timer.
    TRealtimeScope realtime;
    // Handled before the channel check, because here the channel is part of the status and not an
    // index into the listeners.
    if (kind == kKindSystem) {
        // The clock belongs to the engine; a transport message it follows refreshes the toolbox
        // at the next timer tick.
        if (mEngine != nullptr && mEngine->HandleMidiSystemMessage(channel, d1, d2) &&
            channel != kSystemClock) {
            RequestToolboxRefresh();
        }
        return;
    }
    // The channel indexes the listener tables below, so a value outside them must be dropped
    // first.
    if (kind < kKindNoteOff || kind > kKindSystem || channel < 0 || channel >= kMidiChannels) {
        return;
    }
    d1 &= 0x7F;
    d2 &= 0x7F;

    // Each listener handles the message on its own: first a possible learn request, then the
    // playing. A learned message is still played.
    for (int32_t i = 0; i < mListenerCounts[channel]; ++i) {
        TInstr* q = mListeners[channel][i];
        if (q == nullptr || !q->AcceptsMidiInputPort(port)) {
            continue;
        }
        if (IsMidiLearnOn()) {
            int32_t remoteType = -1;
            bool incremental = false;
            if (kind == kKindController) {
                // The second of two successive messages of the same controller on the same channel.
                if (d1 == mLastData1 && channel == mLastChannel) {
                    remoteType = TInstr::kRemoteController;
                    incremental = IsIncrementalController(d2, mLastData2);
                }
            } else if (kind == kKindPolyPressure) {
                remoteType = TInstr::kRemoteKeyPressure;
            } else if (kind == kKindNoteOn) {
                remoteType = TInstr::kRemoteNote;
            }
            // Reset for each listener, since a failed exchange overwrites it with the slot's
            // current state.
            int32_t free = kLearnFree;
            // The exchange succeeds only on a free slot, so a request the timer has not fetched
            // yet is never overwritten.
            if (remoteType >= 0 && q->HasLearnCandidate(remoteType) &&
                mLearnPending.compare_exchange_strong(free, kLearnWriting, std::memory_order_acquire)) {
                mLearnRequest = {q, remoteType, d1, incremental};
                // The release store publishes the request's fields to the acquire load in
                // ApplyPendingLearn, so it must follow the write.
                mLearnPending.store(kLearnReady, std::memory_order_release);
                SetMidiLearn(false);
            }
        }
        const int32_t key = q->ShiftedKey(d1);
        const float value = static_cast<float>(d2) * kSeventhBit;
        IAudioProcessing* engine = mEngine.get();
        switch (kind) {
        case kKindNoteOff:
            if (engine != nullptr) {
                engine->PlayerFollowNote(false);
            }
            // The range is tested against the note as received, while the shifted key is what gets
            // played.
            if (q->InNoteRange(d1)) {
                // Release velocity is passed as a negative value: 127 becomes -1.
                q->NoteOff(key, -value);
            }
            break;
        case kKindNoteOn:
            if (engine != nullptr) {
                // A note on with velocity 0 is a note off in MIDI, so the engine is told false for
                // it.
                engine->PlayerFollowNote(d2 >= 1);
            }
            if (q->InNoteRange(d1)) {
                if (d2 > 0) {
                    q->NoteOn(key, value);
                } else {
                    // Such a message carries no release velocity, so a middle value takes its
                    // place.
                    q->NoteOff(key, -0.5f);
                }
            }
            break;
        case kKindPolyPressure:
            if (q->HasPolyPressureReceivers()) {
                q->PolyPressure(key, value);
            }
            break;
        case kKindController: {
            // A pedal counts as down from 64 upwards: 63 releases it, 64 presses it.
            const bool down = d2 > 63;
            // One controller number may serve both pedals, in which case both are switched,
            // sostenuto first.
            if (d1 == q->mSostenutoController) {
                down ? q->SostenutoOn() : q->SostenutoOff();
                if (d1 == q->mHoldController) {
                    down ? q->SustainOn() : q->SustainOff();
                }
            } else if (d1 == q->mHoldController) {
                down ? q->SustainOn() : q->SustainOff();
            }
            if (d1 == q->mMorphController) {
                // The highest data value, 127, gives about 0.999998, just short of 1.
                q->SetMorphPosition(static_cast<float>(d2) * kMorphControllerFactor, false);
            }
            if (d1 == kBankSelect) {
                q->SelectBankByMidi(d2);
            } else if (d1 == kAllSoundOff || d1 == kAllNotesOff) {
                q->AllNotesOff(true);
                // Leaves only the switch: ControllerIn is skipped, but the activity is still
                // marked. A bank select, by contrast, goes on to ControllerIn.
                break;
            }
            q->ControllerIn(d1, value);
            break;
        }
        case kKindProgramChange:
            q->ProgramChangeIn(d1);
            if (q->mRecallByMidi != 0) {
                q->RecallSnapshot(d1);
            }
            break;
        case kKindChannelPressure:
            q->ChannelPressureIn(d1);
            break;
        case kKindPitchBend:
            q->PitchBendIn(d1, value);
            break;
        default:
            return;
        }
        q->MarkMidiActivity();
    }
    // Set even when no instrument listens on this channel.
    mMidiReceived.store(1, std::memory_order_release);
    // Remembered only after the loop, so that every listener compares this message with the
    // previous one and not with itself.
    mLastData1 = d1;
    mLastData2 = d2;
    mLastChannel = channel;
}

// Carries out a learn request left by DispatchMidiEvent, outside the realtime path. It returns at
// once unless the slot is ready, so calling it with nothing pending costs one load.
void TEnsemble::ApplyPendingLearn() {
    if (mLearnPending.load(std::memory_order_acquire) != kLearnReady) {
        return;
    }
    // Copied before the slot is freed, because from then on another message may fill it again.
    const LearnRequest request = mLearnRequest;
    mLearnPending.store(kLearnFree, std::memory_order_release);
    bool listening = false;
    // The instrument may have gone since the request was made. Its pointer is only compared with
    // the current listeners here and is not followed until a match is found.
    for (int32_t channel = 0; channel < kMidiChannels && !listening; ++channel) {
        for (int32_t i = 0; i < mListenerCounts[channel]; ++i) {
            listening = listening || mListeners[channel][i] == request.instrument;
        }
    }
    if (!listening) {
        return;
    }
    switch (request.remoteType) {
    case TInstr::kRemoteController:
        request.instrument->LearnController(request.incremental, request.number);
        break;
    case TInstr::kRemoteKeyPressure:
        request.instrument->LearnPolyPressure(request.number);
        break;
    default:
        request.instrument->LearnNote(request.number);
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Computer keyboard

int32_t TEnsemble::QwertyOffset(int32_t code) {
    // Semitones above the base note, laid out like piano keys: the letters from Z are the white
    // keys and the row above them the black ones. Q starts the second octave at 12, and the bottom
    // row runs on into it, so ',' and Q play the same note. Other codes give -1.
    switch (code) {
    case 'Z':
        return 0;
    case 'S':
        return 1;
    case 'X':
        return 2;
    case 'D':
        return 3;
    case 'C':
        return 4;
    case 'V':
        return 5;
    case 'G':
        return 6;
    case 'B':
        return 7;
    case 'H':
        return 8;
    case 'N':
        return 9;
    case 'J':
        return 10;
    case 'M':
        return 11;
    case 'Q':
    case ',':
        return 12;
    case '2':
    case 'L':
        return 13;
    case 'W':
    case '.':
        return 14;
    case '3':
    case ';':
        return 15;
    case 'E':
    case '/':
        return 16;
    case 'R':
        return 17;
    case '5':
        return 18;
    case 'T':
        return 19;
    case '6':
        return 20;
    case 'Y':
        return 21;
    case '7':
        return 22;
    case 'U':
        return 23;
    case 'I':
        return 24;
    case '9':
        return 25;
    case 'O':
        return 26;
    case '0':
        return 27;
    case 'P':
        return 28;
    case '[':
        return 29;
    case '=':
        return 30;
    case ']':
        return 31;
    default:
        return -1;
    }
}

// Returns true only if the key was played, so that the caller can use the others. Plain keys start
// at 48, shift raises that to 72 and ctrl with shift lowers it to 24; ctrl alone is refused. The
// highest note, 72 + 31 = 103, stays within MIDI's 127.
bool TEnsemble::HandleQwertyKey(const QwertyKey& key, bool pressed) {
    if (mQwertyMidiChannel == 0) {
        return false;
    }
    // A released key is sent as a note on with velocity 0, which DispatchMidiEvent turns into a
    // note off.
    const int32_t velocity = pressed ? 80 : 0;
    const int32_t offset = QwertyOffset(key.code);
    if (offset < 0) {
        return false;
    }
    int32_t base = 48;
    if (key.ctrl) {
        if (!key.shift) {
            return false;
        }
        base = 24;
    } else if (key.shift) {
        base = 72;
    }
    PlayQwertyNote(base + offset, velocity);
    return true;
}

void TEnsemble::PlayQwertyNote(int32_t note, int32_t velocity) {
    // The setting counts channels from 1, with 0 for off, while the dispatch counts from 0. One
    // past the last channel plays the note on all of them.
    if (mQwertyMidiChannel >= 1 && mQwertyMidiChannel <= kMidiChannels) {
        DispatchMidiEvent(0, kKindNoteOn, mQwertyMidiChannel - 1, note, velocity);
    } else if (mQwertyMidiChannel == kMidiChannels + 1) {
        for (int32_t channel = 0; channel < kMidiChannels; ++channel) {
            DispatchMidiEvent(0, kKindNoteOn, channel, note, velocity);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Output

void TEnsemble::SetOutputPorts(const std::vector<int32_t>& ports) {
    mOutputPorts.fill(-1);
    mOutputPortCount = 0;
    for (int32_t port : ports) {
        // Ports out of range are dropped, as are those beyond the table's capacity. Duplicates are
        // kept, so a port given twice receives a message for all ports twice.
        if (port >= 0 && port < kMaxOutputPorts && mOutputPortCount < kMaxOutputPorts) {
            mOutputPorts[mOutputPortCount++] = port;
        }
    }
    // Only the filled part is sorted; the -1 entries behind it would otherwise move to the front.
    std::sort(mOutputPorts.begin(), mOutputPorts.begin() + mOutputPortCount);
}

namespace {

void SendToPorts(DocumentObserver* controller, const std::array<int32_t, TEnsemble::kMaxOutputPorts>& ports,
                 int32_t portCount, int32_t port, uint8_t status, uint8_t d1, uint8_t d2) {
    // Port -1 stands for all output ports; anything below it sends nothing.
    if (controller == nullptr || port < -1) {
        return;
    }
    DocumentObserver::MidiOutMessage message;
    message.status = status;
    message.data1 = d1;
    message.data2 = d2;
    // A port named directly is used as it is, whether or not it is among the output ports.
    if (port >= 0) {
        message.port = port;
        controller->SendMidiToBridge(message);
        return;
    }
    for (int32_t i = 0; i < portCount; ++i) {
        message.port = ports[i];
        controller->SendMidiToBridge(message);
    }
}

} // namespace

void TEnsemble::SendMidi(int32_t port, int32_t kind, int32_t channel, int32_t d1, int32_t d2) {
    // Rebuilds the status byte: kind 3 on channel 2 gives 0xB2. The mask keeps a channel above 15
    // from spilling into the kind.
    const auto status = static_cast<uint8_t>((kind << 4) | 0x80 | (channel & 0x0F));
    SendToPorts(mpObserver, mOutputPorts, mOutputPortCount, port, status, static_cast<uint8_t>(d1 & 0x7F),
                static_cast<uint8_t>(d2 & 0x7F));
}

void TEnsemble::SendMidiRealtime(int32_t port, int32_t status) {
    SendToPorts(mpObserver, mOutputPorts, mOutputPortCount, port, static_cast<uint8_t>(status), 0, 0);
}

void TEnsemble::SendSongPosition(int32_t port, float clocks) {
    // Sixteenths (6 clocks each) as two 7-bit halves; a position past the last one MIDI can name,
    // or before the start, is held at the end of the range so that the data bytes stay valid.
    int64_t sixteenths = 0;
    // A NaN fails this comparison as well and is sent as position 0.
    if (clocks > 0.0f) {
        // The factor is about 1/768, the clocks in 128 sixteenths. 800 clocks give high 1 and low
        // 133 - 128 = 5, so sixteenth 133.
        const int32_t high = TruncToInt(clocks * 0.0013021f);
        const int32_t low = TruncToInt(clocks * 0.1666667f - 128.0f * static_cast<float>(high));
        // INT32_MIN is taken as a conversion that did not fit and becomes the last position. The
        // 64-bit product keeps a large high half from overflowing.
        sixteenths =
            high == INT32_MIN || low == INT32_MIN ? kMaxSongPosition : static_cast<int64_t>(high) * 128 + low;
    }
    // Also catches rounding at the top: 98303 clocks give high 128 and low 0, which is 16384, and
    // are held at 16383.
    sixteenths = std::clamp<int64_t>(sixteenths, 0, kMaxSongPosition);
    const auto high = static_cast<uint8_t>(sixteenths >> 7);
    const auto low = static_cast<uint8_t>(sixteenths & 0x7F);
    // Song position sends its low half first, so low is the first data byte.
    SendToPorts(mpObserver, mOutputPorts, mOutputPortCount, port, 0xF2, low, high);
}
