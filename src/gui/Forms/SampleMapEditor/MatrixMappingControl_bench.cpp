// gui_bench figures of the map editor's matrix: a map of 500 zones redrawn whole, and one step of a
// zone drag as the matrix page runs it (the entry edited, the lookup table rebuilt, the matrix
// redrawn).
#include "Events_UIA.h"
#include "MatrixMappingControl.h"
#include "Picture_UIA.h"
#include "SampleMapOwner.h"
#include "TAudioFileMap.h"
#include "TAudioFileMapEntry.h"

#include <chrono>
#include <cstdio>

namespace matrix_bench {

// An owner that asks nothing.
struct QuietOwner : ISampleMapOwner {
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

double Since(std::chrono::steady_clock::time_point start, int rounds) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
           rounds;
}

} // namespace matrix_bench

void RunMatrixBenchmarks() {
    constexpr int32_t kZones = 500, kRounds = 50, kWidth = 900, kHeight = 600;
    matrix_bench::QuietOwner owner;
    TAudioFileMap map(&owner, 0);
    // 500 zones: 25 key bands of 5 keys, 20 velocity layers each, half of them selected.
    for (int32_t i = 0; i < kZones; ++i) {
        auto* entry = new TAudioFileMapEntry(&map);
        const int32_t band = i % 25, layer = i / 25;
        entry->SetLowKey(band * 5);
        entry->SetHighKey(band * 5 + 4);
        entry->SetLowVelocity(layer * 6);
        entry->SetHighVelocity(layer * 6 + 5);
        entry->SetSelected(static_cast<uint8_t>(i % 2));
        map.AddEntry(entry);
    }
    map.BuildLookupTable();
    map.SetSelectedIndex(kZones / 2);
    MatrixMappingControl matrix;
    matrix.layout(QX::KGL::Rect{0, 0, kWidth, kHeight});
    matrix.updateLayout();
    matrix.SetMap(&map);
    matrix.SetZoom(0.5f, 1.0f, false);
    QX::UIA::Picture picture;
    picture.create(kWidth, kHeight);
    matrix.Draw(picture);
    auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < kRounds; ++round)
        matrix.Draw(picture);
    std::printf("map editor matrix: %d zones redrawn whole: %.3f ms (goal under 16 ms)\n", kZones,
                matrix_bench::Since(start, kRounds));

    // A drag of the current zone: every step one key further or back, so that each one edits.
    const QX::KGL::Rect zone = matrix.GetZoneRect(*map.GetEntryAt(kZones / 2));
    const int32_t x = (zone.left + zone.right) / 2, y = (zone.top + zone.bottom) / 2;
    QX::UIA::MouseButtonEvent press{x, y, 0, 1, 1};
    matrix.HandleEvent(QX::UIA::kEventMouseButton, &press);
    start = std::chrono::steady_clock::now();
    for (int round = 0; round < kRounds; ++round) {
        QX::UIA::MouseMoveEvent move{x + (1 + round % 2) * matrix.GetKeyWidth(), y, 0};
        matrix.HandleEvent(QX::UIA::kEventMouseMove, &move);
        map.BuildLookupTable();
        map.NotifyModule();
        matrix.Draw(picture);
    }
    std::printf(
        "map editor matrix: one zone drag step (edit, lookup table, redraw): %.3f ms (goal under 2 ms)\n",
        matrix_bench::Since(start, kRounds));
}
