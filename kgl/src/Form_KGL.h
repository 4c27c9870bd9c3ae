// A form: a rectangle of controls over a background, loaded from an FRM resource. It keeps its
// controls in layer order, routes the events its container hands it to the right control, keeps
// the mouse grab, the hovered control and the cursor owner, resizes its controls by their sizing
// words, collects what must be repainted and paints it (sparing what opaque controls cover).
#pragma once

#include "Control_KGL.h"
#include "DragDrop_UIA.h"
#include "FormContainer_KGL.h"
#include "Items_KGL.h"

#include <array>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

namespace QX::KGL {

class ResourceManager;

struct Size {
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const Size&) const = default;
};

// Draw modes: 0 no covering, 1 covering computed when needed, 2 layer regions cached.
enum DrawMode : int32_t { kDrawPlain = 0, kDrawCover = 1, kDrawLayered = 2 };

class Form : public QX::UIA::EventTarget {
public:
    Form();
    // Releases the appearance, then deletes every control from the last to the first.
    ~Form() override;
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    int handleEvent(int code, void* record) override;
    // Deletes the controls, reads the FRM resource of the id and updates the appearance; false
    // only when there is no such resource (a damaged one leaves the controls read before it).
    virtual bool loadFromResource(int32_t id);
    virtual void setSize(const Size& size);
    // Disabling also ends the grab, resets the cursor and forgets the hovered control.
    virtual void setEnabled(bool enabled);
    virtual Size getSize() const { return {mWidth, mHeight}; }
    virtual void resize(const Size& size) { setSize(size); }
    virtual Size getViewSize() const { return {mViewWidth, mViewHeight}; }
    virtual void setViewSize(const Size& size);
    virtual bool isTransparent() const { return mTransparent; }
    virtual bool getOpaqueRegion(QX::GP::Region& out);
    virtual void setResourceManager(ResourceManager* manager) { mResources = manager; }
    virtual void setContainer(FormContainer* container) { mContainer = container; }
    // Acquires the background picture, measures, attaches the controls when it was not ready.
    virtual void updateAppearance();
    virtual void releaseAppearance();
    virtual void setNeedsRedraw() { mRedrawAll = true; }
    virtual void addDirtyRegion(const QX::GP::Region& region);
    virtual void invalidateRect(const Rect& rect);
    // Everything to repaint (the form is left clean); false when nothing.
    virtual bool getDirtyRegion(QX::GP::Region& out);
    virtual void clearDirty();
    // The form takes ownership; the control is enabled, shown and sorted in by layer.
    virtual void addControl(Control* control);
    virtual void raiseControl(Control* control);
    // The first control with the id leaves the form and belongs to the caller again.
    virtual Control* removeControlById(int32_t id);
    virtual void deleteControlById(int32_t id);
    virtual void deleteAllControls();
    virtual void reinsertControl(Control* control);
    virtual void onControlEnabledChanged(Control* control);
    virtual void onControlVisibilityChanged(Control* control);
    virtual void setKeyFocus(Control* control, bool take);
    virtual void setKeyTarget(Control* control, bool on);
    virtual void setCursor(Control* control, void* cursor);
    virtual void resetCursor();
    virtual void updateControls();
    virtual bool paint(QX::UIA::Picture& picture, const QX::GP::Region& update);
    // The FRM form record (version 4 written; versions 0 to 3 read too).
    virtual bool read(QX::GP::Stream& stream);
    virtual bool write(QX::GP::Stream& stream);
    virtual void mapPointToScreen(TPoint& point);
    virtual void mapPointToWindow(TPoint& point);
    virtual void mapRectToScreen(Rect& rect);
    virtual void mapRectToWindow(Rect& rect);
    virtual Control* controlAt(int32_t x, int32_t y, int32_t* tabIndexOut);
    virtual Control* controlByTabIndex(int32_t index);
    virtual bool handleMouseEvent(int code, void* record);
    virtual void handleSizeChange(const Size& oldSize);
    virtual void drawBackground(QX::UIA::Picture& picture, const Rect& area, const Rect& clip);
    virtual void paintBackground(QX::UIA::Picture& picture, const QX::GP::Region& update);

    // Background: a change updates the appearance and marks the form for redraw.
    void setBackgroundMode(int32_t mode);
    void setBackgroundPicture(int32_t pictureId);
    void setBackgroundColour(uint32_t argb);
    void setMinimumSize(bool resizable, const Size& size);
    void requestRepaint();
    // The topmost control with the id.
    Control* getControl(int32_t id) const;
    void moveControls(int32_t dx, int32_t dy);
    void grabMouse(Control* control);
    void releaseMouseGrab();
    void subscribeTimer(Control* control, int32_t key, int32_t divider);
    void unsubscribeTimer(Control* control, int32_t key);
    PictureManager* getPictureManager() const;
    FontManager* getFontManager() const;
    // Setting 2 while in 2 marks the layer regions stale.
    void setDrawMode(int32_t mode);

    int32_t getDrawMode() const { return mDrawMode; }
    // Whether the next repaint takes the whole form.
    bool needsRedraw() const { return mRedrawAll; }
    int32_t getResourceId() const { return mResourceId; }
    Size getMinimumSize() const { return {mMinWidth, mMinHeight}; }
    bool isEnabled() const { return mEnabled; }
    bool isResizable() const { return mResizable; }
    bool isAppearanceReady() const { return mAppearanceReady; }
    ResourceManager* getResourceManager() const { return mResources; }
    FormContainer* getContainer() const { return mContainer; }
    const PanelItem& getBackground() const { return mBackground; }
    // The controls, bottom first.
    const std::list<Control*>& getControls() const { return mControls; }
    Control* getGrabControl() const { return mGrab; }
    Control* getHoveredControl() const { return mHovered; }
    Control* getCursorControl() const { return mCursorControl; }
    // Why the last read stopped early (empty when it read everything).
    const std::string& getReadError() const { return mReadError; }

protected:
    int32_t mWidth = 300;
    int32_t mHeight = 200;

private:
    struct TimerSubscription {
        Control* control;
        int32_t key;
        int32_t divider;
        int32_t countdown;
    };
    void insertByLayer(Control* control);
    // Forgets the control as hovered, candidate, grab and cursor owner (telling the container).
    void dropReferences(Control* control);
    // Takes the first control with the id out of the form (not deleting it).
    Control* takeOut(int32_t id);
    // Calls deliver for the controls from the last to the first that accept passes, surviving
    // handlers that change the list; stops at the first handled unless all is set.
    template <class Accept> bool deliver(int code, void* record, bool all, Accept accept);
    void rebuildLayerRegions();
    // Draw mode 1: R[0] from the visible controls' opaque regions; true when any gave one.
    bool computeCover();
    void readControls(QX::GP::Stream& stream, uint32_t count, bool old, bool& ok);
    bool readControlRecord(QX::GP::Stream& stream, bool old);

    bool mAppearanceReady = false;
    int32_t mResourceId = -1;
    int32_t mMinWidth = 0;
    int32_t mMinHeight = 0;
    int32_t mViewWidth = 0;
    int32_t mViewHeight = 0;
    PanelItem mBackground;
    bool mEnabled = false;
    bool mResizable = false;
    bool mTransparent = false;
    ResourceManager* mResources = nullptr;
    FormContainer* mContainer = nullptr;
    std::list<Control*> mControls;
    Control* mGrab = nullptr;
    Control* mHovered = nullptr;
    Control* mCandidate = nullptr;
    Control* mCursorControl = nullptr;
    int32_t mDrawMode;
    std::array<QX::GP::Region, 7> mLayers;
    bool mLayersStale = true;
    bool mRedrawAll = true;
    QX::GP::Region mDirty;
    // Regions added since the dirty region was last taken, united with it when it is taken.
    std::vector<QX::GP::Region> mPendingDirty;
    std::vector<TimerSubscription> mTimers;
    bool mListChanged = false;
    Control* mResume = nullptr;
    std::string mReadError;
};

} // namespace QX::KGL
