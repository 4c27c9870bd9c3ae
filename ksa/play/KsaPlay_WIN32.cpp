// Plays a 440 Hz sine for a number of seconds through the first device of one driver type
// (mme or ds) behind the device engine, and prints what the device reported:
//   ksa_play mme|ds SECONDS [LATENCY_MS]
// With a latency, the device's "Latency" property is written before it starts.
// Exit code 0 when it played, 77 when the machine has no such device, 1 on a failure.
#include "Common/Init_GP.h"
#include "Common/Message_GP.h"
#include "KSA.h"
#include "KSAudioEngine.h"
#include "drivers/DirectSound/DirectSoundDevice_WIN32.h"

#include <windows.h>
#include <mmsystem.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

using namespace QX::KSA;

namespace {

// What playTone keeps from one block to the next and what main prints at the end. The atomic
// members are written in the callback and read by main; phase and last stay plain because only
// playTone uses them.
struct Tone {
    double phase = 0;
    std::atomic<int> blocks{0};
    std::atomic<int> frames{0};
    std::atomic<int> rate{0};
    std::atomic<int> channels{0};
    DWORD last = 0;
    std::atomic<DWORD> longestGap{0}; // milliseconds between two blocks
};

// Fills one block with the sine and records its figures. The phase lives in Tone, so the wave
// continues across block borders without a jump, and the step is worked out again for each block
// from its own sample rate: at 48000 Hz it is about 0.0576 radians, or roughly 109 frames a cycle.
std::int32_t playTone(KSAAudioBlock* block, std::int32_t, void* user, void*) {
    auto* tone = static_cast<Tone*>(user);
    const double step = 2 * std::numbers::pi * 440.0 / block->sampleRate;
    for (int f = 0; f < block->outputFrames; ++f) {
        const float v = static_cast<float>(0.5 * std::sin(tone->phase));
        tone->phase += step;
        // Taking off whole turns leaves the sine unchanged and keeps phase small, so a long run
        // loses no precision.
        if (tone->phase > 2 * std::numbers::pi) tone->phase -= 2 * std::numbers::pi;
        for (int c = 0; c < block->outputChannelCount; ++c)
            block->outputBuffers[c][f] = v;
    }
    tone->frames = block->frames;
    tone->rate = block->sampleRate;
    tone->channels = block->outputChannelCount;
    const DWORD now = timeGetTime();
    // The first block has no predecessor, as last is still 0, so it is left out; blocks must
    // therefore be raised after this test. The unsigned difference stays right when the
    // millisecond clock wraps: from 0xfffffff0 to 0x10 is 32 ms.
    if (tone->blocks > 0 && now - tone->last > tone->longestGap) tone->longestGap = now - tone->last;
    tone->last = now;
    ++tone->blocks;
    return 0;
}

int logMessage(const char* text, const char*, int, int) {
    std::fprintf(stderr, "message: %s\n", text);
    return QX::GP::kResultOk;
}

// Reads a four-byte property. A non-zero result code is returned in place of the value.
std::int32_t readInt(const char* name, std::int32_t id) {
    std::int32_t value = -1, size = 4;
    const std::int32_t r = getDeviceProperty(name, id, &value, &size);
    return r ? r : value;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: ksa_play mme|ds SECONDS\n");
        return 1;
    }
    const std::string kind = argv[1];
    const int seconds = std::atoi(argv[2]);
    // Any word other than "ds" selects the mme driver type.
    const std::int32_t wantedType = kind == "ds" ? kKSADriverDirectSound : kKSADriverMme;
    QX::GP::init(QX::GP::kLibraryVersion, QX::GP::kLibraryBuild);
    QX::GP::setMessageSink(logMessage);
    if (init(0x10001, 0) != 0) return 1;

    std::int32_t size = 0, settable = 0;
    getPropertyInfo("AudioDeviceList", &size, &settable);
    // The size is in bytes with four to an id, so 12 bytes make room for three ids.
    std::vector<std::int32_t> ids(static_cast<std::size_t>(size / 4));
    getProperty("AudioDeviceList", ids.data(), &size);
    // 0 stands for no match; otherwise the first device of the wanted type is taken.
    std::int32_t id = 0;
    for (std::int32_t candidate : ids) {
        KSADeviceDescription d{};
        std::int32_t dsize = sizeof d;
        if (getDeviceProperty("DeviceDescription", candidate, &d, &dsize) == 0 &&
            d.driverType == wantedType) {
            id = candidate;
            break;
        }
    }
    if (!id) {
        std::printf("no %s device\n", kind.c_str());
        QX::KSA::exit();
        return 77;
    }
    char name[64] = {};
    std::int32_t nsize = sizeof name;
    getDeviceProperty("DeviceName", id, name, &nsize);
    std::printf("device %s\n", name);

    // The callback holds a pointer to this object, so it must outlive playback; it is declared
    // outside the branches because the summary reads it too.
    Tone tone;
    int result = 0;
    if (acquire(id, 1) != 0) {
        std::printf("acquire failed\n");
        result = 1;
    } else {
        if (kind == "ds") {
            KSALatencyRange range{};
            std::int32_t rsize = sizeof range;
            // The buffer size passed here is that of a KSALatencyRange, while readInt asks for the
            // same property with four bytes.
            getDeviceProperty("Latency", id, &range, &rsize);
            std::printf("latency range %d %d %d\n", range.count, range.smallest, range.largest);
        }
        if (argc > 3) {
            const std::int32_t latency = std::atoi(argv[3]);
            // A refused latency is only reported; playback still goes ahead.
            if (setDeviceProperty("Latency", id, &latency, 4) != 0) std::printf("latency write failed\n");
        }
        setAudioCallback(id, playTone, &tone, nullptr);
        if (prime(id, 1) != 0) {
            std::printf("prime failed\n");
            result = 1;
        } else {
            std::printf("buffer size %d\n", readInt("BufferSize", id));
            std::printf("latency %d\n", readInt("Latency", id));
            // The cast gives null for any other kind of device, so the line appears only for
            // DirectSound.
            if (auto* ds = dynamic_cast<DirectSoundDevice*>(currentEngine()->findDevice(id)))
                std::printf("timer period %d\n", ds->timerPeriod());
            Sleep(static_cast<DWORD>(seconds * 1000));
            if (KSADevice* device = currentEngine()->findDevice(id))
                std::printf("underruns %u\n", device->underruns());
            prime(id, 0);
        }
        // Also reached when prime failed, so each successful acquire is matched by a release.
        acquire(id, 0);
    }
    std::printf("blocks %d frames %d rate %d channels %d longest gap %lu ms\n", tone.blocks.load(),
                tone.frames.load(), tone.rate.load(), tone.channels.load(),
                static_cast<unsigned long>(tone.longestGap.load()));
    QX::KSA::exit();
    QX::GP::exit();
    // A device that started but never asked for a block counts as a failure.
    return result ? result : (tone.blocks.load() > 0 ? 0 : 1);
}
