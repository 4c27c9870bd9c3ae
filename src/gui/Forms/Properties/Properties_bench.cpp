// gui_properties_bench: how long the properties window takes. Not a test: it prints figures.
// The first showing (the header, label and info pages loaded, the page stacks made) over a controller
// with an ensemble, and a change of the selected object between two module types (a knob and a
// mixer), averaged over many changes; the refresh of a send/receive connection list of 64 rows; on
// the appearance page of an instrument of 1,000 knobs, "A > B" (one undo group copying every
// control's panel A onto panel B) and "Invisible" (every control hidden as one group). Without the
// application module no system window is made, so the figures are those of the forms.
#include "DocumentAccess.h"
#include "Init_KGL.h"
#include "ModTestSupport_test.h"
#include "ListControl_KGL.h"
#include "ModuleTypeId.h"
#include "PropertiesAppearanceForm.h"
#include "PropertiesManager.h"
#include "PropertySubForms.h"
#include "ResourceManager_KGL.h"
#include "ResourceStream_KGL.h"
#include "TEnsemble.h"
#include "TSrcVar.h"
#include "TTessorn.h"
#include "UndoManager.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main() {
    if (!QX::KGL::InitKGL(QX::KGL::kKGLVersion, QX::KGL::kKGLBuild)) return 1;
    if (const char* folder = std::getenv("TESSORN_KGL_RESOURCES")) QX::KGL::SetResourceFolder(folder);
    RegisterPropertySubForms();
    QX::KGL::ResourceManager resources;
    if (!resources.open(0, 0)) return 1;
    {
        TTessorn controller;
        controller.SetResourceManager(&resources);
        if (!controller.CreateEnsemble()) return 1;
        TEnsemble& ensemble = *controller.GetAttachedEnsemble();
        TSModul* top = TopStructure(ensemble);
        TSModul* knob = modtest::CreateThroughHistory(ensemble, top, MT_Knob);
        TSModul* mixer = modtest::CreateThroughHistory(ensemble, top, MT_Mixer);

        tessorn::gui::PropertiesManager window(controller);
        auto start = std::chrono::steady_clock::now();
        window.Show(true);
        window.SetObject(knob);
        std::printf("properties window, first showing with a knob: %.2f ms\n", MsSince(start));

        constexpr int kChanges = 200;
        start = std::chrono::steady_clock::now();
        for (int i = 0; i < kChanges; ++i)
            window.SetObject(i % 2 == 0 ? mixer : knob);
        std::printf("properties window, selection change between a knob and a mixer: %.3f ms\n",
                    MsSince(start) / kChanges);

        // The instrument's send/receive page with 64 connections (to 64 faders of the instrument's
        // structure): one refresh of its connection list.
        TSModul* instrument = modtest::CreateThroughHistory(ensemble, top, MT_Instrument);
        for (int i = 0; i < 64; ++i) {
            TSModul* fader = modtest::CreateThroughHistory(ensemble, instrument, MT_Fader);
            TSrcVar::AddConnection(ValueSourceOf(*instrument), ValueSourceOf(*fader), false);
        }
        window.SetObject(instrument);
        window.SelectPage(tessorn::gui::PropertiesSelectForm::kSendReceive);
        if (auto* page =
                dynamic_cast<ControlEventHandlerContainer*>(window.GetSendReceivePage()->getCurrentPage())) {
            constexpr int kRefreshes = 100;
            start = std::chrono::steady_clock::now();
            for (int i = 0; i < kRefreshes; ++i)
                page->RefreshAll();
            const auto* rows = dynamic_cast<QX::KGL::ListControl*>(
                window.GetSendReceivePage()->getCurrentPage()->getControl(56));
            std::printf("send/receive page, connection list of %d rows refreshed: %.3f ms\n",
                        rows != nullptr ? rows->getRowCount() : -1, MsSince(start) / kRefreshes);
        }

        // An instrument of 1,000 knobs on its appearance page.
        TSModul* thousand = modtest::CreateThroughHistory(ensemble, top, MT_Instrument);
        for (int i = 0; i < 1000; ++i)
            modtest::CreateThroughHistory(ensemble, thousand, MT_Knob);
        window.SetObject(thousand);
        window.SelectPage(tessorn::gui::PropertiesSelectForm::kAppearance);
        auto* appearance = dynamic_cast<PrpAppearBaseForm*>(window.GetAppearancePage()->getCurrentPage());
        if (appearance == nullptr) return 1;
        ensemble.GetUndoManager().Clear();
        QX::KGL::SwitchEvent press{QX::KGL::kNotifyValueChanged, nullptr, 1};
        start = std::chrono::steady_clock::now();
        appearance->controlChanged(PrpAppearBaseForm::kCopyAToB, QX::KGL::kNotifyValueChanged, &press);
        std::printf("appearance page, \"A > B\" over 1,000 controls: %.2f ms (%d step, \"%s\")\n",
                    MsSince(start), ensemble.GetUndoManager().GetStepCount(),
                    ensemble.GetUndoManager().GetUndoName().c_str());
        start = std::chrono::steady_clock::now();
        appearance->controlChanged(28, QX::KGL::kNotifyValueChanged, &press);
        std::printf("appearance page, \"Invisible\" over 1,000 controls: %.2f ms (%d steps, \"%s\")\n",
                    MsSince(start), ensemble.GetUndoManager().GetStepCount(),
                    ensemble.GetUndoManager().GetUndoName().c_str());
        window.Close();
    }
    resources.close();
    QX::KGL::ExitKGL();
    return 0;
}
