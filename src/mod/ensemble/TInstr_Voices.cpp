// Voice assignment of an instrument and the instrument's MIDI input entry points: the voice ring,
// note on and off with unison and stealing, the hold and sostenuto pedals, and the hand-out of
// controllers, pressure, pitch bend and program changes to the MIDI input tables. Everything here
// runs on the audio thread without allocating or locking.
#include "TInstr.h"

#include "TSrcVar.h"

#include "MidiRoutines.h"
#include "TModuleMem.h"
#include "TSModul.h"

#include <algorithm>

namespace {

// The checks run in this order because mpModule can only be read through a record. The routine is
// called through the pointer, so it must be set as well.
bool IsLive(const TMidiTableEntry& entry) {
    return entry.record != nullptr && entry.record->mpModule != nullptr && entry.routine != nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Ring

void TInstr::AllNotesOff(bool release) {
    // Resets the voice state, with or without sending note-offs. The note-offs go first, as
    // SendVoiceOff passes on the key that is cleared below. They go to each voice in the count,
    // sounding or not.
    const int32_t count = std::clamp(mVoices, 1, kMaxVoices);
    if (release) {
        for (int32_t v = 0; v < count; ++v) {
            SendVoiceOff(v, 0.0f);
        }
    }
    mVoiceKey.fill(kFreeKey);
    mHeldByHold.fill(0);
    mHeldBySostenuto.fill(0);
    for (int32_t v = 0; v < count; ++v) {
        // The ends get invalid links at first, -1 and count, which are corrected below. With 4
        // voices the next links end up as 1, 2, 3, 0.
        mVoicePrev[v] = v - 1;
        mVoiceNext[v] = v + 1;
    }
    // Close the ring: the first voice heads it, the last one is the last free voice.
    const int32_t first = 0;
    const int32_t last = count - 1;
    mVoicePrev[first] = last;
    mVoiceNext[last] = first;
    mLastFree = last;
    mRingHead = first;
    mHoldPedalDown = 0;
}

// Takes the voice out of the ring and puts it behind the anchor: in the ring 0 1 2 3, moving 3
// after 0 gives 0 3 1 2. mRingHead and mLastFree are left alone, so callers have to keep them
// right.
void TInstr::MoveVoiceAfter(int32_t anchor, int32_t voice) {
    if (anchor == voice) {
        return;
    }
    // Unlink.
    mVoiceNext[mVoicePrev[voice]] = mVoiceNext[voice];
    mVoicePrev[mVoiceNext[voice]] = mVoicePrev[voice];
    // Link after the anchor.
    const int32_t after = mVoiceNext[anchor];
    // The anchor's successor was read after unlinking. Otherwise a voice already standing behind
    // the anchor would be linked to itself.
    mVoiceNext[anchor] = voice;
    mVoicePrev[voice] = anchor;
    mVoiceNext[voice] = after;
    mVoicePrev[after] = voice;
}

// Keeps the ring in two parts: the free voices from mRingHead to mLastFree, longest free first,
// then the used ones, oldest first. A released voice joins the end of the free part. If none was
// free, it is put in front of the oldest used voice and becomes the whole free part.
void TInstr::ReleaseVoice(int32_t voice) {
    if (mLastFree != -1) {
        MoveVoiceAfter(mLastFree, voice);
        mLastFree = voice;
        return;
    }
    if (voice != mRingHead) {
        MoveVoiceAfter(mVoicePrev[mRingHead], voice);
    }
    mRingHead = voice;
    mLastFree = voice;
}

// Picks a voice for one unison part of a note and places it just before start in the ring, or
// returns -1 if no voice may be taken. Key and rank are set by NoteOn afterwards, so the searches
// here still see the voice's previous note.
int32_t TInstr::AllocateVoice(int32_t unisonIndex, int32_t start, int32_t key) {
    const int32_t count = std::clamp(mVoices, 1, kMaxVoices);
    const int32_t anchor = mVoicePrev[start];
    // Takes a voice out of the free part (or the head), keeping head and last free right.
    auto takeFound = [this](int32_t v) {
        // If the head is also the last free voice, the free part becomes empty, which -1 marks.
        if (v == mRingHead) {
            mRingHead = mVoiceNext[mRingHead];
            if (v == mLastFree) {
                mLastFree = -1;
            }
        } else if (v == mLastFree) {
            mLastFree = mVoicePrev[mLastFree];
        }
    };
    auto place = [this, start, anchor](int32_t v) {
        // If start itself was taken, it already stands in the right place, since the head has
        // moved on past it.
        if (v != start) {
            MoveVoiceAfter(anchor, v);
        }
        return v;
    };

    // Prefers a voice that plays this key or played it last. A released voice keeps its key as
    // kFreeKey - key, so both forms are compared.
    if ((mVoiceAssignMode & kAssignReassign) != 0) {
        for (int32_t v = 0; v < count; ++v) {
            if ((mVoiceKey[v] == key || mVoiceKey[v] == kFreeKey - key) && mVoiceUnison[v] == unisonIndex) {
                takeFound(v);
                return place(v);
            }
        }
    }
    if (mLastFree == -1) {
        // Steal: the used voice with the highest unison rank, the oldest winning a tie.
        int32_t chosen = -1;
        // Walks from the newer voices back to the head, which is the oldest; >= lets each older
        // voice replace an equal one. With the ranks 0, 1, 0, 1 from newest to oldest, the oldest
        // voice of rank 1 is chosen.
        int32_t v = mVoicePrev[start];
        for (int32_t n = 0; n < count; ++n) {
            if (chosen == -1 || mVoiceUnison[v] >= mVoiceUnison[chosen]) {
                chosen = v;
            }
            if (v == mRingHead) {
                break;
            }
            v = mVoicePrev[v];
        }
        // Parts from mMinUnison on may not displace a voice of lower rank. With a minimum of 1,
        // part 2 gets nothing if the highest rank found is 1, and NoteOn ends the note with fewer
        // voices. The ring is still unchanged here.
        if (unisonIndex >= mMinUnison && unisonIndex > mVoiceUnison[chosen]) {
            return -1;
        }
        if (chosen == mRingHead) {
            mRingHead = mVoiceNext[mRingHead];
        }
        // No note-off is sent for the stolen voice. NoteOn overwrites its key, so the note-off of
        // the old key no longer finds it.
        return place(chosen);
    }
    // Takes the most recently released voice from the end of the free part.
    if ((mVoiceAssignMode & kAssignNewest) != 0) {
        const int32_t v = mLastFree;
        if (v == mRingHead) {
            mRingHead = mVoiceNext[mRingHead];
            mLastFree = -1;
        } else {
            mLastFree = mVoicePrev[mLastFree];
        }
        return place(v);
    }
    if ((mVoiceAssignMode & kAssignNearest) != 0) {
        // Looks for the smallest score; on a tie the lower voice number wins. A sounding voice
        // pays 100000 on top of its squared distance: one playing key 60 scores 16 + 100000 for
        // key 64.
        int64_t best = 10000000;
        int32_t chosen = -1;
        for (int32_t v = 0; v < count; ++v) {
            const int64_t k = mVoiceKey[v];
            const int64_t d =
                k <= kFreeKey ? (key + k + 300) * (key + k + 300) : (key - k) * (key - k) + 100000;
            if (d < best) {
                best = d;
                chosen = v;
            }
        }
        if (chosen != -1) {
            takeFound(chosen);
            return place(chosen);
        }
    }
    // Oldest.
    const int32_t v = mRingHead;
    // ReleaseVoice appends at the end of the free part, so the head is the voice that has been
    // free longest.
    mRingHead = mVoiceNext[mRingHead];
    if (v == mLastFree) {
        mLastFree = -1;
    }
    return place(v);
}

// ---------------------------------------------------------------------------------------------
// Notes and pedals

void TInstr::NoteOn(int32_t key, float velocity) {
    // Each part is placed in front of the previous one, which is why start follows the voice just
    // allocated.
    int32_t start = mRingHead;
    mNoteStartVoice = start;
    const int32_t unison = std::clamp(mMaxUnison, 1, kMaxVoices);
    for (int32_t i = 0; i < unison; ++i) {
        const int32_t v = AllocateVoice(i, start, key);
        if (v == -1) {
            break;
        }
        mVoiceKey[v] = key;
        // With 4 unison voices the ranks run 0, 3, 2, 1. Stealing looks for the highest rank, so
        // the extra voices go before the main one.
        mVoiceUnison[v] = i == 0 ? 0 : unison - i;
        SendVoiceOn(v, velocity);
        // A stolen voice may still carry pedal marks of its former note, which must not hold the
        // new one.
        mHeldByHold[v] = 0;
        mHeldBySostenuto[v] = 0;
        start = v;
    }
}

// Loops over voice numbers and not along the ring, because ReleaseVoice relinks the ring on the
// way.
void TInstr::NoteOff(int32_t key, float velocity) {
    const int32_t count = std::clamp(mVoices, 1, kMaxVoices);
    for (int32_t v = 0; v < count; ++v) {
        if (mVoiceKey[v] != key) {
            continue;
        }
        mHeldByHold[v] = mHoldPedalDown != 0 ? 1 : 0;
        if (mHoldPedalDown == 0 && mHeldBySostenuto[v] == 0) {
            SendVoiceOff(v, velocity);
            ReleaseVoice(v);
            // Comes after SendVoiceOff, which still needs the sounding key. The new form marks the
            // voice as free and remembers the key for later assignment.
            mVoiceKey[v] = kFreeKey - key;
        } else if (mHeldBySostenuto[v] != 0) {
            // The key is up: the sostenuto pedal alone keeps the voice from now on.
            mHeldBySostenuto[v] = 2;
        }
    }
    // Sent even if a pedal holds the voices or the key's voices were stolen and the loop found
    // none.
    SendSelectiveNoteOff(key);
}

void TInstr::SustainOff() {
    mHoldPedalDown = 0;
    const int32_t count = std::clamp(mVoices, 1, kMaxVoices);
    for (int32_t v = 0; v < count; ++v) {
        if (mHeldByHold[v] != 0 && mHeldBySostenuto[v] == 0) {
            mHeldByHold[v] = 0;
            SendVoiceOff(v, 0.0f);
            ReleaseVoice(v);
            // The voice's own key is turned into the free form, again only after the note-off has
            // been sent with it.
            mVoiceKey[v] = kFreeKey - mVoiceKey[v];
        }
    }
}

// Marks just the voices sounding now: 1 while the key is down, 2 once it is up. Later notes are
// not caught, as NoteOn clears the mark.
void TInstr::SostenutoOn() {
    const int32_t count = std::clamp(mVoices, 1, kMaxVoices);
    for (int32_t v = 0; v < count; ++v) {
        if (mVoiceKey[v] > kFreeKey) {
            // A voice whose key is already up (kept by the hold pedal) counts as released.
            mHeldBySostenuto[v] = mHeldByHold[v] != 0 ? 2 : 1;
        }
    }
}

void TInstr::SostenutoOff() {
    const int32_t count = std::clamp(mVoices, 1, kMaxVoices);
    for (int32_t v = 0; v < count; ++v) {
        if (mHeldBySostenuto[v] == 0) {
            continue;
        }
        // A voice whose key is still down keeps sounding until its note-off.
        const bool keyUp = mHeldBySostenuto[v] == 2;
        // Clearing follows the read of the old state. A voice marked 1 is left sounding, and its
        // later note-off then finds no sostenuto mark.
        mHeldBySostenuto[v] = 0;
        if (keyUp && mHeldByHold[v] == 0) {
            SendVoiceOff(v, 0.0f);
            ReleaseVoice(v);
            mVoiceKey[v] = kFreeKey - mVoiceKey[v];
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Per-voice events

void TInstr::SendVoiceOn(int32_t voice, float velocity) {
    // Key and rank are read from the voice's state, so NoteOn has to set both before calling this.
    for (const TMidiTableEntry& entry : mMidiTables.Get(TMidiInTables::NoteOn).entries) {
        if (IsLive(entry)) {
            entry.routine(entry.record, mVoiceKey[voice], velocity, voice, mVoiceUnison[voice]);
        }
    }
}

void TInstr::SendVoiceOff(int32_t voice, float velocity) {
    for (const TMidiTableEntry& entry : mMidiTables.Get(TMidiInTables::NoteOff).entries) {
        if (IsLive(entry)) {
            entry.routine(entry.record, mVoiceKey[voice], velocity, voice, mVoiceUnison[voice]);
        }
    }
}

// Reaches only the entries with SelectiveGateRoutine, which are addressed by key alone; voice and
// rank are passed as 0.
void TInstr::SendSelectiveNoteOff(int32_t key) {
    for (const TMidiTableEntry& entry : mMidiTables.Get(TMidiInTables::NoteOff).entries) {
        if (IsLive(entry) && entry.routine == &SelectiveGateRoutine) {
            entry.routine(entry.record, key, 0.0f, 0, 0);
        }
    }
}

int32_t TInstr::GetVoiceKey(int32_t voice) const {
    // A number outside the voice arrays reads as a free voice.
    return voice >= 0 && voice < kMaxVoices ? mVoiceKey[voice] : kFreeKey;
}

int32_t TInstr::GetPrevVoice(int32_t voice) const {
    return voice >= 0 && voice < kMaxVoices ? mVoicePrev[voice] : -1;
}

int32_t TInstr::GetNextVoice(int32_t voice) const {
    return voice >= 0 && voice < kMaxVoices ? mVoiceNext[voice] : -1;
}

int32_t TInstr::GetVoiceUnisonRank(int32_t voice) const {
    return voice >= 0 && voice < kMaxVoices ? mVoiceUnison[voice] : 0;
}

// ---------------------------------------------------------------------------------------------
// Other MIDI input

int32_t TInstr::ShiftedKey(int32_t key) const {
    // Shifts beyond the MIDI range stick to its ends: key 120 with a shift of 12 gives 127, not
    // 132.
    return std::clamp(key + mNoteShift, 0, 127);
}

void TInstr::ControllerIn(int32_t number, float value) {
    for (const TMidiTableEntry& entry : mMidiTables.Get(TMidiInTables::Controller).entries) {
        if (IsLive(entry)) {
            entry.routine(entry.record, number, value, 0, 0);
        }
    }
}

void TInstr::PitchBendIn(int32_t low, float high) {
    for (const TMidiTableEntry& entry : mMidiTables.Get(TMidiInTables::Pitchbend).entries) {
        // The routine is called directly here, so the entry's own routine pointer is not required,
        // unlike in IsLive.
        if (entry.record != nullptr && entry.record->mpModule != nullptr) {
            PitchBendRoutine(entry.record, low, high);
        }
    }
}

void TInstr::ProgramChangeIn(int32_t program) {
    for (const TMidiTableEntry& entry : mMidiTables.Get(TMidiInTables::ProgramChange).entries) {
        if (entry.record != nullptr && entry.record->mpModule != nullptr) {
            ProgramChangeRoutine(entry.record, program);
        }
    }
}

void TInstr::ChannelPressureIn(int32_t value) {
    for (const TMidiTableEntry& entry : mMidiTables.Get(TMidiInTables::ChannelPressure).entries) {
        if (entry.record != nullptr && entry.record->mpModule != nullptr) {
            ChannelPressureRoutine(entry.record, value);
        }
    }
}

void TInstr::PolyPressure(int32_t key, float value) {
    const int32_t count = std::clamp(mVoices, 1, kMaxVoices);
    for (const TMidiTableEntry& entry : mMidiTables.Get(TMidiInTables::PolyPressure).entries) {
        if (!IsLive(entry)) {
            continue;
        }
        if (entry.record->mpModule->mType == MT_PolyAT) {
            for (int32_t v = 0; v < count; ++v) {
                // A released voice whose last key this was gets the pressure too, so it still
                // follows during its release.
                if (mVoiceKey[v] == key || mVoiceKey[v] == kFreeKey - key) {
                    entry.routine(entry.record, key, value, v, mVoiceUnison[v]);
                }
            }
        } else {
            entry.routine(entry.record, key, value, 0, 0);
        }
        // The value sources connected to the module follow the pressure (0..1).
        if (TSrcVar* source = entry.record->mpModule->mpSrcVar; source != nullptr && source->HasFollowers()) {
            // Runs once per entry, whether or not a voice plays the key. Only the followers get
            // the limited value, 1.0 for 1.2, while the routines above receive the pressure as it
            // came.
            source->PropagateFromAudioThread(std::clamp(value, 0.0f, 1.0f));
        }
    }
}
