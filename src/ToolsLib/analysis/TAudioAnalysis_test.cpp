#include "TAudioAnalysis.h"

#include "TInOut.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// Named: the test files are compiled in batches, where another file's helpers may share a name.
namespace audioanalysistest {

EPtr<IAudioBuf> MakeSource(int32_t rate, int32_t frames, int32_t guard = 0) {
    return EPtr<IAudioBuf>(TAudioBuf::Create(1, 0, 32, 1, rate, frames, guard));
}

EPtr<IAudioBuf> ImpulseTrain(int32_t rate, int32_t frames, int32_t period) {
    EPtr<IAudioBuf> source = MakeSource(rate, frames);
    for (int32_t f = 0; f < frames; f += period)
        source->SetSample(f, 1.0f, 0);
    return source;
}

EPtr<IAudioAnalysis> Analysed(IAudioBuf& source) {
    return EPtr<IAudioAnalysis>(AnalyseAudio(source, nullptr));
}

std::vector<int32_t> TableOf(IAudioAnalysis& analysis) {
    const int32_t* table = analysis.GetMarkTable();
    return std::vector<int32_t>(table, table + analysis.GetNumFrames());
}

// The table that the marks give by definition: entry k is the last mark at or before the end of block
// k; the entries after the last block of the sound hold n.
std::vector<int32_t> TableOfMarks(const std::vector<int32_t>& marks, int32_t w, int32_t n) {
    std::vector<int32_t> table;
    for (int32_t k = 0; k < n / w + 2; ++k) {
        int32_t entry = n;
        if (int64_t{k} * w < n)
            for (int32_t m : marks)
                if (m <= k * w + w - 1) entry = m;
        table.push_back(entry);
    }
    return table;
}

std::vector<int32_t> Every(int32_t step, int32_t n) {
    std::vector<int32_t> marks;
    for (int32_t m = 0; m < n; m += step)
        marks.push_back(m);
    return marks;
}

// The analysis written out plainly: one candidate at a time, every sample read through GetSample
// with its frame checked.
std::vector<int32_t> ReferenceTable(IAudioBuf& source) {
    const int32_t w = static_cast<int32_t>(static_cast<float>(source.GetSampleRate()) * 0.005f);
    const int32_t s = static_cast<int32_t>(static_cast<float>(source.GetSampleRate()) * 0.03f);
    const int32_t n = source.GetNumFrames();
    auto x = [&](int32_t f) {
        if (f < n) return source.GetSample(f, 0);
        return f == n && source.GetGuardFrames() > 0 ? source.GetSample(f, 0) : 0.0f;
    };
    std::vector<int32_t> table(static_cast<size_t>(n / w + 2), n);
    int32_t prev = 0, pos = w, k = 0;
    while (pos < n) {
        int32_t best = pos;
        float bestSum = 0.0f;
        for (int32_t i = pos; i <= prev + s - 1; ++i) {
            float sum = 0.0f;
            for (int32_t j = 0; j < w; ++j)
                sum += x(prev + j) * x(i + j);
            if (sum > bestSum) {
                bestSum = sum;
                best = i;
            }
        }
        for (; k < best / w; ++k)
            table[static_cast<size_t>(k)] = prev;
        prev = best;
        pos = best + w;
    }
    for (; k * w < n; ++k)
        table[static_cast<size_t>(k)] = prev;
    return table;
}

// Deterministic noise in -1 .. 1.
struct Noise {
    uint32_t state = 12345;
    float Next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
    }
};

void FillPeriodicNoise(IAudioBuf& source, int32_t period, uint32_t seed) {
    Noise noise{seed};
    const int32_t n = source.GetNumFrames();
    for (int32_t f = 0; f < n + source.GetGuardFrames(); ++f) {
        const float phase = static_cast<float>(f % period) / static_cast<float>(period);
        source.SetSample(f, (phase < 0.3f ? 0.8f : -0.2f) + 0.3f * noise.Next(), -1);
    }
}

class RecordingProgress : public TBase, public IProgress {
public:
    void Set(int32_t position) override { positions.push_back(position); }
    void Reserved(int32_t) override {}
    void Step() override {}
    std::vector<int32_t> positions;
};

TEST(TAudioAnalysis, AnImpulseTrainGivesMarksOnePeriodApart) {
    EPtr<IAudioBuf> source = ImpulseTrain(44100, 5000, 700);
    EPtr<IAudioAnalysis> analysis = Analysed(*source);
    const std::vector<int32_t> expected = {0,    0,    0,    700,  700,  700,  1400, 1400,
                                           1400, 2100, 2100, 2100, 2800, 2800, 2800, 3500,
                                           3500, 3500, 3500, 4200, 4200, 4200, 4900, 5000};
    EXPECT_EQ(TableOf(*analysis), expected);
    // The buffer's format describes the table.
    EXPECT_EQ(analysis->GetNumFrames(), 24);
    EXPECT_EQ(analysis->GetNumChannels(), 1);
    EXPECT_EQ(analysis->GetSampleRate(), 220);
    EXPECT_EQ(analysis->GetBlockLength(), 220);
    EXPECT_EQ(analysis->IsInterleaved(), 0);
    EXPECT_EQ(analysis->GetBitsPerSample(), 32);
    EXPECT_EQ(analysis->IsFloat(), 1);
    EXPECT_EQ(analysis->GetGuardFrames(), 0);
    EXPECT_EQ(analysis->GetMarkTable(), analysis->GetSampleAddress(0, 0));

    // Impulses every 350 frames give equal sums at 350, 700 and 1050: the first wins.
    EPtr<IAudioBuf> dense = ImpulseTrain(44100, 5000, 350);
    EXPECT_EQ(TableOf(*Analysed(*dense)), TableOfMarks(Every(350, 5000), 220, 5000));
}

TEST(TAudioAnalysis, SilenceAndShortSoundsGiveTheirTables) {
    struct Case {
        int32_t rate;
        int32_t frames;
        std::vector<int32_t> table;
    };
    const Case cases[] = {
        {44100, 1000, {0, 220, 440, 660, 880, 1000}},
        {44100, 1, {0, 1}},
        {44100, 219, {0, 219}},
        {44100, 0, {0, 0}},
        {44100, 2200, {0, 220, 440, 660, 880, 1100, 1320, 1540, 1760, 1980, 2200, 2200}},
        {48000, 1000, {0, 240, 480, 720, 960, 1000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.frames) + " frames");
        EPtr<IAudioBuf> silence = MakeSource(c.rate, c.frames);
        EXPECT_EQ(TableOf(*Analysed(*silence)), c.table);
    }
}

TEST(TAudioAnalysis, TheSearchEndsBeforeTheSearchLengthOfTheRate) {
    // A second impulse is found up to S - 1 frames after the first, at S it is not and silence gives
    // a mark every W. S = 1323 at 44100 Hz and 1440 at 48000 Hz (float times float; 1322.99997 and
    // 1439.99997 in double).
    struct Case {
        int32_t rate;
        int32_t impulse;
        int32_t w;
        bool found;
    };
    const Case cases[] = {
        {44100, 1322, 220, true},
        {44100, 1323, 220, false},
        {48000, 1439, 240, true},
        {48000, 1440, 240, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, impulse at " + std::to_string(c.impulse));
        EPtr<IAudioBuf> source = MakeSource(c.rate, 3000);
        source->SetSample(0, 1.0f, 0);
        source->SetSample(c.impulse, 1.0f, 0);
        EPtr<IAudioAnalysis> analysis = Analysed(*source);
        EXPECT_EQ(analysis->GetBlockLength(), c.w);
        const int32_t block = c.impulse / c.w;
        EXPECT_EQ(analysis->GetMarkTable()[block], c.found ? c.impulse : block * c.w);
    }
}

TEST(TAudioAnalysis, TheFrameAfterTheEndIsReadFromTheGuardAndLaterFramesAreZero) {
    struct Case {
        int32_t guard;
        int32_t pulseAfterEnd; // frame after the end (1000) set to 1, -1 for none
        std::vector<int32_t> table;
    };
    const Case cases[] = {
        {0, -1, {0, 220, 440, 660, 880, 1000}},
        {1, 0, {0, 0, 0, 0, 1000, 1000}},
        {4, 1, {0, 220, 440, 660, 880, 1000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("guard " + std::to_string(c.guard) + ", pulse " + std::to_string(c.pulseAfterEnd));
        EPtr<IAudioBuf> source = MakeSource(44100, 1000, c.guard);
        source->SetSample(0, 1.0f, 0);
        if (c.pulseAfterEnd >= 0) source->SetSample(1000 + c.pulseAfterEnd, 1.0f, 0);
        EXPECT_EQ(TableOf(*Analysed(*source)), c.table);
    }
}

TEST(TAudioAnalysis, TablesEqualThoseOfTheAlgorithmWrittenPlainly) {
    struct Case {
        int32_t rate;
        int32_t frames;
        int32_t period;
        int32_t guard;
        int32_t isFloat;
        int32_t interleaved;
        int32_t bits;
        int32_t channels;
    };
    const Case cases[] = {
        {44100, 9000, 301, 1, 1, 0, 32, 1}, {48000, 7777, 517, 0, 1, 0, 32, 1},
        {8000, 4003, 97, 2, 1, 0, 32, 1},   {44100, 6000, 250, 1, 1, 1, 32, 2},
        {22050, 5000, 140, 1, 0, 0, 16, 1}, {44100, 5000, 400, 1, 0, 1, 8, 2},
    };
    uint32_t seed = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.frames) + " frames, " +
                     std::to_string(c.bits) + " bits");
        EPtr<IAudioBuf> source(
            TAudioBuf::Create(c.isFloat, c.interleaved, c.bits, c.channels, c.rate, c.frames, c.guard));
        FillPeriodicNoise(*source, c.period, ++seed);
        const std::vector<int32_t> table = TableOf(*Analysed(*source));
        EXPECT_EQ(table, ReferenceTable(*source));
        // Marks one period apart: most entries advance by the period (the noise moves a few).
        int32_t onPeriod = 0;
        for (size_t k = 1; k + 2 < table.size(); ++k)
            onPeriod += table[k] != table[k - 1] && (table[k] - table[k - 1]) % c.period == 0;
        EXPECT_GT(onPeriod, 0);
    }
}

TEST(TAudioAnalysis, SnapToMarkAndGetMarkAndPeriod) {
    EPtr<IAudioBuf> source = ImpulseTrain(44100, 5000, 700);
    EPtr<IAudioAnalysis> analysis = Analysed(*source);
    struct Snap {
        int32_t frame;
        int32_t mark;
        int32_t index;
    };
    const Snap snaps[] = {
        {-5, 0, 0},       {0, 0, 0},        {659, 0, 2},      {660, 700, 3},     {1000, 700, 4},
        {4999, 4900, 22}, {5000, 5000, 23}, {9999, 5000, 23}, {INT32_MIN, 0, 0}, {INT32_MAX, 5000, 23},
    };
    for (const Snap& c : snaps) {
        SCOPED_TRACE("snap " + std::to_string(c.frame));
        int32_t frame = c.frame;
        EXPECT_EQ(analysis->SnapToMark(frame), c.index);
        EXPECT_EQ(frame, c.mark);
    }
    struct Period {
        int32_t frame;
        float period;
        int32_t mark;
        float result;
        int32_t index;
    };
    const Period periods[] = {
        {1000, 700.0f, 700, 700.0f, 4},  // t = 1700 lies in a block of mark 1400
        {1400, 10.0f, 1400, 700.0f, 6},  // t stays at mark 1400: the next different entry
        {4900, 10.0f, 4900, 100.0f, 22}, // the last mark: N - m
        {5000, 10.0f, 5000, 5.0f, 23},   // at N: no later mark
        {2100, -1000.0f, 2100, 5.0f, 9}, // t's mark before frame's mark
        {100, 1e30f, 0, 700.0f, 0},      // t out of range (trunc gives INT_MIN) snaps to 0
    };
    for (const Period& c : periods) {
        SCOPED_TRACE("period at " + std::to_string(c.frame));
        int32_t frame = c.frame;
        float period = c.period;
        EXPECT_EQ(analysis->GetMarkAndPeriod(frame, period), c.index);
        EXPECT_EQ(frame, c.mark);
        EXPECT_EQ(period, c.result);
    }
}

TEST(TAudioAnalysis, WithoutATableEveryFrameSnapsToZero) {
    // An analysis just made, and one of a rate below 200 Hz (W = 0), have no table.
    EPtr<IAudioAnalysis> empty(CreateAudioAnalysis());
    EPtr<IAudioBuf> slow = MakeSource(199, 1000);
    slow->SetSample(0, 1.0f, 0);
    EPtr<IAudioAnalysis> belowMinimum = Analysed(*slow);
    // A table of a sound at 44100 Hz is dropped by an analysis at 100 Hz.
    EPtr<IAudioBuf> source = ImpulseTrain(44100, 5000, 700);
    EPtr<IAudioAnalysis> replaced = Analysed(*source);
    slow->SetSampleRate(100);
    replaced->Analyse(*slow);
    for (IAudioAnalysis* analysis : {empty.Get(), belowMinimum.Get(), replaced.Get()}) {
        EXPECT_EQ(analysis->GetNumFrames(), 0);
        EXPECT_EQ(analysis->GetBlockLength(), 0);
        EXPECT_EQ(analysis->GetNumChannels(), 1);
        EXPECT_EQ(analysis->GetMarkTable(), nullptr);
        int32_t frame = 1234;
        EXPECT_EQ(analysis->SnapToMark(frame), 0);
        EXPECT_EQ(frame, 0);
        frame = 1234;
        float period = 100.0f;
        EXPECT_EQ(analysis->GetMarkAndPeriod(frame, period), 0);
        EXPECT_EQ(period, 5.0f);
        EXPECT_FALSE(AnalysisFitsSound(*analysis, 1000, 199));
    }
    // An analysis cannot read its own table while it replaces it.
    EXPECT_THROW(replaced->Analyse(*replaced), std::logic_error);
}

TEST(TAudioAnalysis, ProgressGoesIntoTheParentsWholeRange) {
    EPtr<IAudioBuf> source = ImpulseTrain(44100, 5000, 700);
    RecordingProgress display;
    TProgressWorker parent;
    parent.SetParent(&display, 200, 400);
    EPtr<IAudioAnalysis> analysis(AnalyseAudio(*source, &parent));
    // One report per mark at pos = 220, 920, ... 4420 percent of the sound, mapped into 200 .. 400.
    std::vector<int32_t> expected;
    for (int32_t pos = 220; pos < 5000; pos += 700)
        expected.push_back(200 + 2 * (pos * 100 / 5000));
    EXPECT_EQ(display.positions, expected);
    auto* worker = dynamic_cast<TAudioAnalysis*>(analysis.Get());
    ASSERT_NE(worker, nullptr);
    EXPECT_EQ(std::string(worker->Title().GetText()), "Analysing Your Sound..");
    EXPECT_EQ(worker->Target(), nullptr);
    EXPECT_EQ(worker->OwnProgress(), nullptr);

    // Without a parent the analysis keeps its own display while it runs and ends it.
    EPtr<IAudioAnalysis> alone(AnalyseAudio(*source, nullptr));
    auto* own = dynamic_cast<TAudioAnalysis*>(alone.Get());
    EXPECT_EQ(own->LastValue(), 88);
    EXPECT_EQ(own->OwnProgress(), nullptr);
}

TEST(TAudioAnalysis, ATableFitsOnlyTheSoundItWasMadeFor) {
    EPtr<IAudioBuf> source = ImpulseTrain(44100, 1000, 700);
    EPtr<IAudioAnalysis> analysis = Analysed(*source);
    EXPECT_TRUE(AnalysisFitsSound(*analysis, 1000, 44100));
    EXPECT_TRUE(AnalysisFitsSound(*analysis, 1099, 44100) == false); // last entry is not N
    EXPECT_FALSE(AnalysisFitsSound(*analysis, 1100, 44100));         // E = 7
    EXPECT_FALSE(AnalysisFitsSound(*analysis, 1000, 48000));         // W = 240
    EXPECT_FALSE(AnalysisFitsSound(*analysis, 1000, 0));

    // Stream forms read into an analysis: header E, channels, W, interleaved, bits, float; entries.
    struct Case {
        const char* what;
        std::vector<int> form;
        bool fits;
    };
    const Case cases[] = {
        {"good", {6, 1, 220, 0, 32, 1, 0, 0, 0, 700, 700, 1000}, true},
        {"integer flag", {6, 1, 220, 0, 32, 0, 0, 0, 0, 700, 700, 1000}, true},
        {"block length 0", {6, 1, 0, 0, 32, 1, 0, 0, 0, 700, 700, 1000}, false},
        {"too few entries", {5, 1, 220, 0, 32, 1, 0, 0, 700, 700, 1000}, false},
        {"falling entries", {6, 1, 220, 0, 32, 1, 0, 700, 0, 700, 700, 1000}, false},
        {"entry past N", {6, 1, 220, 0, 32, 1, 0, 0, 0, 700, 1200, 1000}, false},
        {"negative entry", {6, 1, 220, 0, 32, 1, 0, -7, 0, 700, 700, 1000}, false},
        {"first not 0", {6, 1, 220, 0, 32, 1, 5, 5, 5, 700, 700, 1000}, false},
        {"two channels", {3, 2, 220, 0, 32, 1, 0, 0, 1000, 0, 0, 1000}, false},
        {"16 bits", {6, 1, 220, 0, 16, 0, 0, 0, 0, 0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryFile m;
        ASSERT_TRUE(m.create(QX::GP::kModeReadWrite, 0, 256));
        for (int word : c.form)
            m << word;
        m.setPosition(0, QX::GP::kSeekStart);
        EPtr<IAudioAnalysis> read(CreateAudioAnalysis());
        read->ReadFromStream(m, 0);
        EXPECT_EQ(AnalysisFitsSound(*read, 1000, 44100), c.fits);
    }
}

} // namespace audioanalysistest
