#include "TAudioAnalysis.h"

#include "FloatToInt.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <emmintrin.h>
#include <new>
#include <stdexcept>
#include <vector>

namespace {

// Candidates correlated in one pass of the kernel: four vectors of four.
constexpr int32_t kGroup = 16;

// sums[l] = the sum over j < w of a[j] * b[l + j], for l < kGroup; each lane adds its products in the
// order of j, so that every sum is the one a plain loop over j gives.
void CorrelateGroup(const float* a, const float* b, int32_t w, float* sums) {
    __m128 s0 = _mm_setzero_ps(), s1 = _mm_setzero_ps(), s2 = _mm_setzero_ps(), s3 = _mm_setzero_ps();
    for (int32_t j = 0; j < w; ++j) {
        const __m128 aj = _mm_set1_ps(a[j]);
        const float* bj = b + j;
        s0 = _mm_add_ps(s0, _mm_mul_ps(aj, _mm_loadu_ps(bj)));
        s1 = _mm_add_ps(s1, _mm_mul_ps(aj, _mm_loadu_ps(bj + 4)));
        s2 = _mm_add_ps(s2, _mm_mul_ps(aj, _mm_loadu_ps(bj + 8)));
        s3 = _mm_add_ps(s3, _mm_mul_ps(aj, _mm_loadu_ps(bj + 12)));
    }
    _mm_storeu_ps(sums, s0);
    _mm_storeu_ps(sums + 4, s1);
    _mm_storeu_ps(sums + 8, s2);
    _mm_storeu_ps(sums + 12, s3);
}

// The samples x of the first channel of a source as the analysis sees them: frames 0 .. N - 1 as
// float, frame N from the first back guard frame (0 when the source has none), 0 after it.
class FirstChannel {
public:
    explicit FirstChannel(IAudioBuf& source) : source_(source), frames_(source.GetNumFrames()) {
        if (source.GetNumChannels() < 1 || source.GetChannelBlocks()[0] == nullptr) {
            frames_ = 0;
            return;
        }
        if (source.IsFloat()) {
            // Float words of any other width cannot be read: nothing to analyse.
            if (source.GetBitsPerSample() != 32) {
                frames_ = 0;
                return;
            }
            samples_ = static_cast<const float*>(source.GetSampleAddress(0, 0));
            stride_ = source.IsInterleaved() ? source.GetNumChannels() : 1;
        }
        if (source.GetGuardFrames() >= 1) guard_ = Sample(frames_);
    }

    // dst[r] = x[from + r] for r < count (from >= 0).
    void Copy(int64_t from, int32_t count, float* dst) const {
        const int32_t inside = static_cast<int32_t>(std::clamp<int64_t>(frames_ - from, 0, count));
        if (samples_ != nullptr && stride_ == 1)
            std::memcpy(dst, samples_ + from, sizeof(float) * static_cast<size_t>(inside));
        else
            for (int32_t r = 0; r < inside; ++r)
                dst[r] = Sample(from + r);
        for (int32_t r = inside; r < count; ++r)
            dst[r] = from + r == frames_ ? guard_ : 0.0f;
    }

private:
    float Sample(int64_t frame) const {
        if (samples_ != nullptr) return samples_[frame * stride_];
        return source_.GetSample(static_cast<int32_t>(frame), 0);
    }

    IAudioBuf& source_;
    int64_t frames_;
    const float* samples_ = nullptr;
    int64_t stride_ = 1;
    float guard_ = 0.0f;
};

} // namespace

TAudioAnalysis::TAudioAnalysis() {
    SetFormat(1, 0, 32, 1, 0, 0, 0);
}

int32_t TAudioAnalysis::BlockLengthFor(int32_t rate) {
    return TruncToInt(static_cast<float>(rate) * 0.005f);
}

int32_t TAudioAnalysis::SearchLengthFor(int32_t rate) {
    return TruncToInt(static_cast<float>(rate) * 0.03f);
}

void TAudioAnalysis::Analyse(IAudioBuf& source) {
    // The table would be released before it is read.
    if (&source == static_cast<IAudioBuf*>(this))
        throw std::logic_error("An analysis cannot analyse itself.");
    const int32_t w = BlockLengthFor(source.GetSampleRate());
    const int32_t s = SearchLengthFor(source.GetSampleRate());
    const int64_t n = std::max(source.GetNumFrames(), 0);
    if (w < 1) {
        SetFormat(1, 0, 32, 1, 0, 0, 0);
        return;
    }
    const int64_t entries = n / w + 2;
    if (entries > INT32_MAX) throw std::bad_alloc();
    SetFormat(1, 0, 32, 1, w, static_cast<int32_t>(entries), 0);
    int32_t* table = GetMarkTable();
    SetProgressText("Analysing Your Sound..");
    StartProgress(false);

    const FirstChannel x(source);
    // The samples from the last mark on: the stretch at the mark, the candidates and the W frames
    // after the last candidate, rounded up to whole groups. Candidates after frame N correlate with
    // zeros only and are never chosen, so the search ends at N.
    std::vector<float> window;
    if (w < n) window.resize(static_cast<size_t>(std::min<int64_t>(s, n + 1) + w + kGroup));
    float sums[kGroup];
    int64_t prev = 0;
    int64_t pos = w;
    int32_t k = 0;
    while (pos < n) {
        SetProgress(static_cast<float>(pos * 100 / n));
        int64_t best = pos;
        float bestSum = 0.0f;
        const int64_t last = std::min(prev + s - 1, n);
        if (pos <= last) {
            x.Copy(prev, static_cast<int32_t>(last - prev + w + kGroup), window.data());
            for (int64_t c = pos; c <= last; c += kGroup) {
                CorrelateGroup(window.data(), window.data() + (c - prev), w, sums);
                const int64_t count = std::min<int64_t>(kGroup, last - c + 1);
                for (int64_t l = 0; l < count; ++l) {
                    if (sums[l] > bestSum) {
                        bestSum = sums[l];
                        best = c + l;
                    }
                }
            }
        }
        for (; k < entries && k < best / w; ++k)
            table[k] = static_cast<int32_t>(prev);
        prev = best;
        pos = best + w;
    }
    for (; k < entries && int64_t{k} * w < n; ++k)
        table[k] = static_cast<int32_t>(prev);
    for (; k < entries; ++k)
        table[k] = static_cast<int32_t>(n);
    ReleaseProgress();
}

int32_t TAudioAnalysis::SnapToMark(int32_t& frame) {
    const int32_t entries = GetNumFrames();
    const int32_t w = GetBlockLength();
    if (frame <= 0 || entries < 1 || w < 1) {
        frame = 0;
        return 0;
    }
    const int32_t* table = GetMarkTable();
    const int32_t last = entries - 1;
    if (frame < table[last]) {
        const int32_t k = std::min(frame / w, last);
        frame = table[k];
        return k;
    }
    frame = table[last];
    return last;
}

int32_t TAudioAnalysis::GetMarkAndPeriod(int32_t& frame, float& period) {
    int32_t target = TruncToInt(static_cast<float>(frame) + period);
    const int32_t k = SnapToMark(frame);
    const int32_t i = SnapToMark(target);
    int64_t distance = 0;
    if (target != frame) {
        distance = int64_t{target} - frame;
    } else {
        const int32_t* table = GetMarkTable();
        for (int32_t j = i + 1; j < GetNumFrames(); ++j) {
            if (table[j] != frame) {
                distance = int64_t{table[j]} - frame;
                break;
            }
        }
    }
    period = distance <= 0 ? 5.0f : static_cast<float>(distance);
    return k;
}

IAudioAnalysis* CreateAudioAnalysis() {
    return new TAudioAnalysis();
}

IAudioAnalysis* AnalyseAudio(IAudioBuf& source, const TProgressWorker* parent) {
    EPtr<IAudioAnalysis> analysis(CreateAudioAnalysis());
    if (parent != nullptr) analysis->AdoptRange(parent, 0, 100);
    analysis->Analyse(source);
    analysis->EndProgress();
    return analysis.Release();
}

bool AnalysisFitsSound(IAudioAnalysis& analysis, int32_t frames, int32_t rate) {
    const int32_t w = TAudioAnalysis::BlockLengthFor(rate);
    if (w < 1 || frames < 0 || analysis.GetBlockLength() != w || analysis.GetNumChannels() != 1 ||
        analysis.GetBitsPerSample() != 32 || analysis.IsInterleaved() ||
        int64_t{analysis.GetNumFrames()} != int64_t{frames} / w + 2)
        return false;
    const int32_t* table = analysis.GetMarkTable();
    const int32_t entries = analysis.GetNumFrames();
    if (table[0] != 0 || table[entries - 1] != frames) return false;
    for (int32_t k = 1; k < entries; ++k)
        if (table[k] < table[k - 1]) return false;
    return true;
}
