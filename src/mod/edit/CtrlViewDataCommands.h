// The undoable edits of a module's panel-control records (CtrlViewData): an integer or on/off
// property through a getter and a setter, the control size ("Set Size"), the default size of a size
// class ("Set Default Size") and whether the control is shown. Each acts on the records of a panel
// mask (bit 0 panel A, bit 1 panel B) of the module's holder and asks for the properties window to
// be reloaded. A module without a holder is left as it is.
#pragma once

#include "BaseCommand.h"
#include "TArea.h"
#include "ViewCommands.h"

#include <cstdint>
#include <functional>
#include <string>

class CtrlViewData;
class TSModul;

// The panel mask bits.
namespace CtrlPanelMask {
constexpr int32_t A = 1;
constexpr int32_t B = 2;
constexpr int32_t Both = A | B;
} // namespace CtrlPanelMask

// Sets a property of the records of the panel mask (an integer or an on/off one) through a getter
// and a setter; undo gives each record its value back.
template <class T> class CtrlViewDataValueCmd : public BaseCommand {
public:
    using Getter = std::function<T(const CtrlViewData&)>;
    using Setter = std::function<void(CtrlViewData&, T)>;

    CtrlViewDataValueCmd(TSModul* module, int32_t panelMask, T value, const std::string& name, Getter getter,
                         Setter setter);
    void Do() override;
    void Undo() override;

private:
    TSModul* mpModule;
    int32_t mPanelMask;
    T mOld[2] = {T{}, T{}};
    T mNew;
    Getter mGetter;
    Setter mSetter;
};

extern template class CtrlViewDataValueCmd<int32_t>;
extern template class CtrlViewDataValueCmd<bool>;

// An integer property of the records.
class CtrlViewDataCmd : public CtrlViewDataValueCmd<int32_t> {
public:
    using CtrlViewDataValueCmd<int32_t>::CtrlViewDataValueCmd;
};

// An on/off property of the records.
class CtrlViewDataBoolCmd : public CtrlViewDataValueCmd<bool> {
public:
    using CtrlViewDataValueCmd<bool>::CtrlViewDataValueCmd;
};

// "Set Size": the width (which nonzero) or the height of the control size.
class CtrlViewDataCtrlSizeCmd : public BaseCommand {
public:
    CtrlViewDataCtrlSizeCmd(TSModul* module, int32_t panelMask, int32_t value, int32_t which);
    void Do() override;
    void Undo() override;

private:
    TSModul* mpModule;
    int32_t mPanelMask;
    TPoint mOld[2];
    int32_t mNew;
    int32_t mWhich;
};

// "Set Default Size": the kind's default control size of the size class (0, 2 or 4).
class CtrlViewDataDefaultSizeCmd : public BaseCommand {
public:
    CtrlViewDataDefaultSizeCmd(TSModul* module, int32_t panelMask, int32_t sizeClass);
    void OnRecord() override;
    void Do() override;
    void Undo() override;

private:
    TSModul* mpModule;
    int32_t mPanelMask;
    TPoint mOld[2];
    int32_t mSizeClass;
};

// Shows or hides the control on the panels of the mask. A hidden control's position counts from
// the top-left corner of the other controls of its panel (GetPanelContentBounds), a shown one's
// from the panel's: the command converts it, through one move per panel made at construction.
class CtrlViewDataVisibleCmd : public BaseCommand {
public:
    CtrlViewDataVisibleCmd(TSModul* module, int32_t panelMask, bool visible, const std::string& name);
    void Do() override;
    void Undo() override;

    // The move of the panel (1 A, 2 B): an entry for the module when its visibility changes.
    const ModulMoveCommand& GetPanelMove(int32_t panel) const { return mMoves[panel == 2 ? 1 : 0]; }

private:
    // The record of the panel to the move's target (true) or start.
    void Place(int32_t index, bool toTarget);

    TSModul* mpModule;
    int32_t mPanelMask;
    bool mOld[2] = {false, false};
    bool mNew;
    ModulMoveCommand mMoves[2];
};

// "Set Number of Lamps": the number of segments of a meter's records of the panel mask, kept
// within 1 to 1024; undo gives each record of the mask its old number.
class MeterViewDataCtrlSizeCmd : public BaseCommand {
public:
    MeterViewDataCtrlSizeCmd(TSModul* module, int32_t panelMask, int32_t segments);
    void Do() override;
    void Undo() override;

private:
    TSModul* mpModule;
    int32_t mPanelMask;
    int32_t mNew;
    int32_t mOld[2] = {1, 1};
};

// "Set On Color" (on) or "Set Off Color": the colour of the two-colour lamp's records of the panel
// mask. The records then take their scheme's colours again, so only a custom lamp keeps it.
class LampBiViewDataChooseColorCmd : public BaseCommand {
public:
    LampBiViewDataChooseColorCmd(TSModul* module, int32_t panelMask, uint32_t colour, bool on);
    void Do() override;
    void Undo() override;

private:
    void Apply(const uint32_t* colours);

    TSModul* mpModule;
    int32_t mPanelMask;
    uint32_t mNew;
    bool mOn;
    uint32_t mOld[2] = {0, 0};
};

// "Set Color": the colour scheme (style bits) of the two-colour lamp's records of the panel mask;
// undo brings back the old scheme and, for a custom one, its colours.
class LampBiViewDataChooseDesignColorCmd : public BaseCommand {
public:
    LampBiViewDataChooseDesignColorCmd(TSModul* module, int32_t panelMask, int32_t scheme);
    void Do() override;
    void Undo() override;

private:
    TSModul* mpModule;
    int32_t mPanelMask;
    int32_t mScheme;
    int32_t mOldScheme[2] = {0, 0};
    uint32_t mOldOn[2] = {0, 0};
    uint32_t mOldOff[2] = {0, 0};
};

// "One Toggle Button": the one-toggle bit (16) of a Switch's or a List's records of the panel mask;
// undo gives each record of the mask its own bit back. A record that has the bit already is left
// alone.
class OneToggleButtonCmd : public BaseCommand {
public:
    static constexpr int32_t kOneToggleBit = 0x10;

    OneToggleButtonCmd(TSModul* module, int32_t panelMask, bool on);
    void Do() override;
    void Undo() override;

private:
    void Apply(int32_t index, bool on);

    TSModul* mpModule;
    int32_t mPanelMask;
    bool mOld[2] = {false, false};
    bool mNew;
};

// The Switch's and the List's own kinds of the step.
class SwitchOneToggleCmd : public OneToggleButtonCmd {
public:
    using OneToggleButtonCmd::OneToggleButtonCmd;
};
class ListOneToggleCmd : public OneToggleButtonCmd {
public:
    using OneToggleButtonCmd::OneToggleButtonCmd;
};
