// TInstr: the instrument of an instrument module or of the ensemble's top module. This is the
// beginning of the class: the members that the module model uses so far (voice count, snapshot
// ids, the send map and the receive list). Snapshots, MIDI and automation join it with the
// ensemble document.
#pragma once

#include "TStr.h"

#include <cstdint>
#include <vector>

class TEnsemble;
class TSModul;

// The send name of a Receive that listens to no Send. The send lookups never find a Send by it,
// and a Send never gets it as its name.
inline constexpr const char* kNoSendName = "Off";

class TInstr {
public:
    TInstr(TEnsemble* ensemble, TSModul* module) : mpEnsemble(ensemble), mpModule(module) {}
    TInstr(const TInstr&) = delete;
    TInstr& operator=(const TInstr&) = delete;
    virtual ~TInstr() = default;

    // The next free snapshot id; with advance it then grows by one.
    int32_t NextSnapshotId(bool advance);
    void SetNextSnapshotId(int32_t id) { mNextSnapshotId = id; }

    // Whether a send name stands for no send: kNoSendName, "None" (the name older lists used) and
    // the empty text.
    static bool IsNoSendName(const TStr& name);

    // Enters the Send into the send map, giving it a unique name when its name is empty, taken or
    // stands for no send; nothing when it is listed.
    void RegisterSend(TSModul* send);
    void UnregisterSend(TSModul* send);
    // Appends the Receive to the receive list unless it is listed; an empty send name becomes
    // kNoSendName.
    void AddSendTerminal(TSModul* receive);
    void RemoveSendTerminal(TSModul* receive);
    // The Send whose name equals the text; none for a name that stands for no send.
    TSModul* FindSendByName(const TStr& name) const;
    // The n-th (from 0) Receive, in list order, whose send name equals the text; none when there
    // are fewer, and none for a name that stands for no send.
    TSModul* FindTerminalByLabel(const TStr& name, int n) const;

    TEnsemble* mpEnsemble;
    TSModul* mpModule;
    int32_t mVoices = 1;
    // 1 while a module tree is read into the instrument.
    int32_t mReading = 0;

private:
    bool IsSendNameTaken(const TStr& name, const TSModul* except) const;

    int32_t mNextSnapshotId = 10000;
    std::vector<TSModul*> mSends;
    std::vector<TSModul*> mReceives;
};
