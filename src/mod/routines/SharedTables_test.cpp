#include "SharedTables.h"
#include "TEnsemble.h"
#include "TableLookup.h"
#include "TestFolders_test.h"

#include "Common/Init_GP.h"

#include <gtest/gtest.h>

#include <emmintrin.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace {

// The tables need the platform library (the block pool's lock); the suite starts it unless another
// test already did, and leaves nothing behind.
class SharedTablesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!QX::GP::isStarted()) {
            ASSERT_TRUE(QX::GP::init(QX::GP::kLibraryVersion, QX::GP::kLibraryBuild));
            startedLibrary_ = true;
        }
    }
    static void TearDownTestSuite() {
        ExitSharedTables();
        if (startedLibrary_) QX::GP::exit();
        startedLibrary_ = false;
    }
    void TearDown() override { ExitSharedTables(); }

    // The folder that make_shared_tables.py wrote, in the form this build opens.
    static std::string FixtureFolder() {
        const char* folder = std::getenv("TESSORN_TABLE_FIXTURES");
        if (folder == nullptr || *folder == 0) return {};
        std::string path = folder;
        path = testfolders::ForThisBuild(path);
        return path;
    }

    static bool startedLibrary_;
};

bool SharedTablesTest::startedLibrary_ = false;

std::vector<unsigned char> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::uint32_t FloatBits(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

TEST_F(SharedTablesTest, TablesEqualTheIndependentModelBitForBit) {
    const std::string folder = FixtureFolder();
    ASSERT_FALSE(folder.empty()) << "TESSORN_TABLE_FIXTURES is not set: run the tests through ctest, which "
                                    "writes the files with src/mod/testdata/make_shared_tables.py first";
    ASSERT_TRUE(InitAudioTables());

    struct Case {
        const char* file;
        const float* const* table;
        int entries;
    };
    const Case cases[] = {
        {"sine.bin", &SineTable, kSineTableSize},
        {"sine_slope.bin", &SineSlopeTable, kSineTableSize},
        {"pitch_ratio.bin", &Exp2Table, kPitchRatioTableSize},
        {"pitch_ratio_slope.bin", &Exp2SlopeTable, kPitchRatioSlopeTableSize},
        {"curve_a.bin", &CurveTableA, kCurveTableSize},
        {"curve_b.bin", &CurveTableB, kCurveTableSize},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::vector<unsigned char> expected = ReadFile(folder + "/" + c.file);
        ASSERT_EQ(expected.size(), static_cast<std::size_t>(c.entries) * 4);
        const float* table = *c.table;
        ASSERT_NE(table, nullptr);
        if (std::memcmp(expected.data(), table, expected.size()) == 0) continue;
        for (int i = 0; i < c.entries; ++i) {
            float want;
            std::memcpy(&want, expected.data() + 4 * i, 4);
            EXPECT_EQ(FloatBits(table[i]), FloatBits(want))
                << "entry " << i << ": " << table[i] << " instead of " << want;
        }
    }
}

TEST_F(SharedTablesTest, KnownPointsOfTheSineAndPitchTables) {
    ASSERT_TRUE(InitAudioTables());
    EXPECT_EQ(SineTable[0], 0.0f);
    EXPECT_EQ(SineTable[64], 1.0f);
    EXPECT_NEAR(SineTable[128], 0.0f, 1e-6f);
    EXPECT_EQ(SineTable[192], -1.0f);
    EXPECT_NEAR(SineTable[256], 0.0f, 1e-6f);
    EXPECT_EQ(FloatBits(SineSlopeTable[256]), FloatBits(SineSlopeTable[0]));

    EXPECT_EQ(Exp2Table[0], std::ldexp(1.0f, -20));
    EXPECT_EQ(Exp2Table[1200], 1.0f);
    EXPECT_EQ(Exp2Table[1260], 2.0f);
    // The float step is a little above 1/60 octave: one octave down lands one float step below 0.5,
    // and the top entry is 2^20 + 0.75.
    EXPECT_EQ(Exp2Table[1140], std::nextafter(0.5f, 0.0f));
    EXPECT_EQ(Exp2Table[2400], 1048576.75f);
    // Entry 1 is 2^-19.98..., so the first slope is positive and small.
    EXPECT_GT(Exp2SlopeTable[0], 0.0f);
    EXPECT_LT(Exp2SlopeTable[0], 1e-7f);
}

TEST_F(SharedTablesTest, SinePairTableHoldsEachSineEntryBesideItsSlope) {
    ASSERT_TRUE(InitAudioTables());
    ASSERT_NE(SinePairTable, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(SinePairTable) % 8, 0u);
    for (int i = 0; i < kSineTableSize; ++i) {
        ASSERT_EQ(FloatBits(SinePairTable[2 * i]), FloatBits(SineTable[i])) << "entry " << i;
        ASSERT_EQ(FloatBits(SinePairTable[2 * i + 1]), FloatBits(SineSlopeTable[i])) << "slope " << i;
    }
}

TEST_F(SharedTablesTest, Exp2PairTableHoldsEachEntryBesideItsSlopeAfterAZeroPair) {
    ASSERT_TRUE(InitAudioTables());
    ASSERT_NE(Exp2PairTable, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(Exp2PairTable) % 8, 0u);
    EXPECT_EQ(FloatBits(Exp2PairTable[-2]), 0u);
    EXPECT_EQ(FloatBits(Exp2PairTable[-1]), 0u);
    for (int i = 0; i < kPitchRatioTableSize; ++i) {
        ASSERT_EQ(FloatBits(Exp2PairTable[2 * i]), FloatBits(Exp2Table[i])) << "entry " << i;
        const float slope = i < kPitchRatioSlopeTableSize ? Exp2SlopeTable[i] : 0.0f;
        ASSERT_EQ(FloatBits(Exp2PairTable[2 * i + 1]), FloatBits(slope)) << "slope " << i;
    }
}

// A position reads the entry nearest to it, a tie going to the even entry, plus its distance from
// that entry times the entry's slope; below the table (NaN included) 0, at and above its last entry
// the last entry. The two-position lookup gives each position the same bits, in either lane.
// Without the tables the same entries are computed, within their rounding.
TEST_F(SharedTablesTest, ExponentialTableReadsTheNearestEntryTiesToEven) {
    constexpr int kBelow = -1; // 0.0
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const struct {
        double position;
        int entry;
    } cases[] = {
        {1200.0, 1200},  {1200.25, 1200}, {1200.5, 1200},
        {1201.5, 1202},  {1201.75, 1202}, {-0.5, 0},
        {-0.25, 0},      {-0.75, kBelow}, {-1.0e12, kBelow},
        {-kInf, kBelow}, {2399.25, 2399}, {2399.5, 2400},
        {1.0e12, 2400},  {kInf, 2400},    {std::numeric_limits<double>::quiet_NaN(), kBelow},
    };
    ASSERT_TRUE(InitAudioTables());
    std::vector<float> withTables;
    for (const auto& c : cases) {
        float expected = 0.0f;
        if (c.entry == kPitchRatioTableSize - 1)
            expected = Exp2Table[c.entry];
        else if (c.entry != kBelow)
            expected =
                static_cast<float>(Exp2Table[c.entry] + (c.position - c.entry) * Exp2SlopeTable[c.entry]);
        const float got = ExpTableAt(c.position);
        EXPECT_EQ(FloatBits(got), FloatBits(expected)) << "position " << c.position << ": " << got;
        withTables.push_back(got);
        for (const double other : {1200.25, -kInf}) {
            alignas(16) float lanes[4];
            _mm_store_ps(lanes, _mm_cvtpd_ps(ExpTableLanes(_mm_setr_pd(c.position, other))));
            EXPECT_EQ(FloatBits(lanes[0]), FloatBits(expected)) << "position " << c.position << " in lane 0";
            _mm_store_ps(lanes, _mm_cvtpd_ps(ExpTableLanes(_mm_setr_pd(other, c.position))));
            EXPECT_EQ(FloatBits(lanes[1]), FloatBits(expected)) << "position " << c.position << " in lane 1";
        }
    }
    ExitSharedTables();
    ASSERT_EQ(Exp2Table, nullptr);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_NEAR(ExpTableAt(cases[i].position), withTables[i], 1e-6 * withTables[i])
            << "position " << cases[i].position << " without the tables";
}

// The stored curve values agree with the closed forms of the rows that have one, to the five
// decimals they are kept with.
TEST_F(SharedTablesTest, CurveRowsWithClosedFormsAgreeWithThem) {
    ASSERT_TRUE(InitAudioTables());
    const double pi = 3.14159265358979323846;
    for (int k = 0; k < kCurvePoints; ++k) {
        SCOPED_TRACE(k);
        const double rise = 1.0 - std::pow(1.0 - k / 10.0, pi);
        EXPECT_NEAR(CurveTableA[k], rise, 5e-6);
        EXPECT_NEAR(CurveTableB[k], 2.0 - rise, 5e-6);
        const double arc = k < 10 ? 2.0 * std::sin(k * pi / 20.0) : 1.0;
        EXPECT_NEAR(CurveTableA[10 * kCurvePoints + k], arc, 5e-6);
    }
    // Every curve ends on 1.
    for (int r = 0; r < kCurveCount; ++r) {
        EXPECT_EQ(CurveTableA[r * kCurvePoints + 10], 1.0f) << r;
        EXPECT_EQ(CurveTableB[r * kCurvePoints + 10], 1.0f) << r;
    }
}

TEST_F(SharedTablesTest, ZeroBlockIsAnAlignedZeroedBlockOfThePool) {
    ASSERT_TRUE(InitAudioTables());
    ASSERT_NE(SharedZeroBlock, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(SharedZeroBlock) % 32, 0u);
    for (int i = 0; i < kSharedZeroBlockWords; ++i) {
        ASSERT_EQ(FloatBits(SharedZeroBlock[i]), 0u) << i;
    }
    EXPECT_EQ(SharedBlockPool.blockSize(), 4096u);
    EXPECT_EQ(SharedBlockPool.usedBlocks(), 1);
}

TEST_F(SharedTablesTest, InitIsOnceAndExitReleasesEverything) {
    ASSERT_TRUE(InitAudioTables());
    const float* sine = SineTable;
    const float* zero = SharedZeroBlock;
    // A second start leaves the tables the audio thread may be reading where they are.
    ASSERT_TRUE(InitAudioTables());
    EXPECT_EQ(SineTable, sine);
    EXPECT_EQ(SharedZeroBlock, zero);
    EXPECT_EQ(SharedBlockPool.usedBlocks(), 1);

    ExitSharedTables();
    EXPECT_FALSE(SharedTablesExist());
    for (const float* table : {SineTable, SineSlopeTable, SinePairTable, Exp2Table, Exp2SlopeTable,
                               Exp2PairTable, CurveTableA, CurveTableB, SharedZeroBlock}) {
        EXPECT_EQ(table, nullptr);
    }
    EXPECT_FALSE(SharedBlockPool.isInitialised());
    EXPECT_EQ(SharedBlockPool.totalBytes(), 0u);
    ExitSharedTables(); // a second stop does nothing

    // Built again after a stop, with the same values.
    ASSERT_TRUE(InitAudioTables());
    EXPECT_EQ(Exp2Table[2400], 1048576.75f);
    EXPECT_EQ(SineTable[64], 1.0f);
}

// The ensemble's start and exit hooks over the tables: an exit while an ensemble still exists
// leaves them to its routines; a new ensemble builds them again.
TEST_F(SharedTablesTest, TheEnsembleFreesTheTablesOnlyWhenNoEnsembleIsLeft) {
    ASSERT_TRUE(TEnsemble::InitStatics());
    const float* sine = SineTable;
    ASSERT_NE(sine, nullptr);
    {
        TEnsemble ensemble;
        EXPECT_EQ(SineTable, sine);
        TEnsemble::ExitStatics();
        EXPECT_TRUE(SharedTablesExist());
        EXPECT_EQ(SineTable, sine);
    }
    TEnsemble::ExitStatics();
    EXPECT_FALSE(SharedTablesExist());
    EXPECT_EQ(SharedZeroBlock, nullptr);
    {
        TEnsemble ensemble;
        EXPECT_TRUE(SharedTablesExist());
        EXPECT_EQ(SineTable[64], 1.0f);
    }
}

TEST_F(SharedTablesTest, WithoutThePlatformLibraryNothingIsBuilt) {
    if (!startedLibrary_) GTEST_SKIP() << "the platform library was started by another test";
    QX::GP::exit();
    EXPECT_FALSE(InitAudioTables());
    EXPECT_FALSE(SharedTablesExist());
    EXPECT_EQ(SineTable, nullptr);
    EXPECT_EQ(SharedZeroBlock, nullptr);
    EXPECT_FALSE(SharedBlockPool.isInitialised());
    ASSERT_TRUE(QX::GP::init(QX::GP::kLibraryVersion, QX::GP::kLibraryBuild));
    EXPECT_TRUE(InitAudioTables());
}

} // namespace
