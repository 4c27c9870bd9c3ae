#include "TArrayModParams.h"

#include "AudioProcessingLink.h"
#include "PortRecord.h"
#include "TEnsemble.h"
#include "TInOut.h"
#include "TRealArray.h"
#include "TSModul.h"
#include "TableFiles.h"

#include <stdexcept>

void TArrayModParams::Copy(const TArrayModParams& other) {
    mBackupData = other.mBackupData;
    mFurther = other.mFurther;
    mInterpolation = other.mInterpolation;
    mClip = other.mClip;
}

void TArrayModParams::SetUpdating(bool updating) {
    const int32_t value = updating ? 1 : 0;
    if (mUpdating == value) return;
    mUpdating = value;
    if (mpModule == nullptr || mpModule->mpMem == nullptr) return;
    if (IAudioProcessing* engine =
            mpModule->mpEnsemble != nullptr ? mpModule->mpEnsemble->GetEngine() : nullptr)
        engine->UpdateModuleRoutines(*mpModule, true);
}

void TArrayModParams::Write(TInOut& stream) const {
    TRealArray* table = mpModule != nullptr ? mpModule->mpTable : nullptr;
    stream << TStr(table != nullptr ? table->GetPath().c_str() : "");
    stream << static_cast<int>(mBackupData) << static_cast<int>(mFurther) << static_cast<int>(mInterpolation)
           << static_cast<int>(mClip);
    if (mBackupData == 0) return;
    // A table stored already in this file is found again by its name; one without a name cannot
    // be, so its body goes with every module that uses it.
    if (table == nullptr || (table->mStored && !table->GetPath().empty())) {
        stream << 0;
        return;
    }
    stream << 1;
    table->WriteTableFile(stream);
    table->mStored = true;
}

void TArrayModParams::Read(TInOut& stream) {
    TStr pathText;
    stream >> pathText;
    portrecord::CheckRead(stream);
    const std::string path = pathText.GetText();
    mBackupData = portrecord::ReadInt(stream);
    mFurther = portrecord::ReadInt(stream);
    mInterpolation = portrecord::ReadInt(stream);
    mClip = portrecord::ReadInt(stream);
    if (mpModule == nullptr) portrecord::Refuse();
    TEnsemble* ensemble = mpModule->mpEnsemble;
    TRealArray* found = ensemble != nullptr ? FindTableByName(ensemble->GetTables(), path) : nullptr;

    if (mBackupData == 0) {
        if (path.empty()) return;
        if (found != nullptr) {
            mpModule->SetTable(found);
            return;
        }
        if (TRealArray::LoadFile(TableFileNameOf(path), mpModule, ensemble) == nullptr)
            tablemsg::Show(tablemsg::kCannotOpen, ensemble, path);
        return;
    }

    const int32_t follows = portrecord::ReadInt(stream);
    if (follows == 0) {
        // A module that shares a table stored earlier in the same file.
        if (found != nullptr) mpModule->SetTable(found);
        return;
    }
    if (follows != 1) portrecord::Refuse();
    TRealArray* table = found;
    if (table == nullptr) {
        table = new TRealArray(ensemble);
        if (!path.empty()) table->SetFileName(TableFileNameOf(path));
    }
    table->SetBusy(true);
    int32_t result = 1;
    try {
        result = table->ReadTableFile(stream);
    } catch (const std::logic_error&) {
        table->SetBusy(false);
        if (table != found) delete table;
        throw;
    }
    table->SetBusy(false);
    if (result != 0) {
        // The body of another version has a length the reader does not know: the rest of the
        // record cannot be found.
        if (table != found) delete table;
        portrecord::Refuse();
    }
    mpModule->SetTable(table);
}
