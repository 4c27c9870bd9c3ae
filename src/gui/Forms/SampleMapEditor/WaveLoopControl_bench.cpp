// gui_bench figure of the map editor's wave view: a ten-minute stereo sample (44.1 kHz, 16 bits)
// painted whole at 1,000 frames per pixel in a 1,000-pixel view, as every redraw of the view does:
// ruler, both bands' columns reduced from the visible frames, markers and loop.
#include "IAudioBuf.h"
#include "Picture_UIA.h"
#include "SampleMapOwner.h"
#include "TAudioFileBuf.h"
#include "TAudioFileMap.h"
#include "TAudioFileMapEntry.h"
#include "WaveLoopControl.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>

namespace wave_loop_bench {

// An owner that asks nothing.
struct QuietOwner : ISampleMapOwner {
    // It is the rate of the generated sample too.
    double GetSystemSampleRate() const override { return 44100.0; }
    int32_t GetSampleModuleType() const override { return 220; }
    void UpdateSampleVoiceStates(int32_t) override {}
    void SuspendForSampleLoad() override {}
    void EndSampleLoad() override {}
    int32_t GetRecordSampleSource() const override { return 2; }
    bool LogBatchWarning(const std::string&) override { return false; }
    bool LiesInside(const TSModul*) const override { return true; }
    bool GetBackupSamples() const override { return false; }
    void SetBackupSamples() override {}
    void UpdateMapEditor() override {}
    bool LocateApplication(const std::string&, QX::GP::FileName&) override { return false; }
};

} // namespace wave_loop_bench

void RunWaveLoopBenchmark() {
    // The product is 26,460,000 frames, well inside int32_t. At 1,000 frames per pixel the 1,000
    // columns of the view cover 1,000,000 of them, so one paint reduces a million frames per
    // channel.
    constexpr int32_t kRate = 44100, kFrames = 10 * 60 * kRate, kWidth = 1000, kRounds = 20;
    wave_loop_bench::QuietOwner owner;
    TAudioFileMap map(&owner, 0);
    auto entry = std::make_unique<TAudioFileMapEntry>(&map);
    auto* data =
        new TAudioFileBuf(entry.get(), QX::GP::FileName("c:\\bench ten minutes.wav"), map.GetRegistry());
    map.GetRegistry()->push_back(data);
    entry->AdoptAudioData(data);
    data->SetSource(kSourceFile);
    IAudioBuf* audio = data->GetAudioBuf();
    // Has to come before the writes below, which run over kFrames frames of two 16-bit channels.
    audio->SetFormat(0, 0, 16, 2, kRate, kFrames, 0);
    for (int32_t channel = 0; channel < 2; ++channel) {
        // The writes step one int16_t per frame, so they rely on each channel lying in one run
        // from its own address.
        auto* words = static_cast<int16_t*>(audio->GetSampleAddress(0, channel));
        // The amplitude of 16,000 stays within int16_t, and the two frequencies give the bands
        // different columns.
        for (int32_t i = 0; i < kFrames; ++i)
            words[i] = static_cast<int16_t>(16000.0 * std::sin(i * (channel == 0 ? 0.01 : 0.013)));
    }
    entry->TakeWholeSampleIfUnset();
    // Taken before release(), which leaves the unique_ptr empty.
    TAudioFileMapEntry* shown = entry.get();
    map.AddEntry(entry.release());
    // The view state goes into the entry before SetEntry, which restores it. Starting at frame
    // 13,230,000, all columns have frames to reduce and none takes the short way past the sample's
    // end.
    shown->GetWaveView().framesPerPixel = 1000.0f;
    shown->GetWaveView().firstVisibleFrame = kFrames / 2;

    WaveLoopControl view;
    view.layout(QX::KGL::Rect{0, 0, kWidth + 6 + WaveLoopControl::kBarExtent, 200});
    view.SetEntry(shown, false);
    QX::UIA::Picture picture;
    picture.create(kWidth + 6 + WaveLoopControl::kBarExtent, 200);
    // This paint stays outside the timing because it is the one that makes the column buffer grow;
    // the timed rounds reuse it.
    view.Paint(picture);
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < kRounds; ++round)
        view.Paint(picture);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / kRounds;
    std::printf(
        "map editor wave view: 10-minute stereo sample, %d columns at 1000 frames per pixel, painted: "
        "%.3f ms (goal under 16 ms)\n",
        kWidth, ms);
}
