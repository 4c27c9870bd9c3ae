// The ASIO device behind the engine, with an in-process fake driver whose thread calls the buffer
// switch the way a driver does.
#include "AsioAudio.h"
#include "AsioCalls.h"
#include "KSA.h"
#include "KSAudioEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace QX::KSA {
namespace {

// What a fake driver offers beyond its channels: the rates it accepts, its clock sources (a failing
// query when told so), the rate its control panel chooses, and the clock last set.
struct FakeAsioSetup {
    // Rates are matched by exact equality in canSampleRate, so an entry has to be the very value
    // the device asks about.
    std::vector<double> rates{44100, 48000};
    std::vector<AsioClockSource> clocks;
    bool clockQueryFails = false;
    bool initFails = false;
    double panelRate = 48000;
    std::int32_t clockSet = -1;
};

// Two inputs and two outputs of one sample type, 64 frames. While started its thread fills the
// inputs of the next half with the input word and calls the buffer switch (alternately with and
// without time info), unless it is told to fall silent. Its control panel sets the panel rate and,
// when it has callbacks, asks for a reset.
class FakeAsioDriver final : public AsioDriver {
public:
    // The setup is held by reference and must outlive the driver. A test that changes it after
    // loading therefore affects the very next call, and values the driver writes back, such as
    // clockSet, stay readable after the driver is deleted.
    FakeAsioDriver(std::int32_t sampleType, FakeAsioSetup& driverSetup)
        : type(sampleType), setup(driverSetup) {}
    // The loop thread uses this object's members, and destroying a joinable std::thread ends the
    // process, so the thread is joined before any member goes.
    ~FakeAsioDriver() override { stop(); }

    bool init(void* reference) override {
        systemReference = reference;
        return !setup.initFails;
    }
    std::int32_t getChannels(std::int32_t* inputs, std::int32_t* outputs) override {
        *inputs = 2;
        *outputs = 2;
        return kAsioOk;
    }
    std::int32_t getLatencies(std::int32_t* input, std::int32_t* output) override {
        *input = 0;
        *output = outputLatency;
        return kAsioOk;
    }
    std::int32_t getBufferSize(std::int32_t* minimum, std::int32_t* maximum, std::int32_t* preferred,
                               std::int32_t* granularity) override {
        *minimum = *maximum = *preferred = kFrames;
        *granularity = 0;
        return kAsioOk;
    }
    // The refusal code is a plain number that the tests look for again at the far end, which shows
    // that it travels through the call layer and the device unchanged.
    std::int32_t canSampleRate(double r) override {
        return std::find(setup.rates.begin(), setup.rates.end(), r) != setup.rates.end() ? kAsioOk : -995;
    }
    std::int32_t getSampleRate(double* r) override {
        *r = rate;
        return kAsioOk;
    }
    // Accepts any rate without checking it against the setup, so a refusal can come only from
    // canSampleRate.
    std::int32_t setSampleRate(double r) override {
        rate = r;
        return kAsioOk;
    }
    // The count works both ways: room in the array on entry, entries written on return. With room
    // for 2 and one source it returns 1. A failing query leaves both arguments untouched.
    std::int32_t getClockSources(AsioClockSource* sources, std::int32_t* count) override {
        if (setup.clockQueryFails) return ASE_NotPresent;
        *count = std::min(*count, static_cast<std::int32_t>(setup.clocks.size()));
        std::copy(setup.clocks.begin(), setup.clocks.begin() + *count, sources);
        return kAsioOk;
    }
    std::int32_t setClockSource(std::int32_t index) override {
        setup.clockSet = index;
        return kAsioOk;
    }
    // The caller fills in channel and isInput first; they pick the name, for example "In 0" or
    // "Out 1". All four channels share one sample type.
    std::int32_t getChannelInfo(AsioChannelInfo* info) override {
        info->type = type;
        std::snprintf(info->name, sizeof info->name, "%s %d", info->isInput ? "In" : "Out", info->channel);
        return kAsioOk;
    }
    // Keeps the request as it arrived in created, then gives each channel two halves of size times
    // sample bytes, so 64 frames of a 4-byte type take 256 bytes per half. Earlier halves are
    // freed here, so the loop thread must not be running when buffers are made again.
    std::int32_t createBuffers(AsioBufferInfo* infos, std::int32_t count, std::int32_t size,
                               const AsioCallbacks* cb) override {
        callbacks = *cb;
        created.assign(infos, infos + count);
        memory.clear();
        for (std::int32_t i = 0; i < count; ++i)
            for (int h = 0; h < 2; ++h) {
                // The non-zero fill lets a test tell a half that was cleared from one that was
                // left alone. Growing the outer vector moves the inner ones but not their bytes,
                // so pointers already handed out stay valid.
                memory.emplace_back(static_cast<std::size_t>(size * asioSampleBytes(type)), 0x77);
                infos[i].buffers[h] = memory.back().data();
            }
        buffers.assign(infos, infos + count);
        return kAsioOk;
    }
    std::int32_t disposeBuffers() override { return kAsioOk; }
    // The flag is raised before the thread exists because the loop tests it at once and would
    // otherwise end straight away.
    std::int32_t start() override {
        running = true;
        thread = std::thread([this] { loop(); });
        return kAsioOk;
    }
    // Joining means that no buffer switch is running or can follow once this returns. It may be
    // called repeatedly or without a start, but not from within a callback, since the loop thread
    // cannot join itself.
    std::int32_t stop() override {
        running = false;
        if (thread.joinable()) thread.join();
        return kAsioOk;
    }
    // Snapshots the outputs of the half being served, so a test can look at finished words while
    // the loop goes on. The mutex covers lastOutput and the counter, which the test thread may
    // read at the same time.
    std::int32_t outputReady() override {
        std::lock_guard<std::mutex> lock(mutex);
        ++readies;
        for (const AsioBufferInfo& b : buffers)
            if (!b.isInput) lastOutput[b.channel] = words(b.buffers[current]);
        return kAsioOk;
    }
    std::int32_t future(std::int32_t, void*) override { return kAsioOk; }
    // The callbacks are empty until createBuffers has copied them, so a panel opened before that
    // changes the rate without asking for a reset.
    std::int32_t controlPanel() override {
        rate = setup.panelRate;
        if (callbacks.asioMessage) callbacks.asioMessage(3, 0, nullptr, nullptr);
        return kAsioOk;
    }

    // Copies one whole half, 64 frames times the sample size, so the result does not change when
    // the driver reuses the buffer.
    std::vector<std::uint8_t> words(void* buffer) const {
        auto* p = static_cast<std::uint8_t*>(buffer);
        return {p, p + kFrames * asioSampleBytes(type)};
    }
    // Serves halves 0, 1, 0, 1 until stop clears the flag. Half 0 goes out through the plain
    // switch and half 1 through the one with time info, so a stream of two or more blocks
    // exercises both entry points.
    void loop() {
        AsioTime time{};
        time.flags = 7;
        time.systemTime = {0, 1234};
        for (std::int32_t index = 0; running; index ^= 1) {
            // Silence skips the callbacks but keeps the thread alive, which imitates a driver that
            // was started and simply stops calling. The current half stays the one last served.
            if (!silent) {
                current = index;
                // Frame f is written at f times the input word's size, so the word must be exactly
                // as long as one sample of the driver's type. A longer one would run past the end
                // of the half.
                for (const AsioBufferInfo& b : buffers)
                    if (b.isInput)
                        for (int f = 0; f < kFrames; ++f)
                            std::memcpy(static_cast<std::uint8_t*>(b.buffers[index]) + f * inputWord.size(),
                                        inputWord.data(), inputWord.size());
                if (index)
                    callbacks.bufferSwitchTimeInfo(&time, index, 0);
                else
                    callbacks.bufferSwitch(index, 0);
            }
            // The pause is outside the silent check, so a silent driver does not spin, and a
            // running one delivers roughly one block per millisecond at most.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    int readyCount() {
        std::lock_guard<std::mutex> lock(mutex);
        return readies;
    }

    static constexpr int kFrames = 64;
    const std::int32_t type;
    FakeAsioSetup& setup;
    std::vector<std::uint8_t> inputWord;
    std::int32_t outputLatency = 512;
    double rate = 48000;
    void* systemReference = nullptr;
    AsioCallbacks callbacks{};
    // The first holds the buffer list as it was requested, the second the same list with the half
    // pointers filled in.
    std::vector<AsioBufferInfo> created, buffers;
    std::vector<std::vector<std::uint8_t>> memory;
    // Both flags are set by the test thread and read by the loop, hence atomic.
    std::atomic<bool> running{false};
    std::atomic<bool> silent{false};
    std::thread thread;
    std::mutex mutex;
    int readies = 0;
    int current = 0;
    std::vector<std::uint8_t> lastOutput[2];
};

// Hands out one driver at a time and keeps a pointer to it for the tests. The type and input word
// are copied when a driver loads, so they must be set before the device is acquired, while the
// setup is shared and can change later.
class FakeAsioList final : public AsioDriverList {
public:
    std::vector<std::string> names() override { return {"Fake ASIO"}; }
    // Attempts are counted before they are judged, so a refused load shows up in the counter too.
    // Both an unknown name and a driver that is still loaded give null.
    AsioDriver* load(const std::string& name) override {
        ++loads;
        if (name != "Fake ASIO" || driver) return nullptr;
        driver = new FakeAsioDriver(type, setup);
        driver->inputWord = inputWord;
        return driver;
    }
    // Deleting the driver stops and joins its thread, so no callback can arrive after this
    // returns.
    void remove(AsioDriver* d) override {
        delete d;
        driver = nullptr;
    }
    // A fixed clock makes the block's buffer time predictable.
    std::uint32_t milliseconds() override { return 777; }

    std::int32_t type = kAsioInt16LSB;
    std::vector<std::uint8_t> inputWord;
    FakeAsioSetup setup;
    // Null while nothing is loaded. A reload replaces the object, so tests read this pointer
    // afresh instead of keeping a copy.
    FakeAsioDriver* driver = nullptr;
    int loads = 0;
};

// The registrar receives nothing but the engine, so the list reaches it through this global, which
// must be set before the engine is initialised.
FakeAsioList* gList = nullptr;

void registerAsio(KSAudioEngine& engine) {
    engine.addDevice(new AsioAudio(*gList, "Fake ASIO", engine.startFlag()), DeviceRole::Asio);
}

// What the audio callback saw last; it writes the output value into every handed-over output.
struct Seen {
    // The callback writes these values on the driver's thread while the test reads them on its
    // own. The counts start at -1 so that "no block yet" differs from a block with zero channels.
    std::mutex mutex;
    int blocks = 0;
    std::int32_t inputs = -1, outputs = -1;
    std::int32_t firstInputChannel = -1, firstOutputChannel = -1;
    float input = 0;
    std::uint64_t bufferTime = 0;
    float output = 0.25f;
};

// Records the channel numbers of the first handed-over input and output, or -1 when there is none,
// since the arrays have no element to read then. The input value is taken from the last frame, so
// a conversion that stops early would show.
std::int32_t audio(KSAAudioBlock* block, std::int32_t, void* user, void*) {
    auto* seen = static_cast<Seen*>(user);
    std::lock_guard<std::mutex> lock(seen->mutex);
    ++seen->blocks;
    seen->inputs = block->inputChannelCount;
    seen->outputs = block->outputChannelCount;
    seen->firstInputChannel = block->inputChannelCount ? block->inputChannels[0] : -1;
    seen->firstOutputChannel = block->outputChannelCount ? block->outputChannels[0] : -1;
    if (block->inputChannelCount) seen->input = block->inputBuffers[0][block->inputFrames - 1];
    for (std::int32_t c = 0; c < block->outputChannelCount; ++c)
        for (std::int32_t f = 0; f < block->outputFrames; ++f)
            block->outputBuffers[c][f] = seen->output;
    // Timing may be absent, in which case 0 is recorded.
    seen->bufferTime = block->timing ? block->timing->bufferTime : 0;
    return 0;
}

// Copies the first n bytes of the value's memory. On a little-endian machine these are the low
// ones, so 0x200000 with n = 3 becomes 00 00 20, a packed 24-bit word. n must not exceed the size
// of T.
template <class T> std::vector<std::uint8_t> bytesOf(T value, int n = sizeof(T)) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(n));
    std::memcpy(out.data(), &value, static_cast<std::size_t>(n));
    return out;
}

class AsioAudioTest : public ::testing::Test {
protected:
    // Brings the engine up to an acquired but not yet streaming device. The type, the word and the
    // global list come first because registration and loading read them; priming is left to each
    // test so that it can set port flags beforehand.
    void start(std::int32_t type, std::vector<std::uint8_t> inputWord) {
        mList.type = type;
        mList.inputWord = std::move(inputWord);
        gList = &mList;
        mBefore = setDeviceRegistrar(registerAsio);
        ASSERT_EQ(init(0x10001, 0), 0);
        // Room for a single id, which is enough because one device is registered.
        std::int32_t size = 4;
        ASSERT_EQ(getProperty("AudioDeviceList", &mId, &size), 0);
        ASSERT_EQ(setAudioCallback(mId, audio, &mSeen, nullptr), 0);
        ASSERT_EQ(acquire(mId, 1), 0);
    }
    // Shuts the engine down before putting the earlier registrar back. Tests that loop over cases
    // have already done both by then, so this runs a second time for them.
    void TearDown() override {
        QX::KSA::exit();
        setDeviceRegistrar(mBefore);
    }
    // Builds a one-record port list by hand: the count at byte 0, the port index at 4, then one
    // byte each for direction (0 input, 1 output), active and enabled. The remaining bytes stay
    // zero. With "EnableAudioPort" the active byte has no effect, whereas "PortDescription" sets
    // both flags.
    std::int32_t writeFlags(const char* name, int direction, int index, bool active, bool enabled) {
        unsigned char record[4 + kKSAPortRecordBytes] = {};
        const std::int32_t count = 1;
        std::memcpy(record, &count, 4);
        std::memcpy(record + 4, &index, 4);
        record[8] = static_cast<unsigned char>(direction);
        record[9] = active;
        record[10] = enabled;
        return setDeviceProperty(name, mId, record, sizeof record);
    }
    // Counts from the blocks seen so far, so it also works after a change in mid-stream and across
    // several runs that share one counter. It gives up after 3000 polls, at least three seconds.
    // The lock is released before each sleep, or the audio callback could not get in to count.
    void waitForBlocks(int more) {
        int target = 0;
        {
            std::lock_guard<std::mutex> lock(mSeen.mutex);
            target = mSeen.blocks + more;
        }
        for (int i = 0; i < 3000; ++i) {
            {
                std::lock_guard<std::mutex> lock(mSeen.mutex);
                if (mSeen.blocks >= target) return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        FAIL() << "no blocks";
    }

    FakeAsioList mList;
    Seen mSeen;
    std::int32_t mId = 0;
    DeviceRegistrar mBefore = nullptr;
};

TEST_F(AsioAudioTest, PhasesHandOverOnlyEnabledChannelsAndStopEndsTheStream) {
    // The word 2^30 divided by 2^31 gives the 0.5 expected below.
    start(kAsioInt32LSB, bytesOf<std::int32_t>(1 << 30));
    ASSERT_EQ(prime(mId, 1), 0);
    ASSERT_EQ(mList.driver->created.size(), 4u); // the two first inputs and outputs are active
    waitForBlocks(3);
    {
        std::lock_guard<std::mutex> lock(mSeen.mutex);
        EXPECT_EQ(mSeen.inputs, 0); // active, not enabled
        EXPECT_EQ(mSeen.outputs, 0);
        // The list's clock says 777, which arrives multiplied by 1000. The value is the same for
        // both kinds of buffer switch, so it does not matter which of them delivered the last
        // block.
        EXPECT_EQ(mSeen.bufferTime, 777000u);
    }
    // The flags change while the stream runs. Waiting for three more blocks lets any block that
    // began with the old flags pass before the counts are read. Channel 1 then comes first in the
    // arrays, because channel 0 is still not enabled.
    ASSERT_EQ(writeFlags("EnableAudioPort", 0, 1, false, true), 0);
    ASSERT_EQ(writeFlags("EnableAudioPort", 1, 1, false, true), 0);
    waitForBlocks(3);
    {
        std::lock_guard<std::mutex> lock(mSeen.mutex);
        EXPECT_EQ(mSeen.inputs, 1);
        EXPECT_EQ(mSeen.firstInputChannel, 1);
        EXPECT_EQ(mSeen.outputs, 1);
        EXPECT_EQ(mSeen.firstOutputChannel, 1);
        EXPECT_FLOAT_EQ(mSeen.input, 0.5f);
    }
    ASSERT_EQ(prime(mId, 0), 0);
    EXPECT_EQ(isPrimed(mId), 0);
    // The stop phase cleared the half it last served.
    EXPECT_EQ(mList.driver->lastOutput[1], std::vector<std::uint8_t>(64 * 4, 0));
    // Both outputs hold 64 frames of 4 zero bytes. The buffers were created with a non-zero fill
    // and channel 1 had been carrying 0.25, so these zeros must have been written.
    EXPECT_EQ(mList.driver->lastOutput[0], std::vector<std::uint8_t>(64 * 4, 0));
}

TEST_F(AsioAudioTest, StopReturnsWhenTheDriverNoLongerCallsBack) {
    start(kAsioInt16LSB, bytesOf<std::int16_t>(0));
    ASSERT_EQ(prime(mId, 1), 0);
    waitForBlocks(2);
    // From here no buffer switch arrives, so the stop phase cannot run on the driver's thread and
    // stopping has to give up waiting by itself. The three-second bound catches a wait without
    // end.
    mList.driver->silent = true;
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(prime(mId, 0), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(3));
    EXPECT_EQ(isPrimed(mId), 0);
    // It streams again afterwards.
    mList.driver->silent = false;
    // Stopping leaves the driver loaded, so this streams with the same driver object, whose
    // silence was lifted just before.
    ASSERT_EQ(prime(mId, 1), 0);
    waitForBlocks(2);
}

// One conversion case: the raw bytes of an input sample, the float the callback should see for it,
// the float the callback writes, and the error allowed.
struct TypeCase {
    std::int32_t type;
    std::vector<std::uint8_t> inputWord;
    float input;
    float output;
    double tolerance;
};

TEST_F(AsioAudioTest, SampleWordsConvertByTheirType) {
    // Integer words are scaled by their full range: -16384 / 32768 = -0.5, 0x200000 / 2^23 = 0.25
    // and 2^29 / 2^31 = 0.25. The 16-bit tolerance equals two steps of that type; the float case
    // allows no input error at all.
    const std::vector<TypeCase> cases = {
        {kAsioInt16LSB, bytesOf<std::int16_t>(-16384), -0.5f, 0.25f, 1.0 / 16384},
        {kAsioInt24LSB, bytesOf<std::int32_t>(0x200000, 3), 0.25f, -0.75f, 1e-6},
        {kAsioInt32LSB, bytesOf<std::int32_t>(1 << 29), 0.25f, 0.5f, 1e-6},
        // Float words are floats: a value an integer reading would turn into noise passes exactly.
        {kAsioFloat32LSB, bytesOf<float>(0.123456789f), 0.123456789f, -0.3f, 0},
    };
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(c.type);
        start(c.type, c.inputWord);
        // Set without the lock because the device is not streaming yet, so no callback can be
        // reading it.
        mSeen.output = c.output;
        ASSERT_EQ(writeFlags("PortDescription", 0, 0, true, true), 0);
        ASSERT_EQ(writeFlags("PortDescription", 1, 0, true, true), 0);
        ASSERT_EQ(prime(mId, 1), 0);
        waitForBlocks(4);
        std::vector<std::uint8_t> out;
        {
            std::lock_guard<std::mutex> lock(mSeen.mutex);
            EXPECT_NEAR(mSeen.input, c.input, c.tolerance);
        }
        {
            // The driver's thread replaces this vector at every outputReady, so it is copied under
            // the driver's own mutex.
            std::lock_guard<std::mutex> lock(mList.driver->mutex);
            out = mList.driver->lastOutput[0];
        }
        const int bytes = asioSampleBytes(c.type);
        ASSERT_EQ(out.size(), static_cast<std::size_t>(64 * bytes));
        double value = 0;
        if (c.type == kAsioFloat32LSB) {
            float f = 0;
            std::memcpy(&f, out.data(), 4);
            value = f;
        } else {
            std::int32_t word = 0;
            // Puts the sample into the top bytes of a 32-bit word, so that every integer type gets
            // its sign and the same divisor. In 16 bits 0.25 is 0x2000 and becomes 0x20000000,
            // which is 0.25 of 2^31; in 24 bits -0.75 is 0xA00000 and becomes 0xA0000000, which
            // reads as -0.75.
            std::memcpy(reinterpret_cast<std::uint8_t*>(&word) + (4 - bytes), out.data(),
                        static_cast<std::size_t>(bytes));
            value = word / 2147483648.0;
        }
        EXPECT_NEAR(value, c.output, c.tolerance + 1e-4);
        QX::KSA::exit();
        // Without this the next start would save this test's own registrar as the earlier one, and
        // TearDown would put the wrong one back.
        setDeviceRegistrar(mBefore);
    }
}

TEST_F(AsioAudioTest, LatencyAndBufferSizeAndRate) {
    start(kAsioInt16LSB, bytesOf<std::int16_t>(0));
    std::int32_t value = 0, size = 4;
    ASSERT_EQ(getDeviceProperty("SampleRate", mId, &value, &size), 0);
    // The fake driver starts at 48000, so this value shows that acquiring really set the rate.
    EXPECT_EQ(value, 44100); // the remembered rate is set at acquire
    ASSERT_EQ(getDeviceProperty("Latency", mId, &value, &size), 0);
    // 512 * 1000 / 44100 is 11.6, cut to 11. At the driver's initial 48000 it would be 10.
    EXPECT_EQ(value, 11); // 512 frames at 44100 Hz
    mList.driver->outputLatency = 0;
    ASSERT_EQ(getDeviceProperty("Latency", mId, &value, &size), 0);
    EXPECT_EQ(value, 11); // the last positive latency
    ASSERT_EQ(getDeviceProperty("BufferSize", mId, &value, &size), 0);
    EXPECT_EQ(value, 64);
    const std::int32_t rejected = 22050;
    EXPECT_EQ(setDeviceProperty("SampleRate", mId, &rejected, 4), -995);
    // Releasing turns the query into a failure, which also sets the size to zero.
    ASSERT_EQ(acquire(mId, 0), 0);
    EXPECT_EQ(getDeviceProperty("Latency", mId, &value, &size), kKSANotReady);
    EXPECT_EQ(size, 0);
}

TEST_F(AsioAudioTest, RateListHoldsTheOfferedRatesTheDriverAccepts) {
    struct Case {
        std::vector<double> accepted;
        std::vector<std::int32_t> list;
        std::int32_t settable;
    };
    // The list counts as settable only when there is a choice, that is with two or more rates. The
    // cases without 44100 also show that a device can be acquired although its remembered rate is
    // not accepted.
    const std::vector<Case> cases = {
        {{44100, 48000}, {44100, 48000}, 1},
        {{96000, 8000, 11025}, {11025, 96000}, 1}, // in the offered order; 8000 is not offered
        {{48000}, {48000}, 0},
        {{}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list.size());
        mList.setup.rates = c.accepted;
        start(kAsioInt16LSB, bytesOf<std::int16_t>(0));
        std::int32_t size = 0, settable = -1;
        ASSERT_EQ(getDevicePropertyInfo("SampleRateList", mId, &size, &settable), 0);
        // A count, the rates and one closing word: two rates make 16 bytes, none makes 8.
        EXPECT_EQ(size, 8 + 4 * static_cast<std::int32_t>(c.list.size()));
        EXPECT_EQ(settable, c.settable);
        std::vector<std::int32_t> list(static_cast<std::size_t>(size / 4), -1);
        ASSERT_EQ(getDeviceProperty("SampleRateList", mId, list.data(), &size), 0);
        EXPECT_EQ(list[0], static_cast<std::int32_t>(c.list.size()));
        // Leaves out the count in front and the closing word behind. For an empty list both ends
        // of the range meet and the result is empty.
        EXPECT_EQ(std::vector<std::int32_t>(list.begin() + 1, list.end() - 1), c.list);
        std::int32_t small = size - 4;
        EXPECT_EQ(getDeviceProperty("SampleRateList", mId, list.data(), &small), kKSANotReady);
        EXPECT_EQ(small, 0);
        QX::KSA::exit();
        setDeviceRegistrar(mBefore);
    }
}

TEST_F(AsioAudioTest, StreamDescriptionListsTheActiveAndEnabledChannelsInputsFirst) {
    start(kAsioInt16LSB, bytesOf<std::int16_t>(0));
    std::int32_t size = 0, settable = 0;
    ASSERT_EQ(getDevicePropertyInfo("StreamDescription", mId, &size, &settable), 0);
    // The bare head takes 28 bytes, and each streaming channel adds 16.
    EXPECT_EQ(size, 28); // active but not enabled: nothing streams
    EXPECT_EQ(settable, 1);
    // The flags are written out of order on purpose, so the sorted result below cannot come from
    // the order of the calls.
    ASSERT_EQ(writeFlags("PortDescription", 1, 1, true, true), 0);
    ASSERT_EQ(writeFlags("PortDescription", 0, 1, true, true), 0);
    ASSERT_EQ(writeFlags("EnableAudioPort", 0, 0, false, true), 0); // enabled, still active
    ASSERT_EQ(writeFlags("PortDescription", 1, 0, false, true), 0); // enabled, not active
    ASSERT_EQ(getDevicePropertyInfo("StreamDescription", mId, &size, &settable), 0);
    ASSERT_EQ(size, 28 + 16 * 3);
    std::vector<unsigned char> data(static_cast<std::size_t>(size));
    std::int32_t shorter = size - 1;
    EXPECT_EQ(getDeviceProperty("StreamDescription", mId, data.data(), &shorter), kKSANotReady);
    ASSERT_EQ(getDeviceProperty("StreamDescription", mId, data.data(), &size), 0);
    KSAStreamDescription head{};
    std::memcpy(&head, data.data(), sizeof head);
    EXPECT_EQ(head.count, 3);
    EXPECT_EQ(head.blockSize, 64);
    EXPECT_EQ(head.sampleRate, 44100);
    // A channel number counts the streaming ports of its direction, while the port index names the
    // driver's own channel. Output 1 is therefore channel 0, because output 0 is enabled but not
    // active and is left out.
    const int expected[3][3] = {{0, 0, 0}, {0, 1, 1}, {1, 0, 1}}; // direction, channel, port
    for (int i = 0; i < 3; ++i) {
        KSAStreamEntry e{};
        std::memcpy(&e, data.data() + sizeof head + 16 * i, sizeof e);
        EXPECT_EQ(e.direction, expected[i][0]) << i;
        EXPECT_EQ(e.channel, expected[i][1]) << i;
        EXPECT_EQ(e.portIndex, expected[i][2]) << i;
    }
}

TEST_F(AsioAudioTest, ClockListAndClockFollowTheDriversSources) {
    auto source = [](std::int32_t index, bool current, const char* name) {
        AsioClockSource s{};
        s.index = index + 10; // the device numbers by position, not by the driver's index
        s.isCurrent = current;
        // A driver may fill the whole field without a terminating zero.
        std::memcpy(s.name, name, std::min(std::strlen(name), sizeof s.name));
        return s;
    };
    // Two sources claim to be current, to settle which one is reported. The last name is longer
    // than the field, so it arrives without a terminating zero and is expected back cut to 31
    // characters.
    mList.setup.clocks = {source(0, false, "Internal"), source(1, true, "S/PDIF"),
                          source(2, true, "Word clock with a name that fills its field")};
    start(kAsioInt16LSB, bytesOf<std::int16_t>(0));
    std::int32_t size = 0, settable = 0;
    ASSERT_EQ(getDevicePropertyInfo("ClockList", mId, &size, &settable), 0);
    ASSERT_EQ(size, 4 + 132 * 3);
    EXPECT_EQ(settable, 1);
    std::vector<unsigned char> list(static_cast<std::size_t>(size), 0xEE);
    std::int32_t shorter = size - 1;
    EXPECT_EQ(getDeviceProperty("ClockList", mId, list.data(), &shorter), kKSANotReady);
    ASSERT_EQ(getDeviceProperty("ClockList", mId, list.data(), &size), 0);
    std::int32_t count = 0;
    std::memcpy(&count, list.data(), 4);
    EXPECT_EQ(count, 3);
    const char* names[3] = {"Internal", "S/PDIF", "Word clock with a name that fil"};
    for (int i = 0; i < 3; ++i) {
        KSAClockEntry e{};
        std::memcpy(&e, list.data() + 4 + 132 * i, sizeof e);
        EXPECT_EQ(e.index, i);
        EXPECT_STREQ(e.name, names[i]);
    }
    unsigned char clock[36];
    // The non-zero fill ensures that a missing terminator would show in the string comparison
    // below.
    std::memset(clock, 0xEE, sizeof clock);
    size = sizeof clock;
    ASSERT_EQ(getDeviceProperty("Clock", mId, clock, &size), 0);
    std::int32_t position = -1;
    std::memcpy(&position, clock, 4);
    EXPECT_EQ(position, 1); // the first current source
    EXPECT_STREQ(reinterpret_cast<const char*>(clock + 4), "S/PDIF");
    const std::int32_t chosen = 2;
    EXPECT_EQ(setDeviceProperty("Clock", mId, &chosen, 4), 0);
    EXPECT_EQ(mList.setup.clockSet, 2);
    EXPECT_EQ(setDeviceProperty("Clock", mId, &chosen, 3), kKSANotReady);
    EXPECT_EQ(mList.setup.clockSet, 2);

    // A failing query is answered differently by each call: the info is not ready, the list read
    // reports an unknown property, and the clock read succeeds with nothing written. In all three
    // the size becomes 0. The sizes passed in are large enough, so the failure is not one of room.
    mList.setup.clockQueryFails = true;
    ASSERT_EQ(getDevicePropertyInfo("ClockList", mId, &size, &settable), kKSANotReady);
    EXPECT_EQ(size, 0);
    size = static_cast<std::int32_t>(list.size());
    EXPECT_EQ(getDeviceProperty("ClockList", mId, list.data(), &size), kKSAUnknownProperty);
    EXPECT_EQ(size, 0);
    size = sizeof clock;
    EXPECT_EQ(getDeviceProperty("Clock", mId, clock, &size), 0);
    EXPECT_EQ(size, 0);
}

TEST_F(AsioAudioTest, ControlPanelReloadsTheDriverWithThePanelsRateAndStreamsOn) {
    start(kAsioInt16LSB, bytesOf<std::int16_t>(0));
    std::int32_t size = 0, settable = 0;
    ASSERT_EQ(getDevicePropertyInfo("ControlPanel", mId, &size, &settable), 0);
    EXPECT_EQ(size, 4);
    EXPECT_EQ(settable, 1);
    std::int32_t reset = -1;
    size = 4;
    // Released, the panel does not open.
    ASSERT_EQ(acquire(mId, 0), 0);
    EXPECT_EQ(getDeviceProperty("ControlPanel", mId, &reset, &size), kKSANotReady);
    ASSERT_EQ(acquire(mId, 1), 0);
    // Acquired and stopped: no callbacks yet, so no reset request.
    size = 4;
    // Acquiring loaded a fresh driver that has not been given buffers, so the panel has no
    // callback to ask through and the answer is 0. Its rate of 48000 still replaces the 44100 set
    // at acquire.
    ASSERT_EQ(getDeviceProperty("ControlPanel", mId, &reset, &size), 0);
    EXPECT_EQ(reset, 0);
    std::int32_t rate = 0, rateSize = 4;
    ASSERT_EQ(getDeviceProperty("SampleRate", mId, &rate, &rateSize), 0);
    EXPECT_EQ(rate, 48000);
    EXPECT_EQ(isPrimed(mId), 0);
    // Running: the driver asks for a reset; the stream runs again with the reloaded driver.
    mList.setup.panelRate = 44100;
    ASSERT_EQ(prime(mId, 1), 0);
    waitForBlocks(2);
    size = 4;
    ASSERT_EQ(getDeviceProperty("ControlPanel", mId, &reset, &size), 0);
    EXPECT_EQ(reset, 1);
    EXPECT_NE(mList.driver, nullptr);
    EXPECT_EQ(isAcquired(mId), 1);
    EXPECT_EQ(isPrimed(mId), 1);
    ASSERT_EQ(getDeviceProperty("SampleRate", mId, &rate, &rateSize), 0);
    // A newly loaded fake driver starts at 48000, so 44100 here means that the panel's rate was
    // remembered and set again after the reload.
    EXPECT_EQ(rate, 44100);
    waitForBlocks(2);
}

// Every host call, with arguments a driver could fill.
std::vector<std::pair<const char*, std::function<std::int32_t()>>> everyCall() {
    // Static, because the returned functions use these variables after this one has returned. The
    // calls are listed as one valid session, from init through create, start, stop and dispose to
    // exit, so running them in order works on a loaded driver.
    static std::int32_t a, b, c, d;
    static double rate;
    static AsioChannelInfo channel;
    static AsioClockSource sources[2];
    static AsioBufferInfo buffers[1];
    static AsioInputMonitor monitor;
    static AsioDriverInfo info;
    // The callbacks do nothing, but they must exist because the started driver thread calls them.
    static const AsioCallbacks callbacks{
        [](std::int32_t, std::int32_t) {}, [](double) {},
        [](std::int32_t, std::int32_t, void*, double*) { return std::int32_t{0}; },
        [](AsioTime* time, std::int32_t, std::int32_t) { return time; }};
    return {
        {"ASIOInit", [] { return ASIOInit(&info); }},
        {"ASIOGetChannels", [] { return ASIOGetChannels(&a, &b); }},
        {"ASIOGetBufferSize", [] { return ASIOGetBufferSize(&a, &b, &c, &d); }},
        {"ASIOCanSampleRate", [] { return ASIOCanSampleRate(44100); }},
        {"ASIOGetSampleRate", [] { return ASIOGetSampleRate(&rate); }},
        {"ASIOSetSampleRate", [] { return ASIOSetSampleRate(44100); }},
        {"ASIOGetChannelInfo", [] { return ASIOGetChannelInfo(&channel); }},
        {"ASIOGetClockSources",
         [] {
             // The count is also the room in the array and has to be set anew: the buffer size
             // query before it leaves 64 in the same variable, far more than the two entries of
             // sources.
             a = 2;
             return ASIOGetClockSources(sources, &a);
         }},
        {"ASIOSetClockSource", [] { return ASIOSetClockSource(0); }},
        {"ASIOGetLatencies", [] { return ASIOGetLatencies(&a, &b); }},
        {"ASIOCreateBuffers", [] { return ASIOCreateBuffers(buffers, 0, 64, &callbacks); }},
        {"ASIOFuture", [] { return ASIOFuture(kAsioSetInputMonitor, &monitor); }},
        {"ASIOStart", [] { return ASIOStart(); }},
        {"ASIOOutputReady", [] { return ASIOOutputReady(); }},
        {"ASIOStop", [] { return ASIOStop(); }},
        {"ASIODisposeBuffers", [] { return ASIODisposeBuffers(); }},
        {"ASIOControlPanel", [] { return ASIOControlPanel(); }},
        {"ASIOExit", [] { return ASIOExit(); }},
    };
}

// The host calls work on one driver for the whole process, so this relies on earlier tests having
// removed theirs.
TEST(AsioCalls, EveryCallAnswersNotPresentWithoutALoadedDriver) {
    for (const auto& [name, call] : everyCall())
        EXPECT_EQ(call(), ASE_NotPresent) << name;
    asioRemoveCurrentDriver(); // nothing to remove
}

TEST(AsioCalls, LoadInitExitAndRemoveOneDriver) {
    FakeAsioList list;
    list.setup.clocks.resize(1);
    EXPECT_FALSE(asioLoadDriver(list, "Other ASIO"));
    ASSERT_TRUE(asioLoadDriver(list, "Fake ASIO"));
    ASSERT_NE(list.driver, nullptr);
    // Only one driver at a time: the list is not even asked for a second.
    const int loads = list.loads;
    EXPECT_FALSE(asioLoadDriver(list, "Fake ASIO"));
    EXPECT_EQ(list.loads, loads);

    // Loaded but not initialised: the driver is not called yet.
    std::int32_t inputs = -1, outputs = -1;
    // Loading alone does not open the driver to calls. The outputs keep their -1, which shows that
    // it was not reached.
    EXPECT_EQ(ASIOGetChannels(&inputs, &outputs), ASE_NotPresent);
    EXPECT_EQ(inputs, -1);
    EXPECT_EQ(ASIOExit(), ASE_NotPresent);

    int reference = 0;
    AsioDriverInfo info;
    info.systemReference = &reference;
    ASSERT_EQ(ASIOInit(&info), kAsioOk);
    EXPECT_EQ(list.driver->systemReference, &reference);
    // Exit is left out because it would end the session needed for the checks that follow. The
    // list begins with a second init, which succeeds on a driver that is already initialised.
    for (const auto& [name, call] : everyCall())
        if (std::strcmp(name, "ASIOExit") != 0) {
            EXPECT_EQ(call(), kAsioOk) << name;
        }
    ASSERT_EQ(ASIOGetChannels(&inputs, &outputs), kAsioOk);
    EXPECT_EQ(inputs, 2);
    EXPECT_EQ(outputs, 2);
    EXPECT_EQ(ASIOSetClockSource(3), kAsioOk);
    EXPECT_EQ(list.setup.clockSet, 3);
    EXPECT_EQ(ASIOCanSampleRate(22050), -995); // the driver's own code passes through

    ASSERT_EQ(ASIOExit(), kAsioOk);
    // Init is left out here because the driver is still loaded and would simply start a new
    // session. Exit stays in: a second one has nothing to end.
    for (const auto& [name, call] : everyCall())
        if (std::strcmp(name, "ASIOInit") != 0) {
            EXPECT_EQ(call(), ASE_NotPresent) << name;
        }
    EXPECT_NE(list.driver, nullptr); // exited, still loaded
    asioRemoveCurrentDriver();
    EXPECT_EQ(list.driver, nullptr);
    EXPECT_EQ(ASIOInit(&info), ASE_NotPresent);

    // Removed, another driver may load; removing an initialised one exits it first.
    ASSERT_TRUE(asioLoadDriver(list, "Fake ASIO"));
    ASSERT_EQ(ASIOInit(&info), kAsioOk);
    asioRemoveCurrentDriver();
    EXPECT_EQ(list.driver, nullptr);
    EXPECT_EQ(ASIOStart(), ASE_NotPresent);
}

// Repeats the steps of start by hand, since start requires the acquire to succeed.
TEST_F(AsioAudioTest, ADriverThatFailsToInitialiseIsRemovedAndTheDeviceStaysReleased) {
    mList.setup.initFails = true;
    gList = &mList;
    mBefore = setDeviceRegistrar(registerAsio);
    ASSERT_EQ(init(0x10001, 0x2345), 0);
    std::int32_t size = 4;
    ASSERT_EQ(getProperty("AudioDeviceList", &mId, &size), 0);
    EXPECT_EQ(acquire(mId, 1), ASE_NotPresent);
    EXPECT_EQ(isAcquired(mId), 0);
    EXPECT_EQ(mList.driver, nullptr);
    // It loads once the driver initialises.
    mList.setup.initFails = false;
    // The same engine and device are used again. The list could hand out a new driver only because
    // the failed one had been removed, as it refuses while one is loaded.
    EXPECT_EQ(acquire(mId, 1), 0);
    EXPECT_EQ(isAcquired(mId), 1);
    ASSERT_NE(mList.driver, nullptr);
    // The engine's start value is the driver's system reference.
    EXPECT_EQ(mList.driver->systemReference, reinterpret_cast<void*>(std::intptr_t{0x2345}));
}

} // namespace
} // namespace QX::KSA
