// TEnsemble: the ensemble document. This is the beginning of the class: the members that the
// module model uses so far (module numbering, the top structure, the update owner, the deferred
// release of instruments, the multi-source records of old files and the main controller). The
// document's files, undo manager, clipboard, heap and lists join it with the ensemble itself.
#pragma once

#include "TInPort.h"

#include <cstdint>
#include <memory>
#include <vector>

class TInstr;
class TSModul;
class TTessorn;

// An input of an old file that listed several sources, resolved after loading.
struct TMultiSourceRecord {
    TInPort* port = nullptr;
    std::vector<TSourceIndex> sources;
};

class TEnsemble {
public:
    TEnsemble();
    TEnsemble(const TEnsemble&) = delete;
    TEnsemble& operator=(const TEnsemble&) = delete;
    // Releases the objects still waiting for release.
    virtual ~TEnsemble();

    // The module counter; with advance it then grows by one.
    int32_t NextModuleNumber(bool advance);
    // 1 while an undo or redo runs.
    int32_t IsUndoRunning() const { return mUndoRunning; }

    // Deferred release: instrument objects are freed after the next processing update, when the
    // audio thread no longer uses them.
    void AddPendingInstrument(TInstr* instrument);
    void ReleasePendingObjects();
    std::size_t CountPendingInstruments() const { return mPendingInstruments.size(); }

    // Multi-source records of old files.
    void AddMultiSource(TInPort* port, std::vector<TSourceIndex> sources);
    // Drops the records of a port that goes away.
    void ForgetMultiSource(const TInPort* port);
    const std::vector<TMultiSourceRecord>& GetMultiSources() const { return mMultiSources; }

    TSModul* mpTopModule = nullptr;
    // The module that holds the structure update; null while nobody does.
    TSModul* mpUpdateOwner = nullptr;
    // The main controller; null without one (then nothing is passed on to devices).
    TTessorn* mpTessorn = nullptr;
    int32_t mUndoRunning = 0;

private:
    int32_t mModuleCounter = 0;
    std::vector<std::unique_ptr<TInstr>> mPendingInstruments;
    std::vector<TMultiSourceRecord> mMultiSources;
};
