// One keygroup of an Akai program on its way into a sample map: the keygroup's record with up to
// four velocity zones, and the sample objects of its zones (a zone pair named "...-L"/"...-R" shares
// one stereo sample). Every zone in use that passes the import's filter becomes one map entry.
#pragma once

#include "AkaiLibraryInterface.h"
#include "TProgressWorker.h"

#include <cstdint>
#include <string>

class TAkaiProgram;
class TAkaiSample;
class TAkaiStereoSample;
class TAudioFileMap;
class TAudioFileMapEntry;
class TSampleFilter;

class TAkaiKeyGroup : public TProgressWorker, public virtual IProgressWorker {
public:
    TAkaiKeyGroup(TAkaiProgram* program, const ALKeyGroup& record);
    ~TAkaiKeyGroup() override = default;

    // Finds the zones' samples in the bank: 0, 1 for more than four zones, 2 when a sample of a zone
    // in use is not there.
    int32_t LoadSamples();
    // The zones that pass the filter become entries of the map with their audio in WAV files of the
    // directory. 0 when every zone is done; a failed load asks whether to go on, and Cancel answers
    // the load's code.
    int32_t ImportSamples(TAudioFileMap& map, const std::string& directory, const TSampleFilter& filter);
    // Tuning, keys, root key, velocities, loop and playback settings of the zone's entry.
    void FillMapEntry(TAudioFileMapEntry& entry, const ALSampleInfo& info, const ALZone& zone) const;

    const ALKeyGroup& GetRecord() const { return record_; }
    TAkaiSample* GetMonoSample(int32_t zone) const;
    TAkaiStereoSample* GetStereoSample(int32_t zone) const;

private:
    TAkaiProgram* program_;
    ALKeyGroup record_;
    TAkaiSample* mono_[kALZonesPerKeyGroup] = {};
    TAkaiStereoSample* stereo_[kALZonesPerKeyGroup] = {};
};
