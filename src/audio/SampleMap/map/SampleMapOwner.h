// What a sample map needs from the module that plays it. The module library implements it for the
// sampler family; the map library sits below the module library and reaches its owner only here.
#pragma once

#include "Files/FileName_GP.h"

#include <cstdint>
#include <string>

class TSModul;

class ISampleMapOwner {
public:
    virtual ~ISampleMapOwner() = default;

    // The ensemble's sample rate (0 or less when there is none).
    virtual double GetSystemSampleRate() const = 0;
    // The module type (220 .. 227 for the sampler family).
    virtual int32_t GetSampleModuleType() const = 0;
    // Rebuilds the per-voice state after the samples or their settings changed.
    virtual void UpdateSampleVoiceStates(int32_t flag) = 0;
    // Brackets edits that replace sample data: the module plays no samples in between.
    virtual void SuspendForSampleLoad() = 0;
    virtual void EndSampleLoad() = 0;
    // The source (2 ensemble file, 3 instrument file, 4 macro file) of samples read from the
    // module's record.
    virtual int32_t GetRecordSampleSource() const = 0;
    // While the controller runs a batch job: writes the line to the batch log, sets the warnings
    // flag and answers true; otherwise answers false (the caller shows the text).
    virtual bool LogBatchWarning(const std::string& line) = 0;
    // Whether the structure holds the owner: it is the owner's parent, or that parent's parent, and
    // so on up the chain (the owner itself does not count); a null structure holds every owner.
    virtual bool LiesInside(const TSModul* structure) const = 0;
    // The owner's "Backup Soundfiles with Module" switch: its records carry the samples.
    virtual bool GetBackupSamples() const = 0;
    virtual void SetBackupSamples() = 0;
    // The controller's map editor is handed the owner (it shows the owner's map anew).
    virtual void UpdateMapEditor() = 0;
    // The controller's open-file dialog for applications, with that title; true with the chosen
    // path, false when nothing was chosen.
    virtual bool LocateApplication(const std::string& title, QX::GP::FileName& picked) = 0;
};
