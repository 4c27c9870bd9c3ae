// gui_bench figure of the toolbox: one meter tick, as the window's timer runs it (meters, CPU text,
// audio switch, MIDI lamp and MIDI-learn switch refreshed, then what changed painted into the
// form's picture), while blocks whose input levels change from block to block run between the
// ticks through the offline host and every fifth tick follows a MIDI note.
#include "Common/Region_GP.h"
#include "Init_KGL.h"
#include "OfflineEngineHost.h"
#include "Picture_UIA.h"
#include "ResourceManager_KGL.h"
#include "RunningBridge_test.h"
#include "TAudioIO.h"
#include "TEnsemble.h"
#include "TTessorn.h"
#include "ToolboxForm_WIN32.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

void RunToolboxBenchmark() {
    if (!QX::KGL::InitKGL(QX::KGL::kKGLVersion, QX::KGL::kKGLBuild)) {
        std::printf("toolbox: the form library did not start\n");
        return;
    }
    {
        QX::KGL::ResourceManager resources;
        RunningBridge bridge;
        TTessorn controller;
        controller.SetAudioBridge(&bridge);
        if (!resources.open(1, 1) || !controller.CreateEnsemble()) {
            std::printf("toolbox: no resources or no ensemble\n");
            controller.SetAudioBridge(nullptr);
            QX::KGL::ExitKGL();
            return;
        }
        TEnsemble& ensemble = *controller.GetAttachedEnsemble();
        TAudioIO& audio = TAudioIO::AttachNew(ensemble);
        {
            constexpr int kTicks = 2000, kBlock = 256;
            OfflineEngineHost host(audio, 2, 2);
            // Each block one level lower, over the meters' 27 steps of 2 dB.
            std::vector<float> left(static_cast<size_t>(kTicks) * kBlock), right(left.size());
            for (size_t i = 0; i < left.size(); ++i) {
                const auto block = static_cast<int>(i / kBlock);
                left[i] =
                    static_cast<float>(std::pow(10.0, -(block % 28) * 0.1)) * (i % 2 == 0 ? 1.0f : -1.0f);
                right[i] = -left[i] * 0.5f;
            }
            host.SetInput(0, std::move(left));
            host.SetInput(1, std::move(right));

            tessorn::gui::ToolboxForm form(controller);
            form.setResourceManager(&resources);
            if (form.loadFromResource(tessorn::gui::ToolboxForm::kFormId)) {
                form.updateAppearance();
                const QX::KGL::Size size = form.getSize();
                QX::UIA::Picture picture;
                picture.create(size.width, size.height);
                form.paint(picture, QX::GP::Region(QX::KGL::Rect{0, 0, size.width, size.height}));
                form.clearDirty();
                double ms = 0.0;
                for (int tick = 0; tick < kTicks; ++tick) {
                    host.RenderBlock(kBlock);
                    bridge.load = tick % 2 == 0 ? 12.5 : 99.5;
                    if (tick % 5 == 0) ensemble.DispatchMidiEvent(0, 1, 0, 60, 100);
                    const auto start = std::chrono::steady_clock::now();
                    form.UpdateMeters();
                    QX::GP::Region dirty;
                    if (form.getDirtyRegion(dirty)) form.paint(picture, dirty);
                    form.clearDirty();
                    ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                              .count();
                }
                std::printf("toolbox: one meter tick (refreshed and painted): %.4f ms (goal under 0.5 ms)\n",
                            ms / kTicks);
            } else {
                std::printf("toolbox: form %d did not load\n", tessorn::gui::ToolboxForm::kFormId);
            }
        }
        controller.SetAudioBridge(nullptr);
    }
    QX::KGL::ExitKGL();
}
