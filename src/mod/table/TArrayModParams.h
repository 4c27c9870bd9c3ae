// TArrayModParams: how a table module (Audio Table, Event Table) reads its table, and whether the
// table's values are stored inside the module's record. Owned by the module.
#pragma once

#include <cstdint>

class TInOut;
class TSModul;

class TArrayModParams {
public:
    explicit TArrayModParams(TSModul* module) : mpModule(module) {}

    // Backup data, further setting, interpolation mode and clip (not the module, not updating).
    void Copy(const TArrayModParams& other);
    // When the flag changes: stores it and the audio controller chooses the module's routine again.
    void SetUpdating(bool updating);
    bool IsUpdating() const { return mUpdating != 0; }

    // The record piece inside the module's record: the table path, backup data, further setting,
    // interpolation mode, clip; with backup data a word that says whether the table body follows,
    // then the body. A table with a file name is stored once per file (its stored mark); one without
    // a name, which the reader cannot find by its name, is stored with every module that uses it.
    void Write(TInOut& stream) const;
    // Reads the piece and gives the module its table: a table of the ensemble with the path, the
    // body stored here, or the table file loaded. Throws message 20003 for a damaged piece.
    void Read(TInOut& stream);

    TSModul* mpModule;
    int32_t mBackupData = 1;
    int32_t mFurther = 0;
    int32_t mInterpolation = 0;
    int32_t mClip = 0;
    int32_t mUpdating = 0;
};
