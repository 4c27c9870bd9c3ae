// The base of every control on a form: rectangle, id, layer, flags, tab index, redraw flags, its
// form and its listeners; the control base record of form data; and the control factory that makes
// controls by registered type name.
#pragma once

#include "Common/Region_GP.h"
#include "EventTarget_UIA.h"
#include "Items_KGL.h"
#include "Streams/Stream_GP.h"
#include "TArea.h"

#include <cstdint>
#include <string>
#include <vector>

namespace QX::KGL {

class Form;
class FormContainer;
class Control;

// Notification codes that controls send to their listeners.
enum ControlNotification : int32_t {
    kNotifyValueChanged = 100001,
    kNotifyFocusChanged = 100002,
    kNotifyDraw = 100003,
};

// Events that a form sends to a control itself.
enum ControlEvent : int {
    kEventGrabCancelled = 100001,
    kEventKeyTargetReleased = 100002,
    kEventMouseEntered = 1003,
    kEventMouseLeft = 1004,
};

// The data of 100002: the new keyboard-focus state.
struct FocusChangedRecord {
    int32_t reserved0 = 0;
    int32_t reserved1 = 0;
    uint8_t focus = 0;
};

// The data of 100003: the picture and the region to draw.
struct DrawRecord {
    QX::UIA::Picture* picture;
    const QX::GP::Region* region;
};

class ControlListener {
public:
    virtual ~ControlListener() = default;
    // True when the listener handled the notification.
    virtual bool controlChanged(int32_t controlId, int32_t code, void* data) = 0;
};

// The flags that Control::invalidate (0) sets: 0xffff until the program sets its own.
uint32_t GetAllPartsMask();
void SetAllPartsMask(uint32_t mask);

class Control : public QX::UIA::EventTarget {
public:
    Control() = default;
    ~Control() override = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    // A left-button press (not a release) asks the form for the keyboard focus, or to take it away
    // when the control is not focusable, and answers 0 so the form goes on; 100002 runs
    // onKeyTargetReleased and answers 1.
    int handleEvent(int code, void* record) override;
    virtual void setId(int32_t id) { mId = id; }
    // Layers above 7 (negative ones too) become 6; a change re-sorts the control in its form.
    virtual void setLayer(int32_t layer);
    // The panel views' name for the layer: their anchor in the form (0 to 7, others become 6).
    void setAnchor(int32_t anchor) { setLayer(anchor); }
    // To the top of its layer in the form.
    virtual void raise();
    // A new rectangle, held to the form range: the control is marked whole and, in a form, what it
    // left is dirty.
    virtual void layout(const Rect& rect);
    virtual bool isTransparent() const { return mTransparent; }
    // Opaque controls: their rectangle; transparent ones answer false and leave out untouched.
    virtual bool getOpaqueRegion(QX::GP::Region& out) const;
    virtual void setEnabled(bool enabled);
    // Becoming visible marks the whole control for redraw.
    virtual void setVisible(bool visible);
    virtual bool hasTabIndex() const { return getTabIndex(0) > -1; }
    // Part 0: the tab index; other parts -1.
    virtual int32_t getTabIndex(int32_t part) const { return part == 0 ? mTabIndex : -1; }
    virtual int32_t tabIndexAt(int32_t x, int32_t y) const;
    virtual bool isTabIndex(int32_t index) const { return mTabIndex >= 0 && mTabIndex == index; }
    virtual void setTabIndex(int32_t index) { mTabIndex = index; }
    virtual void setUserData(int32_t which, intptr_t value);
    virtual intptr_t getUserData(int32_t /*which*/) const { return mUserData; }
    // Flags 0 stand for the all-parts mask.
    virtual void invalidate(uint32_t flags);
    // Flags 0: false and out untouched; otherwise the rectangle.
    virtual bool getDirtyRegion(QX::GP::Region& out, uint32_t flags) const;
    virtual void validate() { mRedrawFlags = 0; }
    virtual void attach(Form* form) { mForm = form; }
    virtual void detach() { mForm = nullptr; }
    virtual void update() {}
    // The control's pixels, inside the picture's clip rectangle; the base draws nothing.
    virtual void drawContent(QX::UIA::Picture& picture);
    // drawContent once per rectangle of the clip region, the picture's clip set to it.
    virtual bool paint(QX::UIA::Picture& picture, const QX::GP::Region& clip);
    virtual void onKeyTargetReleased() {}
    virtual void addListener(ControlListener* listener);
    // Removes the first entry equal to the listener.
    virtual void removeListener(ControlListener* listener);
    // The control base record; true when the stream is good.
    virtual bool read(QX::GP::Stream& stream);
    virtual bool write(QX::GP::Stream& stream);
    virtual FormContainer* getSubFormContainer() { return nullptr; }
    // The listeners present at the start, in order, skipping those removed meanwhile; the answers
    // ORed, or true at the first that handled it with stopAtFirst.
    virtual bool notifyListeners(int32_t code, void* data, bool stopAtFirst);
    // The event code and its record to every listener; true when one handled it.
    bool notifyListenersValue(int32_t code, void* record) { return notifyListeners(code, record, false); }
    // 100003 with (picture, region) to every listener.
    virtual bool notifyDraw(QX::UIA::Picture& picture, const QX::GP::Region& region);
    virtual void drawFocusMark(QX::UIA::Picture& /*picture*/, const QX::GP::Region& /*region*/) {}

    // Gives or takes the keyboard focus (focusable controls only) and tells the listeners.
    void setKeyFocus(bool focus);
    uint32_t takeRedrawFlags();
    void grabMouse();
    void releaseMouseGrab();
    bool hasMouseGrab() const;
    void setCursor(void* cursor);
    void resetCursor();
    void beginKeyTarget();
    void endKeyTarget();
    void mapPointToScreen(TPoint& point) const;
    void subscribeTimer(int32_t key, int32_t divider);
    void unsubscribeTimer(int32_t key);
    // The form's managers; null (or false) when the control is in no attached form.
    PictureManager* getPictureManager() const;
    FontManager* getFontManager() const;
    QX::UIA::Picture* acquirePicture(int32_t id);
    bool releasePicture(int32_t id);
    bool acquireItem(PanelItem& item);
    bool releaseItem(PanelItem& item);
    bool acquireItem(TextItem& item);
    bool releaseItem(TextItem& item);
    bool acquireItem(TextPanelItem& item);
    bool releaseItem(TextPanelItem& item);
    bool setItemPicture(PanelItem& item, int32_t id);
    bool setItemFont(TextItem& item, int32_t id);

    const std::string& getTypeName() const { return mTypeName; }
    void setTypeName(const std::string& name) { mTypeName = name; }
    const std::string& getSubtypeName() const { return mSubtypeName; }
    void setSubtypeName(const std::string& name) { mSubtypeName = name; }
    const Rect& getRect() const { return mRect; }
    int32_t getId() const { return mId; }
    int32_t getLayer() const { return mLayer; }
    void setTransparent(bool transparent) { mTransparent = transparent; }
    int32_t getSizing() const { return mSizing; }
    void setSizing(int32_t sizing) { mSizing = sizing; }
    bool isFocusable() const { return mFocusable; }
    void setFocusable(bool focusable) { mFocusable = focusable; }
    bool hasKeyFocus() const { return mHasKeyFocus; }
    bool hasFocusMark() const { return mFocusMark; }
    void setFocusMark(bool mark) { mFocusMark = mark; }
    uint32_t getRedrawFlags() const { return mRedrawFlags; }
    bool isEnabled() const { return mEnabled; }
    bool isVisible() const { return mVisible; }
    Form* getForm() const { return mForm; }
    size_t getListenerCount() const { return mListeners.size(); }

private:
    std::string mTypeName;
    std::string mSubtypeName;
    Rect mRect;
    int32_t mId = 0;
    int32_t mLayer = 3;
    bool mTransparent = true;
    int32_t mSizing = 0;
    bool mFocusable = false;
    bool mHasKeyFocus = false;
    bool mFocusMark = false;
    uint32_t mRedrawFlags = 0;
    bool mEnabled = false;
    bool mVisible = false;
    int32_t mTabIndex = -1;
    intptr_t mUserData = 0;
    Form* mForm = nullptr;
    std::vector<ControlListener*> mListeners;
    // Bumped by every removal, so that a notification walk can tell whether its copy is stale.
    uint32_t mListenerRemovals = 0;
};

using ControlCreateFunction = Control* (*)();
using ControlNameFunction = const char* (*)();

// Appends a factory entry; names may repeat and the first registration wins.
void AddControlFactory(const std::string& name, ControlCreateFunction create);
void RegisterControlType(ControlNameFunction name, ControlCreateFunction create);
// A new control of the first entry whose name equals the name exactly (with case), its type name
// set to it; null when no entry matches. The caller owns the control.
Control* CreateControlByType(const std::string& name);
// Empties the table (at the library's exit).
void ClearControlFactories();

} // namespace QX::KGL
