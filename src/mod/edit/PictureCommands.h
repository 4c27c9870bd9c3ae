// The undoable commands that change a picture of a module, or the frame of the picture it shows,
// and the structure-icon commands of instruments and macros built on them. While a command is in
// the history it counts the module as a client of the old and the new picture, so that undo and
// redo always find both in the picture manager.
#pragma once

#include "BaseCommand.h"
#include "TArea.h"

#include <cstdint>
#include <string>

class IBmp;
class TSModul;

class SetPictureCmd : public BaseCommand {
public:
    // A picture command: sets the picture (none allowed).
    SetPictureCmd(TSModul* owner, IBmp* picture, const std::string& name);
    // An index command: sets the frame index of the picture shown.
    SetPictureCmd(TSModul* owner, int32_t index, const std::string& name);

    // Picture command: the new picture, and index 0 when the index is not below the new picture's
    // frame count (compared without sign, so -1 always becomes 0). Index command: the new index.
    void Do() override;
    // The old picture (picture command) and the old index.
    void Undo() override;
    // Notes the owner's picture as the old one; the owner becomes a client of the old and the new
    // picture for as long as the command lives.
    void OnRecord() override;
    void OnDiscard() override;

protected:
    virtual IBmp* GetPicture() const = 0;
    virtual void SetPicture(IBmp* picture) = 0;
    virtual int32_t GetIndex() const = 0;
    virtual void SetIndex(int32_t index) = 0;

    TSModul* mpOwner;

private:
    bool mIsPicture;
    IBmp* mpOldPicture = nullptr;
    IBmp* mpNewPicture = nullptr;
    int32_t mNewIndex;
    int32_t mOldIndex = -1;
};

// The structure icon of an instrument or macro: its picture and the frame index kept in its
// structure-view data. The structure view is redrawn after each change.
class SetStructBmpCmd : public SetPictureCmd {
public:
    using SetPictureCmd::SetPictureCmd;

    void Do() override;
    void Undo() override;

protected:
    IBmp* GetPicture() const override;
    // The module counts as a client of the icon it shows: it leaves the old icon and joins the new
    // one, as a module whose record carried the icon does.
    void SetPicture(IBmp* picture) override;
    // -1 for a module whose view data are not a structure's; a structure without view data yet
    // gets them at its first index change.
    int32_t GetIndex() const override;
    void SetIndex(int32_t index) override;
};

// The picture of a Picture or Multi Picture control and the frame a Picture shows, kept in the
// module's picture record. A new picture resizes both panel records to its frames; undo gives them
// back the sizes they had before, whatever the picture did to them.
class SetBitmapBmpCmd : public SetPictureCmd {
public:
    // "Set Picture"
    SetBitmapBmpCmd(TSModul* module, IBmp* picture);
    // "Set Picture Index"
    SetBitmapBmpCmd(TSModul* module, int32_t index);

    void Do() override;
    void Undo() override;

protected:
    // The accessors answer nothing (null, -1) and change nothing for a module without a record.
    IBmp* GetPicture() const override;
    void SetPicture(IBmp* picture) override;
    int32_t GetIndex() const override;
    void SetIndex(int32_t index) override;

private:
    // The control sizes of the panel-A and panel-B records before Do.
    TPoint mOldSizes[2];
};

// The panel picture of an instrument (also of the ensemble's top structure) and the picture option
// its holder keeps. The instrument's panel views redraw after each change.
class SetInstrPanelBmpCmd : public SetPictureCmd {
public:
    // "Set Instrument Panel Picture"
    SetInstrPanelBmpCmd(TSModul* instrument, IBmp* picture);
    // "Set Instrument Panel Picture Index"
    SetInstrPanelBmpCmd(TSModul* instrument, int32_t index);

protected:
    // The accessors answer nothing (null, -1) and change nothing for a module without an
    // instrument or without an instrument's holder.
    IBmp* GetPicture() const override;
    void SetPicture(IBmp* picture) override;
    int32_t GetIndex() const override;
    void SetIndex(int32_t index) override;
};

// The panel picture of a macro and the picture option its holder keeps.
class SetMacroPanelBmpCmd : public SetPictureCmd {
public:
    // "Set Macro Panel Picture"
    SetMacroPanelBmpCmd(TSModul* macro, IBmp* picture);
    // "Set Macro Panel Picture Index"
    SetMacroPanelBmpCmd(TSModul* macro, int32_t index);

protected:
    // The accessors answer nothing (null, -1) and change nothing for a module without a macro's
    // holder.
    IBmp* GetPicture() const override;
    void SetPicture(IBmp* picture) override;
    int32_t GetIndex() const override;
    void SetIndex(int32_t index) override;
};

class SetInstrStructBmpCmd : public SetStructBmpCmd {
public:
    // "Set Instrument Structure Icon"
    SetInstrStructBmpCmd(TSModul* instrument, IBmp* picture);
    // "Set Instrument Structure Icon Index"
    SetInstrStructBmpCmd(TSModul* instrument, int32_t index);
};

class SetMacroStructBmpCmd : public SetStructBmpCmd {
public:
    // "Set Macro Structure Icon"
    SetMacroStructBmpCmd(TSModul* macro, IBmp* picture);
    // "Set Macro Structure Icon Index"
    SetMacroStructBmpCmd(TSModul* macro, int32_t index);
};
