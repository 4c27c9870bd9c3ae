// The list of the machine's drives with their kinds, and the listeners told when a drive arrives
// or goes away. The application starts it after the library start and stops it at shut-down;
// the UI framework reports the system's device changes to it (volumeChanged).
//
// Two locks: one guards the volume list, one the listener list; they are never held together.
// Listeners are called on the reporting thread with the listener lock held.
#pragma once

#include <cstdint>
#include <string>

namespace QX::GP {

// Kinds of drives (one bit each; 0 unknown).
enum VolumeType : int32_t {
    kVolumeUnknown = 0,
    kVolumeFixed = 1, // fixed disks, RAM disks, roots without a root folder
    kVolumeCdRom = 2,
    kVolumeFloppy = 4,    // removable drives A: and B:
    kVolumeRemovable = 8, // other removable drives
    kVolumeNetwork = 16,
    kVolumeHome = 64, // the user's home folder, listed after the drives
};

enum VolumeChange : int {
    kVolumeArrived = 0,
    kVolumeRemoved = 1,
};

struct Volume {
    std::string name; // the letter and a colon
    int32_t type = kVolumeUnknown;
    int32_t id = 0; // the drive letter in upper case, as its character code
    // The home volume's folder (volume and directory, ending with a separator); empty for drives.
    std::string folder{};
};
// What listeners are told of a volume (an empty name: the whole list changed).
using VolumeInfo = Volume;
// The id of the home volume (no drive letter has it).
constexpr int32_t kHomeVolumeId = kVolumeHome;

class VolumeManagerListener {
public:
    virtual ~VolumeManagerListener() = default;
    virtual void volumeChanged(int change, const Volume& volume) = 0;
};

class VolumeManager {
public:
    // The system's view of the drives.
    class DriveSource {
    public:
        virtual ~DriveSource() = default;
        // The roots of all logical drives ("C:\"), each ended by a zero byte, the list ended by an
        // empty entry; empty when the system answers nothing.
        virtual std::string logicalDriveStrings() = 0;
        // The system's drive type of a root (SystemDriveType).
        virtual int driveType(const std::string& root) = 0;
        // The user's home folder ending with a separator; empty when there is none.
        virtual std::string homeFolder() { return std::string(); }
    };
    // The system's drive type codes.
    enum SystemDriveType : int {
        kDriveUnknown = 0,
        kDriveNoRootDir = 1,
        kDriveRemovable = 2,
        kDriveFixed = 3,
        kDriveRemote = 4,
        kDriveCdRom = 5,
        kDriveRamDisk = 6,
    };

    // Creates the locks when they are absent, marks the manager started and reads the drives.
    // Answers false (and stays stopped) when a lock cannot be made (no pool of critical sections).
    static bool init();
    // When started: empties both lists, deletes the locks, marks the manager stopped.
    static void exit();
    static bool isStarted();

    static int getCount();
    // Copies volume index; false (out untouched) when there is no such volume.
    static bool getVolume(int index, Volume& out);

    // Registers a listener for every volume. Null listeners are ignored. Listeners stay
    // registered until they are removed or the manager stops, and must not register or remove
    // listeners from their callback.
    static void addListener(VolumeManagerListener* listener);
    // Forgets every registration of the listener (one that goes away before the manager stops).
    static void removeListener(VolumeManagerListener* listener);
    // Registers a listener for the volumes like filter: its name (empty: any), its type as a mask
    // (0: any) and its id (0: any).
    static void addListener(const Volume& filter, VolumeManagerListener* listener);

    // Told by the UI framework: a drive arrived (0) or was removed (1). volume holds the letter
    // and a colon, type 0 and the letter as id. Not started: nothing happens.
    static void volumeChanged(int change, const Volume& volume);

    // Replaces the source of the drives (null: the system's) and answers the one used before.
    static DriveSource* setDriveSource(DriveSource* source);
    // The system's source (one form per platform).
    static DriveSource& systemDriveSource();
};

} // namespace QX::GP
