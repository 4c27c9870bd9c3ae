// The header bar of an instrument box (form 7): the instrument's name with the panel lock inside
// its right end, mute and solo, the MIDI activity lamp and the receive channel, the snapshot window
// switch and the snapshot menu (captioned with the current snapshot, " *" while the panel differs
// from it), the voice and unison counts, and the switches of view A, view B and minimize. Voices,
// unison and channel are undoable steps ("Voice Number", "Unison Voice Number", "Receive
// Channel"), mute and solo the structure's own steps. The header shrinks with its box: groups that
// do not fit are hidden. The header of the ensemble's top instrument shows only the name, the lamp,
// the channel and the snapshots. UI thread only; the lamp reads the instrument's MIDI activity
// count, which the audio thread moves (a relaxed atomic).
#pragma once

#include "Form_KGL.h"
#include "InstrViewHeaderControl.h"
#include "TShared.h"

#include <cstdint>
#include <memory>

class InstrView;
class TInstr;
class TSModul;

namespace QX::KGL {
class ButtonMenuControl;
class Control;
class LabelControl;
class SwitchControl;
class ValueEditControl;
} // namespace QX::KGL

// The distances of the header's layout, measured once from the loaded form.
struct InstrHeaderLayout {
    bool measured = false;
    int32_t rightReserve = 47; // form width minus the view frame's left edge, plus the gap
    int32_t nameLeft = 5;
    int32_t nameMaxWidth = 94;
    int32_t gap = 3;
    int32_t topLampOffset = 33; // from the name's right edge to the lamp, top instrument
    int32_t viewFromRight = 44; // the view frame's left edge from the form's right edge
};

// Frame 7, mute 6, divider 8, solo 9: kept at their design place, shown or hidden as one.
class InstrHeaderMuteSoloGroup {
public:
    void Take(QX::KGL::Form& form);
    void Show(bool show);
    int32_t Left() const;
    int32_t Right() const;
    int32_t Width() const { return Right() - Left(); }
    bool IsShown() const { return mShown; }
    QX::KGL::SwitchControl* Mute() const { return mpMute; }
    QX::KGL::SwitchControl* Solo() const { return mpSolo; }

private:
    QX::KGL::LabelControl* mpFrame = nullptr;
    QX::KGL::SwitchControl* mpMute = nullptr;
    QX::KGL::LabelControl* mpDivider = nullptr;
    QX::KGL::SwitchControl* mpSolo = nullptr;
    bool mShown = true;
};

// Frame 13, snapshot window switch 15, divider 14, snapshot menu 2, and the bank the caption is of.
class InstrHeaderSnapshotGroup {
public:
    void Take(QX::KGL::Form& form);
    // Placed at x with the width (at most the design width): below the switch's frame the group is
    // hidden, below the switch, divider and a minimal menu only the switch shows. Answers where
    // the next group starts.
    int32_t Layout(int32_t x, int32_t width);
    void Hide();
    // The menu shows while it fits and the current bank holds a used slot.
    void ShowMenu(bool used);
    int32_t DesignWidth() const { return mDesignWidth; }
    bool IsShown() const { return mShown; }
    bool MenuFits() const { return mMenuFits; }
    QX::KGL::ButtonMenuControl* Menu() const { return mpMenu; }
    QX::KGL::SwitchControl* WindowSwitch() const { return mpWindow; }
    QX::KGL::LabelControl* Frame() const { return mpFrame; }
    int32_t mBank = 0;

private:
    QX::KGL::LabelControl* mpFrame = nullptr;
    QX::KGL::SwitchControl* mpWindow = nullptr;
    QX::KGL::LabelControl* mpDivider = nullptr;
    QX::KGL::ButtonMenuControl* mpMenu = nullptr;
    int32_t mDesignWidth = 146;
    int32_t mSwitchInset = 2;
    bool mShown = true;
    bool mMenuFits = true;
};

// Frame 12, captions "Voices:" 20 and "Unison:" 18, the voices edit 16 and the unison edit 19.
class InstrHeaderVoicesGroup {
public:
    void Take(QX::KGL::Form& form);
    // Between left and right: captions and edits by the room there is.
    void Layout(int32_t left, int32_t right);
    void Hide();
    // The edits show while they fit and the ensemble's panel is not locked.
    void ShowEdits(bool unlocked);
    QX::KGL::ValueEditControl* Voices() const { return mpVoices; }
    QX::KGL::ValueEditControl* Unison() const { return mpUnison; }
    QX::KGL::LabelControl* Frame() const { return mpFrame; }
    bool VoicesFit() const { return mVoicesFit; }
    bool UnisonFits() const { return mUnisonFits; }

private:
    QX::KGL::LabelControl* mpFrame = nullptr;
    QX::KGL::LabelControl* mpVoicesCaption = nullptr;
    QX::KGL::LabelControl* mpUnisonCaption = nullptr;
    QX::KGL::ValueEditControl* mpVoices = nullptr;
    QX::KGL::ValueEditControl* mpUnison = nullptr;
    bool mVoicesFit = true;
    bool mUnisonFits = true;
};

// Frame 17, view A 3, divider 21, view B 4, divider 22, minimize 5: kept at the form's right edge.
class InstrHeaderViewGroup {
public:
    void Take(QX::KGL::Form& form);
    // The frame starts `fromRight` before the form's right edge; hidden for a form 48 pixels wide
    // or less.
    void Layout(int32_t formWidth, int32_t fromRight);
    void Hide();
    // Negative: minimized; else bit 0 view A, bit 1 view B.
    void ShowMode(int32_t mode);
    bool IsShown() const { return mShown; }
    int32_t Width() const { return mWidth; }
    QX::KGL::SwitchControl* ViewA() const { return mpA; }
    QX::KGL::SwitchControl* ViewB() const { return mpB; }
    QX::KGL::SwitchControl* Minimize() const { return mpMinimize; }

private:
    QX::KGL::LabelControl* mpFrame = nullptr;
    QX::KGL::SwitchControl* mpA = nullptr;
    QX::KGL::LabelControl* mpDivider1 = nullptr;
    QX::KGL::SwitchControl* mpB = nullptr;
    QX::KGL::LabelControl* mpDivider2 = nullptr;
    QX::KGL::SwitchControl* mpMinimize = nullptr;
    int32_t mWidth = 50;
    bool mShown = true;
};

class InstrHeaderForm : public QX::KGL::Form,
                        public QX::KGL::ControlListener,
                        public TNotified,
                        public IInstrHeader {
public:
    static constexpr int32_t kFormId = 7;
    enum ControlId : int32_t {
        kName = 1,
        kSnapshotMenu = 2,
        kViewA = 3,
        kViewB = 4,
        kMinimize = 5,
        kMute = 6,
        kMuteSoloFrame = 7,
        kMuteSoloDivider = 8,
        kSolo = 9,
        kLamp = 10,
        kChannel = 11,
        kVoicesFrame = 12,
        kSnapshotFrame = 13,
        kSnapshotDivider = 14,
        kSnapshotWindow = 15,
        kVoices = 16,
        kViewFrame = 17,
        kUnisonCaption = 18,
        kUnison = 19,
        kVoicesCaption = 20,
        kViewDivider1 = 21,
        kViewDivider2 = 22,
        kBackground = 23,
        kLock = 24,
    };
    // Timer events and refreshes the lamp stays lit after the last MIDI input.
    static constexpr int32_t kLampTicks = 5;
    // Name fonts: selected and muted, not selected and muted, selected, plain.
    static constexpr int32_t kFontSelectedMuted = 21;
    static constexpr int32_t kFontMuted = 22;
    static constexpr int32_t kFontSelected = 24;
    static constexpr int32_t kFontPlain = 19;
    // The header colour without a box: opaque red.
    static constexpr uint32_t kNoBoxColour = 0xffff0000u;

    InstrHeaderForm();
    ~InstrHeaderForm() override;

    // Timer events (2) update the lamp and carry out a pending refresh; a mouse button inside the
    // shown snapshot menu that the controls left is taken.
    int handleEvent(int code, void* record) override;
    int HandleEvent(int code, void* record) { return handleEvent(code, record); }
    // The library's step, then OnLoad the first time the controls are there.
    void updateAppearance() override;
    // OnUnload, then the library's step.
    void releaseAppearance() override;
    void handleSizeChange(const QX::KGL::Size& oldSize) override;
    void drawBackground(QX::UIA::Picture& picture, const QX::KGL::Rect& area,
                        const QX::KGL::Rect& clip) override;
    bool controlChanged(int32_t controlId, int32_t code, void* data) override {
        return OnControlEvent(controlId, code, data);
    }

    void OnLoad();
    void OnUnload();
    void HandleSizeChange() { LayoutForWidth(getSize().width); }
    void DrawBackground(QX::UIA::Picture& picture, const QX::KGL::Rect& clip);
    bool OnControlEvent(int32_t controlId, int32_t code, void* data);

    // IInstrHeader.
    void SetView(InstrView* box) override;
    void Refresh() override;
    void RequestRefresh() override { mRefreshPending = true; }

    void UpdateActivityLamp();
    void PlaceLockSwitch();
    // The layout's distances from the loaded form (once for all headers).
    void MeasureLayout();
    static const InstrHeaderLayout& Layout() { return sLayout; }

    bool IsTopInstrument() const { return mTopInstrument; }
    bool IsLoaded() const { return mLoaded; }
    bool IsRefreshPending() const { return mRefreshPending; }
    int32_t LampCountdown() const { return mLampCountdown; }
    InstrView* GetView() const { return mpBox; }
    const InstrHeaderMuteSoloGroup& MuteSolo() const { return *mMuteSolo; }
    const InstrHeaderSnapshotGroup& Snapshots() const { return *mSnapshots; }
    const InstrHeaderVoicesGroup& VoicesGroup() const { return *mVoices; }
    const InstrHeaderViewGroup& Views() const { return *mViews; }
    // The header colour: the instrument's panel back colour; opaque red without a box.
    uint32_t HeaderColour() const;

private:
    TSModul* Module() const;
    TInstr* Instrument() const;
    bool IsEnsembleLocked() const;
    void SelectModule();
    void LayoutForWidth(int32_t width);
    void RefreshSnapshotGroup();
    int OnInstrumentNotified();
    void ConnectInstrument();
    void DisconnectInstrument();

    static InstrHeaderLayout sLayout;

    bool mTopInstrument = false;
    InstrView* mpBox = nullptr;
    QX::KGL::LabelControl* mpBackground = nullptr;
    QX::KGL::LabelControl* mpName = nullptr;
    QX::KGL::SwitchControl* mpLock = nullptr;
    std::unique_ptr<InstrHeaderMuteSoloGroup> mMuteSolo;
    QX::KGL::SwitchControl* mpLamp = nullptr;
    QX::KGL::ValueEditControl* mpChannel = nullptr;
    std::unique_ptr<InstrHeaderSnapshotGroup> mSnapshots;
    std::unique_ptr<InstrHeaderVoicesGroup> mVoices;
    std::unique_ptr<InstrHeaderViewGroup> mViews;
    int32_t mLampCountdown = 0;
    bool mRefreshPending = false;
    // Whether the layout leaves room for the name, the lamp and the channel edit.
    bool mNameFits = true;
    bool mLampFits = true;
    bool mChannelFits = true;
    bool mLoaded = false;
    // The instrument the receiver slot is connected to (null: none).
    TInstr* mpConnected = nullptr;
    uint32_t mSeenActivity = 0;
};

// Enters "InstrHeaderForm" in the form library's types (the program's start); again changes
// nothing.
void RegisterInstrHeaderForm();
