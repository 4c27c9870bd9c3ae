/*
 * Builds a modal box from five form pages and passes each control notification to the model, which
 * calls back through the view interface to change the page or end the run. The pages share one
 * form manager, which owns them, while the page array keeps plain pointers that are null for a
 * page that failed to load. The language's addresses have to be set before the box runs.
 */
#include "AboutDialog_WIN32.h"

#include "AppModule_UIA.h"
#include "Form_KGL.h"
#include "LabelControl_KGL.h"
#include "System/SystemInfo_GP.h"

namespace tessorn::gui {

AboutDialog::AboutDialog(const char* title, QX::UIA::WindowBase* owner, QX::KGL::ResourceManager* resources)
    : mTitle(title != nullptr ? title : ""), mpOwner(owner) {
    setResourceManager(resources);
    QX::KGL::FormManager& manager = *getFormManager();
    manager.setOwnsForms(true);
    for (std::size_t page = 0; page < mPages.size(); ++page) {
        auto* form = new QX::KGL::Form;
        // A negative answer means the form was not taken over, so it is deleted here and its page
        // stays null without shifting the others. Only page 0 is appended with true, matching the
        // model's initial page.
        if (manager.appendFormFromResource(form, kAboutPageForms[page], page == 0) < 0) {
            delete form;
            continue;
        }
        mPages[page] = form;
        const AboutPageSwitches& switches = kAboutPageSwitches[page];
        // Entries past count are zero filler, so the loop stops at count and not at the array's
        // nine.
        for (std::int32_t i = 0; i < switches.count; ++i)
            if (QX::KGL::Control* control = form->getControl(switches.ids[i])) control->addListener(this);
    }
    if (mPages[0] != nullptr)
        if (auto* label = dynamic_cast<QX::KGL::LabelControl*>(mPages[0]->getControl(kAboutVersionLabel))) {
            std::string version;
            QX::UIA::GetAppModule()->getVersion(version);
            label->setTextString(version);
        }
}

AboutDialog::~AboutDialog() {
    if (getHandle() != nullptr) destroy();
}

int AboutDialog::Run() {
    QX::UIA::WindowDescription description;
    description.style = 0x10; // with the close box
    description.setTitle(mTitle.c_str());
    if (mpOwner != nullptr) {
        description.parent = mpOwner;
        description.flags |= QX::UIA::WindowDescription::kParent;
    }
    // The value given to EndBox counts only when show answers 1; otherwise the answer is 0.
    if (show(description, QX::UIA::Dialog::kModal) != 1) return 0;
    return static_cast<int>(getResult());
}

bool AboutDialog::controlChanged(std::int32_t controlId, std::int32_t code, void*) {
    return mModel.SwitchChanged(controlId, code, *this);
}

void AboutDialog::SwitchPage(int from, int to) {
    QX::KGL::Form* shown = mPages[static_cast<std::size_t>(from)];
    QX::KGL::Form* next = mPages[static_cast<std::size_t>(to)];
    if (next == nullptr) return;
    QX::KGL::FormManager& manager = *getFormManager();
    if (shown != nullptr)
        manager.switchForms(shown, next);
    else
        manager.setFormVisible(next, true);
    next->setNeedsRedraw();
    if (manager.getWindow() != nullptr) manager.paintForms(manager.getPicture(), false);
}

void AboutDialog::EndBox(int result) {
    // The result goes in before the close, as Run reads it once the modal show returns.
    setResult(result);
    close();
}

int RunAboutBox(QX::UIA::WindowBase* owner, QX::KGL::ResourceManager* resources) {
    AboutDialog box("About Tessorn 4", owner, resources);
    box.SetAddresses(AboutAddresses::ForLanguage(QX::GP::SystemInfo::language == 2));
    return box.Run();
}

} // namespace tessorn::gui
