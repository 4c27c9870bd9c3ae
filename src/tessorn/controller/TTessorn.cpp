#include "TTessorn.h"

#include "ConvertOldEnsemble.h"
#include "ModuleFiles.h"

#include "TEnsCom.h"
#include "TEnsemble.h"
#include "TInOut.h"
#include "TMessageText.h"
#include "TSModul.h"
#include "TStr.h"

#include <exception>

TInstr* TTessorn::GetTargetInstrument() const {
    if (mTargetInstrument != nullptr) return mTargetInstrument;
    const TSModul* top = mpAttachedEnsemble != nullptr ? mpAttachedEnsemble->mpTopModule : nullptr;
    return top != nullptr ? top->mpInstr : nullptr;
}

void TTessorn::GetMidiInPortName(TStr& text, int32_t port) const {
    text = GetMidiInputPortName(port).c_str();
}

void TTessorn::GetMidiOutPortName(TStr& text, int32_t port) const {
    text = GetMidiOutputPortName(port).c_str();
}

namespace {

// Runs a file job; its exception is shown through the message sink and answers false.
template <class Job> bool ReportingFailure(Job&& job) {
    try {
        return job();
    } catch (const std::exception& error) {
        MessageOk(error.what());
    } catch (...) {
        MessageOk("Unknown error");
    }
    return false;
}

} // namespace

void TTessorn::ReadEnsembleFrom(const QX::GP::FileName& path, bool silent) {
    TEnsCom* com = mpAttachedEnsemble->GetEnsCom();
    // The value-source links of the file are collected afresh while the tree is read.
    if (com != nullptr) com->ClearLists();
    try {
        TFile file;
        file.OpenForReading(path);
        ReadEnsembleFile(file, *mpAttachedEnsemble, [&] {
            if (!silent) ApplyEnsembleSampleRate(mpAttachedEnsemble->GetSampleRate());
        });
        ConvertOldEnsemble(*mpAttachedEnsemble);
        mpAttachedEnsemble->mpTopModule->ApplyVoiceCounts();
        mpAttachedEnsemble->GiveStoredFilesToDecks(path);
    } catch (...) {
        if (com != nullptr) com->ClearLists();
        throw;
    }
    // Every load restores the links by the numbers the file stored, and only then numbers the
    // value sources of the loaded tree anew, from 0 in tree order: the same file gives the same
    // numbers whatever the ensemble held before.
    if (com != nullptr) {
        com->ResolvePending(false);
        mpAttachedEnsemble->SetNextSourceNumber(0);
        com->NumberConnections(mpAttachedEnsemble->mpTopModule);
    }
}

bool TTessorn::WriteEnsembleTo(const QX::GP::FileName& path) {
    // The whole file is made in memory first: a cancelled check or a failed writer leaves the file
    // on disk untouched. It is then written beside the file, which is replaced (with its backup
    // copy) only after a clean close.
    // The open windows and the tool windows go into slot 0, the arrangement saved with the file.
    SaveScreenSetOfStructures(0);
    SaveScreenSetOfToolWindows(0);
    MemoryFile image;
    image.create(QX::GP::kModeReadWrite, 0, TEnsemble::kClipboardBlock);
    if (!WriteEnsembleFile(image, *mpAttachedEnsemble)) return false;
    if (image.IsFailed()) ThrowLogicError("The ensemble could not be written");
    SaveFileWithBackup(
        path, [&](TFile& file) { file.Write(image.getBlock(), static_cast<int32_t>(image.getPosition())); },
        IsBatchMode());
    mpAttachedEnsemble->MarkSaved();
    return true;
}

bool TTessorn::LoadEnsembleFile(const QX::GP::FileName& path) {
    if (mpAttachedEnsemble == nullptr) return false;
    return ReportingFailure([&] {
        ReadEnsembleFrom(path, false);
        return true;
    });
}

bool TTessorn::SaveEnsembleFile(const QX::GP::FileName& path) {
    if (mpAttachedEnsemble == nullptr) return false;
    return ReportingFailure([&] { return WriteEnsembleTo(path); });
}
