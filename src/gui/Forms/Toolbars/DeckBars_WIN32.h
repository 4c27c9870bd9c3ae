// The player and recorder bars: two small floating windows over the main window that drive the
// attached ensemble's player deck (form 2, "Player") and recorder deck (form 3, "Recorder"). The
// decks report their state back through the display interfaces; the bars find the current
// ensemble's deck each time, so a new or opened ensemble's decks are taken up on the window's
// next tick. A bar's window is dragged by its background; closing it hides it through the main
// controller's toggle. UI thread only.
#pragma once

#include "ControllerWindows.h"
#include "ToolWindowProperties.h"
#include "WindowMoverForm_KGL.h"

#include "TPlayDeck.h"
#include "TRecordDeck.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

class TAudioIO;
class TTessorn;

namespace QX::KGL {
class ButtonMenuControl;
class LabelControl;
class SwitchControl;
class TextEditControl;
} // namespace QX::KGL

namespace tessorn::gui {

class DeckBarWindow;

// "%02.0f:%04.1f" of whole minutes and the rest; a rest that is not positive shows as 0 when asked.
std::string DeckTimeText(double seconds, bool zeroRestUnlessPositive);

// A switch's value and the colour that shows it (green on, grey off).
void ShowToggleState(QX::KGL::SwitchControl* control, bool on);

// What the two bars share: the window over the main window, the placement record, the screen-set
// operations and the tool-window interface.
class DeckBarForm : public QX::KGL::WindowMoverFormImpl<>,
                    public QX::KGL::ControlListener,
                    public IToolWindow {
public:
    ~DeckBarForm() override;

    // Shows or hides the bar, making its window at the record's position first.
    void Show(bool show) override;
    bool IsShown() const override { return IsOpen(); }
    bool IsOpen() const;
    // Hides, deletes and forgets the window.
    void Close() override;
    QX::UIA::WindowBase* GetWindow() const override;

    // Screen sets: the window's position and visibility into the record (without a window the
    // ensemble's record with visibility 0); the record, when stored, becomes the ensemble's and
    // places and shows or hides the bar. A null record does nothing.
    void StoreProperty(TToolWndProperty* record);
    void ApplyProperty(TToolWndProperty* record);
    void StorePlacement(ScreenSetPlacements::ToolSet& set) override { StoreProperty(&RecordOf(set)); }
    void TakePlacement(const ScreenSetPlacements::ToolSet& set) override;

    int handleEvent(int code, void* record) override;
    void updateAppearance() override;

protected:
    DeckBarForm(TTessorn& controller, int32_t formId, const char* title, const char* settingName);

    // The bar's record of a screen set.
    virtual TToolWndProperty& RecordOf(ScreenSetPlacements::ToolSet& set) const = 0;
    // The controls bound and listened to (the first appearance only).
    virtual void Bind() = 0;
    void ListenTo(std::initializer_list<int32_t> ids);
    // The deck of the attached ensemble taken up (its display set to this bar) and refreshed.
    virtual void FollowDeck() = 0;
    virtual void ToggleThroughController() = 0;
    // After showing or hiding.
    virtual void AfterShow() {}

    TTessorn& mController;
    bool mBound = false;

private:
    // The ensemble's record (the bar's own before any ensemble).
    TToolWndProperty& EnsembleRecord();

    const int32_t mFormId;
    const char* const mTitle;
    TToolWndProperty mOwnRecord;
    DeckBarWindow* mWindow = nullptr;
};

class PlayerboxForm : public DeckBarForm, public IPlayerboxDisplay {
public:
    static constexpr int32_t kFormId = 2;
    enum ControlId : int32_t {
        kLength = 1,
        kPlayed = 2,
        kFileMenu = 10,
        kPlay = 18,
        kStop = 19,
        kPause = 20,
        kLoop = 21,
        kChooseFile = 26,
    };

    explicit PlayerboxForm(TTessorn& controller);
    ~PlayerboxForm() override;

    // From the deck's state: 1 the switches and the played time, 2 the file menu, 4 the file's
    // caption and length. Nothing before the form's first appearance.
    void UpdateDisplay(TPlayDeck& deck, int reason, int index) override;
    bool controlChanged(int32_t controlId, int32_t code, void* data) override;

    TPlayDeck* Deck() const;

private:
    TToolWndProperty& RecordOf(ScreenSetPlacements::ToolSet& set) const override { return set.playerBox; }
    void Bind() override;
    void FollowDeck() override;
    void ToggleThroughController() override;
    void AfterShow() override;

    QX::KGL::ButtonMenuControl* mFileMenu = nullptr;
    QX::KGL::SwitchControl* mPlay = nullptr;
    QX::KGL::SwitchControl* mPause = nullptr;
    QX::KGL::SwitchControl* mStop = nullptr;
    QX::KGL::SwitchControl* mLoop = nullptr;
    QX::KGL::LabelControl* mLength = nullptr;
    QX::KGL::LabelControl* mPlayed = nullptr;
    TPlayDeck* mFollowed = nullptr;
};

class RecorderboxForm : public DeckBarForm, public IRecorderboxDisplay {
public:
    static constexpr int32_t kFormId = 3;
    enum ControlId : int32_t {
        kLength = 1,
        kPosition = 2,
        kFolder = 5,
        kFileName = 7,
        kPlay = 18,
        kStop = 19,
        kPause = 20,
        kRecord = 21,
        kLoop = 22,
        kChooseFile = 26,
        kSettings = 27,
        kNewFile = 28,
    };

    explicit RecorderboxForm(TTessorn& controller);
    ~RecorderboxForm() override;

    bool IsOpen() const override { return DeckBarForm::IsOpen(); }
    // From the deck's state: 1 the switches and the position; 2 (and the first call whatever the
    // reason) the file's folder, name and length. Nothing before the form's first appearance.
    void UpdateDisplay(TRecordDeck& deck, int reason) override;
    bool controlChanged(int32_t controlId, int32_t code, void* data) override;

    TRecordDeck* Deck() const;

private:
    TToolWndProperty& RecordOf(ScreenSetPlacements::ToolSet& set) const override { return set.recorderBox; }
    void Bind() override;
    void FollowDeck() override;
    void ToggleThroughController() override;

    QX::KGL::LabelControl* mFolder = nullptr;
    QX::KGL::TextEditControl* mFileName = nullptr;
    QX::KGL::SwitchControl* mRecord = nullptr;
    QX::KGL::SwitchControl* mPlay = nullptr;
    QX::KGL::SwitchControl* mPause = nullptr;
    QX::KGL::SwitchControl* mStop = nullptr;
    QX::KGL::SwitchControl* mLoop = nullptr;
    QX::KGL::LabelControl* mLength = nullptr;
    QX::KGL::LabelControl* mPosition = nullptr;
    TRecordDeck* mFollowed = nullptr;
    bool mFileShown = false;
};

// The audio controller of the attached ensemble, or null.
TAudioIO* AttachedAudio(const TTessorn& controller);

} // namespace tessorn::gui
