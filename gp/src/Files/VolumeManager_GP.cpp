/*
 * Keeps one process-wide list of volumes and one of listener records, and passes drive changes to
 * the listeners whose filters match. Starting makes the two locks and fills the volume list from
 * the current drive source. A reported change updates that list under its own lock, lets go of it,
 * and then walks the listeners under the other lock. Stopping empties both lists before the locks
 * are deleted, and from then on the accessors work without locking.
 */
#include "Files/VolumeManager_GP.h"

#include "Common/Message_GP.h"
#include "Files/FileName_GP.h"
#include "Threading/CriticalSection_GP.h"

#include <vector>

namespace QX::GP {

namespace {

struct ListenerRecord {
    std::string nameFilter; // empty: any
    int32_t typeMask = 0;   // 0: any
    int32_t idFilter = 0;   // 0: any
    // Not owned: the listener has to outlive this record.
    VolumeManagerListener* listener = nullptr;
};

struct State {
    bool started = false;
    std::vector<Volume> volumes;
    std::vector<ListenerRecord> listeners;
    CriticalSection volumeLock;
    CriticalSection listenerLock;
    VolumeManager::DriveSource* source = nullptr;
};

State& state() {
    static State s;
    return s;
}

// Holds a lock for a scope when it exists (before the start and after the stop there is none,
// and no other thread uses the lists then).
class Hold {
public:
    // The answer is kept in mHeld, so the destructor leaves the lock only when this constructor
    // entered it.
    explicit Hold(CriticalSection& lock) : mLock(lock), mHeld(lock.isInitialised()) {
        if (mHeld) mLock.enter();
    }
    ~Hold() {
        if (mHeld) mLock.leave();
    }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    CriticalSection& mLock;
    bool mHeld;
};

VolumeManager::DriveSource& source() {
    State& s = state();
    return s.source ? *s.source : VolumeManager::systemDriveSource();
}

// The letter has to be in upper case already, as a removable drive counts as a floppy only for A
// and B: A gives 4, E gives 8.
int32_t volumeType(int systemType, char letter) {
    switch (systemType) {
    case VolumeManager::kDriveNoRootDir:
        debugPrintf("DriveType DRIVE_NO_ROOT_DIR detected!?!\n");
        return kVolumeFixed;
    case VolumeManager::kDriveRemovable:
        return (letter == 'A' || letter == 'B') ? kVolumeFloppy : kVolumeRemovable;
    case VolumeManager::kDriveFixed:
    case VolumeManager::kDriveRamDisk:
        return kVolumeFixed;
    case VolumeManager::kDriveRemote:
        return kVolumeNetwork;
    case VolumeManager::kDriveCdRom:
        return kVolumeCdRom;
    default:
        debugPrintf("unknown DriveType: %d\n", systemType);
        return kVolumeUnknown;
    }
}

char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Reads the drives into the volume list; the caller holds the volume lock.
bool readDrives() {
    State& s = state();
    s.volumes.clear();
    const std::string roots = source().logicalDriveStrings();
    for (std::size_t pos = 0; pos < roots.size();) {
        std::size_t end = roots.find('\0', pos);
        if (end == std::string::npos) end = roots.size();
        std::string root = roots.substr(pos, end - pos);
        pos = end + 1;
        if (root.empty()) break;
        root[0] = upper(root[0]);
        if (root[0] < 'A' || root[0] > 'Z') continue; // not a drive letter's root
        FileName name;
        name.setVolume(root);
        if (name.volume().size() != 2) continue;
        s.volumes.push_back(
            Volume{name.volume(), volumeType(source().driveType(name.path()), root[0]), root[0], {}});
    }
    // The home folder after the drives, named by its drive.
    const std::string home = source().homeFolder();
    // Id 64 lies just below the code of A, 65, so a lookup by drive letter cannot hit the home
    // volume.
    if (home.size() >= 2) s.volumes.push_back(Volume{home.substr(0, 2), kVolumeHome, kHomeVolumeId, home});
    return !s.volumes.empty();
}

// The three conditions must hold together. A mask of 18, for example, accepts a CD-ROM drive
// because 18 & 2 is not zero.
bool matches(const ListenerRecord& r, const Volume& v) {
    return (r.nameFilter.empty() || r.nameFilter == v.name) &&
           (r.typeMask == 0 || (r.typeMask & v.type) != 0) && (r.idFilter == 0 || r.idFilter == v.id);
}

} // namespace

// The locks are made whenever they are absent, not only at the first start: a stop deletes them,
// and a later start must not use deleted locks.
bool VolumeManager::init() {
    State& s = state();
    if (!s.volumeLock.isInitialised() && !s.volumeLock.init()) return false;
    if (!s.listenerLock.isInitialised() && !s.listenerLock.init()) {
        // The first lock is given back, so a failed start leaves no half-made pair behind.
        s.volumeLock.destroy();
        return false;
    }
    s.started = true;
    Hold hold(s.volumeLock);
    // The result is not used: a machine without drives starts too, with an empty list.
    readDrives();
    return true;
}

void VolumeManager::exit() {
    State& s = state();
    if (!s.started) return;
    {
        // The inner scope ends before destroy, because Hold must leave the lock while it still
        // exists.
        Hold hold(s.volumeLock);
        s.volumes.clear();
    }
    {
        Hold hold(s.listenerLock);
        s.listeners.clear();
    }
    s.volumeLock.destroy();
    s.listenerLock.destroy();
    s.started = false;
}

bool VolumeManager::isStarted() {
    return state().started;
}

int VolumeManager::getCount() {
    State& s = state();
    Hold hold(s.volumeLock);
    return static_cast<int>(s.volumes.size());
}

bool VolumeManager::getVolume(int index, Volume& out) {
    State& s = state();
    Hold hold(s.volumeLock);
    if (index < 0 || static_cast<std::size_t>(index) >= s.volumes.size()) return false;
    out = s.volumes[static_cast<std::size_t>(index)];
    return true;
}

void VolumeManager::addListener(VolumeManagerListener* listener) {
    if (!listener) return;
    State& s = state();
    Hold hold(s.listenerLock);
    s.listeners.push_back(ListenerRecord{std::string(), 0xffff, 0, listener});
}

void VolumeManager::addListener(const Volume& filter, VolumeManagerListener* listener) {
    if (!listener) return;
    State& s = state();
    Hold hold(s.listenerLock);
    s.listeners.push_back(ListenerRecord{filter.name, filter.type, filter.id, listener});
}

void VolumeManager::removeListener(VolumeManagerListener* listener) {
    if (!listener) return;
    State& s = state();
    Hold hold(s.listenerLock);
    std::erase_if(s.listeners, [listener](const ListenerRecord& r) { return r.listener == listener; });
}

void VolumeManager::volumeChanged(int change, const Volume& volume) {
    State& s = state();
    if (!s.started) return;
    // Starts as the caller's volume, so a letter missing from the list is still passed on. A
    // removal of E: reported with type 0 takes type 8 from the list entry, and filters by kind
    // then work.
    Volume copy = volume;
    {
        Hold hold(s.volumeLock);
        if (change == kVolumeArrived) readDrives();
        for (auto it = s.volumes.begin(); it != s.volumes.end(); ++it) {
            if (it->id != volume.id) continue;
            copy.name = it->name;
            copy.type = it->type;
            // The erase invalidates the iterator, so the loop has to end right after it.
            if (change == kVolumeRemoved) s.volumes.erase(it);
            break;
        }
    }
    // The volume lock is free by now, so a callback may ask for the count or for a volume.
    Hold hold(s.listenerLock);
    // By index: the list is only appended to, so a callback that registers a listener (which
    // it must not) cannot invalidate the walk.
    for (std::size_t i = s.listeners.size(); i-- > 0;) {
        const ListenerRecord record = s.listeners[i];
        if (matches(record, copy)) record.listener->volumeChanged(change, copy);
    }
}

// Only the pointer is kept, so the source must live as long as it is set. The volume list stays as
// it is until the next start or arrival reads the drives again.
VolumeManager::DriveSource* VolumeManager::setDriveSource(DriveSource* newSource) {
    State& s = state();
    DriveSource* previous = s.source ? s.source : &systemDriveSource();
    s.source = newSource;
    return previous;
}

} // namespace QX::GP
