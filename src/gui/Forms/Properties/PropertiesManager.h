// The properties window: the form manager of a pop-up tool window titled "Properties" that shows
// the header (PropertiesSelectForm, form 4: the title "<type name> - Properties" and the four page
// switches), the label page (form 9) and a stack of four pages: function, info (form 5), appearance
// and send/receive. The main controller makes one at start-up (its IPropertiesWindow) and hands it
// every selected object; the first showing makes the window and the pages, which live as long as
// the manager. The placement goes into the ensemble's "ProManager  WndProp " record.
//
// UI thread only.
#pragma once

#include "ControllerWindows.h"
#include "FormManager_KGL.h"
#include "PropertiesForm.h"
#include "WindowMoverForm_KGL.h"

#include <cstdint>
#include <string>

class TTessorn;
class TEnsemble;
namespace QX::KGL {
class LabelControl;
class SwitchControl;
} // namespace QX::KGL

namespace tessorn::gui {

class PropertiesPopup;

// The header: the title label and the switches of the four pages, which behave as radio buttons. A
// drag on its background above the divider moves the window.
class PropertiesSelectForm : public QX::KGL::WindowMoverFormImpl<PropertiesForm> {
public:
    static constexpr int32_t kFormId = 4;
    enum ControlId : int32_t {
        kFunction = 1,
        kInfo = 2,
        kAppearance = 3,
        kDivider = 5,
        kRemoved = 6,
        kTitle = 7,
        kSendReceive = 9,
    };

    PropertiesSelectForm() = default;

    // The first time: takes the title and the switches, listens to them and removes switch 6;
    // every time: the Info switch becomes the current page switch.
    void OnLoad() override;
    // The title: the target's type name and " - Properties"; "Properties" without a target.
    void RefreshAll() override;
    // A value change of a page switch: the current one off (when another), this one on.
    bool onControlEvent(int32_t controlId, int32_t code, void* data) override;
    void SetPageSwitch(int32_t controlId);
    // The page's load step and the drag area: the form down to the divider's top edge.
    void updateAppearance() override;
    // The window mover (unless disabled): a left press in the drag area that no control took
    // starts a drag that moves the window by the pointer's movement until the button is released.
    int handleEvent(int code, void* record) override;
    void SetMoverDisabled(bool disabled) { mMoverDisabled = disabled; }

    int32_t GetPageSwitch() const { return mPageSwitch; }
    std::string GetTitle() const;
    QX::KGL::SwitchControl* GetSwitch(int32_t controlId) const;
    const QX::KGL::Rect& GetDragArea() const { return getDragArea(); }

private:
    bool mMoverDisabled = false;
    bool mTaken = false;
    int32_t mPageSwitch = 0;
    QX::KGL::LabelControl* mpTitle = nullptr;
    QX::KGL::SwitchControl* mSwitches[4] = {};
};

class PropertiesManager : public QX::KGL::FormManager,
                          public QX::KGL::ControlListener,
                          public IPropertiesWindow {
public:
    static constexpr int32_t kLabelForm = 9;
    static constexpr int32_t kInfoForm = 5;
    static constexpr int32_t kPageWidth = 208;
    static constexpr int32_t kPageHeight = 420;
    // Below a page's lowest control.
    static constexpr int32_t kPageMargin = 6;
    static constexpr int32_t kLabelHeight = 32;

    // Keeps its forms loaded; reads the stored placement from the settings into the ensemble's
    // record (when the controller has an ensemble).
    explicit PropertiesManager(TTessorn& controller);
    ~PropertiesManager() override;

    // IPropertiesWindow
    bool IsShown() const override { return IsOpen(); }
    // With a window: shows or hides it (to the front when shown). Without one it makes the pages
    // whatever the argument; showing then makes the window over the main window (its owner),
    // opened at the ensemble record's position. The controller hides the window at every start,
    // before the main window exists: that makes only the pages.
    void Show(bool show) override;
    // Deletes the window; the pages leave the manager.
    void Close() override;
    void StorePlacement(ScreenSetPlacements::ToolSet& set) override { StoreProperty(set.properties); }
    void TakePlacement(const ScreenSetPlacements::ToolSet& set) override { RestoreProperty(set.properties); }
    QX::UIA::WindowBase* GetWindow() const override;
    TSModul* GetObject() const override { return mpObject; }
    // The module (or none, which sets the cleared flag) goes to the header, the function page, the
    // label page, the info page, the appearance page and the send/receive page, in this order.
    void SetObject(TSModul* module) override;
    // The shown object again to every page; an object no longer in the ensemble's tree is cleared.
    void Reload() override;
    bool WasCleared() const override { return mCleared; }
    void ResetCleared() override { mCleared = false; }
    void SetValue(int32_t value) override { (void)value; }

    bool IsOpen() const;
    void CreatePages();
    // The page of the header switch (1 function, 2 info, 3 appearance, 9 send/receive) becomes
    // the stack's current page.
    void SelectPage(int32_t switchId);
    // The page stack's height: the page height, or the height of the page shown when that is
    // taller (the window grows with it, so no part of a long page is cut off).
    int32_t GetStackHeight() const;
    void StoreProperty(PropertiesManagerProperty& property) const;
    void RestoreProperty(const PropertiesManagerProperty& property);
    // The form manager whose popup closes when the object is cleared.
    void SetPopupContainer(QX::KGL::FormManager* container) override { mpPopupContainer = container; }
    // The system's close request hides the window through the controller.
    void OnCloseRequest();
    // The window's events before the form manager sees them: the close request (refused, the
    // window hidden instead) is handled.
    bool HandleWindowEvent(int code, void* record);

    bool controlChanged(int32_t controlId, int32_t code, void* data) override {
        return OnControlEvent(controlId, code, data);
    }
    bool OnControlEvent(int32_t controlId, int32_t code, void* data);

    bool ArePagesCreated() const { return mPagesCreated; }
    int32_t GetSelectedModuleId() const { return mSelectedId; }
    TTessorn& GetController() const { return mController; }
    PropertiesSelectForm* GetHeader() const { return mpHeader; }
    PropertiesForm* GetLabelPage() const { return mpLabel; }
    QX::KGL::StackedForm* GetPageStack() const { return mpStack; }
    PropertiesStackedForm* GetFunctionPage() const { return mpFunction; }
    PropertiesForm* GetInfoPage() const { return mpInfo; }
    PropertiesStackedForm* GetAppearancePage() const { return mpAppearance; }
    PropertiesStackedForm* GetSendReceivePage() const { return mpSendReceive; }
    QX::KGL::Form* GetCurrentPage() const { return mpCurrent; }

protected:
    // The pages, made once by CreatePages.
    virtual PropertiesStackedForm* MakeFunctionPage();
    virtual PropertiesForm* MakeInfoPage();
    virtual PropertiesForm* MakeLabelPage();
    virtual PropertiesStackedForm* MakeAppearancePage();
    virtual PropertiesStackedForm* MakeSendReceivePage();

    // The form loaded from its FRM resource (0: none, or a missing one: the form runs its load
    // step, at the window's width and the height when it is above 0) and added to the manager.
    void AddForm(QX::KGL::Form* form, int32_t frmId, int32_t height);
    // The page stack, its parent the manager.
    void AddStack(QX::KGL::StackedForm* stack);
    // A page of the stack, loaded likewise at the page height, hidden or made the current page.
    void AddStackedPage(QX::KGL::Form* page, int32_t frmId, bool makeCurrent);

private:
    void PrepareForm(QX::KGL::Form& form, int32_t frmId, int32_t height);
    TEnsemble* Ensemble() const;
    // Hands the object to the pages (the cleared flag untouched).
    void PassObject(TSModul* module);
    // The page stack (and the window) made as tall as the page shown needs, at least the page
    // height.
    void FitStackToPage();

    bool mPagesCreated = false;
    int32_t mSelectedId = -1;
    TTessorn& mController;
    PropertiesPopup* mpPopup = nullptr;
    PropertiesSelectForm* mpHeader = nullptr;
    PropertiesForm* mpLabel = nullptr;
    QX::KGL::StackedForm* mpStack = nullptr;
    PropertiesStackedForm* mpFunction = nullptr;
    PropertiesForm* mpInfo = nullptr;
    PropertiesStackedForm* mpAppearance = nullptr;
    PropertiesStackedForm* mpSendReceive = nullptr;
    QX::KGL::Form* mpCurrent = nullptr;
    QX::KGL::FormManager* mpPopupContainer = nullptr;
    bool mCleared = false;
    TSModul* mpObject = nullptr;
};

// The pop-up window that hosts the manager (Windows; the host build keeps only its shown state and
// position). Made over the main window, opened at the position with the title "Properties".
PropertiesPopup* CreatePropertiesPopup(PropertiesManager& manager, int32_t x, int32_t y);
void ShowPropertiesPopup(PropertiesPopup& popup, bool show);
bool IsPropertiesPopupShown(const PropertiesPopup& popup);
// False when the popup has no system window.
bool GetPropertiesPopupPosition(const PropertiesPopup& popup, int32_t& x, int32_t& y);
void MovePropertiesPopup(PropertiesPopup& popup, int32_t x, int32_t y);
QX::UIA::WindowBase* PropertiesPopupWindow(PropertiesPopup& popup);
void DeletePropertiesPopup(PropertiesPopup* popup);

} // namespace tessorn::gui
