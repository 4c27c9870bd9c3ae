// The panel-control data holders: the object a module owns when its type has a panel control. A
// holder keeps the control's two view records (panel A's, then panel B's) and, for some kinds,
// data of its own (an instrument's screen-set placements, a list's entries, a receive's sends).
// The module record stores it as one holder record: the holder version, the view count 2, the two
// view records and the holder's tail.
#pragma once

#include "CtrlViewData.h"
#include "TStr.h"
#include "WndProperty.h"

#include <cstdint>
#include <vector>

class IBmp;
class TInOut;
class TSModul;

class ICtrlData {
public:
    // Views a holder has (and a record may announce).
    static constexpr int32_t kNumViews = 2;

    explicit ICtrlData(TSModul* module) : mpModule(module) {}
    ICtrlData(const ICtrlData&) = delete;
    ICtrlData& operator=(const ICtrlData&) = delete;
    virtual ~ICtrlData() = default;

    // Panel B's record for 2, panel A's for any other value.
    virtual CtrlViewData* GetData(int32_t panel) = 0;
    virtual const CtrlViewData* GetData(int32_t panel) const = 0;
    // Passes the request to the holder of the module's parent, so that it reaches the nearest
    // enclosing instrument, which opens its panel window; nothing without a parent.
    virtual void OpenPanelWindow(int32_t panel, int32_t slot);
    // The panel-window operations of an instrument; nothing for the holders of other kinds.
    virtual void ApplyScreenSet(int32_t slot, bool flag) { (void)slot, (void)flag; }
    virtual void UpdateWindowTitle() {}
    virtual void ClosePanelWindow() {}
    virtual void BringPanelWindowToTop() {}
    // Creates the control's views on both panels (record A's, then B's).
    virtual void ShowBoth();
    // Runs the operation on every view of record A, then of record B; the last answer, 0 without
    // views.
    virtual int32_t ForEachView(CtrlViewOp operation, int32_t argument);
    // `version` is the module record's version. A record announcing more views than the holder
    // has, or cut short, is refused (message 20003).
    virtual TInOut& Read(TInOut& in, int32_t version);
    virtual TInOut& Write(TInOut& out) const;
    // The holder version written first.
    virtual int32_t GetFormatVersion() const { return 1; }

    // Removes the control's views on both panels (record A's, then B's).
    void HideBoth();
    // Copies an instrument's or macro's panel layout from panel `from` to panel `to` (bit 31 of
    // both ignored): every child's record that is not an instrument's, recursing into macros. As
    // one undo step "Copy '<name>' Panel 'A->B" (or "B->A") when undoable; a failure inside rolls
    // the step back and answers false. The same panel changes nothing; the ensemble's top
    // structure answers true, other kinds false. (CtrlDataCommands.cpp)
    bool CopyBetweenPanels(int32_t from, int32_t to, bool undoable);

    TSModul* mpModule;
    // The holder version read (0 until a holder record is read).
    int32_t mStoredVersion = 0;

protected:
    // The holder's own fields after the two view records.
    virtual void ReadTail(TInOut& in, int32_t version) { (void)in, (void)version; }
    virtual void WriteTail(TInOut& out) const { (void)out; }
};

// The holder of a view class T: the module and two records of T, panel A's and panel B's.
template <class T> class CtrlData : public ICtrlData {
public:
    explicit CtrlData(TSModul* module) : ICtrlData(module) {
        for (int i = 0; i < kNumViews; ++i) {
            mViews[i].mpHolder = this;
            mViews[i].Init(module, i + 1);
        }
    }
    // The views of both records go before the records.
    ~CtrlData() override { HideBoth(); }
    T* GetData(int32_t panel) override { return &mViews[panel == 2 ? 1 : 0]; }
    const T* GetData(int32_t panel) const override { return &mViews[panel == 2 ? 1 : 0]; }

private:
    T mViews[kNumViews];
};

// The XY display's holder; its record is that of its instance.
class XYData : public CtrlData<XYViewData> {
public:
    using CtrlData<XYViewData>::CtrlData;
};

// A macro's holder: its panel picture, the picture option and a truth value.
class MacroData : public CtrlData<MacroViewData> {
public:
    using CtrlData<MacroViewData>::CtrlData;
    // Leaves the picture.
    ~MacroData() override;
    int32_t GetFormatVersion() const override { return 2; }

    // Takes the picture (none clears it): a different one is held in place of the old one, which
    // the holder leaves. The views of both records redraw whole in every case.
    void SetPicture(IBmp* picture);
    IBmp* GetPicture() const { return mpPicture; }
    // While a picture is shown, whether it stands in place of the frame lines and the header bar.
    bool PictureReplacesFrame() const { return mTruth; }
    // Whether the panel picture includes the frame (the same flag): a change redraws the views of
    // both records.
    bool IncludesFrame() const { return mTruth; }
    void SetIncludesFrame(bool includes);
    // The panel picture as the picture commands set it (SetPicture), and its frame index: a changed
    // index redraws the views of both records.
    void SetPanelPicture(IBmp* picture) { SetPicture(picture); }
    void SetPanelPictureIndex(int32_t index);

    // The macro's panel picture, held through the panel picture manager as the module's.
    IBmp* mpPicture = nullptr;
    int32_t mPictureOption = 0;
    bool mTruth = true;

protected:
    void ReadTail(TInOut& in, int32_t version) override;
    void WriteTail(TInOut& out) const override;
};

// An instrument's holder (also of the ensemble's top structure): the panel picture option, the
// placements of its panel window and boxes in 4 display sets of 9 screen-set slots, and its place
// in the ensemble panel's layout.
class InstrData : public CtrlData<InstrViewData> {
public:
    static constexpr int32_t kNumSets = 4;
    static constexpr int32_t kSlotsPerSet = 9;
    // The file job of loading a whole ensemble.
    static constexpr int32_t kJobLoadEnsemble = 1;

    using CtrlData<InstrViewData>::CtrlData;
    int32_t GetFormatVersion() const override { return 3; }

    // Where controls inserted into the instrument's boxes are placed, in both records.
    void SetInsertPoint(const TPoint& point);

    // The instrument's panel window (the ensemble panel for the top structure), through the
    // program's module windows; nothing without them. Opening an open window brings it to the top;
    // otherwise a stored placement of the slot becomes slot 0's (with its panel codes) first.
    void OpenPanelWindow(int32_t panel, int32_t slot) override;
    // The open window is titled with the module's name followed by " - Panel".
    void UpdateWindowTitle() override;
    void ClosePanelWindow() override;
    void BringPanelWindowToTop() override;
    // Stores the window's placement (an open one's, else slot 0's or the defaults) into the slot
    // of the current display set and marks it stored; an instrument adds the panel its own box
    // shows, the top structure has every instrument below it store its ensemble box (panel,
    // position, layout place and the ensemble's automatic layout flag).
    void StoreScreenSet(int32_t slot);
    // The reverse of StoreScreenSet for the slot, then the open window takes the stored placement
    // (flag passed on).
    void ApplyScreenSet(int32_t slot, bool flag) override;
    // The slot's placement in the display set in use; null for a slot out of range.
    PanelProperty* Property(int32_t slot);
    // The frame index of the instrument's panel picture: a changed index redraws the views of both
    // records.
    void SetPanelPictureIndex(int32_t index);

    int32_t mPictureOption = 0;
    PanelProperty mProperties[kNumSets][kSlotsPerSet];
    int32_t mColumn = -1;
    int32_t mRow = -1;
    // The file job of the read in progress, set by the reader of the file: while a whole
    // ensemble is loaded (kJobLoadEnsemble) the first slot of each set takes the boxes' panels
    // and places; otherwise the read placements are not marked stored.
    int32_t mFileJob = 0;

protected:
    void ReadTail(TInOut& in, int32_t version) override;
    void WriteTail(TInOut& out) const override;

private:
    void AdoptReadSlot(PanelProperty& property, int32_t slot, int32_t version);
    // A copy of slot 0 with the boxes' panels, position and layout place that the load of the
    // whole ensemble takes over from the records.
    PanelProperty CurrentSlot(const PanelProperty& zero) const;
};

// The holder of the Text and Multi Text modules; a Multi Text keeps a list of texts.
class TextCtrlData : public CtrlData<TextViewData> {
public:
    using CtrlData<TextViewData>::CtrlData;
    int32_t GetFormatVersion() const override { return 2; }

    // Appends an empty text and answers its index.
    int32_t AppendEntry();
    // Inserts an empty text before index i (i may equal the count; nothing beyond).
    void InsertEntry(int32_t i);
    // Out-of-range indices change nothing.
    void SetEntry(int32_t i, const TStr& text);
    void RemoveEntry(int32_t i);
    // An empty text out of range.
    TStr GetEntry(int32_t i) const;
    void Clear() { mTexts.clear(); }

    std::vector<TStr> mTexts;

protected:
    void ReadTail(TInOut& in, int32_t version) override;
    void WriteTail(TInOut& out) const override;

private:
    bool IsMultiText() const;
};

// The List module's holder: its entries, each a label and the value the module outputs.
class ListCtrlData : public CtrlData<ListViewData> {
public:
    struct Entry {
        TStr label;
        float value = 0.0f;
    };

    using CtrlData<ListViewData>::CtrlData;
    int32_t GetFormatVersion() const override { return 2; }

    // Appends an entry; a numbered one is labelled "Entry %d" with its 1-based number and has that
    // number as its value. Answers the new last index.
    int32_t AppendEntry(bool numbered);
    // The entry, or a shared empty entry out of range.
    const Entry& GetEntry(int32_t i) const;
    // 0.0 out of range.
    float GetValue(int32_t i) const;
    // Out-of-range indices change nothing.
    void SetLabel(int32_t i, const TStr& text);
    void SetValue(int32_t i, float value);
    // Inserts before index i (i may equal the count; nothing beyond) an entry labelled
    // "Entry %d" with i + 1 and valued i + 1.
    void InsertEntry(int32_t i);
    void RemoveEntry(int32_t i);
    // Appends numbered entries up to n, or removes entries from the end down to n.
    void SetCount(int32_t n);
    void Clear() { mEntries.clear(); }

    std::vector<Entry> mEntries;

protected:
    void ReadTail(TInOut& in, int32_t version) override;
    void WriteTail(TInOut& out) const override;
};

// The Receive module's holder: the Sends it may listen to, each by its unique name.
class ReceiveTerminalCtrlData : public CtrlData<ReceiveTerminalViewData> {
public:
    // Module records up to this version hold no receive holder.
    static constexpr int32_t kLastVersionWithout = 335;

    struct Entry {
        // 1 when the Send is switched on for this receive.
        int32_t state = 0;
        TStr label;
        // 1 when the Send can feed this receive.
        uint8_t usable = 1;
    };

    using CtrlData<ReceiveTerminalViewData>::CtrlData;
    int32_t GetFormatVersion() const override { return 3; }
    TInOut& Read(TInOut& in, int32_t version) override;

    // Panel-view refresh codes the list changes send.
    static constexpr int32_t kRefreshLayout = static_cast<int32_t>(0x80000000u);
    static constexpr int32_t kRefreshPorts = 0x7FFFFFFF;

    struct Counts {
        // Entries with state 1 that are usable: the switch's positions.
        int32_t shown = 0;
        int32_t total = 0;
    };

    bool Contains(const TStr& label) const;
    // Appends an entry (usable) unless the label is present.
    void AppendEntry(int32_t state, const TStr& label);
    Counts CountUsed() const;
    // The index of the entry with the label; 0 when none has it.
    int32_t IndexOf(const TStr& label) const;
    // 0 out of range.
    int32_t GetState(int32_t i) const;
    // The entry's use word (its state: 1 switched on); 0 out of range.
    int32_t GetUseWord(int32_t i) const { return GetState(i); }
    // An empty label and 0 out of range.
    TStr GetLabel(int32_t i) const;
    uint8_t GetUse(int32_t i) const;
    // Out-of-range indices change nothing.
    void SetLabel(int32_t i, const TStr& label);
    void SetUse(int32_t i, uint8_t usable);
    // Inserts an entry (usable) before index i (i may equal the count) unless the label is present
    // or i is beyond the count.
    void InsertEntry(int32_t i, int32_t state, const TStr& label);
    void RemoveAt(int32_t i);
    void RemoveLabel(const TStr& label);
    void SwapEntries(int32_t i, int32_t j);
    // The label of the k-th shown entry; empty when there are fewer.
    TStr ShownLabel(int32_t k) const;
    // The number of shown entries before entry i when it is shown; -1 otherwise.
    int32_t ShownPosition(int32_t i) const;
    // Switches entry i on or off (when in range and different) and refreshes the module's panel
    // views; in the module's own list the module then corrects its selected position
    // (TSModul::CorrectSelection) and that of its snapshots, so that they keep their Sends. Answers
    // the shown position the entry took or left, -1 when nothing changed.
    int32_t SetState(int32_t i, int32_t state);
    // A switch position p among shown entries (position shown selects the first entry, 1 the last,
    // 0 none) after an entry was inserted at or removed from the shown position: the position of
    // the same entry; 0 when the selected entry itself was removed.
    static int32_t CorrectPosition(int32_t position, int32_t shownBefore, int32_t shownPosition,
                                   bool inserted);
    // Every entry is usable unless its Send (found by name in the module's instrument) carries
    // audio while this receive carries events; a change refreshes the module's panel views.
    void RefreshUsable();
    void Clear() { mEntries.clear(); }

    std::vector<Entry> mEntries;

protected:
    void ReadTail(TInOut& in, int32_t version) override;
    void WriteTail(TInOut& out) const override;
};

// A new holder for the module's panel-control kind (word 5 of its type data); null for kind 0 and
// kinds above 21.
ICtrlData* CreateCtrlData(TSModul* module);
ICtrlData* CreateCtrlDataOfKind(TSModul* module, int32_t kind);
