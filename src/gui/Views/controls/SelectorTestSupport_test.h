// Support of the selector views' tests (the Receive terminal and the snapshot selector, and the text
// view): a panel fixture whose form carries the program's resources and panel fonts, so that a view
// hosts its children on a form of its own as in a panel window, with the panel locked and coloured. One
// UI timer tick is delivered to the form as the panel window delivers it.
#pragma once

#include "Events_UIA.h"
#include "PanelFonts.h"
#include "PanelColours.h"
#include "PanelTestSupport_test.h"
#include "ResourceManager_KGL.h"
#include "TInstr.h"
#include "TessornKGLSubForm.h"

#include <gtest/gtest.h>

namespace selectortest {

struct SelectorPanel : paneltest::PanelFixture {
    void SetUp() override {
        PanelFixture::SetUp();
        if (HasFatalFailure()) return;
        PanelColours& colours = structure->top->mpInstr->GetColours();
        colours.Set(PCC_Back, 0xff8090a0u);
        colours.Set(PCC_Indicator, 0xffe05010u);
        colours.DerivePanelColors();
        RegisterViewFormTypes();
        ASSERT_TRUE(resources.open(1, 1)) << resources.getError();
        panelA->form.setResourceManager(&resources);
        IFnt::AcquireAll(&resources);
        Lock(true);
    }
    void TearDown() override {
        PanelFixture::TearDown();
        IFnt::ReleaseAll(&resources);
        resources.close();
    }
    void Tick() {
        QX::UIA::TimerEvent event{nullptr, 40};
        panelA->form.handleEvent(QX::UIA::kEventTimer, &event);
    }

    QX::KGL::ResourceManager resources;
};

} // namespace selectortest
