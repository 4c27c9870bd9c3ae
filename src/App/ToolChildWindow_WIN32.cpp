/*
 * Puts tool forms into MDI child windows of the main window and moves their placement between the
 * window and the attached ensemble's current tool set. ShowChild makes a window on demand from the
 * form's record. When the window is destroyed, its event handler calls WindowGone, which lets the
 * form store its state through WindowGoing and then drops the pointer. The form outlives its
 * windows, so one form can be shown in several windows, one after another. The closing marks must
 * be set before the window is destroyed, because WindowGoing reads them to decide whether to
 * store.
 */
#include "ToolChildWindow_WIN32.h"

#include "AppModule_UIA.h"
#include "DocumentAccess.h"
#include "DragDropFormats.h"
#include "Events_UIA.h"
#include "InstrumentLibrary.h"
#include "ModuleTypeId.h"
#include "TEnsemble.h"
#include "TInstr.h"
#include "TSModul.h"
#include "TTessorn.h"
#include "ToolWindowProperties.h"

#include <algorithm>

// ---- The window ----

ToolChildWindow::ToolChildWindow(TTessorn* controller, ToolChildForm* form, const char* title, int32_t iconId)
    : mpController(controller), mpForm(form), mTitle(title), mIconId(iconId) {
    setAutoDelete(true);
    // The same form is appended to a new window after the old one has gone, so a window's manager
    // must not delete it.
    getFormManager()->setOwnsForms(false);
    if (controller != nullptr) setResourceManager(controller->GetResourceManager());
}

void ToolChildWindow::Create(const TWndProperty& property) {
    QX::UIA::WindowDescription description;
    description.setTitle(mTitle);
    auto* frame = mpController != nullptr
                      ? dynamic_cast<QX::UIA::MDIFrameWindow*>(mpController->GetMainWindow())
                      : nullptr;
    description.mdiLink = reinterpret_cast<intptr_t>(frame);
    const TPoint position = property.GetPosition();
    // The area has no extent, and only kPosition is flagged below, so the zero width and height
    // are not offered as a size.
    description.area = TArea(position.x, position.y, position.x, position.y);
    description.flags |= QX::UIA::WindowDescription::kPosition;
    create(description);
    if (getHandle() != nullptr) setIcon(QX::UIA::GetAppModule()->getInstance(), mIconId);
}

int ToolChildWindow::handleEvent(int code, void* record) {
    // WindowGone runs WindowGoing while GetChildWindow still returns this window, so its position
    // can still be read there. Clearing mpForm afterwards keeps a repeated event from reaching the
    // form again.
    if (code == QX::UIA::kEventDestroyed && mpForm != nullptr) {
        mpForm->releaseAppearance();
        mpForm->WindowGone();
        mpForm = nullptr;
    }
    return FormWindow::handleEvent(code, record);
}

// ---- The form ----

ToolChildForm::ToolChildForm(TTessorn& controller) : mController(controller) {
    setResourceManager(controller.GetResourceManager());
}

// By now the derived form's part is gone, so the WindowGoing reached from here is the empty one of
// this class and nothing is stored. A form whose state must be kept has to be closed before it is
// deleted.
ToolChildForm::~ToolChildForm() {
    CloseChild();
}

// Hiding a form that has no window does nothing. Without an attached ensemble there is no record,
// and then no window is made either.
void ToolChildForm::ShowChild(bool show) {
    if (mpWindow == nullptr && show) {
        const TWndProperty* record = CurrentRecord();
        if (record == nullptr || mController.GetMainWindow() == nullptr) return;
        QX::KGL::Size size = DefaultFormSize();
        // The form gets its size before the window exists, because the window is created from a
        // position alone and follows the form.
        setSize(size);
        mpWindow = MakeWindow();
        mpWindow->getFormManager()->appendForm(this, true);
        if (!isAppearanceReady()) updateAppearance();
        mpWindow->Create(*record);
        // Events sent during creation may already have cleared mpWindow through WindowGone, hence
        // the null test. An object left without a handle has no window to destroy, so it is
        // deleted by hand, and the member is cleared first so that it never points at a deleted
        // object.
        if (mpWindow != nullptr && mpWindow->getHandle() == nullptr) {
            ToolChildWindow* window = mpWindow;
            mpWindow = nullptr;
            delete window;
            return;
        }
        WindowMade();
    }
    // Null here means a hide request without a window, or a window destroyed while it was being
    // made.
    if (mpWindow == nullptr) return;
    mpWindow->show(show);
    if (show) mpWindow->bringToTop();
}

bool ToolChildForm::IsChildShown() const {
    return mpWindow != nullptr && mpWindow->getHandle() != nullptr && mpWindow->isVisible();
}

void ToolChildForm::CloseChild() {
    // The window's end makes the form forget it.
    if (mpWindow != nullptr) mpWindow->destroy();
}

// Only the left and top edges are kept. Sizes are stored by the forms themselves, in their own
// records.
void ToolChildForm::StoreChildPosition(TWndProperty& record) const {
    if (mpWindow == nullptr || mpWindow->getHandle() == nullptr) return;
    TArea normal;
    mpWindow->getPlacementRect(normal, false);
    record.SetPosition(TPoint(normal.left, normal.top));
}

void ToolChildForm::TakeChildPosition(const TWndProperty& record) {
    if (mpWindow != nullptr && mpWindow->getHandle() != nullptr)
        mpWindow->setPosition(record.GetPosition(), false);
}

// The result points into the ensemble's own placements. It is fetched again for each use, since
// another ensemble, or none, may be attached later.
ScreenSetPlacements::ToolSet* ToolChildForm::CurrentTools() const {
    TEnsemble* ensemble = mController.GetAttachedEnsemble();
    return ensemble != nullptr ? &ensemble->GetPlacements().current : nullptr;
}

// ---- Browser and snapshot window ----

BrowserMainForm::BrowserMainForm(TTessorn& controller)
    : PlacedToolForm(controller), mContent(&controller, *this) {
    // The form names its tree and split handle by type: known before it is read.
    BrowserTreeControl::RegisterControls();
    BrowserFormCore::SetDragFormats(gFileDropFormat, gModuleDragFormat);
    // The content asks for the window each time instead of keeping a pointer, as windows come and
    // go during the form's life.
    mContent.SetHostWindow([this]() -> QX::UIA::WindowBase* { return GetChildWindow(); });
    mContent.SetShownTest([this] { return IsChildShown(); });
    // The library folders read again: every shown browser shows them anew.
    SetLibraryRebuiltListener(&BrowserFormCore::RefreshAllBrowsers);
    if (controller.GetResourceManager() != nullptr) loadFromResource(BrowserFormCore::kFormId);
    mContent.LoadProperty();
}

// Both stored sides must pass or both are dropped: a stored 19 by 500 gives 208 by 420, not 20 by
// 500.
QX::KGL::Size BrowserMainForm::DefaultFormSize() const {
    const BrowserProperty* record = Own(CurrentTools());
    const TPoint size = record != nullptr ? record->GetFormSize() : TPoint();
    // The form is never smaller than 20 by 40 pixels.
    if (size.x >= 20 && size.y >= 40) return {size.x, size.y};
    return {208, 420};
}

void BrowserMainForm::WindowMade() {
    mContent.RestoreFromProperty(Own(CurrentTools()));
    mContent.UpdateNavigationButtons();
}

void BrowserMainForm::WindowGoing() {
    // The next window shows the form again from the record (not at exit: the controller stored it).
    if (mContent.IsClosing()) return;
    // The position is read while the window still has its handle. When the content is marked as
    // closing, the return above also leaves the record's visible flag alone, so a browser open at
    // exit is still recorded as shown.
    BrowserProperty* record = Own(CurrentTools());
    if (record != nullptr) StoreChildPosition(*record);
    mContent.redrawAll();
    // The window was closed: it is not shown at the next start.
    if (record != nullptr) record->SetVisible(0);
}

void BrowserMainForm::Show(bool show) {
    ShowChild(show);
    // This comes after ShowChild, so a window made just now has had its record restored before the
    // selected item is looked at.
    if (!show || !IsChildShown() || !mContent.IsLoaded()) return;
    const BrowserTreeItemRef* item = BrowserTreeControl::ItemOf(mContent.GetTree()->getSelectedNode());
    if (item != nullptr && BrowserFormCore::IsFolderKind(item->kind)) mContent.RebuildFolderTab();
}

void BrowserMainForm::Close() {
    // The mark comes first: CloseChild leads to WindowGoing, which would otherwise record the
    // browser as not shown.
    mContent.SetClosing();
    if (mContent.IsLoaded()) mContent.StoreState();
    CloseChild();
}

void BrowserMainForm::StorePlacement(ScreenSetPlacements::ToolSet& set) {
    StoreChildPosition(set.browser);
    mContent.StoreToProperty(&set.browser);
}

// The content is loaded at the first appearance that finds the tree control. Later windows bring
// further appearances, and the IsLoaded test keeps them from loading it again. If the form was not
// read from the resource, there is no tree and nothing is loaded.
void BrowserMainForm::updateAppearance() {
    PlacedToolForm::updateAppearance();
    if (!mContent.IsLoaded() && getControl(BrowserFormCore::kTree) != nullptr) mContent.OnLoad();
}

void BrowserMainForm::handleSizeChange(const QX::KGL::Size& oldSize) {
    PlacedToolForm::handleSizeChange(oldSize);
    mContent.handleSizeChange(oldSize);
}

// The structure content is asked first, and 1 ends the handling. Whatever it declines goes on to
// the base form.
int BrowserMainForm::handleEvent(int code, void* record) {
    if (record != nullptr) {
        if (code == QX::UIA::kEventCommand &&
            mContent.OnStructureCommand(static_cast<const QX::UIA::CommandEvent*>(record)->commandId))
            return 1;
        if (code == QX::UIA::kEventMenuItemUpdate &&
            mContent.UpdateStructureCommand(*static_cast<QX::UIA::MenuEvent*>(record)))
            return 1;
        if (code == QX::UIA::kEventKeyDown) {
            const auto* key = static_cast<const QX::UIA::KeyEvent*>(record);
            // The low 16 bits and the bits above them are passed separately: 0x2002E becomes 0x2E
            // and 0x20000. The last argument is true for a repeated press.
            if (mContent.OnStructureKey(key->keyValue & 0xffff, key->keyValue & ~0xffff, !key->firstPress))
                return 1;
        }
    }
    return PlacedToolForm::handleEvent(code, record);
}

ToolChildWindow* BrowserMainForm::MakeWindow() {
    return new BrowserWindow(&GetController(), this);
}

SnapshotMainForm::SnapshotMainForm(TTessorn& controller)
    : PlacedToolForm(controller), mContent(&controller, *this) {
    if (controller.GetResourceManager() != nullptr) loadFromResource(SnapshotFormCore::kFormId);
    LoadSettings();
}

void SnapshotMainForm::LoadSettings() {
    if (ScreenSetPlacements::ToolSet* tools = CurrentTools()) tools->snapView.Load();
}

// Writes the record as it stands, so StoreProperty has to fill it first if the window's present
// state is wanted.
void SnapshotMainForm::SaveSettings() const {
    if (const ScreenSetPlacements::ToolSet* tools = CurrentTools()) tools->snapView.Save();
}

void SnapshotMainForm::StoreProperty(SnapViewProperty& property) const {
    const QX::KGL::Size size = getSize();
    if (const ToolChildWindow* window = GetChildWindow();
        window != nullptr && window->getHandle() != nullptr) {
        StoreChildPosition(property);
        property.SetRect(TArea(0, 0, size.width, size.height));
    }
    property.SetVisible(IsWindowShown() ? 1 : 0);
    property.SetStored(true);
    // Until a window took the placement, the form holds none of it: the record keeps its own.
    if (!mPropertyTaken) return;
    property.SetNameColumnWidth(mContent.GetNameColumnWidth());
    property.SetFormSize(TPoint(size.width, size.height));
    // The instrument is stored as its module's number, which RestoreProperty looks up again with
    // FindById from the top structure.
    const TInstr* instrument = mContent.GetShownInstrument();
    const TSModul* module = instrument != nullptr ? instrument->GetModule() : nullptr;
    property.SetInstrumentId(module != nullptr ? ModuleNumberOf(*module) : -1);
    property.SetSnapLink(GetController().IsSnapshotLinked() != 0 ? 1 : 0);
}

void SnapshotMainForm::RestoreProperty(const SnapViewProperty& property) {
    if (GetChildWindow() == nullptr) return;
    // From here on StoreProperty also writes the column width, form size, instrument and link,
    // since the form now holds values taken from a placement.
    mPropertyTaken = true;
    TakeChildPosition(property);
    const TPoint stored = property.GetFormSize();
    const QX::KGL::Size minimum = getMinimumSize();
    // The tests against zero matter when the form's minimum is zero: a record without a size would
    // pass the first two.
    if (stored.x >= minimum.width && stored.y >= minimum.height && stored.x > 0 && stored.y > 0)
        setSize({stored.x, stored.y});
    // A stored width of 9 or less is ignored and the column keeps the width it has.
    if (property.GetNameColumnWidth() > 9) mContent.SetNameColumnWidth(property.GetNameColumnWidth());
    if (property.GetInstrumentId() != -1) {
        TEnsemble* ensemble = GetController().GetAttachedEnsemble();
        TSModul* top = ensemble != nullptr ? TopStructure(*ensemble) : nullptr;
        TSModul* module = top != nullptr ? top->FindById(property.GetInstrumentId()) : nullptr;
        TInstr* instrument =
            module != nullptr && ModuleTypeOf(*module) == MT_Instrument ? OwningInstrument(*module) : nullptr;
        // An id that is not found, or that belongs to another kind of module, falls back to the
        // top structure's instrument. If that gives none either, the shown instrument stays.
        if (instrument == nullptr && top != nullptr) instrument = OwningInstrument(*top);
        if (instrument != nullptr) mContent.ShowInstrument(instrument);
    }
    GetController().SetSnapshotLinked(property.GetSnapLink() == 1 ? 1 : 0);
    if (IsWindowShown() && mContent.IsLoaded()) mContent.Update(kRefreshAll);
}

void SnapshotMainForm::Close() {
    // Set before the window goes, so that WindowGoing skips storing and only detaches the content.
    mClosing = true;
    CloseChild();
}

void SnapshotMainForm::WindowGoing() {
    // Storing comes before Detach because StoreProperty still asks the content for its shown
    // instrument.
    if (!mClosing) {
        if (ScreenSetPlacements::ToolSet* tools = CurrentTools()) {
            StoreProperty(tools->snapView);
            SaveSettings();
        }
    }
    mContent.Detach();
}

void SnapshotMainForm::Show(bool show) {
    // Noted before ShowChild makes the window. Only a new window takes the record; one that was
    // merely hidden keeps its present state.
    const bool made = show && GetChildWindow() == nullptr;
    ShowChild(show);
    if (made && GetChildWindow() != nullptr)
        if (const ScreenSetPlacements::ToolSet* tools = CurrentTools()) RestoreProperty(tools->snapView);
    if (!show || !IsChildShown()) return;
    // Reached with no instrument when the placement named none that could be shown; the
    // controller's current one is used instead.
    if (mContent.GetShownInstrument() == nullptr)
        mContent.ShowInstrument(GetController().GetCurrentInstrument());
    mContent.Update(kRefreshAll);
}

void SnapshotMainForm::updateAppearance() {
    PlacedToolForm::updateAppearance();
    if (!mContent.IsLoaded() && getControl(SnapshotFormCore::kList) != nullptr) mContent.OnLoad();
}

void SnapshotMainForm::handleSizeChange(const QX::KGL::Size& oldSize) {
    PlacedToolForm::handleSizeChange(oldSize);
    mContent.HandleSizeChange();
}

// Each side is raised to the form's minimum on its own: with a minimum of 200 by 100, a client
// area of 150 by 300 gives 200 by 300. The test for an equal size ends the exchange if resizing
// the form sends another size event.
void SnapshotMainForm::FollowWindowSize() {
    const ToolChildWindow* window = GetChildWindow();
    if (window == nullptr || window->getHandle() == nullptr || !IsWindowShown()) return;
    int width = 0;
    int height = 0;
    window->getSize(width, height, true);
    // A minimised window has no client area to follow.
    if (width <= 0 || height <= 0) return;
    const QX::KGL::Size minimum = getMinimumSize();
    const QX::KGL::Size wanted{std::max(width, minimum.width), std::max(height, minimum.height)};
    if (wanted == getSize()) return;
    // The manager resizes the form and its back buffer with it.
    if (QX::KGL::FormContainer* container = getContainer())
        container->setFormSize(this, wanted.width, wanted.height);
    else
        setSize(wanted);
}

// The size event is acted on but not used up. The content sees every event before the base form,
// and once more afterwards if the base form left it unhandled.
int SnapshotMainForm::handleEvent(int code, void* record) {
    if (code == QX::UIA::kEventSize) FollowWindowSize();
    if (mContent.HandleEventBefore(code, record)) return 1;
    if (PlacedToolForm::handleEvent(code, record) != 0) return 1;
    return mContent.HandleUnhandledEvent(code, record) ? 1 : 0;
}

ToolChildWindow* SnapshotMainForm::MakeWindow() {
    return new SnapShotWindow(&GetController(), this);
}
