/*
 * Runs the volume manager on a scripted set of drives and checks the list it builds, what
 * listeners are told, and what a stop and a new start leave behind. The fixture starts the pool of
 * critical sections first and stops the manager before that pool, because the manager's two locks
 * occupy blocks in it. The fake source supplies roots and type codes, and recorders store the
 * calls they get for comparison. The manager's state is shared by the whole process, so each test
 * fills its drives first and then starts the manager itself.
 */
#include "Files/VolumeManager_GP.h"

#include "Allocators/RegularAllocator_GP_DA.h"
#include "Threading/CriticalSection_GP.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using QX::GP::Volume;
using QX::GP::VolumeManager;
using QX::GP::VolumeManagerListener;

namespace {

// A machine whose drives the test sets.
class FakeDrives : public VolumeManager::DriveSource {
public:
    std::vector<std::pair<std::string, int>> drives; // root, system drive type
    std::string logicalDriveStrings() override {
        std::string text;
        for (const auto& d : drives)
            text += d.first + '\0';
        if (!text.empty()) text += '\0';
        return text;
    }
    int driveType(const std::string& root) override {
        for (const auto& d : drives)
            if (d.first.size() >= 2 && root.size() >= 2 && (d.first[0] & ~0x20) == root[0]) return d.second;
        return VolumeManager::kDriveUnknown;
    }
};

// One call as a listener got it. The folder is left out, so comparisons do not cover it.
struct Heard {
    int change;
    std::string name;
    int32_t type;
    int32_t id;
    bool operator==(const Heard& o) const {
        return change == o.change && name == o.name && type == o.type && id == o.id;
    }
};

// Stores its calls and, when given a shared list, adds its tag there, so that several recorders
// together show the order in which they were called.
class Recorder : public VolumeManagerListener {
public:
    explicit Recorder(std::vector<std::string>* order = nullptr, std::string tag = "")
        : mOrder(order), mTag(std::move(tag)) {}
    void volumeChanged(int change, const Volume& v) override {
        heard.push_back({change, v.name, v.type, v.id});
        if (mOrder) mOrder->push_back(mTag);
    }
    std::vector<Heard> heard;

private:
    // Not owned; null when the order does not matter.
    std::vector<std::string>* mOrder;
    std::string mTag;
};

class VolumeManagerTest : public ::testing::Test {
protected:
    // The pool comes first, since starting the manager needs two locks from it. The manager is not
    // started here, because a test has to set its drives before they are read.
    void SetUp() override {
        ASSERT_TRUE(QX::GP::startCriticalSectionPool());
        mPrevious = VolumeManager::setDriveSource(&fake);
    }
    // The manager gives its locks back before their pool stops. The source is reset because fake
    // dies with the fixture while the manager's state lives on.
    void TearDown() override {
        VolumeManager::exit();
        VolumeManager::setDriveSource(nullptr);
        QX::GP::stopCriticalSectionPool();
    }
    // Takes a snapshot through the public accessors; each index below the count must be answered.
    std::vector<Volume> volumes() {
        std::vector<Volume> v(static_cast<std::size_t>(VolumeManager::getCount()));
        for (std::size_t i = 0; i < v.size(); ++i)
            EXPECT_TRUE(VolumeManager::getVolume(static_cast<int>(i), v[i]));
        return v;
    }
    FakeDrives fake;
    VolumeManager::DriveSource* mPrevious = nullptr;
};

TEST_F(VolumeManagerTest, DrivesAndTheirKinds) {
    fake.drives = {{"A:\\", VolumeManager::kDriveRemovable}, {"c:\\", VolumeManager::kDriveFixed},
                   {"D:\\", VolumeManager::kDriveCdRom},     {"E:\\", VolumeManager::kDriveRemovable},
                   {"F:\\", VolumeManager::kDriveRamDisk},   {"G:\\", VolumeManager::kDriveNoRootDir},
                   {"H:\\", VolumeManager::kDriveUnknown},   {"I:\\", 77},
                   {"Z:\\", VolumeManager::kDriveRemote}};
    ASSERT_TRUE(VolumeManager::init());
    struct Row {
        const char* name;
        int32_t type;
    } const rows[] = {{"A:", 4}, {"C:", 1}, {"D:", 2}, {"E:", 8}, {"F:", 1},
                      {"G:", 1}, {"H:", 0}, {"I:", 0}, {"Z:", 16}};
    const auto v = volumes();
    // Stops the test on a wrong count, so that the loop below cannot run past the rows.
    ASSERT_EQ(v.size(), std::size(rows));
    for (std::size_t i = 0; i < v.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(v[i].name, rows[i].name);
        EXPECT_EQ(v[i].type, rows[i].type);
        EXPECT_EQ(v[i].id, rows[i].name[0]);
    }
    // Filled with marker values to show that a refused index leaves it alone. The nine volumes
    // have indexes 0 to 8, so index 9 is the first one refused.
    Volume out{"untouched", 99, 99};
    EXPECT_FALSE(VolumeManager::getVolume(static_cast<int>(v.size()), out));
    EXPECT_FALSE(VolumeManager::getVolume(-1, out));
    EXPECT_EQ(out.name, "untouched");
}

TEST_F(VolumeManagerTest, ListenersHearWhatTheirFilterAllows) {
    fake.drives = {{"A:\\", VolumeManager::kDriveRemovable},
                   {"C:\\", VolumeManager::kDriveFixed},
                   {"D:\\", VolumeManager::kDriveCdRom},
                   {"E:\\", VolumeManager::kDriveRemovable}};
    ASSERT_TRUE(VolumeManager::init());
    std::vector<std::string> order;
    // Each recorder stands for another way of filtering: by id, by kind, by name, or with nothing
    // set.
    Recorder all(&order, "all"), onlyD(&order, "D"), cdRoms(&order, "cd"), byName(&order, "E:"),
        any(&order, "any");
    VolumeManager::addListener(&all);
    VolumeManager::addListener(Volume{"", 0, 'D'}, &onlyD);
    VolumeManager::addListener(Volume{"", QX::GP::kVolumeCdRom, 0}, &cdRoms);
    VolumeManager::addListener(Volume{"E:", 0, 0}, &byName);
    VolumeManager::addListener(Volume{"", 0, 0}, &any);
    VolumeManager::addListener(nullptr);

    // A removal takes the drive out and is told with the kind it had.
    VolumeManager::volumeChanged(QX::GP::kVolumeRemoved, Volume{"E:", 0, 'E'});
    // The report carries type 0; the 8 comes from the list entry, read before it is erased.
    const Heard removedE{1, "E:", 8, 'E'};
    EXPECT_EQ(all.heard, std::vector<Heard>{removedE});
    EXPECT_EQ(byName.heard, std::vector<Heard>{removedE});
    EXPECT_TRUE(onlyD.heard.empty());
    // The mask 2 and the type 8 share no bit.
    EXPECT_TRUE(cdRoms.heard.empty());
    EXPECT_EQ(order, (std::vector<std::string>{"any", "E:", "all"})); // the last registered first
    ASSERT_EQ(VolumeManager::getCount(), 3);

    VolumeManager::volumeChanged(QX::GP::kVolumeRemoved, Volume{"D:", 0, 'D'});
    // Passes both the id filter D and the mask 2, the latter only because the type was taken from
    // the list.
    const Heard removedD{1, "D:", 2, 'D'};
    EXPECT_EQ(onlyD.heard, std::vector<Heard>{removedD});
    EXPECT_EQ(cdRoms.heard, std::vector<Heard>{removedD});
    EXPECT_EQ(VolumeManager::getCount(), 2);

    // An arrival reads the drives again.
    fake.drives.push_back({"G:\\", VolumeManager::kDriveRemote});
    // The removals touched only the manager's list. The fake still names A:, C:, D: and E:, so
    // with G: the new reading finds five.
    VolumeManager::volumeChanged(QX::GP::kVolumeArrived, Volume{"G:", 0, 'G'});
    EXPECT_EQ(all.heard.back(), (Heard{0, "G:", 16, 'G'}));
    EXPECT_EQ(VolumeManager::getCount(), 5); // D: and E: are back too
    EXPECT_EQ(onlyD.heard.size(), 1u);

    // A letter that is not in the list is passed on as the framework gave it.
    VolumeManager::volumeChanged(QX::GP::kVolumeRemoved, Volume{"Q:", 0, 'Q'});
    // This record filters on nothing, so type 0 passes too.
    EXPECT_EQ(any.heard.back(), (Heard{1, "Q:", 0, 'Q'}));
    EXPECT_EQ(VolumeManager::getCount(), 5);
}

TEST_F(VolumeManagerTest, NothingHappensWhileStopped) {
    fake.drives = {{"C:\\", VolumeManager::kDriveFixed}};
    Recorder r;
    VolumeManager::addListener(&r);
    VolumeManager::volumeChanged(QX::GP::kVolumeRemoved, Volume{"C:", 0, 'C'});
    EXPECT_TRUE(r.heard.empty());
    // No lock exists before the start, so the count is answered without one.
    EXPECT_EQ(VolumeManager::getCount(), 0);
    VolumeManager::exit(); // not started: nothing to do
}

// A stop deletes the locks; the next start must make them again rather than use deleted ones.
TEST_F(VolumeManagerTest, StartAfterStopMakesNewLocks) {
    fake.drives = {{"C:\\", VolumeManager::kDriveFixed}, {"D:\\", VolumeManager::kDriveCdRom}};
    // Counts are compared with the one taken before the start, so blocks already in use do not
    // matter.
    const auto locksInUse = [] { return QX::GP::criticalSectionPool().usedBlocks(); };
    const int before = locksInUse();
    Recorder first;
    ASSERT_TRUE(VolumeManager::init());
    // One block for the volume lock and one for the listener lock.
    EXPECT_EQ(locksInUse(), before + 2);
    VolumeManager::addListener(&first);
    VolumeManager::exit();
    EXPECT_EQ(locksInUse(), before);
    EXPECT_FALSE(VolumeManager::isStarted());
    EXPECT_EQ(VolumeManager::getCount(), 0);

    ASSERT_TRUE(VolumeManager::init());
    EXPECT_EQ(locksInUse(), before + 2);
    EXPECT_TRUE(VolumeManager::isStarted());
    EXPECT_EQ(VolumeManager::getCount(), 2);
    Recorder second;
    VolumeManager::addListener(&second);
    VolumeManager::volumeChanged(QX::GP::kVolumeRemoved, Volume{"D:", 0, 'D'});
    // Type 2 shows that the second start read the drives again, as the stop had emptied the list.
    EXPECT_EQ(second.heard, (std::vector<Heard>{{1, "D:", 2, 'D'}}));
    EXPECT_TRUE(first.heard.empty()); // the stop removed the old listeners
    EXPECT_EQ(VolumeManager::getCount(), 1);

    // Also across a restart of the pool of critical sections (a library stop and start).
    VolumeManager::exit();
    // Allowed only because the manager has just stopped and holds no lock from the old pool.
    QX::GP::stopCriticalSectionPool();
    ASSERT_TRUE(QX::GP::startCriticalSectionPool());
    ASSERT_TRUE(VolumeManager::init());
    EXPECT_EQ(VolumeManager::getCount(), 2);
}

// Without a pool the first lock cannot be made, so the start returns before it marks anything as
// started.
TEST_F(VolumeManagerTest, StartFailsWithoutLocks) {
    QX::GP::stopCriticalSectionPool();
    EXPECT_FALSE(VolumeManager::init());
    EXPECT_FALSE(VolumeManager::isStarted());
    EXPECT_EQ(VolumeManager::getCount(), 0);
    // Gives TearDown a running pool to stop.
    ASSERT_TRUE(QX::GP::startCriticalSectionPool());
}

// An empty reading is no failure: the start succeeds with an empty list.
TEST_F(VolumeManagerTest, NoDrives) {
    fake.drives.clear();
    EXPECT_TRUE(VolumeManager::init());
    EXPECT_EQ(VolumeManager::getCount(), 0);
}

// The machine's own drives: the host's tree, or Wine's drives, include a fixed drive; on Windows
// the user's profile folder follows them as the home volume.
TEST_F(VolumeManagerTest, SystemDrives) {
    VolumeManager::setDriveSource(nullptr);
    ASSERT_TRUE(VolumeManager::init());
    bool fixed = false;
    int homes = 0;
    for (const Volume& v : volumes()) {
        EXPECT_EQ(v.name.size(), 2u);
        EXPECT_EQ(v.name[1], ':');
        // Handled before the letter check, because the home volume's id is 64 and not the letter
        // in its name.
        if (v.type == QX::GP::kVolumeHome) {
            ++homes;
            EXPECT_EQ(v.id, QX::GP::kHomeVolumeId);
            EXPECT_EQ(v.folder.substr(0, 2), v.name);
            continue;
        }
        EXPECT_EQ(v.id, v.name[0]);
        fixed = fixed || v.type == QX::GP::kVolumeFixed;
    }
    EXPECT_TRUE(fixed);
#if defined(_WIN32)
    EXPECT_EQ(homes, 1);
#else
    // The host's source keeps the base class's empty home folder, so no home volume is listed.
    EXPECT_EQ(homes, 0);
#endif
}

// A drive source with a home folder: the home volume comes after the drives and is read again with
// them at an arrival; a removed listener hears nothing more.
class HomeDrives : public FakeDrives {
public:
    std::string homeFolder() override { return home; }
    std::string home;
};

TEST_F(VolumeManagerTest, TheHomeFolderFollowsTheDrivesAndARemovedListenerHearsNothing) {
    HomeDrives drives;
    drives.drives = {{"C:\\", VolumeManager::kDriveFixed}};
    drives.home = "C:\\users\\me\\";
    VolumeManager::setDriveSource(&drives);
    ASSERT_TRUE(VolumeManager::init());
    auto v = volumes();
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[1].type, QX::GP::kVolumeHome);
    // The name is cut from the folder's first two characters, so both volumes are called C: and
    // differ in kind and id.
    EXPECT_EQ(v[1].name, "C:");
    EXPECT_EQ(v[1].folder, drives.home);
    EXPECT_TRUE(v[0].folder.empty());

    Recorder kept, removed;
    VolumeManager::addListener(&kept);
    VolumeManager::addListener(&removed);
    // D: would pass this filter, so the silence checked below shows that one removal drops both
    // registrations.
    VolumeManager::addListener(Volume{"", QX::GP::kVolumeCdRom, 0, {}}, &removed);
    VolumeManager::removeListener(&removed);
    VolumeManager::removeListener(nullptr);
    drives.drives.push_back({"D:\\", VolumeManager::kDriveCdRom});
    VolumeManager::volumeChanged(QX::GP::kVolumeArrived, Volume{"D:", 0, 'D', {}});
    EXPECT_EQ(kept.heard, (std::vector<Heard>{{0, "D:", QX::GP::kVolumeCdRom, 'D'}}));
    EXPECT_TRUE(removed.heard.empty());
    v = volumes();
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[2].type, QX::GP::kVolumeHome) << "the home volume stays after the drives";
    // The local source dies when this body ends, before TearDown, so the manager must not keep its
    // address.
    VolumeManager::setDriveSource(&fake);
}

} // namespace
