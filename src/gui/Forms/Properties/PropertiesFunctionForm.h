// The function page stack of the properties window: one page per kind of object (the ensemble, an
// instrument, each module type with settings of its own) and the page that fits the current
// target (FunctionPageFormFor). The pages are made once, on the stack's first appearance update,
// each loaded from its form; a type whose page is not built shows the poly page (voice status).
//
// UI thread only.
#pragma once

#include "PropertiesForm.h"

#include <cstdint>
#include <map>

class PropertiesFunctionForm : public PropertiesStackedForm {
public:
    PropertiesFunctionForm();

    // The stacked form's own update; the first call builds the pages.
    void updateAppearance() override { OnLoad(); }
    void OnLoad();
    // The page for the module by its type (the poly page for a type without a built page); null
    // only before the pages exist or for a null module.
    QX::KGL::Form* PageFor(TSModul* target) override;

    // The page loaded from the form, or null.
    QX::KGL::Form* GetPage(int32_t formId) const;
    bool HasPages() const { return mPagesBuilt; }

private:
    void Add(QX::KGL::Form* page, int32_t formId);

    bool mPagesBuilt = false;
    std::map<int32_t, QX::KGL::Form*> mPages;
    QX::KGL::Form* mpPolyPage = nullptr;
};
