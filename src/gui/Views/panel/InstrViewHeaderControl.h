// InstrViewHeaderControl: the strip at the top of an instrument box that hosts the instrument's
// header form (FRM 7: name, panel lock, mute and solo, MIDI lamp and channel, snapshots, voices,
// views). The form is made by its registered type name "InstrHeaderForm", which the program
// registers at its start; a form of that type answers IInstrHeader, through which the box hands it
// to itself and asks it to refresh. Without the registered type the strip shows the plain form.
// UI thread only.
#pragma once

#include "SubFormControl_KGL.h"

#include <cstdint>

class InstrView;
class TSModul;

namespace QX::KGL {
class Form;
}

// What an instrument box asks of its header form.
class IInstrHeader {
public:
    virtual ~IInstrHeader() = default;
    // The box the header belongs to; set once, before the form is loaded.
    virtual void SetView(InstrView* box) = 0;
    // Shows the instrument's state now.
    virtual void Refresh() = 0;
    // Shows it at the next timer event (the box's view was updated with bit 1 or 256).
    virtual void RequestRefresh() = 0;
};

class InstrViewHeaderControl : public QX::KGL::SubFormControl {
public:
    static constexpr const char* kFormTypeName = "InstrHeaderForm";
    static constexpr int32_t kFormId = 7;
    static constexpr int32_t kControlId = 987654321;
    static constexpr int32_t kHeight = 23;

    // The header of the box (not owned).
    explicit InstrViewHeaderControl(InstrView* box);

    // The box's module.
    TSModul* GetInstrument() const;
    InstrView* GetBox() const { return mpBox; }
    // The hosted form as a header; null while none is made or it is a plain form.
    IInstrHeader* GetHeader() const;
    // Hands the box to a header form before it is loaded.
    QX::KGL::Form* createHostedForm() override;
    // The hosted form takes the strip's width whatever its design width.
    void attach(QX::KGL::Form* form) override;

private:
    InstrView* mpBox;
};
