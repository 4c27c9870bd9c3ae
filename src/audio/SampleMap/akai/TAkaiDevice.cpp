/*
 * Builds and owns a tree of objects over the Akai library: drive, partition, volume, then programs
 * and samples. A Get call checks the index, lets its Create partner fill the slot, and returns
 * what the slot holds; a filled slot is returned without asking the library again. RefreshDevices
 * or SelectDevice has to run first, since the partition count is 0 until then. Creating a program
 * or sample fetches just its name; keygroups and sample information are read later by
 * LoadProgramData and LoadInfo. Deleting a parent deletes its children, and volumes and stereo
 * pairs call back to clear their slots, so the parent must still be alive.
 */
#include "TAkaiDevice.h"

#include "Akai2Map.h"
#include "TAkaiKeyGroup.h"

#include "Common/Message_GP.h"

#include <cstring>
#include <new>
#include <stdexcept>

namespace {

// Both upper limits are needed, because the library's count can exceed the array: with 3000
// reported and 2048 slots, index 2500 is refused.
bool IsSlot(int32_t index, int32_t count, int32_t slots) {
    return index >= 0 && index < count && index < slots;
}

// Taking the array by reference makes sizeof cover all of it. Clearing it first and copying at
// most kALNameSize - 1 characters keeps the closing zero; a null name leaves the target empty.
void CopyName(char (&target)[kALNameSize], const char* name) {
    std::memset(target, 0, sizeof target);
    if (name != nullptr) std::memcpy(target, name, strnlen(name, kALNameSize - 1));
}

std::string TrimmedRight(std::string text) {
    const std::size_t end = text.find_last_not_of(' ');
    // Text of spaces alone has no last other character, so npos is turned into an erase from 0,
    // which empties it.
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

// The library's fields have a fixed size and may be full without a closing zero, so the length is
// bounded by the field.
std::string FieldText(const char* field, std::size_t size) {
    return std::string(field, strnlen(field, size));
}

} // namespace

// ---- TAkaiDevice ----

TAkaiDevice::TAkaiDevice() : partitions_(kAkaiSlots, nullptr) {}

TAkaiDevice::~TAkaiDevice() {
    DeletePartitions();
}

// The slots are set to null because Empty goes on using the array after this.
void TAkaiDevice::DeletePartitions() {
    for (TAkaiPartition*& partition : partitions_) {
        delete partition;
        partition = nullptr;
    }
}

// Pointers to partitions, volumes, programs or samples handed out earlier are invalid after this.
// driveNames_ stays filled, but with driveCount_ at 0 GetDeviceName answers "-" for every index.
void TAkaiDevice::Empty() {
    DeletePartitions();
    currentDrive_ = -1;
    partitionCount_ = 0;
    driveCount_ = 0;
    ready_ = 0;
    ALReleasePartitions();
}

int32_t TAkaiDevice::RefreshDevices(int32_t preferred) {
    ready_ = 0;
    driveNames_.clear();
    // Starts at 0 so that a failing call that writes nothing leaves no drives.
    int count = 0;
    int32_t code = ALGetNumDevices(&count);
    driveCount_ = count;
    if (code != 0) return code;
    for (int32_t i = 0; i < driveCount_; ++i) {
        code = ALGetDeviceInfo(i, &deviceInfo_);
        if (code != 0) return code;
        std::string name = deviceInfo_.isDisk ? "HD " : "CD ";
        name += FieldText(deviceInfo_.vendor, sizeof deviceInfo_.vendor);
        name += FieldText(deviceInfo_.product, sizeof deviceInfo_.product);
        // Trimmed only after joining, so spaces that pad the vendor field stay and separate it
        // from the product.
        driveNames_.push_back(TrimmedRight(name));
    }
    // With several drives and no valid preference, or with no drive at all, nothing is selected
    // and the answer is still 0. A caller therefore cannot take 0 to mean ready; WasReady or
    // IsReady tells that.
    if (preferred >= 0 && preferred < driveCount_)
        code = SelectDevice(preferred);
    else if (driveCount_ == 1)
        code = SelectDevice(0);
    else
        return 0;
    if (code != 0) return code;
    if (!ALIsAkaiCd()) return kAkaiNotAkaiMedium;
    count = 0;
    code = ALGetNumPartitions(&count);
    partitionCount_ = count;
    if (code != 0) return code;
    if (partitionCount_ > kAkaiSlots) return 1;
    ready_ = 1;
    return 0;
}

std::string TAkaiDevice::GetDeviceName(int32_t index) const {
    // The list can be shorter than the count: when the second of three drives fails in
    // RefreshDevices, driveCount_ is 3 but one name was stored.
    if (index < 0 || index >= driveCount_ || index >= static_cast<int32_t>(driveNames_.size())) return "-";
    return driveNames_[static_cast<std::size_t>(index)];
}

int32_t TAkaiDevice::SelectDevice(int32_t index) {
    // Cleared before the library is asked, so after an early return GetPartition answers null for
    // every index.
    partitionCount_ = 0;
    currentDrive_ = index;
    int32_t code = ALSelectDevice(index);
    if (code == 0) code = ALGetDeviceInfo(index, &deviceInfo_);
    if (code != 0) {
        ready_ = 0;
        return code;
    }
    if (!ALIsAkaiCd()) {
        ready_ = 0;
        return kAkaiNotAkaiMedium;
    }
    ready_ = 1;
    if (!ALIsAkaiCd()) {
        partitionCount_ = 0;
        return kAkaiNotAkaiMedium;
    }
    int count = 0;
    code = ALGetNumPartitions(&count);
    partitionCount_ = count;
    if (code != 0) return code;
    // 2048 partitions still fit, 2049 answer 1. partitionCount_ keeps the larger number, and
    // IsSlot stops look-ups at the array's end.
    return partitionCount_ > kAkaiSlots ? 1 : 0;
}

// Asks the library only while the flag is set, and refills deviceInfo_ on the way. Once the flag
// has dropped, only RefreshDevices or SelectDevice raises it again, even if the medium comes back.
bool TAkaiDevice::IsReady() {
    if (ready_ == 0) return false;
    if (ALGetDeviceInfo(currentDrive_, &deviceInfo_) != 0 || !ALIsAkaiCd()) {
        ready_ = 0;
        return false;
    }
    return true;
}

int32_t TAkaiDevice::CheckDevice() {
    return ALCheckDevice();
}

TAkaiPartition* TAkaiDevice::GetPartition(int32_t index) {
    // Checked here first so that a bad index gives null; the code 1 that CreatePartition has for
    // it would otherwise end in the exception.
    if (!IsSlot(index, partitionCount_, kAkaiSlots)) return nullptr;
    if (CreatePartition(index) != 0) throw std::runtime_error("Couldn't access AKAI Partition!");
    return partitions_[static_cast<std::size_t>(index)];
}

int32_t TAkaiDevice::CreatePartition(int32_t index) {
    if (!IsSlot(index, partitionCount_, kAkaiSlots)) return 1;
    // A reference to the slot, which is filled only after Init has succeeded. A failed attempt
    // leaves it null, and the next call tries again.
    TAkaiPartition*& slot = partitions_[static_cast<std::size_t>(index)];
    if (slot != nullptr) return 0;
    auto* partition = new (std::nothrow) TAkaiPartition(this, index);
    if (partition == nullptr) return -1;
    const int32_t code = partition->Init();
    if (code != 0) {
        delete partition;
        return code;
    }
    slot = partition;
    return 0;
}

// ---- TAkaiPartition ----

TAkaiPartition::TAkaiPartition(TAkaiDevice* device, int32_t index)
    : device_(device), index_(index), banks_(kAkaiSlots, nullptr) {}

TAkaiPartition::~TAkaiPartition() {
    // The loop holds a copy of each pointer, and the bank's call to SetBank writes one element
    // without resizing the vector, so the iteration stays valid.
    for (TAkaiBank* bank : banks_)
        delete bank; // its destructor clears the slot
}

int32_t TAkaiPartition::Init() {
    int count = 0;
    const int32_t code = ALGetNumVolumes(index_, &count);
    // A failure counts as no volumes, so GetBank then answers null for every index.
    volumeCount_ = code == 0 ? count : 0;
    return code;
}

TAkaiBank* TAkaiPartition::GetBank(int32_t index) {
    if (!IsSlot(index, volumeCount_, kAkaiSlots)) return nullptr;
    if (CreateBank(index) != 0) throw std::runtime_error("Couldn't access AKAI Volume!");
    return banks_[static_cast<std::size_t>(index)];
}

int32_t TAkaiPartition::CreateBank(int32_t index) {
    if (!IsSlot(index, volumeCount_, kAkaiSlots)) return 1;
    if (banks_[static_cast<std::size_t>(index)] != nullptr) return 0;
    ALVolumeInfo info{};
    const int32_t code = ALGetVolume(index_, index, &info);
    if (code != 0) return code;
    // The record names the slot that the bank leaves when it goes.
    info.partition = index_;
    info.volume = index;
    auto* bank = new (std::nothrow) TAkaiBank(this, info);
    if (bank == nullptr) return -1;
    // Cannot be refused here, since IsSlot has already checked the same bounds.
    return SetBank(index, bank);
}

// Overwrites the slot without deleting what was there. CreateBank therefore calls it only for an
// empty slot, and a bank passes null from its own destructor.
int32_t TAkaiPartition::SetBank(int32_t index, TAkaiBank* bank) {
    if (index < 0 || index >= kAkaiSlots) return 1;
    banks_[static_cast<std::size_t>(index)] = bank;
    return 0;
}

// ---- TAkaiBank ----

TAkaiBank::TAkaiBank(TAkaiPartition* partition, const ALVolumeInfo& info)
    : partition_(partition), info_(info), samples_(kAkaiSlots, nullptr), stereoSamples_(kAkaiSlots, nullptr),
      programs_(kAkaiSlots, nullptr) {}

// Programs go first, then stereo pairs, then single samples. Deleting a pair calls
// ForgetStereoSample on this bank, whose arrays still exist while this body runs. If slots 4 and 5
// share a pair, deleting it at 4 sets 5 to null, and the loop, which reads each slot afresh, skips
// it instead of deleting twice.
TAkaiBank::~TAkaiBank() {
    for (TAkaiProgram*& program : programs_) {
        delete program;
        program = nullptr;
    }
    // A pair sits in two slots and leaves both when it goes.
    for (TAkaiStereoSample* const& slot : stereoSamples_)
        if (TAkaiStereoSample* stereo = slot) delete stereo;
    for (TAkaiSample*& sample : samples_) {
        delete sample;
        sample = nullptr;
    }
    if (partition_ != nullptr) partition_->SetBank(info_.volume, nullptr);
}

bool TAkaiBank::IsSampleIndex(int32_t index) const {
    return IsSlot(index, info_.samples, kAkaiSlots);
}

TAkaiSample* TAkaiBank::GetSample(int32_t index) {
    if (!IsSampleIndex(index)) return nullptr;
    if (CreateSample(index) != 0) throw std::runtime_error("Couldn't access AKAI Sample!");
    return samples_[static_cast<std::size_t>(index)];
}

TAkaiSample* TAkaiBank::GetSampleByName(const char* name) {
    int index = -1;
    if (ALGetSampleIndex(&info_, name, &index) != 0) return nullptr;
    // GetSample throws when the sample cannot be made; here that becomes the same null as an
    // unknown name.
    try {
        return GetSample(index);
    } catch (const std::exception&) {
        return nullptr;
    }
}

TAkaiStereoSample* TAkaiBank::GetStereoSampleByName(const char* name) {
    int index = -1;
    if (ALGetSampleIndex(&info_, name, &index) != 0 || !IsSampleIndex(index)) return nullptr;
    // The code is not needed: on failure the slot stays null, and that null is the answer.
    CreateStereoSample(index);
    return stereoSamples_[static_cast<std::size_t>(index)];
}

TAkaiProgram* TAkaiBank::GetProgram(int32_t index) {
    if (!IsSlot(index, info_.programs, kAkaiSlots) || CreateProgram(index) != 0)
        throw std::runtime_error("Couldn't access AKAI Program!");
    return programs_[static_cast<std::size_t>(index)];
}

// Makes only the object with its name and file name. The library's sample information waits for
// GetInfo, so walking a volume's samples does not read each one's header through ALGetSample.
int32_t TAkaiBank::CreateSample(int32_t index) {
    if (!IsSampleIndex(index)) return 1;
    TAkaiSample*& slot = samples_[static_cast<std::size_t>(index)];
    if (slot != nullptr) return 0;
    char name[kALNameSize] = {};
    int32_t code = ALGetSampleName(&info_, index, name);
    if (code != 0) {
        QX::GP::debugPrintf("\nALGetSampleName error = %d", static_cast<int>(code));
        return code;
    }
    auto* sample = new (std::nothrow) TAkaiSample(this, name);
    if (sample == nullptr) return -1;
    code = sample->Init();
    if (code != 0) {
        delete sample;
        QX::GP::debugPrintf("\nAkaiSample init error = %d", static_cast<int>(code));
        return code;
    }
    slot = sample;
    QX::GP::debugPrintf("\nSample info #%d loaded in...", static_cast<int>(index));
    return 0;
}

// Either channel's index may be given. The partner's name comes from the library, is looked up in
// the same volume, and both slots end up with one object.
int32_t TAkaiBank::CreateStereoSample(int32_t index) {
    if (!IsSampleIndex(index)) return 1;
    if (stereoSamples_[static_cast<std::size_t>(index)] != nullptr) return 0;
    char name[kALNameSize] = {};
    int32_t code = ALGetSampleName(&info_, index, name);
    if (code != 0) return code;
    char base[kALNameSize] = {};
    char partner[kALNameSize] = {};
    ALGetStereoPartner(&info_, name, base, partner);
    // Without a base name the sample is no channel of a pair.
    if (base[0] == 0) return 1;
    const char* left = name;
    const char* right = partner;
    const std::size_t length = strnlen(name, kALNameSize);
    // The constructor expects the left name first. For "STRINGS   -R" the partner is the left
    // channel, so the two are exchanged.
    if (length > 0 && name[length - 1] == 'R') std::swap(left, right);
    int partnerIndex = -1;
    code = ALGetSampleIndex(&info_, partner, &partnerIndex);
    if (code != 0) return code;
    if (!IsSampleIndex(partnerIndex)) return 1;
    auto* stereo = new (std::nothrow) TAkaiStereoSample(this, left, right);
    if (stereo == nullptr) return -1;
    // Init is not virtual: the pointer's type selects the stereo version, and through a
    // TAkaiSample pointer the base version would run instead.
    code = stereo->Init();
    if (code != 0) {
        delete stereo;
        QX::GP::debugPrintf("\nAkaiStereoSample init error = %d", static_cast<int>(code));
        return code;
    }
    // A pair already made through the partner's slot is not made twice.
    if (TAkaiStereoSample* other = stereoSamples_[static_cast<std::size_t>(partnerIndex)]) {
        // Its destructor clears the slots that hold this object; none does yet, so the pair
        // already stored is not disturbed.
        delete stereo;
        stereo = other;
    }
    // With both slots set, a request by the left or the right name finds the same object.
    stereoSamples_[static_cast<std::size_t>(index)] = stereo;
    stereoSamples_[static_cast<std::size_t>(partnerIndex)] = stereo;
    return 0;
}

int32_t TAkaiBank::CreateProgram(int32_t index) {
    if (!IsSlot(index, info_.programs, kAkaiSlots)) return 1;
    TAkaiProgram*& slot = programs_[static_cast<std::size_t>(index)];
    if (slot != nullptr) return 0;
    char name[kALNameSize] = {};
    int32_t code = ALGetProgramName(&info_, index, name);
    if (code != 0) {
        QX::GP::debugPrintf("\nALGetProgramName error = %d", static_cast<int>(code));
        return code;
    }
    auto* program = new (std::nothrow) TAkaiProgram(this, name);
    if (program == nullptr) return -1;
    // Init looks the name up again to learn the program's index; a program whose name is not found
    // is dropped and its slot stays empty.
    code = program->Init();
    if (code != 0) {
        delete program;
        QX::GP::debugPrintf("\nProgram init error = %d", static_cast<int>(code));
        return code;
    }
    slot = program;
    QX::GP::debugPrintf("\nProgram #%d loaded in...", static_cast<int>(index));
    return 0;
}

// Goes through all slots instead of stopping at the first match, because a pair sits in two. It
// compares addresses and never reads the object, which is in the middle of its destruction.
void TAkaiBank::ForgetStereoSample(const TAkaiStereoSample* sample) {
    for (TAkaiStereoSample*& slot : stereoSamples_)
        if (slot == sample) slot = nullptr;
}

// ---- TAkaiProgram ----

TAkaiProgram::TAkaiProgram(TAkaiBank* bank, const char* name)
    : bank_(bank), name_(name != nullptr ? std::string(name, strnlen(name, kALNameSize)) : std::string()),
      keyGroups_(kAkaiKeyGroupSlots, nullptr) {}

TAkaiProgram::~TAkaiProgram() {
    DeleteKeyGroups();
}

void TAkaiProgram::DeleteKeyGroups() {
    for (TAkaiKeyGroup*& keygroup : keyGroups_) {
        delete keygroup;
        keygroup = nullptr;
    }
}

int32_t TAkaiProgram::Init() {
    int index = -1;
    const int32_t code = ALGetProgramIndex(&bank_->GetInfo(), name_.c_str(), &index);
    if (code == 0) programIndex_ = index;
    return code;
}

// Before the data is loaded the count is 0, which also makes GetKeyGroup answer null. A record
// with 600 keygroups counts as 512, so loops over the count stay inside the array.
int32_t TAkaiProgram::GetNumKeyGroups() const {
    if (!dataLoaded_) return 0;
    const int32_t count = ALKeyGroupCount(info_);
    return count < kAkaiKeyGroupSlots ? count : kAkaiKeyGroupSlots;
}

TAkaiKeyGroup* TAkaiProgram::GetKeyGroup(int32_t index) const {
    if (index < 0 || index >= GetNumKeyGroups()) return nullptr;
    return keyGroups_[static_cast<std::size_t>(index)];
}

int32_t TAkaiProgram::LoadProgramData() {
    std::vector<ALKeyGroup> buffer(kAkaiKeyGroupSlots);
    ALProgramInfo info{};
    int32_t code =
        ALGetProgramWKeyGroups(&bank_->GetInfo(), name_.c_str(), &info, kAkaiKeyGroupSlots, buffer.data());
    if (code == kALKeyGroupArrayTooSmall) {
        // More keygroups than slots: the tree keeps the first ones.
        QX::GP::debugPrintf("\nALGetProgramWKeyGroups error = %d", static_cast<int>(code));
        return code;
    }
    if (code != 0) {
        QX::GP::debugPrintf("\nALGetProgramWKeyGroups error = %d", static_cast<int>(code));
        return code;
    }
    // The old keygroups go only after a good read, so a failed reload leaves the earlier data in
    // place. Pointers from GetKeyGroup do not survive a successful one.
    DeleteKeyGroups();
    info_ = info;
    // Must come before GetNumKeyGroups, which answers 0 while the flag is false; no keygroup would
    // be made.
    dataLoaded_ = true;
    const int32_t count = GetNumKeyGroups();
    for (int32_t i = 0; i < count; ++i)
        keyGroups_[static_cast<std::size_t>(i)] =
            new TAkaiKeyGroup(this, buffer[static_cast<std::size_t>(i)]);
    QX::GP::debugPrintf("\nProgram Data#%d loaded in...", static_cast<int>(programIndex_));
    return 0;
}

// A failed load leaves the flag false, so the next call tries again.
void TAkaiProgram::EnsureProgramData() {
    if (!dataLoaded_ && LoadProgramData() != 0)
        throw std::runtime_error("Couldn't access AKAI Program Data!");
}

// Does not load the program data itself: without an earlier LoadProgramData or EnsureProgramData
// the keygroup is null and the answer is -1.
int32_t TAkaiProgram::TryLoadKeyGroupSamples(int32_t index) {
    TAkaiKeyGroup* keygroup = GetKeyGroup(index);
    if (keygroup == nullptr) return -1;
    const int32_t code = keygroup->LoadSamples();
    if (code != 0) QX::GP::debugPrintf("\nKeyGroup LoadSamples error = %d", static_cast<int>(code));
    return code;
}

void TAkaiProgram::LoadKeyGroupSamples(int32_t index) {
    if (TryLoadKeyGroupSamples(index) != 0) throw std::runtime_error("Couldn't access AKAI Sample!");
}

// ---- TAkaiSample ----

TAkaiSample::TAkaiSample(TAkaiBank* bank, const char* name) : bank_(bank) {
    CopyName(name_, name);
}

TAkaiSample::~TAkaiSample() = default;

int32_t TAkaiSample::Init() {
    // MakeFileName works in place, so it gets a copy; name_ must stay as the library knows it,
    // since LoadInfo looks the sample up by it.
    fileName_ = name_;
    Akai2Map::MakeFileName(fileName_);
    return 0;
}

int32_t TAkaiSample::LoadInfo() {
    const int32_t code = ALGetSample(&bank_->GetInfo(), name_, &info_[0]);
    if (code != 0) {
        QX::GP::debugPrintf("\nALGetSample error = %d", static_cast<int>(code));
        return code;
    }
    infoLoaded_[0] = true;
    return 0;
}

// LoadInfo is virtual, so for a stereo pair this loads both channels and answers null when either
// fails. A failure is not remembered, and the next call asks again.
const ALSampleInfo* TAkaiSample::GetInfo() {
    if (!infoLoaded_[0] && LoadInfo() != 0) return nullptr;
    return &info_[0];
}

// A destination needs room for info.length words; 1000 words copy 2000 bytes. With a null
// destination the data is loaded and released without a copy.
int32_t TAkaiSample::LoadSampleData(const ALSampleInfo& info, int16_t* destination) {
    int16_t* data = nullptr;
    const int32_t code = ALLoadSample(&info, &data, true);
    if (code != 0) {
        QX::GP::debugPrintf("\nALLoadSample error = %d", static_cast<int>(code));
        return code;
    }
    if (data != nullptr && destination != nullptr)
        std::memcpy(destination, data, static_cast<std::size_t>(info.length) * sizeof(int16_t));
    // The buffer belongs to the library's allocator, so it is given back here whether or not it
    // was copied.
    ALFreeSampleData(data);
    return 0;
}

// ---- TAkaiStereoSample ----

TAkaiStereoSample::TAkaiStereoSample(TAkaiBank* bank, const char* left, const char* right)
    : TAkaiSample(bank, left) {
    CopyName(rightName_, right);
    channels_ = 2;
}

// Runs for pairs deleted by the bank and for the duplicate that CreateStereoSample discards; the
// bank must outlive the pair.
TAkaiStereoSample::~TAkaiStereoSample() {
    if (bank_ != nullptr) bank_->ForgetStereoSample(this);
}

int32_t TAkaiStereoSample::Init() {
    char base[kALNameSize] = {};
    char partner[kALNameSize] = {};
    ALGetStereoPartner(&bank_->GetInfo(), name_, base, partner);
    fileName_ = std::string(base, strnlen(base, kALNameSize));
    Akai2Map::MakeFileName(fileName_);
    return 0;
}

// Both flags are set only after both reads succeed. GetInfo looks at the first flag alone, so
// setting it early would pass off a pair without its right channel as loaded.
int32_t TAkaiStereoSample::LoadInfo() {
    int32_t code = ALGetSample(&bank_->GetInfo(), name_, &info_[0]);
    if (code != 0) {
        QX::GP::debugPrintf("\nALGetSample error = %d", static_cast<int>(code));
        return code;
    }
    code = ALGetSample(&bank_->GetInfo(), rightName_, &info_[1]);
    if (code != 0) return code;
    infoLoaded_[0] = true;
    infoLoaded_[1] = true;
    return 0;
}
