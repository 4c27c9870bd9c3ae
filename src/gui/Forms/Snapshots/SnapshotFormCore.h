// The content of the snapshot window (form 96): the snapshots of one instrument's current bank in
// a list of 128 rows, the store switches with their in-place name edit, the bank menu and name,
// the morph ends, position and time, randomize, and the instrument menu. The form that hosts it
// (the program's snapshot tool window) hands it its loaded controls, its size changes, its events
// and its control notifications; the refreshes come as SnapshotRefreshMask bits.
#pragma once

#include "Events_UIA.h"
#include "Form_KGL.h"
#include "ListControl_KGL.h"
#include "SnapshotWindowCommands.h"
#include "TShared.h"
#include "TStr.h"

#include <cstdint>
#include <string>
#include <vector>

class TEnsemble;
class TInstr;
class TSModul;
class TTessorn;

namespace QX::KGL {
class ButtonMenuControl;
class SelectorControl;
class SwitchControl;
class TextEditControl;
class ValueEditControl;
} // namespace QX::KGL

// The parts of the snapshot window a refresh rebuilds (-1 all).
enum SnapshotRefreshMask : int32_t {
    kRefreshInstrumentMenu = 1,
    kRefreshInstrument = 2,
    kRefreshInstrumentCaption = 4,
    kRefreshBanks = 8,
    kRefreshSnapshots = 16,
    kRefreshBankGroup = 32,
    kRefreshRandomAmount = 64,
    kRefreshMorphTime = 128,
    kRefreshMorphEnds = 256,
    kRefreshJumpSwitches = 512,
    kRefreshCurrentSnapshot = 1024,
    kRefreshMorphPosition = 2048,
    kRefreshAll = -1,
};

// How a pending store writes the panel: after the used slots, into the row, or inserted there.
enum SnapshotStoreMode : int32_t {
    kStoreAppend = 0,
    kStoreOverwrite = 1,
    kStoreInsert = 2,
    kStoreNone = 3,
};

class SnapshotFormCore : public QX::KGL::ControlListener, public TNotified, public SnapshotInstrumentView {
public:
    static constexpr int32_t kFormId = 96;
    static constexpr int32_t kRows = 128;
    enum ControlId : int32_t {
        kList = 1,
        kAppend = 2,
        kDefault = 3,
        kOverwrite = 4,
        kInsert = 5,
        kDelete = 6,
        kUnused = 8,
        kLink = 10,
        kRandomize = 12,
        kSelectA = 13,
        kCompare = 14,
        kJumpA = 16,
        kJumpB = 17,
        kMorphA = 18,
        kMorphB = 19,
        kMorphSelector = 21,
        kRandomAmount = 22,
        kRandomMerge = 26,
        kBankMenu = 28,
        kBankName = 30,
        kMorphTime = 37,
        kInstrumentMenu = 39,
        kSelectB = 44,
    };
    // Key codes of the form library: delete, step back and forward.
    static constexpr int32_t kKeyDelete = 21;
    static constexpr int32_t kKeyPrevious = 129;
    static constexpr int32_t kKeyNext = 130;

    // The controller may be null (a test's own ensemble, SetEnsemble).
    SnapshotFormCore(TTessorn* controller, QX::KGL::Form& form);
    ~SnapshotFormCore() override;
    SnapshotFormCore(const SnapshotFormCore&) = delete;
    SnapshotFormCore& operator=(const SnapshotFormCore&) = delete;

    // The controls of the loaded form: taken once, set up and listened to; then the controller's
    // current instrument is shown.
    void OnLoad();
    bool IsLoaded() const { return mpList != nullptr; }
    // Stops listening to the instrument and forgets it.
    void Detach();
    // Lays the list out after a size change (the form has its new size already).
    void HandleSizeChange();
    // The form's events before the form library sees them (timer refresh, the step keys, a commit
    // of a pending store): true when handled.
    bool HandleEventBefore(int code, void* record);
    // An event the form library left unhandled: the delete key acts as the Delete switch.
    bool HandleUnhandledEvent(int code, void* record);

    void ShowInstrument(TInstr* instrument) override;
    TInstr* GetShownInstrument() const override { return mpInstrument; }
    void Update(int32_t mask);
    // ORs bits into the refresh the next timer event carries out.
    void MarkDirty(int32_t bits) { mDeferredMask |= bits; }
    int32_t GetDeferredMask() const { return mDeferredMask; }
    void ClearDisplay();
    void SyncListSelection();
    TInstr* FindFirstInstrument() const;
    bool IsInstrumentAlive(const TInstr* instrument) const;
    // The shown instrument's notifier.
    int OnInstrumentChanged();

    bool controlChanged(int32_t controlId, int32_t code, void* data) override;
    bool OnControlEvent(int32_t controlId, int32_t code, void* data);
    bool OnListEvent(int32_t code, void* data);
    void FinishStore(bool commit);
    void OnColumnResized(int32_t column);

    // The ensemble shown in place of the controller's (a test's own; null: the controller's).
    void SetEnsemble(TEnsemble* ensemble) { mpEnsemble = ensemble; }
    TEnsemble* Ensemble() const;
    // The link flag: the controller's, or the form's own without a controller.
    bool IsLinked() const;
    void SetLinked(bool linked);

    SnapshotStoreMode GetStoreMode() const { return mStoreMode; }
    bool IsStorePending() const { return mStorePending; }
    int32_t GetNameColumnWidth() const { return mNameColumnWidth; }
    void SetNameColumnWidth(int32_t width) { mNameColumnWidth = width; }
    QX::KGL::ListControl* GetList() const { return mpList; }
    // The label of a bank in the bank menu: its name, with "%d: " before it with several banks.
    static std::string BankLabel(const TInstr& instrument, int32_t row);

private:
    void StartStore(SnapshotStoreMode mode);
    void CancelEdit();
    void SetStoreSwitchesOff();
    void SelectAlone(int32_t row);
    void OpenNameEdit(int32_t row);
    void OnEditorEnded(int32_t code, const void* event);
    void EndListEditByEditor();
    void SetName(int32_t row, const std::string& text);
    std::string NameCell(int32_t row) const;
    void ShowRowsOfBank(int32_t row);
    void EnsureRows();
    int32_t SelectedSlot() const;
    // The first selected row, -1 when none is (the list answers none itself with several allowed).
    int32_t SelectedRow() const;
    int32_t SelectedCount() const;
    void PickMorphEnd(bool endA, int32_t slot);
    void ChooseBankItem(int32_t value);
    void DeleteSelected();
    void StepRecall(int32_t keyCode);
    void Modified(bool changed);
    void FillInstrumentMenu();
    void FillBankGroup();
    void RefreshMorphLabels();
    void SetSwitch(QX::KGL::SwitchControl* control, bool on);
    QX::KGL::SwitchControl* Switch(int32_t id) const;

    TTessorn* mpController;
    QX::KGL::Form& mForm;
    TEnsemble* mpEnsemble = nullptr;
    TInstr* mpInstrument = nullptr;
    bool mOwnLink = true;
    QX::KGL::ListControl* mpList = nullptr;
    QX::KGL::ButtonMenuControl* mpInstrumentMenu = nullptr;
    QX::KGL::ButtonMenuControl* mpBankMenu = nullptr;
    QX::KGL::TextEditControl* mpBankName = nullptr;
    QX::KGL::TextEditControl* mpMorphA = nullptr;
    QX::KGL::TextEditControl* mpMorphB = nullptr;
    QX::KGL::SelectorControl* mpMorphSelector = nullptr;
    QX::KGL::ValueEditControl* mpRandomAmount = nullptr;
    QX::KGL::ValueEditControl* mpMorphTime = nullptr;
    int32_t mUpdateLock = 0;
    bool mFirstUpdateDone = false;
    bool mMorphPickDone = false;
    bool mStorePending = false;
    bool mSubscribed = false;
    int32_t mNameColumnWidth = 152;
    TStr mPendingName;
    int32_t mEditRow = 0;
    SnapshotStoreMode mStoreMode = kStoreNone;
    int32_t mDeferredMask = 0;
    // The list's cell editor, listened to: the key that ended its edit, until the list ends the
    // cell edit with it (on the next timer event at the latest).
    QX::KGL::TextEditControl* mpEditor = nullptr;
    bool mEditorEnded = false;
    int32_t mEditorEndCode = 0;
    QX::UIA::KeyEvent mEditorEndKey{};
    QX::UIA::CharEvent mEditorEndChar{};
};
