/*
 * Creates, lays out, rewires and tears down the record that a module's routines run on. Alloc
 * gives zeroed storage, Init takes counts and document values from the module, and SetVoiceLayout
 * then allocates the arrays from those counts. On a rebuild, CopyOutputs carries values into the
 * new layout and SwapArrays exchanges the storage. Events travel through the connection lists,
 * each entry pairing a target record with the routine to call on it. Unregister must cut those
 * links before Destroy releases the storage.
 */
#include "TModuleMem.h"

#include "AudioProcessingLink.h"
#include "ModuleDefinition.h"
#include "TEnsemble.h"
#include "TInPort.h"
#include "MidiOutHandOver.h"
#include "TInstr.h"
#include "TOutPort.h"
#include "TRealArray.h"
#include "TSModul.h"
#include "TSrcVar.h"

#include "THeap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

// The 64-byte alignment more than covers the 16 bytes of a voice group, so an unconnected input
// can be read like an aligned per-voice array.
alignas(64) const float ZeroBuffer[kZeroBufferLength] = {};

namespace {

void* AllocOrThrow(THeap& heap, std::size_t bytes, int alignment) {
    void* block = heap.AllocAligned(static_cast<int>(bytes), alignment);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

// Module types whose output values are not carried into a rebuilt memory: their values stand for
// a choice that the new layout makes afresh.
bool KeepsNoOutputs(int type) {
    return KeepsNoOutputValues(type);
}

// NaN compares unequal to zero, so it needs its own test; without it a NaN factor would be spread
// over the scratch block.
bool IsUsableFactor(float f) {
    return f != 0.0f && !std::isnan(f);
}

// A null pointer counts as aligned, so a layout without that array is not reported as misaligned.
bool AlignedTo(const void* p, std::uintptr_t alignment) {
    return p == nullptr || reinterpret_cast<std::uintptr_t>(p) % alignment == 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Record

TModuleMem* TModuleMem::Alloc(THeap& heap) {
    void* block = AllocOrThrow(heap, sizeof(TModuleMem), alignof(TModuleMem));
    // No constructor runs, so this clearing gives the record its starting state. The null pointers
    // matter to AllocInputs and AllocOutputs, which do nothing when their array pointer is already
    // set.
    std::memset(block, 0, sizeof(TModuleMem));
    return static_cast<TModuleMem*>(block);
}

// Expects a record that owns no arrays or lists: the pointers are overwritten here and in
// BuildLists, not freed. Only counts and copies are set; the arrays wait for SetVoiceLayout.
void TModuleMem::Init(TSModul& module) {
    const TModDat* data = module.GetModDat();
    // The voice count follows the parent module's instrument when there is a parent, while mpInstr
    // below takes the module's own instrument. The two can differ.
    const TInstr* instrument = module.mpParent != nullptr ? module.mpParent->mpInstr : module.mpInstr;
    const bool mono = (data != nullptr && data->monoType != 0) || module.IsForcedMono();
    // The count is at least 1: a mono module, a missing instrument and an instrument with 0 voices
    // all give one voice.
    mNumVoices = mono || instrument == nullptr ? 1 : std::max(instrument->mVoices, 1);
    mNumGroups = 0;
    mpScratch = nullptr;
    mppInputs = nullptr;
    mpOut = nullptr;
    mppOut = nullptr;
    mNumInputs = data != nullptr ? std::max(data->numAudioInputs, 0) : 0;
    mNumOut = data != nullptr ? std::max(data->numOutputValues, 0) : 0;
    mpModule = &module;
    mpInstr = module.mpInstr;
    CopyModuleValues();
    mNumLists = CountLists(module);
    BuildLists();
    // The noise generators run from this state; a state of zero would never move again.
    mRandomState = kRandomStart;
    // Runs last so that the definition can override the input and output counts taken from the
    // type data. The arrays do not exist yet, so SetVoiceLayout allocates by the adjusted counts;
    // the connection lists are already built.
    AdjustCounts();
}

void TModuleMem::CopyModuleValues() {
    mType = mpModule != nullptr ? mpModule->mType : 0;
    const TEnsemble* ensemble = mpModule != nullptr ? mpModule->mpEnsemble : nullptr;
    // The address of the counter is kept, not its value, so routines see later changes without
    // another copy.
    mpBulkUpdate = ensemble != nullptr ? &ensemble->MorphSuspendCounter() : nullptr;
    CopyMidiValues();
    CopyInstrumentValues();
    CopyTableValues();
    CopySampleValues();
    CopyCurveValues();
    CopyOwnerValues();
}

void TModuleMem::CopyCurveValues() {
    TCurveCopy copy{};
    if (const TSModul* module = mpModule) {
        if (const TEnsemble* ensemble = module->mpEnsemble) copy.sampleRate = &ensemble->SampleRateCell();
    }
    mCurves = copy;
}

// Fills a local copy and assigns it whole, so whatever the owner lacks ends up null or zero
// instead of keeping an older value. The MIDI hand-over is set even without an owner.
void TModuleMem::CopyOwnerValues() {
    TOwnerCopy copy{};
    copy.passMidiOut = &PassMidiOutMessage;
    const TInstr* instrument = mpInstr;
    if (instrument != nullptr && instrument->mpModule != nullptr)
        copy.instrumentSource = instrument->mpModule->mpSrcVar;
    if (const TSModul* module = mpModule) {
        copy.source = module->mpSrcVar;
        // Points into the value source itself, so the copy must be made again if the module gets
        // another source.
        if (module->mpSrcVar != nullptr) copy.valueCell = &module->mpSrcVar->mValue;
        copy.source2 = module->mpSrcVar2;
        copy.table = module->mpTable;
        copy.arrayParams = module->mpArrayParams;
        copy.arrayView = module->mpArrayViewParams;
        copy.ctrlData = module->mpCtrlData;
        copy.rampTable = module->mpRampTable;
        copy.rampRate = module->mRampRate;
        copy.mode = module->GetMode();
        copy.syncRate = module->mSyncClockParam1;
        copy.syncLength = module->mSyncClockParam2;
        copy.audio = module->IsAudio();
        copy.snapIsolate = module->GetSnapIsolate();
        copy.midiOutDisabled = module->mpSrcVar != nullptr && module->mpSrcVar->mMidiOutDisabled != 0;
    }
    mOwner = copy;
}

void TModuleMem::CopyTableValues() {
    TTableCopy copy{};
    if (const TRealArray* table = mpModule != nullptr ? mpModule->mpTable : nullptr) {
        copy.values = table->mpValues;
        copy.nx = table->mX;
        copy.ny = table->mY;
        copy.sx = table->mXScale;
        copy.sy = table->mYScale;
        // The table is reached through a const pointer here, but the record holds a writable
        // pointer to the flag, hence the cast.
        copy.modified = const_cast<std::atomic<std::int32_t>*>(&table->mModified);
    }
    mTable = copy;
}

void TModuleMem::CopyMidiValues() {
    TMidiCopy midi{};
    // With no value source these stay as the neutral limits: 0 to 127 for MIDI and 0 to 1 for the
    // range. The other fields start at zero.
    midi.upper = 127;
    midi.rangeMax = 1.0f;
    if (const TSModul* module = mpModule) {
        midi.step = module->mMidiStep;
        midi.lastValue = module->mMidiLastValue;
        if (const TSrcVar* source = module->mpSrcVar) {
            midi.hasSource = true;
            midi.softTakeover = source->mSoftTakeover;
            midi.lower = source->mMidiLow;
            midi.upper = source->mMidiHigh;
            midi.noteNr = source->mMidiController;
            midi.rangeMin = source->mRangeLow;
            midi.rangeMax = source->mRangeHigh;
            midi.value = source->mValue;
        }
    }
    mMidi = midi;
}

void TModuleMem::SetInstrument(TInstr* instrument) {
    // The new instrument must be stored first, since both copies below read mpInstr: one for tune
    // and spread, the other for the instrument's value source.
    mpInstr = instrument;
    CopyInstrumentValues();
    CopyOwnerValues();
}

void TModuleMem::CopyInstrumentValues() {
    mEffectiveTune = mpInstr != nullptr ? mpInstr->GetEffectiveTune() : 0.0f;
    mUnisonSpread = mpInstr != nullptr ? mpInstr->mUnisonSpread : 0.0f;
}

// Does not disconnect anything: entries in other records that target this one must be gone
// already, see Unregister. With freeArrays false the arrays are left allocated, while the lists
// are still freed. The record goes last because both steps read its pointers.
void TModuleMem::Destroy(TModuleMem* mem, THeap& heap, bool freeArrays) {
    if (mem == nullptr) return;
    if (freeArrays) mem->FreeArrays(heap);
    mem->FreeLists();
    heap.FreeAligned(mem);
}

// ---------------------------------------------------------------------------------------------
// Connection lists

std::int32_t TModuleMem::CountLists(const TSModul& module) {
    const ModuleDefinition* definition = module.GetDefinition();
    if (definition == nullptr) {
        const TModDat* data = module.GetModDat();
        return data != nullptr ? std::max(data->numEventOutLists, 0) : 0;
    }
    return definition->CountEventLists(module);
}

// Allocates one routine array and one target array per list, all of the same capacity. Two lists,
// for example, give four arrays of 40 entries, zeroed by the trailing parentheses. With no lists
// the pointers stay null.
void TModuleMem::BuildLists() {
    mpListLengths = nullptr;
    mppRoutines = nullptr;
    mpppTargets = nullptr;
    if (mNumLists <= 0) {
        mNumLists = 0;
        return;
    }
    mListCapacity = kInitialListCapacity;
    mpListLengths = new std::int32_t[static_cast<std::size_t>(mNumLists)]();
    mppRoutines = new EventRoutine*[static_cast<std::size_t>(mNumLists)]();
    mpppTargets = new TModuleMem**[static_cast<std::size_t>(mNumLists)]();
    for (int i = 0; i < mNumLists; ++i) {
        mppRoutines[i] = new EventRoutine[static_cast<std::size_t>(mListCapacity)]();
        mpppTargets[i] = new TModuleMem*[static_cast<std::size_t>(mListCapacity)]();
    }
}

// Needs mNumLists unchanged since BuildLists, because it says how many inner arrays to delete. The
// count itself is not reset; AddTarget, ClearList and RemoveTargetsIf recognise freed lists by the
// null length array.
void TModuleMem::FreeLists() {
    if (mNumLists > 0) {
        for (int i = 0; i < mNumLists; ++i) {
            if (mppRoutines != nullptr) delete[] mppRoutines[i];
            if (mpppTargets != nullptr) delete[] mpppTargets[i];
        }
    }
    delete[] mppRoutines;
    delete[] mpppTargets;
    delete[] mpListLengths;
    mppRoutines = nullptr;
    mpppTargets = nullptr;
    mpListLengths = nullptr;
}

bool TModuleMem::AddTarget(int list, EventRoutine routine, TModuleMem* target) {
    if (routine == nullptr || target == nullptr || list < 0 || list >= mNumLists || mpListLengths == nullptr)
        return false;
    const int length = mpListLengths[list];
    // A pair already present is refused before blocks are held off, so a repeated connection costs
    // the audio side nothing. The same target may still appear with another routine.
    for (int j = 0; j < length; ++j)
        if (mppRoutines[list][j] == routine && mpppTargets[list][j] == target) return false;
    // Covers both the growth and the append: growing deletes arrays that the audio thread could
    // otherwise be walking.
    TBlockHold hold(OwnerEnsemble());
    // The capacity is shared, so one full list enlarges all of them. With 40 entries in one list,
    // the 41st takes every list to 50, even the empty ones.
    if (length >= mListCapacity) {
        // Every list of the memory grows together, its entries kept in order.
        const std::int32_t capacity = mListCapacity + kListCapacityGrowth;
        for (int i = 0; i < mNumLists; ++i) {
            auto* routines = new EventRoutine[static_cast<std::size_t>(capacity)]();
            auto* targets = new TModuleMem*[static_cast<std::size_t>(capacity)]();
            std::copy_n(mppRoutines[i], mpListLengths[i], routines);
            std::copy_n(mpppTargets[i], mpListLengths[i], targets);
            delete[] mppRoutines[i];
            delete[] mpppTargets[i];
            mppRoutines[i] = routines;
            mpppTargets[i] = targets;
        }
        mListCapacity = capacity;
    }
    mppRoutines[list][length] = routine;
    mpppTargets[list][length] = target;
    mpListLengths[list] = length + 1;
    return true;
}

int TModuleMem::RemoveTarget(int list, TModuleMem* target, EventRoutine routine) {
    return RemoveTargetsIf(list, [target, routine](const TModuleMem* t, EventRoutine r) {
        // A null routine matches any routine, so every entry for the target goes.
        return t == target && (routine == nullptr || r == routine);
    });
}

int TModuleMem::RemoveTargetFromAllLists(TModuleMem* target, EventRoutine routine) {
    int removed = 0;
    for (int i = 0; i < mNumLists; ++i)
        removed += RemoveTarget(i, target, routine);
    return removed;
}

void TModuleMem::ClearList(int list) {
    if (list < 0 || list >= mNumLists || mpListLengths == nullptr) return;
    TBlockHold hold(OwnerEnsemble());
    for (int j = 0; j < mpListLengths[list]; ++j) {
        mppRoutines[list][j] = nullptr;
        mpppTargets[list][j] = nullptr;
    }
    mpListLengths[list] = 0;
}

// ---------------------------------------------------------------------------------------------
// Arrays

void TModuleMem::SetVoiceLayout(THeap& heap) {
    mGroupWidth = VoiceGroupWidth(OwnerEnsemble()) == 1 ? 1 : kVoiceGroupSize;
    // Rounds up to whole groups. Six voices at width 4 give (6 + 3) / 4 = 2 groups and a stride of
    // 8; at width 1 they give 6 groups and a stride of 6. One voice gives 0 groups, so
    // VoiceStride() is 0 there and outputs live in mpOut.
    mNumGroups = mNumVoices <= 1 ? 0 : (mNumVoices + mGroupWidth - 1) / mGroupWidth;
    if (mNumVoices > 1 && mpScratch == nullptr && mGroupWidth == kVoiceGroupSize) {
        mpScratch = static_cast<float*>(AllocOrThrow(heap, kVoiceGroupBytes, kVoiceGroupBytes));
        // The factor may not be set yet at this point; zeros then stand in the scratch block until
        // it is filled again.
        const float fill = IsUsableFactor(mRateFactor) ? mRateFactor : 0.0f;
        std::fill_n(mpScratch, kVoiceGroupSize, fill);
    }
    if (mNumInputs > 0) AllocInputs(heap);
    if (mNumOut > 0) AllocOutputs(heap);
}

void TModuleMem::AllocInputs(THeap& heap) {
    if (mppInputs != nullptr || mNumInputs <= 0) return;
    mppInputs = static_cast<const float**>(AllocOrThrow(
        heap, sizeof(const float*) * static_cast<std::size_t>(mNumInputs), alignof(const float*)));
    // Each input must have something valid to read before it is connected, so all start at the
    // shared zero buffer.
    std::fill_n(mppInputs, mNumInputs, ZeroBuffer);
}

// Picks the storage form by voice count: one flat array for a single voice, otherwise a pointer
// table into one block that holds all outputs. Does nothing if either form exists, so a second
// call keeps the values.
void TModuleMem::AllocOutputs(THeap& heap) {
    if (mpOut != nullptr || mppOut != nullptr || mNumOut <= 0) return;
    if (mNumVoices <= 1) {
        mpOut = static_cast<float*>(
            AllocOrThrow(heap, sizeof(float) * static_cast<std::size_t>(mNumOut), kVoiceGroupBytes));
        std::fill_n(mpOut, mNumOut, ZeroBuffer[0]);
        return;
    }
    mppOut = static_cast<float**>(
        AllocOrThrow(heap, sizeof(float*) * static_cast<std::size_t>(mNumOut), alignof(float*)));
    // If the block allocation below throws, the table holds nulls and not garbage, which
    // FreeArrays would otherwise hand to the heap.
    std::fill_n(mppOut, mNumOut, nullptr);
    const std::size_t stride = static_cast<std::size_t>(VoiceStride());
    // Groups of one voice end the block with the rest of a group of four (see VoiceStride).
    const std::size_t tail = mGroupWidth == 1 ? kVoiceGroupSize - 1 : 0;
    // Three outputs of five voices at width 1 need 5 * 3 + 3 = 18 floats: a four-wide read from
    // the last voice starts at index 14 and ends at 17. At width 4 the stride is 8 and 24 floats
    // suffice.
    const std::size_t floats = stride * static_cast<std::size_t>(mNumOut) + tail;
    float* block = static_cast<float*>(AllocOrThrow(heap, sizeof(float) * floats, kVoiceGroupBytes));
    std::fill_n(block, floats, ZeroBuffer[0]);
    for (int i = 0; i < mNumOut; ++i)
        mppOut[i] = block + stride * static_cast<std::size_t>(i);
}

// Each pointer is cleared after its release, so a later AllocInputs or AllocOutputs allocates
// afresh.
void TModuleMem::FreeArrays(THeap& heap) {
    heap.FreeAligned(mpScratch);
    mpScratch = nullptr;
    heap.FreeAligned(const_cast<float**>(mppInputs));
    mppInputs = nullptr;
    heap.FreeAligned(mpOut);
    mpOut = nullptr;
    if (mppOut != nullptr) {
        // The first output starts at the beginning of the shared block, so this pointer releases
        // all outputs. It must be read before the table itself is freed.
        heap.FreeAligned(mppOut[0]); // the block of every output
        heap.FreeAligned(mppOut);
        mppOut = nullptr;
    }
}

// Only pointers change hands. Voice, input, output and group counts stay with their records, so
// the caller must see that they fit the arrays received.
void TModuleMem::SwapArrays(TModuleMem& other) {
    std::swap(mppInputs, other.mppInputs);
    std::swap(mpScratch, other.mpScratch);
    std::swap(mpOut, other.mpOut);
    std::swap(mppOut, other.mppOut);
}

// Copies what both layouts have in common, choosing by the storage form on each side. From one
// voice to several, only voice 0 receives the value; from several to one, voice 0 is taken. Going
// from 6 voices to 4 copies the first 4. Anything not copied keeps what the new memory already
// held.
void TModuleMem::CopyOutputs(TModuleMem& newMem) {
    if (mpModule != nullptr && KeepsNoOutputs(mpModule->mType)) return;
    const bool haveOld = mpOut != nullptr || mppOut != nullptr;
    const bool haveNew = newMem.mpOut != nullptr || newMem.mppOut != nullptr;
    if (haveOld && haveNew) {
        const int outputs = std::min(mNumOut, newMem.mNumOut);
        const int voices = std::min(mNumVoices, newMem.mNumVoices);
        for (int i = 0; i < outputs; ++i) {
            if (mpOut != nullptr && newMem.mpOut != nullptr) {
                newMem.mpOut[i] = mpOut[i];
            } else if (mpOut != nullptr) {
                newMem.mppOut[i][0] = mpOut[i];
            } else if (newMem.mpOut != nullptr) {
                newMem.mpOut[i] = mppOut[i][0];
            } else {
                std::copy_n(mppOut[i], voices, newMem.mppOut[i]);
            }
        }
    }
    // This record takes on the new grouping, so from here VoiceStride() describes the new memory's
    // arrays and no longer this record's own outputs, until the arrays are swapped.
    mNumGroups = newMem.mNumGroups;
    mGroupWidth = newMem.mGroupWidth;
    if (mRateFactor != 0.0f && newMem.mpScratch != nullptr)
        std::fill_n(newMem.mpScratch, kVoiceGroupSize, mRateFactor);
}

void TModuleMem::AdjustCounts() {
    if (mpModule == nullptr) return;
    if (const ModuleDefinition* definition = mpModule->GetDefinition()) definition->SetMemorySizes(*this);
}

void TModuleMem::Unregister(TEnsemble& ensemble) {
    // One hold spans all the steps, so no block runs while the memory is only partly disconnected.
    TBlockHold hold(&ensemble);
    if (TSModul* top = ensemble.mpTopModule) {
        top->RemoveTargetFromTree(this);
        // Inputs that still read this memory read the zero buffer from now on, so that no routine
        // reads storage that is about to be released.
        top->ForgetMemoryInTree(this);
    }
    if (IAudioProcessing* controller = GetAudioProcessing(&ensemble)) controller->RemoveModule(this, true);
    // No MIDI message reaches the memory once the tables published here are current; the replaced
    // tables wait for the rebuild like the memory itself.
    if (mpInstr != nullptr) mpInstr->RemovePanelElement(this);
}

// ---------------------------------------------------------------------------------------------
// Values

float* TModuleMem::OutputValue(int slot, int voice) {
    if (slot < 0 || slot >= mNumOut) return nullptr;
    if (mpOut != nullptr) return mpOut + slot;
    if (mppOut != nullptr && voice >= 0 && voice < VoiceStride()) return mppOut[slot] + voice;
    return nullptr;
}

void TModuleMem::SetOutput(int slot, float value) {
    if (float* out = OutputValue(slot, 0)) *out = value;
}

namespace {

// Checked at every send, so a target that becomes inactive stops receiving without its entry being
// removed.
bool Reachable(const TModuleMem* target) {
    return target != nullptr && target->mpModule != nullptr && !target->mpModule->IsInactive() &&
           target->mNumVoices > 0;
}

} // namespace

void TModuleMem::SendToTarget(int list, float value, int entry) {
    if (list < 0 || list >= mNumLists || entry < 0 || entry >= mpListLengths[list]) return;
    TModuleMem* target = mpppTargets[list][entry];
    if (!Reachable(target)) return;
    // The routine is fetched once before the loop, so a change to the list made by the routine
    // does not alter what the remaining voices call.
    const EventRoutine routine = mppRoutines[list][entry];
    for (int v = 0; v < target->mNumVoices; ++v)
        routine(target, v, value);
}

void TModuleMem::SendToAllVoices(int list, float value) {
    if (list < 0 || list >= mNumLists) return;
    // The length is read anew each time: a routine may change the list it is called from.
    for (int j = 0; j < mpListLengths[list]; ++j)
        SendToTarget(list, value, j);
}

void TModuleMem::SetOutputAndSend(int slot, float value, int list) {
    // Stored before sending, because a called routine may read this output through its input
    // pointer and should find the new value.
    SetOutput(slot, value);
    SendToAllVoices(list, value);
}

// A target with one voice takes events from voice 0 only, and voice 3 of a four-voice sender
// reaches nothing in a two-voice target. The value is stored even when the list index is out of
// range.
void TModuleMem::SendFromVoice(int slot, int list, int voice, float value) {
    if (mNumVoices <= 1) {
        SetOutputAndSend(slot, value, list);
        return;
    }
    if (float* out = OutputValue(slot, voice)) *out = value;
    if (list < 0 || list >= mNumLists) return;
    for (int j = 0; j < mpListLengths[list]; ++j) {
        TModuleMem* target = mpppTargets[list][j];
        // Voice n feeds voice n of the target; a target without that voice takes nothing.
        if (Reachable(target) && voice >= 0 && voice < target->mNumVoices)
            mppRoutines[list][j](target, voice, value);
    }
}

TEnsemble* TModuleMem::OwnerEnsemble() const {
    return mpModule != nullptr ? mpModule->mpEnsemble : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Requests to the document

void TModuleMem::ReportEventLoop() {
    if (mpModule == nullptr || mpModule->mEventLoopHit != 0) return;
    if (mpModule->mpEnsemble != nullptr)
        mpModule->mpEnsemble->RecordEventLoop(mpModule);
    else
        mpModule->mEventLoopHit = 1;
}

void TModuleMem::RequestPanelRefresh(std::int32_t code) {
    if (mpModule != nullptr) mpModule->RequestPanelRefresh(code);
}

void TModuleMem::MarkModified() {
    if (TEnsemble* ensemble = OwnerEnsemble()) ensemble->SetModified(1);
}

// The reverse of the step in CopyMidiValues that reads this field. Without it, the next copy would
// replace the received value with the owner's older one.
void TModuleMem::HandLastMidiValueToOwner() {
    if (mpModule != nullptr) mpModule->mMidiLastValue = mMidi.lastValue;
}

TInstr* TModuleMem::TopInstrument() const {
    const TEnsemble* ensemble = OwnerEnsemble();
    return ensemble != nullptr && ensemble->mpTopModule != nullptr ? ensemble->mpTopModule->mpInstr : nullptr;
}

std::string TModuleMem::DescribeLayout() const {
    char text[256];
    // Covers the scratch block and the start of the shared output block; the outputs of a
    // one-voice record are not examined.
    const bool aligned = AlignedTo(mpScratch, kVoiceGroupBytes) &&
                         AlignedTo(mppOut != nullptr ? mppOut[0] : nullptr, kVoiceGroupBytes);
    std::snprintf(text, sizeof text,
                  "voices %d, groups %d, inputs %d, outputs %d x %d floats, lists %d, scratch %d floats, %s",
                  mNumVoices, mNumGroups, mNumInputs, mNumOut, mNumVoices <= 1 ? 1 : VoiceStride(), mNumLists,
                  mpScratch != nullptr ? kVoiceGroupSize : 0, aligned ? "16-byte aligned" : "NOT aligned");
    return text;
}
