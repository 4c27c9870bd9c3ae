/*
 * Builds the two pages once, passes the same module and entry to both, and swaps which one is
 * visible. The setters skip a page that is still null, so they reach the pages only after OnLoad.
 * mShownPage records the current page, and the switch event flips from that record, not from the
 * value it carries.
 */
#include "MapEditorStackedFormBase.h"

#include "ListMappingForm.h"
#include "MapEditorManager.h"
#include "MapEditorPages.h"

MapEditorStackedFormBase::MapEditorStackedFormBase(MapEditorManager* manager) : SamplerClient(manager) {
    setOwnsForms(true);
}

void MapEditorStackedFormBase::OnLoad() {
    if (mListPage != nullptr) return;
    mMatrixPage = NewMatrixMappingPage(*mManager);
    const auto resources = [this](QX::KGL::Form* page) {
        // A page that already has a resource manager keeps its own; the list page gets one before
        // it loads.
        if (page->getResourceManager() == nullptr) page->setResourceManager(getResourceManager());
    };
    if (mMatrixPage != nullptr) {
        resources(mMatrixPage);
        appendForm(mMatrixPage, false);
    }
    mListPage = new ListMappingForm(mManager);
    resources(mListPage);
    mListPage->loadFromResource(MapEditorManager::kListFormId);
    appendForm(mListPage, true);
    mShownPage = mListPage;
}

void MapEditorStackedFormBase::SetModule(TSModul* module) {
    StoreModule(module);
    if (mMatrixPage != nullptr) mMatrixPage->SetModule(module);
    if (mListPage != nullptr) mListPage->SetModule(module);
}

void MapEditorStackedFormBase::SetEntry(TAudioFileMapEntry* entry) {
    mEntry = entry;
    if (mMatrixPage != nullptr) mMatrixPage->SetEntry(entry);
    if (mListPage != nullptr) mListPage->SetEntry(entry);
}

bool MapEditorStackedFormBase::OnControlEvent(int32_t controlId, int32_t code, void* /*data*/) {
    if (controlId != kPageSwitch || code != QX::KGL::kNotifyValueChanged) return false;
    if (IsListPageShown()) {
        // Without a matrix page the event still counts as handled, and the list page stays shown.
        if (mMatrixPage == nullptr) return true;
        mShownPage = mMatrixPage;
        setFormVisible(mMatrixPage, true);
    } else {
        mShownPage = mListPage;
        if (mListPage->GetMap() != nullptr && mMatrixPage != nullptr)
            mListPage->SetModule(mMatrixPage->GetModule());
        setFormVisible(mListPage, true);
    }
    return true;
}

bool MapEditorStackedFormBase::IsListPageShown() const {
    return mShownPage != nullptr && mShownPage == mListPage;
}
