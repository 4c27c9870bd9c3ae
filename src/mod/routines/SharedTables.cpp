/*
 * Builds the lookup tables and the block of zeros that the audio routines share, and publishes
 * them through global pointers. InitAudioTables fills local storage first and publishes it only
 * when everything has succeeded, so a failed call leaves the pointers null. ExitSharedTables goes
 * the other way: it clears the pointers before it frees what they refer to. One flag guards both,
 * without a count of users or a lock, so a single exit ends any number of inits and the two must
 * not overlap. The platform library must be running at init, since the pool's lock depends on it.
 */
#include "SharedTables.h"

#include "Threading/CriticalSection_GP.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>

// This pointer and the ones below are null until InitAudioTables succeeds and again after
// ExitSharedTables. They own nothing.
const float* SineTable = nullptr;
const float* SineSlopeTable = nullptr;
const float* SinePairTable = nullptr;
const float* Exp2Table = nullptr;
const float* Exp2SlopeTable = nullptr;
// Points one pair into its array, so that index -2 and -1 reach a pair of zeros in front of the
// first entry.
const float* Exp2PairTable = nullptr;
const float* CurveTableA = nullptr;
const float* CurveTableB = nullptr;
const float* SharedZeroBlock = nullptr;

QX::GP::RegularAllocator SharedBlockPool;

namespace {

// Pool settings: 4096-byte blocks, one block in the first chunk, chunks of at most 8192 bytes,
// blocks aligned to 32 bytes.
constexpr int kPoolInitialBlocks = 1;
constexpr int kPoolMaximumChunkBytes = 8192;
constexpr int kPoolFlags = QX::GP::RegularAllocatorBase::kAligned;

// The single-precision constants of the tables. The arguments are formed from them in extended
// precision, so the tables are the same on every build.
constexpr float kSineStep = 6.2831855f;    // 2 pi as a float
// Divides a turn into 256 steps.
constexpr float kSineScale = 0.00390625f;  // 1/256
constexpr float kPitchStep = 0.016666668f; // 1/60 octave as a float

// Eleven rows of eleven values. Each row starts at 0 and ends at 1, but the later rows rise above
// 1 on the way, up to 1.97538 in the last, so a reader must not count on a maximum of 1.
constexpr float kCurveA[kCurveTableSize] = {
    0.0f, 0.28179f, 0.50392f, 0.67389f, 0.79907f, 0.88669f, 0.94379f, 0.97723f, 0.99363f, 0.99928f, 1.0f,
    0.0f, 0.26786f, 0.48407f, 0.65359f, 0.78162f, 0.87363f, 0.93532f, 0.97267f, 0.99182f, 0.99893f, 1.0f,
    0.0f, 0.26856f, 0.48734f, 0.65972f, 0.78975f, 0.88224f, 0.94279f, 0.97777f, 0.99423f, 0.99942f, 1.0f,
    0.0f, 0.27649f, 0.50324f, 0.68189f, 0.81531f, 0.90772f, 0.96477f, 0.99359f, 1.00275f, 1.00181f, 1.0f,
    0.0f, 0.28623f, 0.52349f, 0.71124f, 0.85073f, 0.94503f, 0.9993f,  1.02091f, 1.01969f, 1.0079f,  1.0f,
    0.0f, 0.29479f, 0.54314f, 0.74218f, 0.89103f, 0.99094f, 1.04567f, 1.06171f, 1.0489f,  1.02123f, 1.0f,
    0.0f, 0.30096f, 0.56004f, 0.77212f, 0.93399f, 1.04458f, 1.10525f, 1.12022f, 1.09724f, 1.04906f, 1.0f,
    0.0f, 0.30477f, 0.57404f, 0.80089f, 0.97993f, 1.10753f, 1.18205f, 1.20407f, 1.17679f, 1.10642f, 1.0f,
    0.0f, 0.30704f, 0.58651f, 0.83036f, 1.03154f, 1.18417f, 1.28356f, 1.32609f, 1.30851f, 1.22458f, 1.0f,
    0.0f, 0.30915f, 0.6f,     0.86424f, 1.09408f, 1.28234f, 1.42234f, 1.50739f, 1.52901f, 1.46875f, 1.0f,
    0.0f, 0.31287f, 0.61803f, 0.90798f, 1.17557f, 1.41421f, 1.61803f, 1.78201f, 1.90211f, 1.97538f, 1.0f,
};

constexpr float kCurveB[kCurveTableSize] = {
    2.0f,     1.71821f, 1.49608f, 1.32611f, 1.20093f, 1.11331f, 1.05621f, 1.02277f, 1.00637f, 1.00072f, 1.0f,
    1.91498f, 1.67581f, 1.48093f, 1.32643f, 1.20819f, 1.12193f, 1.06314f, 1.02696f, 1.00814f, 1.00107f, 1.0f,
    1.70715f, 1.531f,   1.38353f, 1.26343f, 1.16909f, 1.0987f,  1.05009f, 1.02033f, 1.0055f,  1.00057f, 1.0f,
    1.45825f, 1.34133f, 1.24241f, 1.16103f, 1.09683f, 1.04942f, 1.0181f,  1.0014f,  0.99642f, 0.99816f, 1.0f,
    1.21543f, 1.14522f, 1.0866f,  1.03954f, 1.00412f, 0.9806f,  0.96907f, 0.96905f, 0.97842f, 0.99199f, 1.0f,
    0.99227f, 0.95591f, 0.9278f,  0.90798f, 0.8968f,  0.89479f, 0.90257f, 0.92044f, 0.94731f, 0.9785f,  1.0f,
    0.78587f, 0.77299f, 0.76648f, 0.76669f, 0.77413f, 0.78964f, 0.81432f, 0.84938f, 0.89542f, 0.95031f, 1.0f,
    0.58928f, 0.59101f, 0.59814f, 0.61116f, 0.63087f, 0.65844f, 0.69558f, 0.74466f, 0.80887f, 0.89204f, 1.0f,
    0.39527f, 0.40389f, 0.41692f, 0.43503f, 0.45924f, 0.49105f, 0.53275f, 0.588f,   0.6631f,  0.77138f, 1.0f,
    0.1992f,  0.2072f,  0.21803f, 0.23231f, 0.25094f, 0.27533f, 0.30773f, 0.35206f, 0.41611f, 0.52063f, 1.0f,
    0.0f,     0.0f,     0.0f,     0.0f,     0.0f,     0.0f,     0.0f,     0.0f,     0.0f,     0.0f,     1.0f,
};

// The storage behind the published pointers.
struct TableStorage {
    // Owns the arrays. Moving the structure hands over the arrays without changing their
    // addresses.
    std::unique_ptr<float[]> sine;
    std::unique_ptr<float[]> sineSlope;
    std::unique_ptr<float[]> sinePairs;
    std::unique_ptr<float[]> pitchRatio;
    std::unique_ptr<float[]> pitchRatioSlope;
    std::unique_ptr<float[]> pitchRatioPairs;
    std::unique_ptr<float[]> curveA;
    std::unique_ptr<float[]> curveB;
};

TableStorage gStorage;
bool gExist = false;

// One block of the pool under its lock; null when the pool has none to give.
void* TakePoolBlock() {
    void* block = nullptr;
    SharedBlockPool.lock().enter();
    try {
        // The exception is caught between enter and leave; if it escaped, the lock would stay
        // held.
        block = SharedBlockPool.allocate();
    } catch (const std::bad_alloc&) {
        block = nullptr;
    }
    SharedBlockPool.lock().leave();
    return block;
}

void ReturnPoolBlock(void* block) {
    // The pool's lock lives in the platform library's pool of critical sections; once that is
    // stopped no other thread can use the pool either.
    const bool locked = QX::GP::isCriticalSectionPoolStarted();
    if (locked) SharedBlockPool.lock().enter();
    SharedBlockPool.free(block);
    if (locked) SharedBlockPool.lock().leave();
}

// Each slope is the step to the next entry, so a value between two entries is sine[i] + fraction *
// slope[i].
void FillSineTables(float* sine, float* slope) {
    sine[0] = 0.0f;
    for (int i = 1; i < kSineTableSize; ++i) {
        // The cast comes first, so both products are formed in long double. Index 64 gives 64 /
        // 256 of a turn, a quarter, and a sine of 1.
        const long double phase = static_cast<long double>(i) * kSineStep * kSineScale;
        sine[i] = static_cast<float>(std::sin(phase));
        slope[i - 1] = sine[i] - sine[i - 1];
    }
    // The last entry has no successor within the table. It takes the first slope, the step that
    // follows the start of a turn.
    slope[kSineTableSize - 1] = slope[0];
}

// Every pair starts on an 8-byte boundary as long as the array does.
static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ >= 8);
// Puts each value beside its slope, so one lookup finds both: entry 3 lies at floats 6 and 7.
void FillSinePairs(const float* sine, const float* slope, float* pairs) {
    for (int i = 0; i < kSineTableSize; ++i) {
        pairs[2 * i] = sine[i];
        pairs[2 * i + 1] = slope[i];
    }
}

// Fills powers of two in steps of 1/60 octave, starting 20 octaves below unity. The loop leaves
// the last ratio without a slope, so the slope table is one shorter.
void FillPitchRatioTables(float* ratio, float* slope) {
    ratio[0] = static_cast<float>(std::pow(2.0, -20.0));
    for (int i = 1; i < kPitchRatioTableSize; ++i) {
        // The index is taken relative to unity: at the unity index the exponent is 0 and the ratio
        // 1, and 60 entries further on it is about 2.
        const long double octaves = static_cast<long double>(i - kPitchRatioUnityIndex) * kPitchStep;
        ratio[i] = static_cast<float>(std::pow(2.0L, octaves));
        slope[i - 1] = ratio[i] - ratio[i - 1];
    }
}

// The zero pair first, then each entry beside its slope, the last entry beside 0.0.
void FillPitchRatioPairs(const float* ratio, const float* slope, float* pairs) {
    pairs[0] = pairs[1] = 0.0f;
    for (int i = 0; i < kPitchRatioTableSize; ++i) {
        // The pair of zeros shifts everything by two floats: entry 0 lies at 2 and 3, entry 1 at 4
        // and 5.
        pairs[2 * i + 2] = ratio[i];
        pairs[2 * i + 3] = i < kPitchRatioSlopeTableSize ? slope[i] : 0.0f;
    }
}

void Publish(const TableStorage& storage, const float* zeroBlock) {
    SineTable = storage.sine.get();
    SineSlopeTable = storage.sineSlope.get();
    SinePairTable = storage.sinePairs.get();
    Exp2Table = storage.pitchRatio.get();
    Exp2SlopeTable = storage.pitchRatioSlope.get();
    // Skips the pair of zeros. The test keeps null as null when ExitSharedTables publishes an
    // empty storage; adding 2 to it would give a pointer that looks set.
    Exp2PairTable = storage.pitchRatioPairs ? storage.pitchRatioPairs.get() + 2 : nullptr;
    CurveTableA = storage.curveA.get();
    CurveTableB = storage.curveB.get();
    SharedZeroBlock = zeroBlock;
}

} // namespace

bool InitAudioTables() {
    // A repeated call succeeds without building anything, so pointers already handed out stay
    // valid.
    if (gExist) return true;

    TableStorage storage;
    try {
        storage.sine = std::make_unique<float[]>(kSineTableSize);
        storage.sineSlope = std::make_unique<float[]>(kSineTableSize);
        storage.sinePairs = std::make_unique<float[]>(kSinePairTableSize);
        storage.pitchRatio = std::make_unique<float[]>(kPitchRatioTableSize);
        storage.pitchRatioSlope = std::make_unique<float[]>(kPitchRatioSlopeTableSize);
        storage.pitchRatioPairs = std::make_unique<float[]>(kExp2PairTableSize);
        storage.curveA = std::make_unique<float[]>(kCurveTableSize);
        storage.curveB = std::make_unique<float[]>(kCurveTableSize);
    } catch (const std::bad_alloc&) {
        // Nothing has been published yet, and the arrays made so far are freed with the local
        // storage.
        return false;
    }

    // Another user may have configured the pool already; then it stays as it is.
    const bool poolWasReady = SharedBlockPool.isInitialised();
    if (!SharedBlockPool.init(kSharedBlockBytes, kPoolInitialBlocks, kPoolMaximumChunkBytes, kPoolFlags)) {
        return false;
    }
    void* zeroBlock = TakePoolBlock();
    if (zeroBlock == nullptr) {
        // The pool is closed again only if this call set it up; another user's pool stays open.
        if (!poolWasReady) SharedBlockPool.exit();
        return false;
    }
    std::memset(zeroBlock, 0, kSharedBlockBytes);

    FillSineTables(storage.sine.get(), storage.sineSlope.get());
    // The pairs are copied from the finished sine and slope arrays, so they must be filled after
    // them; the same holds for the pitch ratios below.
    FillSinePairs(storage.sine.get(), storage.sineSlope.get(), storage.sinePairs.get());
    FillPitchRatioTables(storage.pitchRatio.get(), storage.pitchRatioSlope.get());
    FillPitchRatioPairs(storage.pitchRatio.get(), storage.pitchRatioSlope.get(),
                        storage.pitchRatioPairs.get());
    std::memcpy(storage.curveA.get(), kCurveA, sizeof(kCurveA));
    std::memcpy(storage.curveB.get(), kCurveB, sizeof(kCurveB));

    // The move comes before Publish, so that the pointers are taken from the storage that lasts.
    gStorage = std::move(storage);
    Publish(gStorage, static_cast<const float*>(zeroBlock));
    gExist = true;
    return true;
}

void ExitSharedTables() {
    if (!gExist) return;
    // Keeps the block's address, which the next line clears. The const was added only on
    // publishing, so it may be cast away.
    void* zeroBlock = const_cast<float*>(SharedZeroBlock);
    Publish(TableStorage{}, nullptr);
    gExist = false;
    gStorage = TableStorage{};
    // The block goes back before the pool itself is closed.
    ReturnPoolBlock(zeroBlock);
    SharedBlockPool.exit();
}

bool SharedTablesExist() {
    return gExist;
}
