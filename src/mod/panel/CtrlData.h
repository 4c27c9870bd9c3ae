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

class SharedBmp;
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
    // `version` is the module record's version. A record announcing more views than the holder
    // has, or cut short, is refused (message 20003).
    virtual TInOut& Read(TInOut& in, int32_t version);
    virtual TInOut& Write(TInOut& out) const;
    // The holder version written first.
    virtual int32_t GetFormatVersion() const { return 1; }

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
    int32_t GetFormatVersion() const override { return 2; }

    // The macro's panel picture (held through the panel picture manager); none so far.
    SharedBmp* mpPicture = nullptr;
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
};

// The holder of the Text and Multi Text modules; a Multi Text keeps a list of texts.
class TextCtrlData : public CtrlData<TextViewData> {
public:
    using CtrlData<TextViewData>::CtrlData;
    int32_t GetFormatVersion() const override { return 2; }

    // Appends an empty text and answers its index.
    int32_t AppendEntry();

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

    bool Contains(const TStr& label) const;
    // Appends an entry (usable) unless the label is present.
    void AppendEntry(int32_t state, const TStr& label);

    std::vector<Entry> mEntries;

protected:
    void ReadTail(TInOut& in, int32_t version) override;
    void WriteTail(TInOut& out) const override;
};

// A new holder for the module's panel-control kind (word 5 of its type data); null for kind 0 and
// kinds above 21.
ICtrlData* CreateCtrlData(TSModul* module);
ICtrlData* CreateCtrlDataOfKind(TSModul* module, int32_t kind);
