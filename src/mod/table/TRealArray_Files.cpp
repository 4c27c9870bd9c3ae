// Table files, text files of numbers, loading with sharing through the ensemble's list, reloading
// and saving.
#include "TRealArray.h"

#include "AudioFileInterface.h"
#include "PortRecord.h"
#include "SafeFileSave.h"
#include "TEnsemble.h"
#include "TFileName.h"
#include "TInOut.h"
#include "TMessageText.h"
#include "TSModul.h"
#include "DocumentObserver.h"
#include "TAudioBuf.h"
#include "TableFiles.h"

#include "Files/FileManager_GP.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Both value loops count in 64 bits but hand over at most this many words at a time, so the
// int32_t length given to the stream cannot overflow. A table of 25000 values goes as 10000, 10000
// and 5000.
constexpr int32_t kValueBlock = 10000;

// Clears both flags together. mModified is atomic because the audio thread sets it too. Relaxed
// order is enough because the flag stands alone and does not order access to the values.
void ClearModified(TRealArray& table) {
    table.mModified.store(0, std::memory_order_relaxed);
    table.mModifiedSinceSave = 0;
}

// The whole file as text; false when it cannot be opened or read.
bool ReadWholeFile(const QX::GP::FileName& name, std::string& text) {
    // Opening is tried on its own so that a file that cannot be opened becomes a plain false, not
    // an exception reaching ReadTextFile.
    TFile file;
    try {
        file.OpenForReading(name);
    } catch (const std::logic_error&) {
        return false;
    }
    const int64_t size = file.RemainingBytes();
    // Read takes a 32-bit length, so larger files are refused before the text is sized.
    if (size < 0 || size > INT32_MAX) return false;
    text.resize(static_cast<size_t>(size));
    // An empty file skips the read and succeeds with an empty text, which ReadTextFile answers
    // with 0 and an unchanged table. A short read counts as failure, so no half text is parsed.
    if (size > 0 && file.Read(text.data(), static_cast<int32_t>(size)) != size) return false;
    return true;
}

} // namespace

QX::GP::FileName TableFileNameOf(const std::string& path) {
    TFileName name;
    name.SetPath(TStr(path.c_str()));
    return name.GetFileName();
}

// Chooses by the extension alone, without looking into the file. A leading dot is optional and
// case does not matter: "Take.AIFF" is Audio, and a name without extension is Other.
TableFileKind KindOfTableFile(const QX::GP::FileName& name) {
    std::string ext = name.extension();
    if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
    // The unsigned char parameter matters: tolower is undefined for negative values, which a plain
    // char above 127 can be.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == "qtf") return TableFileKind::Table;
    if (ext == "wav" || ext == "aif" || ext == "aiff") return TableFileKind::Audio;
    if (ext == "txt") return TableFileKind::Text;
    return TableFileKind::Other;
}

// In batch mode the message is dropped, so callers must report failure through their result as
// well and not rely on the user having seen it. Without an ensemble or an observer it is shown.
void tablemsg::Show(unsigned id, const TEnsemble* ensemble, const std::string& path) {
    if (ensemble != nullptr && ensemble->mpObserver != nullptr && ensemble->mpObserver->IsBatchMode()) return;
    TMessageText message(id);
    message.SetArg(1, TStr(path.c_str()));
    MessageOkMsg(message);
}

// ---------------------------------------------------------------------------------------------
// The table file body

void TRealArray::WriteTableFile(TInOut& stream) {
    // The stream's own byte order goes first because ReadTableFile must set it before it can make
    // sense of any later word. The order of all these writes is the file format; a change here
    // needs the same change in the reader.
    stream << static_cast<int>(stream.GetByteOrder()) << 0 << 1 << static_cast<int>(mX)
           << static_cast<int>(mY);
    portrecord::WriteFloat(stream, mMinimum);
    portrecord::WriteFloat(stream, mMaximum);
    portrecord::WriteFloat(stream, mStep);
    portrecord::WriteFloat(stream, mDefault);
    stream << static_cast<int>(mDisplay) << 0 << 0 << 0;
    mXUnits.Write(stream);
    mYUnits.Write(stream);
    // The product is taken in 64 bits, as two valid 32-bit sizes can multiply past the int32_t
    // range.
    const int64_t count = static_cast<int64_t>(mX) * mY;
    for (int64_t i = 0; i < count; i += kValueBlock) {
        const auto n = static_cast<int32_t>(std::min<int64_t>(kValueBlock, count - i));
        // The floats travel as their 32-bit patterns through the integer call, so no value is
        // converted or rounded. ReadTableFile reads them back the same way.
        stream.WriteInts(reinterpret_cast<const int32_t*>(mpValues + i), n);
    }
    ClearModified(*this);
}

// Follows WriteTableFile word for word. The sizes are kept in locals, not in mX and mY, until they
// have been checked, because mX and mY must keep matching the values array that is still in place.
int32_t TRealArray::ReadTableFile(TInOut& stream) {
    const int32_t order = portrecord::ReadInt(stream);
    stream.SetByteOrder(order);
    portrecord::ReadInt(stream);
    mVersion = portrecord::ReadInt(stream);
    // The layout of the later words is known for version 1 only, so reading stops here, before
    // sizes and range are taken.
    if (mVersion != 1) {
        tablemsg::Show(tablemsg::kUnknownTableFormat, mpEnsemble);
        return 1;
    }
    const int32_t x = portrecord::ReadInt(stream);
    const int32_t y = portrecord::ReadInt(stream);
    const float minimum = portrecord::ReadFloat(stream);
    const float maximum = portrecord::ReadFloat(stream);
    mStep = portrecord::ReadFloat(stream);
    mDefault = portrecord::ReadFloat(stream);
    SetMinimum(minimum);
    SetMaximum(maximum);
    mDisplay = portrecord::ReadInt(stream);
    // These are the three zero words of the writer. They are read only to bring the stream to the
    // axis units.
    for (int i = 0; i < 3; ++i)
        portrecord::ReadInt(stream);
    mXUnits.Read(stream);
    mYUnits.Read(stream);
    // Sizes below 1 and more values than the stream holds come only from a damaged body.
    if (x < 1 || y < 1 || !stream.CanHold(static_cast<int64_t>(x) * y, 4)) portrecord::Refuse();
    // The check above also keeps a damaged header from asking for a huge array. It multiplies in
    // 64 bits: 65536 by 65536 is 4294967296 values, which 32 bits would turn into 0. What fails
    // here is therefore the allocation.
    if (SetSize(x, y) != 0) {
        tablemsg::Show(tablemsg::kCannotAllocate, mpEnsemble);
        return 1;
    }
    const int64_t count = static_cast<int64_t>(x) * y;
    for (int64_t i = 0; i < count; i += kValueBlock) {
        const auto n = static_cast<int32_t>(std::min<int64_t>(kValueBlock, count - i));
        // SetSize has filled the array with the default value; each block overwrites its part. A
        // short block means the data ended early and is refused like a bad size.
        if (stream.ReadInts(reinterpret_cast<int32_t*>(mpValues + i), n) != n) portrecord::Refuse();
    }
    ClearModified(*this);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Text files

int32_t TRealArray::ReadTextFile(const QX::GP::FileName& name) {
    std::string text;
    if (!ReadWholeFile(name, text)) return 1;
    std::vector<float> numbers;
    const char* p = text.c_str();
    float value = 0.0f;
    int used = 0;
    // %n stores how many characters were consumed and is not counted in the result, so 1 means one
    // number was read. Leading white space is skipped, but a comma ends the reading: "1 2.5" gives
    // two numbers, "1,2" only the first.
    while (std::sscanf(p, "%f%n", &value, &used) == 1) {
        numbers.push_back(value);
        p += used;
    }
    if (numbers.empty()) return 0;
    // The count becomes the column count, an int32_t, and must fit it.
    if (numbers.size() > static_cast<size_t>(INT32_MAX)) return 1;
    const auto [low, high] = std::minmax_element(numbers.begin(), numbers.end());
    // The default is set before SetSize because SetSize fills the table with it. For "3 1 2" the
    // table is 3 by 1, with default 1 and range 1 to 3.
    mDefault = *low;
    if (SetSize(static_cast<int32_t>(numbers.size()), 1) != 0) return 1;
    SetMinimum(*low);
    SetMaximum(*high);
    std::copy(numbers.begin(), numbers.end(), mpValues);
    mModified.store(1, std::memory_order_relaxed);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Audio files

namespace {

constexpr int32_t kAudioReadBlock = 262144;

// A name beside the audio file that no file has yet, of the same extension (which selects the
// file's format): "<name>.tmp<n>.<extension>".
QX::GP::FileName UnusedAudioNameBeside(const QX::GP::FileName& file) {
    // The copy keeps the folder, so the temporary file lies beside its target. For "a.wav" the
    // names tried are "a.tmp.wav", "a.tmp1.wav", "a.tmp2.wav" and so on.
    QX::GP::FileName name(file);
    const std::string extension = file.extension();
    std::string stem = file.fileName();
    stem.resize(stem.size() - std::min(stem.size(), extension.size()));
    for (int number = 0;; ++number) {
        name.setFileName(stem + ".tmp" + (number > 0 ? std::to_string(number) : std::string()) + extension);
        if (!QX::GP::FileManager::exists(name) || number >= 1000) return name;
    }
}

} // namespace

// Works in two stages: the whole file is loaded into a buffer first, and only then is the table
// changed. A file that cannot be opened or loaded leaves the table as it was.
int32_t TRealArray::ReadAudioFile(const QX::GP::FileName& name, TSModul* module) {
    EPtr<IAudioBuf> samples;
    int32_t rate = 0;
    try {
        EPtr<IAudioFile> file(OpenAudioFileForReading(name, kAudioReadBlock, 0));
        rate = file->GetSampleRate();
        samples = EPtr<IAudioBuf>(
            TAudioBuf::Create(1, 1, 32, file->GetNumChannels(), rate, file->GetNumFileFrames(), 0));
        if (samples.Get() == nullptr) return 1;
        samples->Clear();
        file->Load(*samples);
        file->Close();
    } catch (const std::exception&) {
        return 1;
    }
    // The axis settings of the module's table (this one when reloaded), taken before they change.
    const TRealArray* former = module != nullptr ? module->mpTable : nullptr;
    // These are copies because, on a reload, the former table is this one, and SetRate below works
    // on the same units object.
    const int32_t ticks = former != nullptr ? former->mXUnits.GetTicksPerBeat() : 0;
    const float tempo = former != nullptr ? former->mXUnits.GetTempo() : 120.0f;
    const int32_t unitType = former != nullptr ? former->mXUnits.GetUnitType()
                                               : static_cast<int32_t>(TParamUnitsParams::kMilliseconds);
    const int32_t frames = samples->GetNumFrames();
    // The table stays busy from before the sizing until values, range and units agree. Each way
    // out from here must clear the flag, the failure path included. A file without frames takes
    // that path, since SetSize refuses a size of 0.
    SetBusy(true);
    if (SetSize(frames, 1) != 0) {
        SetBusy(false);
        return 1;
    }
    mXUnits.SetRate(static_cast<float>(rate));
    mMinimum = -1.0f;
    mMaximum = 1.0f;
    // The range was stored directly in the fields, so the colour scale that depends on it has to
    // be brought up to date here.
    UpdateColourScale();
    mDefault = 0.0f;
    mStep = 0.0f;
    mDisplay = 0;
    for (int32_t i = 0; i < frames; ++i)
        mpValues[i] = samples->GetSampleWrapped(i, -1);
    // Without a former table the ticks per beat stay as they are, while tempo and unit type take
    // the fallback values.
    if (former != nullptr) mXUnits.SetTicksPerBeat(ticks);
    mXUnits.SetTempo(tempo);
    mXUnits.SetUnitType(unitType);
    ResendModuleOutputs();
    SetBusy(false);
    return 0;
}

int32_t TRealArray::WriteAudioFile(const QX::GP::FileName& name) {
    if (KindOfTableFile(name) != TableFileKind::Audio) return 0;
    const int64_t count = static_cast<int64_t>(mX) * mY;
    // The file's frame count is an int32_t, so a table with more values than that cannot be
    // written as audio.
    if (count > INT32_MAX) return 0;
    const auto frames = static_cast<int32_t>(count);
    // A rate below 1 Hz has no file form.
    const int32_t rate = std::max(1, static_cast<int32_t>(mXUnits.GetRate()));
    const QX::GP::FileName temporary = UnusedAudioNameBeside(name);
    try {
        {
            EPtr<IAudioBuf> samples(TAudioBuf::Create(0, 1, 16, 1, rate, frames, 10));
            if (samples.Get() == nullptr) return 0;
            // The values lie row after row in memory, so one running index covers them all. In a
            // table of 3 columns and 2 rows, frame 4 is column 1 of row 1.
            for (int32_t i = 0; i < frames; ++i)
                samples->SetSample(i, mpValues[i], 0);
            EPtr<IAudioFile> file(OpenAudioFileForWriting(temporary, 0, 1, 16, 1, rate, 1024, frames, 0, 0, 1,
                                                          -1, -1, 60, nullptr, 0));
            file->Save(*samples, -1);
            file->Close();
        }
        // This stands after the inner block, so the buffer and file pointers are gone before the
        // temporary file is moved. An error in writing or moving ends in the catch, which removes
        // the temporary file.
        ReplaceFile(temporary, name);
    } catch (const std::exception&) {
        QX::GP::FileManager::remove(temporary);
        return 0;
    }
    mModifiedSinceSave = 0;
    // The name changes only once the new file is in place, so a failed save leaves the table under
    // its old name.
    SetFileName(name);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Saving

bool TRealArray::WriteFile(const QX::GP::FileName& name) {
    const TableFileKind kind = KindOfTableFile(name);
    if (kind == TableFileKind::Audio) {
        if (WriteAudioFile(name) == 1) return true;
        tablemsg::Show(tablemsg::kErrorWriting, mpEnsemble, name.path());
        return false;
    }
    // Text files can be read but not written. They and unknown types answer false without a
    // message.
    if (kind != TableFileKind::Table) return false;
    try {
        SaveStreamSafely(name, [this](TFile& file) { WriteTableFile(file); });
    } catch (const std::exception&) {
        tablemsg::Show(tablemsg::kErrorWriting, mpEnsemble, name.path());
        return false;
    }
    SetFileName(name);
    ClearModified(*this);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Loading

namespace {

// CannotOpen means the table was not touched. Damaged means the reading broke off part way, so
// settings may already have changed; LoadFile therefore discards the new table in that case.
enum class TableRead { Read, CannotOpen, Damaged };

// Opens the table file and reads its body into the table.
TableRead ReadTableFileNamed(TRealArray& table, const QX::GP::FileName& name) {
    TFile file;
    try {
        file.OpenForReading(name);
    } catch (const std::logic_error&) {
        return TableRead::CannotOpen;
    }
    try {
        table.ReadTableFile(file);
    } catch (const std::logic_error&) {
        return TableRead::Damaged;
    }
    return TableRead::Read;
}

} // namespace

// Sharing works through the path: a table already in the ensemble's list under this path is
// returned without reading the file. A new table enters that list in its constructor. When no
// module is given it has no client, and the caller must see to its end, as ImportIntoRegion does.
TRealArray* TRealArray::LoadFile(const QX::GP::FileName& name, TSModul* module, TEnsemble* ensemble) {
    if (ensemble == nullptr && module != nullptr) ensemble = module->mpEnsemble;
    const std::string& path = name.path();
    TRealArray* table = ensemble != nullptr ? FindTableByName(ensemble->GetTables(), path) : nullptr;
    if (table == nullptr) {
        table = new TRealArray(ensemble);
        switch (KindOfTableFile(name)) {
        case TableFileKind::Table: {
            const TableRead result = ReadTableFileNamed(*table, name);
            if (result == TableRead::CannotOpen) {
                tablemsg::Show(tablemsg::kCannotOpen, ensemble, path);
            } else if (result == TableRead::Damaged) {
                // A damaged file gives no table: its message, and the module keeps what it had.
                delete table;
                tablemsg::Show(tablemsg::kErrorReading, ensemble, path);
                // Returns at once, because the common exit below would show a second message, that
                // the file cannot be opened.
                return nullptr;
            } else {
                table->SetFileName(name);
            }
            break;
        }
        case TableFileKind::Audio:
        case TableFileKind::Text:
            if ((KindOfTableFile(name) == TableFileKind::Audio ? table->ReadAudioFile(name, module)
                                                               : table->ReadTextFile(name)) == 0) {
                // The name is given after a successful read; from then on FindTableByName can find
                // the table for the next module.
                table->SetFileName(name);
            } else {
                delete table;
                table = nullptr;
            }
            break;
        case TableFileKind::Other:
            tablemsg::Show(tablemsg::kUnknownFileFormat, ensemble);
            break;
        }
    }
    if (table == nullptr) {
        tablemsg::Show(tablemsg::kCannotOpen, ensemble, path);
        return nullptr;
    }
    // This must follow the reading, because ReadAudioFile takes the axis settings from the table
    // the module still holds. A module that already uses this table is left alone.
    if (module != nullptr && module->mpTable != table) module->SetTable(table);
    ClearModified(*table);
    return table;
}

// Reads into the existing object, so the client modules keep their table pointer and their
// registration.
void TRealArray::ReloadFile() {
    if (mFileName.isEmpty()) {
        tablemsg::Show(tablemsg::kCannotReloadUnnamed, mpEnsemble);
        return;
    }
    switch (KindOfTableFile(mFileName)) {
    case TableFileKind::Table: {
        const TableRead result = ReadTableFileNamed(*this, mFileName);
        if (result == TableRead::CannotOpen) tablemsg::Show(tablemsg::kCannotOpen, mpEnsemble, GetPath());
        if (result == TableRead::Damaged) tablemsg::Show(tablemsg::kErrorReading, mpEnsemble, GetPath());
        break;
    }
    case TableFileKind::Text:
        ReadTextFile(mFileName);
        break;
    case TableFileKind::Audio:
        // A client's table is this one, so passing the first client keeps this table's own tempo,
        // ticks and unit type. Without clients the units fall back to milliseconds at tempo 120.
        ReadAudioFile(mFileName, mClients.empty() ? nullptr : mClients.front());
        break;
    case TableFileKind::Other:
        tablemsg::Show(tablemsg::kUnknownFileFormat, mpEnsemble);
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Importing into a region

namespace {

// WAV, AIFF and the third standard audio type (Sound Designer II): their samples fill a region
// row by row.
bool IsAudioForImport(const QX::GP::FileName& name) {
    if (KindOfTableFile(name) == TableFileKind::Audio) return true;
    std::string ext = name.extension();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".sd2" || ext == "sd2";
}

} // namespace

int32_t TRealArray::ImportIntoRegion(const QX::GP::FileName& name, int32_t x, int32_t width, int32_t y,
                                     int32_t height) {
    // The result may be a table that other modules use, or this very table when the name is its
    // own file. The deletion at the end therefore asks for both: another table, and no clients.
    TRealArray* source = LoadFile(name, nullptr, mpEnsemble);
    if (source == nullptr) return 0;
    if (IsAudioForImport(name)) {
        // The samples of row 0 in order, `width` to a row, until each has been used once or the
        // region's rows are full.
        if (width > 0 && height > 0) {
            // Stopping at the source's column count keeps k within its row 0. With 10 samples,
            // width 4 and height 3, all 10 are used and sample 9 lands at x + 1, y + 2; with 100
            // samples only 12 are used.
            const int64_t count = std::min<int64_t>(source->mX, static_cast<int64_t>(width) * height);
            for (int64_t k = 0; k < count; ++k) {
                const int64_t column = x + k % width;
                const int64_t row = y + k / width;
                // A position outside the table still uses up its sample, so the rest keep their
                // places. With x = -1, sample 0 is dropped and sample 1 goes to column 0.
                if (column < 0 || column >= mX || row < 0 || row >= mY) continue;
                At(static_cast<int32_t>(column), static_cast<int32_t>(row)) = source->mpValues[k];
            }
        }
        mModified.store(1, std::memory_order_relaxed);
    } else {
        PasteFrom(*source, x, width, y, height);
    }
    // A table of the file that no module uses goes again (never this table itself).
    if (source != this && source->GetClientCount() == 0) delete source;
    return 1;
}
