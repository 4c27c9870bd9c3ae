/*
 * Turns the keygroups of an Akai program into entries of a sample map, writing the audio to WAV
 * files on the way. ImportIntoMap walks the keygroups; in each, ImportSamples has the mono or
 * stereo sample of a zone read into a 16-bit buffer, loaded into a new entry and saved, and
 * FillMapEntry then sets keys, velocities, tuning, loop and pan. ImportSamples reads the per-zone
 * slots that LoadSamples fills, so LoadSamples has to run first. Sample failures travel as
 * non-zero codes and lead to a question to the user, while exceptions leave through ImportIntoMap.
 */
#include "TAkaiKeyGroup.h"

#include "Akai2Map.h"
#include "TAkaiDevice.h"

#include "TAudioBuf.h"
#include "TAudioFileBuf.h"
#include "TAudioFileMap.h"
#include "TAudioFileMapEntry.h"
#include "TMessageText.h"

#include "Common/Message_GP.h"
#include "Files/FileTypeManager_GP.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <exception>
#include <memory>

namespace {

// A zone is in use when its highest velocity is not 0.
bool InUse(const ALZone& zone) {
    return zone.highVelocity != 0;
}

// Releases an audio buffer through its interface.
struct BufferRelease {
    void operator()(IAudioBuf* buffer) const { static_cast<IBase*>(buffer)->Destroy(); }
};
using BufferPtr = std::unique_ptr<IAudioBuf, BufferRelease>;

// A 16-bit, non-interleaved buffer in memory, its samples zero; null when it cannot be made.
BufferPtr MakeBuffer(int32_t channels, uint32_t rate, uint32_t length) {
    // Both values are cast to int32_t below, where anything larger would turn negative.
    if (length > static_cast<uint32_t>(INT32_MAX) || rate > static_cast<uint32_t>(INT32_MAX)) return nullptr;
    BufferPtr buffer(
        TAudioBuf::Create(0, 0, 16, channels, static_cast<int32_t>(rate), static_cast<int32_t>(length), 0));
    // The callers write as many words as the sample information states, so a buffer of any other
    // size is refused here.
    if (buffer == nullptr || buffer->GetNumFrames() != static_cast<int32_t>(length) ||
        buffer->GetNumChannels() != channels)
        return nullptr;
    // In a stereo pair the shorter channel leaves its tail unwritten: with 3000 and 2500 words,
    // the second channel stays silent from frame 2500 on.
    buffer->Clear();
    return buffer;
}

// The channel's words follow each other from this address because the buffer is not interleaved.
// An empty buffer has no frame 0 to point to and gives null.
int16_t* ChannelWords(IAudioBuf& buffer, int32_t channel) {
    if (buffer.GetNumFrames() == 0) return nullptr;
    return static_cast<int16_t*>(buffer.GetSampleAddress(0, channel));
}

} // namespace

TAkaiKeyGroup::TAkaiKeyGroup(TAkaiProgram* program, const ALKeyGroup& record)
    : program_(program), record_(record) {}

// Null also for a zone that is not in use or that belongs to a stereo pair.
TAkaiSample* TAkaiKeyGroup::GetMonoSample(int32_t zone) const {
    return zone >= 0 && zone < kALZonesPerKeyGroup ? mono_[zone] : nullptr;
}

TAkaiStereoSample* TAkaiKeyGroup::GetStereoSample(int32_t zone) const {
    return zone >= 0 && zone < kALZonesPerKeyGroup ? stereo_[zone] : nullptr;
}

// Returns 0 on success, 1 when the record claims more zones than there are slots (the slots then
// keep their old contents), and 2 when the bank has no sample for a zone in use.
int32_t TAkaiKeyGroup::LoadSamples() {
    if (record_.zoneCount > kALZonesPerKeyGroup) return 1;
    std::fill(std::begin(mono_), std::end(mono_), nullptr);
    std::fill(std::begin(stereo_), std::end(stereo_), nullptr);
    const int32_t count = std::max(record_.zoneCount, 0);
    TAkaiBank* bank = program_->GetBank();
    for (int32_t i = 0; i < count; ++i) {
        const ALZone& zone = record_.zones[i];
        // The search starts from left names only; the right zone receives the pair from its left
        // partner.
        if (!InUse(zone) || Akai2Map::IsStereoChannelName(zone.sampleName) != Akai2Map::kLeftChannel)
            continue;
        // Starts at 0 because the right channel's zone may stand before the left one.
        for (int32_t j = 0; j < count; ++j) {
            if (j == i || !InUse(record_.zones[j])) continue;
            if (!Akai2Map::IsStereoPair(zone.sampleName, record_.zones[j].sampleName)) continue;
            // Without a pair from the bank both slots stay null, and the loop below looks the two
            // zones up as mono samples.
            if (TAkaiStereoSample* pair = bank->GetStereoSampleByName(zone.sampleName)) {
                stereo_[i] = pair;
                stereo_[j] = pair;
            }
        }
    }
    for (int32_t i = 0; i < count; ++i) {
        const ALZone& zone = record_.zones[i];
        if (!InUse(zone) || stereo_[i] != nullptr) continue;
        mono_[i] = bank->GetSampleByName(zone.sampleName);
        if (mono_[i] == nullptr) return 2;
    }
    return 0;
}

// Returns non-zero only when the user cancels after a failed sample; entries added before that
// stay in the map.
int32_t TAkaiKeyGroup::ImportSamples(TAudioFileMap& map, const std::string& directory,
                                     const TSampleFilter& filter) {
    const int32_t count = std::min(std::max(record_.zoneCount, 0), kALZonesPerKeyGroup);
    for (int32_t i = 0; i < count; ++i) {
        const ALZone& zone = record_.zones[i];
        TAkaiSample* sample = stereo_[i];
        if (sample != nullptr) {
            // Both zones of a pair hold the same stereo sample, so skipping the right one yields a
            // single entry, with the settings of the left zone.
            if (Akai2Map::IsStereoChannelName(zone.sampleName) == Akai2Map::kRightChannel) continue;
        } else {
            sample = mono_[i];
        }
        if (sample == nullptr || !filter.AcceptsKeyGroupZone(record_, i)) continue;
        auto entry = std::make_unique<TAudioFileMapEntry>(&map);
        QX::GP::FileName name;
        name.setParentDirectory(directory);
        name.setFileName(sample->GetFileName());
        name.setFileType(QX::GP::FileTypeManager::getStandardType(QX::GP::kStandardTypeWav));
        name.addTypeExtension();
        const int32_t code = sample->LoadIntoEntry(*entry, name);
        if (code != 0) {
            // The unfinished entry was never added to the map and is destroyed before the question
            // appears.
            entry.reset();
            const std::string question =
                "Failure while reading AKAI-Sample data of sample " + sample->GetFileName() +
                ".\nIf you want to continue reading the next sample, click Ok.\nOn cancel, the whole "
                "import-action will be aborted.";
            if (MessageBoxText(question, QX::GP::kButtonsOkCancel) == QX::GP::kResultCancel) return code;
            continue;
        }
        const ALSampleInfo* info = sample->GetInfo();
        // Has to follow the loading, since the loop is clipped to the entry's frame count.
        if (info != nullptr) FillMapEntry(*entry, *info, zone);
        entry->UpdateBeatCount();
        // A pair carries its sides in its two channels, so the pan taken from the left zone is
        // replaced by the centre.
        if (sample->GetNumChannels() == 2) entry->SetPan(0.0f);
        map.AddEntry(entry.release());
    }
    return 0;
}

void TAkaiKeyGroup::FillMapEntry(TAudioFileMapEntry& entry, const ALSampleInfo& info,
                                 const ALZone& zone) const {
    int16_t semitones = 0;
    int16_t cents = 0;
    AkaiZoneTune(&record_, &info, &zone, &semitones, &cents);
    entry.SetCoarseTune(semitones);
    // Hundredths of a semitone become a fraction: -50 gives -0.5.
    entry.SetTune(static_cast<float>(cents) * 0.01f);
    entry.SetLowKey(record_.lowKey);
    entry.SetHighKey(record_.highKey);
    // For keys 49 to 60 and a sample root key of 60, byteA 0 gives 49 and any other value gives
    // 60.
    entry.SetRootKey(zone.byteA != 0 ? info.rootKey : entry.GetLowKey());
    entry.SetLowVelocity(zone.lowVelocity);
    entry.SetHighVelocity(zone.highVelocity);
    entry.SetLoopAlternating(0);
    const int64_t frames = entry.GetNumFrames();
    const int64_t loopStart = std::min<int64_t>(info.loopStart, frames);
    // Added in 64 bits, since 0xFFFFFFF0 + 0x20 would wrap to 16 in 32 bits and put the end before
    // the start. With 4000 frames, start 1000 and length 5000 the end becomes 4000 and the loop
    // 3000 long.
    const int64_t loopEnd = std::min<int64_t>(static_cast<int64_t>(info.loopStart) + info.loopLength, frames);
    entry.SetLoop(static_cast<int32_t>(loopStart), static_cast<int32_t>(loopEnd - loopStart));
    entry.SetOption(zone.loopMode == 1 ? 1 : 0);
    // Tests the length stated by the sample, not the clipped one: 10 words leave the loop off, 11
    // turn it on unless the zone's mode is 3 or 4.
    const bool loopOn = !(zone.loopMode == 3 || zone.loopMode == 4 || info.loopLength < 11);
    entry.SetPlaybackOption(loopOn ? 1 : 0);
    entry.SetExtraSwitch(0);
    // The play range stays the whole audio, which holds the words from the start marker to the end
    // marker: the markers themselves count from the beginning of the sample file.
    entry.SetTempo(85);
    entry.SetGain(0.0f);
    // Maps -50..50 to -1..1, so 25 becomes 0.5.
    entry.SetPan(static_cast<float>(zone.pan) * 0.02f);
    entry.SetAnalysisWanted(0);
}

// Shared last step of the mono and stereo loaders, which keep ownership of the buffer. An
// exception while loading or saving becomes code 1; the loop comes from info_[0], the left channel
// in a pair.
int32_t TAkaiSample::FinishEntry(TAudioFileMapEntry& entry, IAudioBuf& buffer, const QX::GP::FileName& name) {
    try {
        entry.LoadFromAkai(buffer, name);
        if (TAudioFileBuf* data = entry.GetAudioData(); data != nullptr && data->GetSource() == kSourceAkai)
            data->SaveAs(name);
    } catch (const std::exception& e) {
        QX::GP::debugPrintf("\nAudioBuf create failed!\n%s", e.what());
        return 1;
    }
    const int64_t frames = buffer.GetNumFrames();
    const int64_t loopStart = std::min<int64_t>(info_[0].loopStart, frames);
    const int64_t loopEnd =
        std::min<int64_t>(static_cast<int64_t>(info_[0].loopStart) + info_[0].loopLength, frames);
    entry.SetLoop(static_cast<int32_t>(loopStart), static_cast<int32_t>(loopEnd - loopStart));
    return 0;
}

int32_t TAkaiSample::LoadIntoEntry(TAudioFileMapEntry& entry, const QX::GP::FileName& name) {
    if (!infoLoaded_[0]) {
        const int32_t code = LoadInfo();
        if (code != 0) return code;
    }
    entryFileName_ = name;
    BufferPtr buffer = MakeBuffer(1, info_[0].sampleRate, info_[0].length);
    if (buffer == nullptr) {
        QX::GP::debugPrintf("\nAudioBuf create failed!");
        return 1;
    }
    if (LoadSampleData(info_[0], ChannelWords(*buffer, 0)) != 0) return 1;
    return FinishEntry(entry, *buffer, name);
}

int32_t TAkaiStereoSample::LoadIntoEntry(TAudioFileMapEntry& entry, const QX::GP::FileName& name) {
    if (!infoLoaded_[0] || !infoLoaded_[1]) {
        const int32_t code = LoadInfo();
        if (code != 0) return code;
    }
    entryFileName_ = name;
    // The longer channel sets the frame count, and the first channel's rate applies to both.
    BufferPtr buffer = MakeBuffer(2, info_[0].sampleRate, std::max(info_[0].length, info_[1].length));
    if (buffer == nullptr) {
        QX::GP::debugPrintf("\nAudioBuf create failed!");
        return 1;
    }
    if (LoadSampleData(info_[0], ChannelWords(*buffer, 0)) != 0) return 1;
    if (LoadSampleData(info_[1], ChannelWords(*buffer, 1)) != 0) return 1;
    return FinishEntry(entry, *buffer, name);
}

// A cancelled import returns normally, whereas an exception is passed on after the map users are
// cleared; either way the entries made so far remain.
void TAkaiProgram::ImportIntoMap(TAudioFileMap& map, const std::string& directory,
                                 const TSampleFilter& filter) {
    TAudioFileBufList* users = map.GetRegistry();
    if (users != nullptr) ClearMapUsers(*users);
    try {
        EnsureProgramData();
        const int32_t count = GetNumKeyGroups();
        for (int32_t i = 0; i < count; ++i) {
            LoadKeyGroupSamples(i);
            // Whole percent of the keygroups already done: with three of them 0, 33 and 66. The
            // division is reached only when count is above 0.
            SetProgress(static_cast<float>((i * 100) / count));
            if (TAkaiKeyGroup* keygroup = GetKeyGroup(i))
                if (keygroup->ImportSamples(map, directory, filter) != 0) break;
        }
    } catch (...) {
        if (users != nullptr) ClearMapUsers(*users);
        throw;
    }
    if (users != nullptr) ClearMapUsers(*users);
}
