// The engine through its interface, with test devices registered in place of the machine's.
#include "KSA.h"
#include "KSAPorts.h"
#include "KSAudioEngine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace QX::KSA {
namespace {

// A device with two inputs and two outputs whose ports the "PortDescription" write reaches.
class FakeDevice : public KSADevice {
public:
    // The tables filled here decide what the device answers: a name that is not added, such as
    // "SampleRate", comes back as kKSAUnknownProperty. "DeviceName" has no write. With two inputs
    // and two outputs the full port list holds four records, and output index 2 is the first one
    // out of range.
    FakeDevice(std::int32_t kind, std::string name) : KSADevice(kind), mName(std::move(name)) {
        mTables.addInfo("DeviceName", &FakeDevice::nameInfo);
        mTables.addGet("DeviceName", &FakeDevice::readName);
        mTables.addInfo("PortDescription", &FakeDevice::portInfo);
        mTables.addGet("PortDescription", &FakeDevice::readPorts);
        mTables.addSet("PortDescription", &FakeDevice::writePorts);
        ports.inputs.resize(2);
        ports.outputs.resize(2);
    }
    std::int32_t acquire(bool on) override {
        mAcquired = on;
        return 0;
    }
    bool isAcquired() const override { return mAcquired; }
    std::int32_t prime(bool on) override {
        // Priming depends on an earlier acquire, so a test has to acquire the device before prime
        // can succeed.
        if (!mAcquired) return kKSANotReady;
        mPrimed = on;
        return 0;
    }
    bool isPrimed() const override { return mPrimed; }
    std::int32_t getPropertyInfo(const char* n, std::int32_t* s, std::int32_t* f) override {
        return mTables.info(this, n, s, f);
    }
    std::int32_t setProperty(const char* n, const void* d, std::int32_t s) override {
        return mTables.set(this, n, d, s);
    }
    std::int32_t getProperty(const char* n, void* d, std::int32_t* s) override {
        return mTables.get(this, n, d, s);
    }

    KSAPortSet ports;

private:
    // The qualified name is needed: inside the class, plain nameInfo finds this two-argument
    // member first, which hides the namespace function of the same name.
    std::int32_t nameInfo(std::int32_t* s, std::int32_t* f) { return QX::KSA::nameInfo(mName, s, f); }
    std::int32_t readName(void* d, std::int32_t* s) {
        return QX::KSA::readName(mName, d, s, NameCut::KeepSize);
    }
    std::int32_t portInfo(std::int32_t* s, std::int32_t* f) {
        // The list read here is spaced wider than the records of a write. The tests expect 4 + 80
        // * 4 = 324 bytes for the four ports, while a write carries 76 bytes per record after its
        // 4-byte count.
        return ports.listInfo(kKSAAudioPortListStride, s, f);
    }
    std::int32_t readPorts(void* d, std::int32_t* s) { return ports.readList(d, s, kKSAAudioPortListStride); }
    std::int32_t writePorts(const void* d, std::int32_t s) {
        // Just the two flags are taken over from a record; the name of the port stays as it was.
        // The tests look at the result through streamingCount.
        return ports.writeRecords(d, s, [](KSAPort& p, const KSAPortDescription& r) {
            p.active = r.active != 0;
            p.enabled = r.enabled != 0;
        });
    }

    std::string mName;
    bool mAcquired = false;
    bool mPrimed = false;
    PropertyTables<FakeDevice> mTables;
};

// What the registrar of the current test registers, in order.
std::vector<DeviceRole> gRoles;
// Borrowed pointers in registration order. The engine owns the devices, so after exit() these
// dangle until the next init fills the list again; a test that needs an id later copies it before
// exit().
std::vector<FakeDevice*> gDevices;

// Runs while init registers devices. Index i here matches index i of gRoles, which lets the tests
// name an expected device by its position in the role list.
void registerFakes(KSAudioEngine& engine) {
    gDevices.clear();
    for (DeviceRole role : gRoles) {
        auto* d = new FakeDevice(role == DeviceRole::Midi ? kKSAMidiDevice : kKSAAudioDevice, "Fake");
        gDevices.push_back(d);
        engine.addDevice(d, role);
    }
}

// Swaps the registrar for the length of one test, so that init builds an engine from fakes and
// needs no audio hardware.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { mBefore = setDeviceRegistrar(registerFakes); }
    void TearDown() override {
        // The engine goes before the old registrar returns. Some tests have already called exit()
        // by then, so this call also has to work when no engine exists.
        QX::KSA::exit();
        setDeviceRegistrar(mBefore);
    }
    // The roles must be in place before init, because init is what runs registerFakes. A failed
    // ASSERT_EQ leaves only this helper, not the test that called it.
    void start(std::vector<DeviceRole> roles) {
        gRoles = std::move(roles);
        ASSERT_EQ(init(0x10001, 0), 0);
    }
    // Reads the list in two calls: the first gives the size in bytes, the second fills a buffer of
    // that size. An id takes 4 bytes, so three audio devices give a size of 12 and a vector of
    // three.
    std::vector<std::int32_t> audioIds() {
        std::int32_t size = 0, settable = 0;
        EXPECT_EQ(getPropertyInfo("AudioDeviceList", &size, &settable), 0);
        std::vector<std::int32_t> ids(static_cast<std::size_t>(size / 4));
        EXPECT_EQ(getProperty("AudioDeviceList", ids.data(), &size), 0);
        return ids;
    }
    DeviceRegistrar mBefore = nullptr;
};

// Without an engine the calls return 0 and leave their outputs alone, which the odd start values
// 55 and 7 make visible. Even the unknown name "Nope" gives 0 here, whereas a running engine
// answers it with kKSAUnknownProperty.
TEST_F(EngineTest, CallsWithoutAnEngineDoNothingAndASecondInitIsRefused) {
    std::int32_t size = 4, settable = 7, id = 55, data = 0;
    EXPECT_EQ(getProperty("AudioDeviceList", &data, &size), 0);
    EXPECT_EQ(getPropertyInfo("Nope", &size, &settable), 0);
    EXPECT_EQ(acquire(1, 1), 0);
    EXPECT_EQ(isAcquired(1), 0);
    EXPECT_EQ(prime(1, 1), 0);
    EXPECT_EQ(sendMidi(nullptr), 0);
    EXPECT_EQ(getDefaultDevice(&id), 0);
    EXPECT_EQ(id, 55);
    EXPECT_EQ(settable, 7);

    start({DeviceRole::DirectSound});
    const std::int32_t first = audioIds().at(0);
    // The refused init must leave the running engine in place. An unchanged first id shows this,
    // since a fresh engine would have handed out new ids.
    EXPECT_EQ(init(0x10001, 0), kKSAEngineExists);
    EXPECT_EQ(audioIds().at(0), first);
}

TEST_F(EngineTest, DeviceIdsAreSequentialNeverZeroAndNewAfterARestart) {
    start({DeviceRole::Asio, DeviceRole::Midi, DeviceRole::DirectSound, DeviceRole::Mme});
    std::vector<std::int32_t> ids;
    for (FakeDevice* d : gDevices)
        ids.push_back(d->id);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        EXPECT_NE(ids[i], 0);
        // Ids stay within the low 16 bits.
        EXPECT_EQ(ids[i] & ~0xFFFF, 0);
        if (i) {
            EXPECT_EQ(ids[i], ids[i - 1] + 1);
        }
    }
    // The MIDI device uses up an id like the others but is missing from the audio list, so index 1
    // is skipped.
    EXPECT_EQ(audioIds(), (std::vector<std::int32_t>{ids[0], ids[2], ids[3]}));

    QX::KSA::exit();
    start({DeviceRole::Asio});
    // Numbering goes on across engines. An id kept from before the restart therefore matches no
    // device and gives kKSANoDevice, instead of reaching a new device by accident.
    EXPECT_GT(gDevices[0]->id, ids.back());
    EXPECT_EQ(acquire(ids[0], 1), kKSANoDevice);
    EXPECT_EQ(acquire(gDevices[0]->id, 1), 0);
}

TEST_F(EngineTest, DefaultDeviceIsTheFirstAsioElseTheFirstDirectSoundDevice) {
    struct Case {
        std::vector<DeviceRole> roles;
        int expected; // index of the default device, -1 for none
    };
    // In the third case the MIDI device at index 0 is passed over and the first of two DirectSound
    // devices wins. In the fourth the first ASIO device wins over both the second and the
    // DirectSound device. MIDI and MME alone give no default.
    const Case cases[] = {
        {{}, -1},
        {{DeviceRole::Midi, DeviceRole::Mme}, -1},
        {{DeviceRole::Midi, DeviceRole::DirectSound, DeviceRole::DirectSound, DeviceRole::Mme}, 1},
        {{DeviceRole::Asio, DeviceRole::Asio, DeviceRole::Midi, DeviceRole::DirectSound}, 0},
    };
    for (const Case& c : cases) {
        start(c.roles);
        std::int32_t id = -1;
        EXPECT_EQ(getDefaultDevice(&id), 0);
        // With no default device the call still succeeds and writes 0 over the -1, and 0 is never
        // a device id.
        EXPECT_EQ(id, c.expected < 0 ? 0 : gDevices[static_cast<std::size_t>(c.expected)]->id);
        QX::KSA::exit();
    }
}

TEST_F(EngineTest, EnginePropertiesListAndReportTheFirstAcquiredDevice) {
    start({});
    std::int32_t size = 99, settable = 9;
    EXPECT_EQ(getPropertyInfo("AudioDeviceList", &size, &settable), 0);
    // An empty list is a success with size 0, not an error; the 99 must be overwritten.
    EXPECT_EQ(size, 0);
    QX::KSA::exit();

    start({DeviceRole::Midi, DeviceRole::DirectSound, DeviceRole::Mme});
    const std::int32_t midi = gDevices[0]->id, ds = gDevices[1]->id, mme = gDevices[2]->id;
    std::int32_t out[4] = {-1, -1, -1, -1};
    size = 4;
    // Two audio devices need 8 bytes. A buffer of 4 is refused as a whole instead of receiving the
    // first id.
    EXPECT_EQ(getProperty("AudioDeviceList", out, &size), kKSANotReady);
    size = 4;
    EXPECT_EQ(getProperty("MIDIDeviceList", out, &size), 0);
    EXPECT_EQ(size, 4);
    EXPECT_EQ(out[0], midi);

    // None acquired: 0 written, size 0; two acquired: the one registered first.
    out[0] = -1;
    size = 4;
    EXPECT_EQ(getPropertyInfo("ActiveAudioDevice", &size, &settable), 0);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(settable, 1);
    size = 4;
    EXPECT_EQ(getProperty("ActiveAudioDevice", out, &size), 0);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(acquire(mme, 1), 0);
    EXPECT_EQ(acquire(ds, 1), 0);
    size = 4;
    EXPECT_EQ(getProperty("ActiveAudioDevice", out, &size), 0);
    EXPECT_EQ(size, 4);
    EXPECT_EQ(out[0], ds);
    EXPECT_EQ(isAcquired(ds), 1);
    EXPECT_EQ(isPrimed(ds), 0);
    EXPECT_EQ(prime(ds, 1), 0);
    EXPECT_EQ(isPrimed(ds), 1);
}

TEST_F(EngineTest, UnknownNamesAndIdsGiveTheirCodes) {
    start({DeviceRole::Mme});
    const std::int32_t id = gDevices[0]->id;
    std::int32_t size = 4, settable = 0, data = 0;
    EXPECT_EQ(getProperty("Nope", &data, &size), kKSAUnknownProperty);
    EXPECT_EQ(getPropertyInfo("Nope", &size, &settable), kKSAUnknownProperty);
    EXPECT_EQ(getDeviceProperty("Nope", id, &data, &size), kKSAUnknownProperty);
    EXPECT_EQ(getDevicePropertyInfo("Nope", id, &size, &settable), kKSAUnknownProperty);
    EXPECT_EQ(setDeviceProperty("Nope", id, &data, 4), kKSAUnknownProperty);
    // A property that other devices offer is still unknown when the addressed device has no entry
    // for it.
    EXPECT_EQ(getDevicePropertyInfo("SampleRate", id, &size, &settable), kKSAUnknownProperty);
    EXPECT_EQ(getDeviceProperty("DeviceName", 0, &data, &size), kKSANoDevice);
    EXPECT_EQ(setDeviceProperty("DeviceName", id + 1, &data, 4), kKSANoDevice);
    EXPECT_EQ(acquire(id + 1, 1), kKSANoDevice);
    EXPECT_EQ(prime(id + 1, 1), kKSANoDevice);
    EXPECT_EQ(isPrimed(id + 1), kKSANoDevice);
    // Unlike acquire, prime and the property calls, setting a callback on an unknown id returns 0.
    EXPECT_EQ(setAudioCallback(id + 1, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(sendMidi(nullptr), kKSANoDevice); // no MIDI device registered
}

TEST_F(EngineTest, PortRecordWritesCheckSizeAndCount) {
    start({DeviceRole::Mme});
    const std::int32_t id = gDevices[0]->id;
    struct Case {
        std::int32_t size;
        std::int32_t count;
        std::int32_t result;
    };
    // A write passes when the count is at least 1 and the size is exactly 4 + 76 * count: 80 bytes
    // for one record, 156 for two. So 80 bytes with count 2 are too short, and 156 bytes with
    // count 1 are too long.
    const Case cases[] = {{79, 1, kKSANotReady},  {80, 2, kKSANotReady}, {80, 0, kKSANotReady},
                          {156, 1, kKSANotReady}, {156, 2, 0},           {80, 1, 0}};
    for (const Case& c : cases) {
        std::vector<char> buf(static_cast<std::size_t>(c.size), 0);
        std::memcpy(buf.data(), &c.count, 4);
        // Fills only the records that fit whole: none in 79 bytes, one in 80, two in 156.
        for (std::int32_t i = 0; i < 2 && 4 + 76 * (i + 1) <= c.size; ++i) {
            KSAPortDescription r{};
            r.index = i;
            r.direction = 1;
            r.active = r.enabled = 1;
            std::memcpy(buf.data() + 4 + 76 * i, &r, sizeof r);
        }
        // Both outputs start inactive in each case, so a refused write must leave the streaming
        // count at 0 and an accepted one raises it to the record count.
        gDevices[0]->ports.outputs.assign(2, KSAPort{});
        EXPECT_EQ(setDeviceProperty("PortDescription", id, buf.data(), c.size), c.result)
            << c.size << " " << c.count;
        const int written = gDevices[0]->ports.streamingCount(1);
        EXPECT_EQ(written, c.result ? 0 : c.count) << c.size;
    }
}

TEST_F(EngineTest, PortListReadsTheFullListOrOneRecord) {
    start({DeviceRole::Mme});
    FakeDevice& d = *gDevices[0];
    d.ports.outputs[1] = KSAPort{true, true, "Out 2"};
    std::int32_t size = 0, settable = 0;
    ASSERT_EQ(getDevicePropertyInfo("PortDescription", d.id, &size, &settable), 0);
    ASSERT_EQ(size, 4 + 80 * 4);
    std::vector<char> buf(static_cast<std::size_t>(size));
    ASSERT_EQ(getDeviceProperty("PortDescription", d.id, buf.data(), &size), 0);
    // Inputs come before outputs in the list, so record 3 of the four is output 1.
    const KSAPortDescription last = portRecord(buf.data(), 3);
    EXPECT_EQ(last.direction, 1);
    EXPECT_EQ(last.index, 1);
    EXPECT_EQ(last.active, 1);
    EXPECT_STREQ(last.name, "Out 2");

    // One record: the flags of that port; an index out of range: -9368.
    std::vector<char> one(80, 0);
    // A buffer of exactly one record is a question about one port: direction and index go in, and
    // the flags come back in the same record.
    const std::int32_t count = 1;
    std::memcpy(one.data(), &count, 4);
    KSAPortDescription r{};
    r.direction = 1;
    r.index = 1;
    std::memcpy(one.data() + 4, &r, sizeof r);
    size = 80;
    ASSERT_EQ(getDeviceProperty("PortDescription", d.id, one.data(), &size), 0);
    EXPECT_EQ(portRecord(one.data(), 0).enabled, 1);
    r.index = 2;
    std::memcpy(one.data() + 4, &r, sizeof r);
    EXPECT_EQ(getDeviceProperty("PortDescription", d.id, one.data(), &size), kKSANotReady);
    size = 79;
    EXPECT_EQ(getDeviceProperty("PortDescription", d.id, one.data(), &size), kKSANotReady);
}

TEST_F(EngineTest, RandomPortRecordsNeverReachOutsideTheBuffersOrPorts) {
    start({DeviceRole::Mme});
    const std::int32_t id = gDevices[0]->id;
    // The fixed seed makes each run use the same sequence, so a failure can be repeated.
    std::mt19937 rng(7);
    for (int round = 0; round < 2000; ++round) {
        const std::int32_t size = static_cast<std::int32_t>(rng() % 400);
        std::vector<unsigned char> buf(static_cast<std::size_t>(size));
        for (auto& b : buf)
            b = static_cast<unsigned char>(rng());
        // About half of the buffers that can hold a count get one that fits their length, which
        // brings some writes past the count check. With 156 bytes the count is 2 and the size
        // matches exactly; with 200 it is also 2, but 44 bytes are left over.
        if (size >= 4 && rng() % 2) {
            const std::int32_t count = (size - 4) / 76;
            std::memcpy(buf.data(), &count, 4);
        }
        setDeviceProperty("PortDescription", id, buf.data(), size);
        std::int32_t inOut = size;
        getDeviceProperty("PortDescription", id, buf.data(), &inOut);
        EXPECT_LE(inOut, size);
    }
}

TEST(HashTable, HashesAndBucketsOfTheEngineNames) {
    struct Case {
        const char* name;
        std::uint32_t hash;
        std::uint32_t bucket;
    };
    // With 32 buckets the bucket is the low five bits of the hash: 541 = 16 * 32 + 29 puts "Prime"
    // in bucket 29, and 1010 = 31 * 32 + 18 puts "Acquire" in 18.
    const Case cases[] = {{"Prime", 541, 29},
                          {"Acquire", 1010, 18},
                          {"DeviceName", 32, 0},
                          {"PortDescription", 883, 19},
                          {"", 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(hashString(c.name), c.hash) << c.name;
        EXPECT_EQ(hashString(c.name) & 31u, c.bucket) << c.name;
    }
}

TEST(HashTable, TheTwentyFourthEntryDoublesTheTableAndEveryNameIsFound) {
    static std::vector<std::string> names;
    // The vector is filled completely before the table receives pointers into it, since a later
    // push_back could move the strings.
    names.clear();
    for (int i = 0; i < 40; ++i)
        names.push_back("Name" + std::to_string(i));
    HashTable* table = hashCreate(32, hashString, hashStringEqual);
    // The check comes before the insert, so the table must still have 32 buckets with 23 entries
    // in it. The 24th entry, three quarters of 32, makes it grow to 64.
    for (int i = 0; i < 24; ++i) {
        EXPECT_EQ(table->bucketCount, 32u) << i;
        hashInsert(table, names[static_cast<std::size_t>(i)].c_str(), &names[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(table->bucketCount, 64u);
    EXPECT_EQ(table->entryCount, 24u);
    for (int i = 0; i < 24; ++i) {
        // The lookup uses a string at another address, so it succeeds only if names are compared
        // by their text. It also shows that the entries survived the move to the larger table.
        const std::string copy = names[static_cast<std::size_t>(i)];
        EXPECT_EQ(hashFind(table, copy.c_str()), &names[static_cast<std::size_t>(i)]) << copy;
    }
    // A newer entry under an equal name is found first; removing it shows the older one again.
    int newer = 0;
    hashInsert(table, "Name3", &newer);
    EXPECT_EQ(hashFind(table, "Name3"), &newer);
    hashRemove(table, "Name3");
    EXPECT_EQ(hashFind(table, "Name3"), &names[3]);
    EXPECT_EQ(hashFind(table, "Name39"), nullptr);
    int seen = 0;
    // A null node starts the walk and a null result ends it. The count is back at 24 because the
    // second "Name3" was added and removed again.
    for (HashNode* n = hashNext(table, nullptr); n; n = hashNext(table, n))
        ++seen;
    EXPECT_EQ(seen, 24);
    hashDestroy(table);
}

} // namespace
} // namespace QX::KSA
