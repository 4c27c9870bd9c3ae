// The program's tree over an Akai medium: the drives (TAkaiDevice), the partitions of the selected
// drive, the volumes of a partition (TAkaiBank), and the programs and samples of a volume. Every
// child is made from the Akai library's answers the first time it is asked for and kept until its
// parent goes. Children sit in fixed arrays of slots by the library's index; an index outside the
// count the library reported is refused.
//
// The operations that hand out a child throw std::runtime_error with a fixed text when the library
// fails; the others answer the library's codes. Traces go to the debug output. UI thread only.
#pragma once

#include "AkaiLibraryInterface.h"
#include "TProgressWorker.h"

#include "Files/FileName_GP.h"

#include <cstdint>
#include <string>
#include <vector>

class IAudioBuf;
class TAkaiBank;
class TAkaiKeyGroup;
class TAkaiPartition;
class TAkaiProgram;
class TAkaiSample;
class TAkaiStereoSample;
class TAudioFileMap;
class TAudioFileMapEntry;
class TSampleFilter;

// Slots per parent: partitions, volumes, samples, stereo samples and programs; keygroups.
inline constexpr int32_t kAkaiSlots = 2048;
inline constexpr int32_t kAkaiKeyGroupSlots = 512;
// The answer for a medium without the Akai signature.
inline constexpr int32_t kAkaiNotAkaiMedium = -2;

class TAkaiDevice {
public:
    TAkaiDevice();
    TAkaiDevice(const TAkaiDevice&) = delete;
    TAkaiDevice& operator=(const TAkaiDevice&) = delete;
    virtual ~TAkaiDevice();

    // Lists the drives anew and selects the preferred one (or the only one); 0, a library code,
    // -2 for a medium without the Akai signature, 1 for more partitions than slots.
    int32_t RefreshDevices(int32_t preferred);
    // "HD " or "CD ", vendor and product; "-" for an index that names no drive.
    std::string GetDeviceName(int32_t index) const;
    int32_t SelectDevice(int32_t index);
    // The selected drive still answers and holds an Akai medium (else the tree is not ready any more).
    bool IsReady();
    int32_t CheckDevice();
    // Null outside the partition count; throws "Couldn't access AKAI Partition!".
    TAkaiPartition* GetPartition(int32_t index);
    int32_t CreatePartition(int32_t index);
    // Deletes every partition, no drive current, counts and ready flag 0, and the library forgets
    // the partitions it read.
    void Empty();

    int32_t GetDriveCount() const { return driveCount_; }
    int32_t GetCurrentDrive() const { return currentDrive_; }
    int32_t GetPartitionCount() const { return partitionCount_; }
    // The ready flag as it stands, without asking the drive.
    bool WasReady() const { return ready_ != 0; }
    const ALDeviceInfo& GetDeviceInfo() const { return deviceInfo_; }

private:
    void DeletePartitions();

    int32_t driveCount_ = 0;
    std::vector<std::string> driveNames_;
    int32_t currentDrive_ = -1;
    int32_t ready_ = 0;
    int32_t partitionCount_ = 0;
    std::vector<TAkaiPartition*> partitions_;
    ALDeviceInfo deviceInfo_{};
};

class TAkaiPartition {
public:
    TAkaiPartition(TAkaiDevice* device, int32_t index);
    TAkaiPartition(const TAkaiPartition&) = delete;
    TAkaiPartition& operator=(const TAkaiPartition&) = delete;
    virtual ~TAkaiPartition();

    // Counts the volumes.
    int32_t Init();
    // Null outside the volume count; throws "Couldn't access AKAI Volume!".
    TAkaiBank* GetBank(int32_t index);
    int32_t CreateBank(int32_t index);
    // Stores the slot (1 for a bad index); a bank leaving clears its own slot this way.
    int32_t SetBank(int32_t index, TAkaiBank* bank);

    TAkaiDevice* GetDevice() const { return device_; }
    int32_t GetIndex() const { return index_; }
    int32_t GetVolumeCount() const { return volumeCount_; }

private:
    TAkaiDevice* device_;
    int32_t index_;
    int32_t volumeCount_ = 0;
    std::vector<TAkaiBank*> banks_;
};

// One volume.
class TAkaiBank : public TProgressWorker, public virtual IProgressWorker {
public:
    TAkaiBank(TAkaiPartition* partition, const ALVolumeInfo& info);
    ~TAkaiBank() override;

    // Null outside the volume's sample count; throws "Couldn't access AKAI Sample!".
    TAkaiSample* GetSample(int32_t index);
    // Null when there is no such sample or it cannot be made; never throws.
    TAkaiSample* GetSampleByName(const char* name);
    // The pair that the channel belongs to, or null.
    TAkaiStereoSample* GetStereoSampleByName(const char* name);
    // Throws "Couldn't access AKAI Program!" outside the program count or when it cannot be made.
    TAkaiProgram* GetProgram(int32_t index);
    int32_t CreateSample(int32_t index);
    int32_t CreateStereoSample(int32_t index);
    int32_t CreateProgram(int32_t index);
    // Clears every stereo slot that holds it.
    void ForgetStereoSample(const TAkaiStereoSample* sample);

    TAkaiPartition* GetPartition() const { return partition_; }
    // The volume reference of every library call about the volume.
    const ALVolumeInfo& GetInfo() const { return info_; }

private:
    bool IsSampleIndex(int32_t index) const;

    TAkaiPartition* partition_;
    ALVolumeInfo info_;
    std::vector<TAkaiSample*> samples_;
    std::vector<TAkaiStereoSample*> stereoSamples_;
    std::vector<TAkaiProgram*> programs_;
};

class TAkaiProgram : public TProgressWorker, public virtual IProgressWorker {
public:
    TAkaiProgram(TAkaiBank* bank, const char* name);
    ~TAkaiProgram() override;

    // Finds the program's index by its name.
    int32_t Init();
    // Reads the program with its keygroups and makes one TAkaiKeyGroup per keygroup.
    int32_t LoadProgramData();
    // Throws "Couldn't access AKAI Program Data!" when the data is not there and does not load.
    void EnsureProgramData();
    // -1 without data or keygroup; else the keygroup's LoadSamples code.
    int32_t TryLoadKeyGroupSamples(int32_t index);
    // Throws "Couldn't access AKAI Sample!" on a non-zero TryLoadKeyGroupSamples.
    void LoadKeyGroupSamples(int32_t index);
    // The program's zones that pass the filter become entries of the map, their samples WAV files
    // in the directory. Throws the tree's texts; a failed sample load asks whether to go on.
    void ImportIntoMap(TAudioFileMap& map, const std::string& directory, const TSampleFilter& filter);

    TAkaiBank* GetBank() const { return bank_; }
    const std::string& GetName() const { return name_; }
    int32_t GetProgramIndex() const { return programIndex_; }
    bool IsDataLoaded() const { return dataLoaded_; }
    const ALProgramInfo& GetInfo() const { return info_; }
    int32_t GetNumKeyGroups() const;
    TAkaiKeyGroup* GetKeyGroup(int32_t index) const;

private:
    void DeleteKeyGroups();

    TAkaiBank* bank_;
    std::string name_;
    int32_t programIndex_ = -1;
    ALProgramInfo info_{};
    bool dataLoaded_ = false;
    std::vector<TAkaiKeyGroup*> keyGroups_;
};

class TAkaiSample {
public:
    TAkaiSample(TAkaiBank* bank, const char* name);
    TAkaiSample(const TAkaiSample&) = delete;
    TAkaiSample& operator=(const TAkaiSample&) = delete;
    virtual ~TAkaiSample();
    // The sample's information from the library.
    virtual int32_t LoadInfo();
    // Gives the entry the sample's audio (16-bit) under the file name and writes the WAV file.
    virtual int32_t LoadIntoEntry(TAudioFileMapEntry& entry, const QX::GP::FileName& name);

    // The file name from the Akai name; answers 0.
    int32_t Init();
    // The first channel's information, loaded when needed; null when it does not load.
    const ALSampleInfo* GetInfo();
    // The library's data of the information, length words copied to destination.
    int32_t LoadSampleData(const ALSampleInfo& info, int16_t* destination);
    int32_t GetNumChannels() const { return channels_; }
    const std::string& GetFileName() const { return fileName_; }
    const char* GetName() const { return name_; }
    const QX::GP::FileName& GetEntryFileName() const { return entryFileName_; }
    TAkaiBank* GetBank() const { return bank_; }

protected:
    // The audio of a buffer made for the information(s) goes into the entry; the WAV file is
    // written; the loop comes from the first information.
    int32_t FinishEntry(TAudioFileMapEntry& entry, IAudioBuf& buffer, const QX::GP::FileName& name);

    TAkaiBank* bank_;
    char name_[kALNameSize] = {};
    bool infoLoaded_[2] = {false, false};
    ALSampleInfo info_[2] = {};
    std::string fileName_;
    QX::GP::FileName entryFileName_;
    int32_t channels_ = 1;
};

// A pair of samples named "...-L" and "...-R" played as one stereo sample.
class TAkaiStereoSample : public TAkaiSample {
public:
    // left is the "-L" channel.
    TAkaiStereoSample(TAkaiBank* bank, const char* left, const char* right);
    // Leaves every stereo slot of its bank.
    ~TAkaiStereoSample() override;
    int32_t LoadInfo() override;
    int32_t LoadIntoEntry(TAudioFileMapEntry& entry, const QX::GP::FileName& name) override;

    // The file name from the pair's base name (the name without "-L").
    int32_t Init();
    const char* GetRightName() const { return rightName_; }

private:
    char rightName_[kALNameSize] = {};
};
