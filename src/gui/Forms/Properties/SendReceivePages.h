// The send/receive pages of an instrument (form 110), of the ensemble's top module (form 143) and
// of an XY control (form 133).
//
// The instrument and ensemble pages set how the instrument talks MIDI: its input and output port
// (one, every port, none), whether input and output are active, its channels and its morph
// controller; the instrument page adds the note range and shift, the sustain and hold controllers,
// two menus that switch a MIDI option on or off for the instrument and every one of its controls,
// and its automation ids; the ensemble page adds the external MIDI clock. Both have a connections
// section: the links of the instrument's value source ("To", "From", "self"), its OSC targets and
// sources, a menu that links another instrument (or the instrument itself) or an OSC source to it,
// a menu of OSC targets, the delete button and the path of the selected rows' other modules.
//
// The XY page sets the control's MIDI options and its two controller numbers, lists the links of
// both value sources and starts and completes connection learning for X and for Y.
//
// Every change is one undoable command or one named group on the ensemble's undo manager, except
// the external-sync switch. UI thread only.
#pragma once

#include "PrpHandWiredForm.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class OscPort;
class TEnsCom;
class TInstr;
class TOSCPortManager;
class TSrcVar;

// One link of a value source as the pages list it: the leader, the follower and the row's label.
struct ConnectionRecord {
    TSrcVar* from;
    TSrcVar* to;
    std::string label;
};

// The part the instrument and ensemble pages share: MIDI switches, device menus, the morph switch
// and the connections section.
class PrpSendReceiveMidiForm : public PrpHandWiredForm {
public:
    static constexpr int32_t kMidiIn = 4, kMidiOut = 3, kInputMenu = 22, kOutputMenu = 44;
    static constexpr int32_t kSourceMenu = 23, kTargetMenu = 28, kList = 56, kDelete = 55, kPath = 58;
    // Row data of the OSC rows (a link's row holds its place in the record list plus one).
    static constexpr intptr_t kOscTargetRow = -1;
    static constexpr intptr_t kOscSourceRow = -2;
    // The value of the source menu's OSC entries.
    static constexpr intptr_t kOscSourceEntry = -1;
    // The value of the device menus' "Select All".
    static constexpr intptr_t kAllPorts = -1;

    void OnLoad() override;
    void RefreshAll() override;
    bool onControlEvent(int32_t controlId, int32_t code, void* data) override;
    // The path label for a change of the list's selection (event 100105); other events: false.
    bool OnConnectionSelected(int32_t code, const void* data);

    const std::vector<ConnectionRecord>& GetRecords() const { return mRecords; }

protected:
    PrpSendReceiveMidiForm(int32_t morphSwitch, std::initializer_list<int32_t> wiredIds);

    // Whether audio runs, and the names of the enabled MIDI ports by name with their indices: the
    // controller's (tests stand in for it).
    virtual bool AudioRuns() const;
    virtual void PortNames(std::map<std::string, int32_t>& inputs,
                           std::map<std::string, int32_t>& outputs) const;
    // The page's own controls; true when the control was one.
    virtual bool OnOwnControl(int32_t controlId, int32_t state, const void* data) = 0;
    virtual void RefreshOwn() = 0;

    TInstr* Instrument() const;
    TEnsCom* Com() const;
    TOSCPortManager* Ports() const;
    bool OscOpen() const;
    // A controller's on/off switch: on stores the number, off -(number + 1); nothing when it is
    // already so.
    void SwitchController(int32_t state, int32_t current, bool isMorph, bool isSustain);

private:
    void RefreshDevices();
    void FillDeviceMenu(int32_t id, bool active, const std::map<std::string, int32_t>& ports,
                        const char* caption);
    void ChooseDevice(bool input, int32_t entry);
    void RefreshConnections();
    void ChooseSource(int32_t entry);
    void ChooseTarget(int32_t entry);
    void DeleteSelected();

    int32_t mMorphSwitch;
    std::map<std::string, int32_t> mInputPorts;
    std::map<std::string, int32_t> mOutputPorts;
    std::vector<ConnectionRecord> mRecords;
    bool mSelfRow = false;
};

class PrpSendReceiveInstForm : public PrpSendReceiveMidiForm {
public:
    static constexpr int32_t kFormId = 110;
    static constexpr int32_t kAllMenu = 6, kNoneMenu = 9, kSustain = 24, kHold = 27, kMorph = 30;
    static constexpr int32_t kHideName = 29, kIdsMenu = 26, kBaseId = 66, kMaxId = 45, kIdInUse = 62;

    PrpSendReceiveInstForm();
    void OnLoad() override;

protected:
    bool OnOwnControl(int32_t controlId, int32_t state, const void* data) override;
    void RefreshOwn() override;

private:
    InstrValueHandlerLong mReceiveChannel;
    InstrValueHandlerLong mSendChannel;
    InstrValueHandlerLong mNoteShift;
    InstrValueHandlerLong mLowerNote;
    InstrValueHandlerLong mUpperNote;
    InstrValueHandlerLong mHoldControl;
    InstrValueHandlerLong mSustainControl;
    InstrValueHandlerLong mMorphControl;
};

class PrpSendReceiveEnsForm : public PrpSendReceiveMidiForm {
public:
    static constexpr int32_t kFormId = 143;
    static constexpr int32_t kMorph = 7, kExternalSync = 6;

    PrpSendReceiveEnsForm();

protected:
    bool OnOwnControl(int32_t controlId, int32_t state, const void* data) override;
    void RefreshOwn() override;

private:
    InstrValueHandlerLong mReceiveChannel;
    InstrValueHandlerLong mMorphControl;
    InstrValueHandlerLong mSendChannel;
};

class PrpSendReceiveXYForm : public PrpHandWiredForm {
public:
    static constexpr int32_t kFormId = 133;
    static constexpr int32_t kSoftTakeover = 9, kIncremental = 4, kRemoteToMidi = 7, kPanelToMidi = 8;
    static constexpr int32_t kController = 16, kPolyAftertouch = 17, kList = 3;
    static constexpr int32_t kLearnXSender = 25, kLearnXReceiver = 29, kLearnYSender = 42,
                             kLearnYReceiver = 41;
    static constexpr int32_t kDelete = 27, kPath = 34;

    PrpSendReceiveXYForm();

    void OnLoad() override;
    void RefreshAll() override;
    bool onControlEvent(int32_t controlId, int32_t code, void* data) override;

    const std::vector<ConnectionRecord>& GetRecords() const { return mRecords; }

private:
    void Learn(bool second, bool asSender, bool on);

    SubFormEventHandler mReceiveExt;
    SubFormEventHandler mAutomation;
    ValueHandlerLong mNoteX;
    ValueHandlerLong mNoteY;
    std::vector<ConnectionRecord> mRecords;
};
