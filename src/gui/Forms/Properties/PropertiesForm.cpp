/*
 * Ties pages to their target: a page binds its handlers after its own appearance update, and a
 * stack stores target and selector, switches to the fitting page and passes both on.
 */
#include "PropertiesForm.h"

void PropertiesForm::OnLoad() {
    QX::KGL::Form::updateAppearance();
    BindAll(*this);
}

PropertiesStackedForm::PropertiesStackedForm() {
    setOwnsForms(true);
}

void PropertiesStackedForm::SetTarget(TSModul* target, int32_t selector) {
    mpTarget = target;
    if (selector != 0) mViewSelector = selector;
    if (target == nullptr) return;
    QX::KGL::Form* page = PageFor(target);
    // The switch comes before the passing on, because PassTargetToPage addresses whichever page is
    // current. A page already showing is not shown again but still gets the target.
    if (page != nullptr && page != getCurrentPage()) setFormVisible(page, true);
    PassTargetToPage();
}

void PropertiesStackedForm::PassTargetToPage() {
    if (auto* page = dynamic_cast<ControlEventHandlerContainer*>(getCurrentPage()))
        page->SetTarget(mpTarget, mViewSelector);
}

int PropertiesStackedForm::AppendLoaded(QX::KGL::Form* page) {
    page->updateAppearance();
    return appendForm(page, false);
}

void PropertiesStackedForm::AddPage(QX::KGL::Form* page, int32_t frmId) {
    if (page == nullptr) return;
    if (page->getResourceManager() == nullptr) page->setResourceManager(getResourceManager());
    const int added = frmId != 0 ? appendFormFromResource(page, frmId, false) : AppendLoaded(page);
    if (added < 0) delete page;
}
