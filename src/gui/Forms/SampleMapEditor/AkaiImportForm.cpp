/*
 * Shows an Akai medium as a chain of lists, from drive to partition to volume to programs and
 * samples, and turns the chosen program into the module's sample map. A choice at one level sets
 * the indices below it back to 0 and refills the lists that depend on it. The device and the
 * indices are reached through one state object, which the ensemble supplies when the module has
 * one. Exceptions from reading the tree end in ShowReadError, which may empty the tree and start
 * again with Refresh, so pointers into the tree must not be used after it.
 */
#include "AkaiImportForm.h"

#include "Akai2Map.h"
#include "DirectorySettings.h"
#include "DocumentAccess.h"
#include "DocumentObserver.h"
#include "ListControl_KGL.h"
#include "SwitchControl_KGL.h"
#include "TAkaiDevice.h"
#include "TAudioFileMap.h"
#include "TEnsemble.h"
#include "TMessageText.h"
#include "TSModul.h"

#include "Common/Message_GP.h"

#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

constexpr const char* kCanNotAccess = "Error - Can not access AKAI CD!";
constexpr const char* kReadError = "Error while reading from AKAI-Disk:\n";
constexpr const char* kNotReady = "Device not ready or changed!";

// A progress display of 0 to 100 for the span of one step of the form.
class ProgressDisplay {
public:
    explicit ProgressDisplay(const char* title)
        : progress_(CreateProgress(TStr(title), TStr(""), 0, 100, 0)) {}
    // Does nothing when no progress object was made, so the callers need no check of their own.
    void Set(int32_t position) {
        if (progress_) progress_->Set(position);
    }

private:
    EPtr<IProgress> progress_;
};

// Gives the index stored with the selected row by AddRow, not the row number, since the two can
// differ in the sample list. No list or no selection gives -1.
int32_t RowIndex(QX::KGL::ListControl* list) {
    if (list == nullptr) return -1;
    const int32_t row = list->getSelectedRow();
    return row < 0 ? -1 : static_cast<int32_t>(list->getRowData(row));
}

void AddRow(QX::KGL::ListControl* list, const std::string& text, int32_t index) {
    if (list == nullptr) return;
    const int32_t row = list->addRow();
    list->setCellText(row, 0, text.c_str(), nullptr);
    list->setRowData(row, index);
}

void ClearList(QX::KGL::ListControl* list) {
    if (list != nullptr) list->clear();
}

} // namespace

// The state starts as the form's own, so mState is valid even for a null module or one outside an
// ensemble.
AkaiImportForm::AkaiImportForm(DocumentObserver* controller, TSModul* module, int32_t /*virtualBase*/)
    : mController(controller), mModule(module), mState(&mOwnState) {
    TEnsemble* ensemble = module != nullptr ? EnsembleOf(*module) : nullptr;
    if (ensemble != nullptr) mState = ensemble->GetAkaiSlot();
}

// Takes the form off its controls while it is still whole, so that none of them keeps a pointer to
// a listener that is gone.
AkaiImportForm::~AkaiImportForm() {
    for (QX::KGL::Control* control : getControls())
        control->removeListener(this);
}

std::string AkaiImportForm::PartitionName(int32_t index) {
    if (index < 0) return std::string();
    std::string name;
    // Bijective base 26: A..Z, AA..AZ, BA, ...
    int64_t n = static_cast<int64_t>(index) + 1;
    while (n > 0) {
        // Taking 1 off before each digit is what makes "AA" follow "Z". For index 27, n is 28: 27
        // % 26 gives "B" and leaves n at 1, which gives "A" in front, so the name is "AB".
        --n;
        name.insert(name.begin(), static_cast<char>('A' + n % 26));
        n /= 26;
    }
    return name;
}

TAkaiDevice* AkaiImportForm::GetDevice() const {
    return mState->device.get();
}

void AkaiImportForm::updateAppearance() {
    Form::updateAppearance();
    // The form library initialises a form again on every change of its look: the medium is read
    // once per opening of the dialog, when the controls are first there.
    if (mControlsSetUp || getControl(kDriveList) == nullptr) return;
    SetUpControls();
    Refresh();
}

void AkaiImportForm::SetUpControls() {
    // From here on updateAppearance returns early, so a further change of look neither adds the
    // listeners twice nor reads the medium again.
    mControlsSetUp = true;
    if (QX::KGL::Control* close = getControl(kCloseSwitch)) {
        close->setEnabled(false);
        close->setVisible(false);
    }
    for (int32_t id : {kReload, kLoadProgramAsMap})
        if (QX::KGL::Control* control = getControl(id)) control->addListener(this);
    // OnControlEvent has no case for these three imports, so their buttons are disabled.
    for (int32_t id : {kVolumeToMap, kCdToMap, kSaveProgramToMap})
        if (QX::KGL::Control* control = getControl(id)) control->setEnabled(false);
    // The order here fixes the slots of mLists that the other methods use by number: 0 drives, 1
    // partitions, 2 volumes, 3 programs, 4 samples. The three arrays must stay in step with each
    // other and with that numbering.
    const int32_t ids[] = {kDriveList, kPartitionList, kVolumeList, kProgramList, kSampleList};
    const char* titles[] = {"Drive", "Partition", "Volume", "Program", "Sample"};
    const int32_t widths[] = {100, 50, 90, 90, 90};
    for (std::size_t i = 0; i < std::size(ids); ++i) {
        auto* list = dynamic_cast<QX::KGL::ListControl*>(getControl(ids[i]));
        mLists[i] = list;
        // The slot stays null for a form without this list; AddRow, ClearList, RowIndex and
        // SelectRowQuietly all accept that.
        if (list == nullptr) continue;
        list->titles.fill(std::string());
        list->widths.fill(-1);
        list->titles[0] = titles[i];
        list->widths[0] = widths[i];
        list->setHeaderHidden(false);
        list->addListener(this);
    }
}

bool AkaiImportForm::OnControlEvent(int32_t controlId, int32_t code, void*) {
    switch (controlId) {
    case kLoadProgramAsMap:
        LoadProgramAsMap();
        return true;
    case kReload:
        Refresh();
        return true;
    case kCloseSwitch:
        if (mCloseDialog) mCloseDialog();
        return true;
    default:
        break;
    }
    if (code != QX::KGL::kNotifyRowSelected) return false;
    switch (controlId) {
    case kDriveList:
        SelectDrive(RowIndex(mLists[0]));
        return true;
    case kPartitionList:
        SelectPartition(RowIndex(mLists[1]));
        return true;
    case kVolumeList:
        SelectVolume(RowIndex(mLists[2]));
        return true;
    case kProgramList:
        SetSelectedProgram(RowIndex(mLists[3]));
        return true;
    case kSampleList:
        SetSelectedSample(RowIndex(mLists[4]));
        return true;
    default:
        return false;
    }
}

// An index kept in the state can lie past the end of a list that has just been refilled; the
// selection is then left alone.
void AkaiImportForm::SelectRowQuietly(QX::KGL::ListControl* list, int32_t row) {
    if (list == nullptr || row < 0 || row >= list->getRowCount()) return;
    list->selectRow(row, true, false, false);
}

// The argument is compared by address, so it must point to one of the four indices in mState. They
// are listed from the widest level to the narrowest: given the program index, program and sample
// become 0 while partition and volume stay. Any other pointer resets nothing.
void AkaiImportForm::ResetIndicesFrom(int32_t* first) {
    int32_t* indices[] = {&mState->partition, &mState->volume, &mState->program, &mState->sample};
    bool reset = false;
    for (int32_t* index : indices) {
        if (index == first) reset = true;
        if (reset) *index = 0;
    }
}

void AkaiImportForm::Refresh() {
    TAkaiDevice* device = GetDevice();
    // Read before the device is emptied below, so that the drive in use can be handed to
    // RefreshDevices as the one to keep.
    const int32_t preferred = device != nullptr ? device->GetCurrentDrive() : -1;
    ProgressDisplay progress("Refreshing...");
    if (device == nullptr) {
        mState->device = std::make_shared<TAkaiDevice>();
        device = mState->device.get();
    } else {
        device->Empty();
    }
    progress.Set(10);
    const int32_t code = device->RefreshDevices(preferred);
    progress.Set(90);
    bool selected = false;
    ClearList(mLists[0]);
    for (int32_t i = 0; i < device->GetDriveCount(); ++i)
        AddRow(mLists[0], device->GetDeviceName(i), i);
    const int32_t current = device->GetCurrentDrive();
    if (current >= 0 && device->GetDriveCount() > 0) {
        SelectRowQuietly(mLists[0], current);
        SelectDrive(current);
        selected = true;
    }
    // Also runs when no drive could be selected, so that the lists to the right do not go on
    // showing the medium from before.
    FillPartitionList();
    progress.Set(100);
    // SelectDrive shows its own message for a drive that is not ready. The code from
    // RefreshDevices is therefore reported only when no drive was selected, or one failure could
    // bring up two boxes.
    if (code != 0 && !selected)
        MessageBoxText(kCanNotAccess, QX::GP::kButtonsOk);
    else
        device->CheckDevice();
}

void AkaiImportForm::SelectDrive(int32_t index) {
    TAkaiDevice* device = GetDevice();
    if (device == nullptr) return;
    // Comes before the lists are filled, because the fill methods read these indices to decide
    // which partition and volume to open and which rows to select.
    ResetIndicesFrom(&mState->partition);
    device->SelectDevice(index);
    if (!device->WasReady()) MessageBoxText(kCanNotAccess, QX::GP::kButtonsOk);
    // Runs for a drive that is not ready too, and then clears the lists.
    FillPartitionList();
    device->CheckDevice();
}

void AkaiImportForm::SelectPartition(int32_t index) {
    TAkaiDevice* device = GetDevice();
    if (device == nullptr || !device->WasReady()) return;
    // Choosing the current partition again reads nothing and keeps the volume, program and sample
    // chosen in it.
    if (index != mState->partition) {
        ProgressDisplay progress("Reading AKAI CD...");
        progress.Set(10);
        mState->partition = index;
        ResetIndicesFrom(&mState->volume);
        progress.Set(60);
        FillVolumeList();
        progress.Set(100);
    }
    device->CheckDevice();
}

void AkaiImportForm::SelectVolume(int32_t index) {
    TAkaiDevice* device = GetDevice();
    if (device == nullptr) return;
    if (index != mState->volume) {
        try {
            // The result is not needed: the call is a trial read. If it throws, the method returns
            // before the volume index changes or the program and sample lists are refilled.
            device->GetPartition(mState->partition);
        } catch (const std::exception& e) {
            ShowReadError(e);
            return;
        }
        ProgressDisplay progress("Reading AKAI CD...");
        progress.Set(10);
        mState->volume = index;
        ResetIndicesFrom(&mState->program);
        progress.Set(80);
        FillProgramAndSampleLists();
    }
    // A read error above may have replaced the tree.
    if (TAkaiDevice* now = GetDevice()) now->CheckDevice();
}

// Nothing is read at this point; LoadProgramAsMap fetches the program by this index.
void AkaiImportForm::SetSelectedProgram(int32_t index) {
    mState->program = index;
}

void AkaiImportForm::SetSelectedSample(int32_t index) {
    mState->sample = index;
}

void AkaiImportForm::FillPartitionList() {
    TAkaiDevice* device = GetDevice();
    ClearList(mLists[1]);
    if (device == nullptr || !device->WasReady()) {
        for (int i = 2; i < 5; ++i)
            ClearList(mLists[i]);
        return;
    }
    try {
        // The letters come from the position alone, so listing the partitions needs no more than
        // their count.
        for (int32_t i = 0; i < device->GetPartitionCount(); ++i)
            AddRow(mLists[1], PartitionName(i), i);
        FillVolumeList();
        if (device->GetPartitionCount() > 0) SelectRowQuietly(mLists[1], mState->partition);
    } catch (const std::exception& e) {
        ShowReadError(e);
    }
}

void AkaiImportForm::FillVolumeList() {
    TAkaiDevice* device = GetDevice();
    ClearList(mLists[2]);
    if (device == nullptr || !device->WasReady()) {
        ClearList(mLists[3]);
        ClearList(mLists[4]);
        return;
    }
    try {
        TAkaiPartition* partition = device->GetPartition(mState->partition);
        if (partition == nullptr) return;
        for (int32_t i = 0; i < partition->GetVolumeCount(); ++i) {
            TAkaiBank* bank = partition->GetBank(i);
            const ALVolumeInfo& info = bank->GetInfo();
            // The length is bounded by the size of the field, so a name that fills it without a
            // closing zero is taken whole and not read past its end.
            AddRow(mLists[2], std::string(info.name, strnlen(info.name, sizeof info.name)), i);
        }
        FillProgramAndSampleLists();
        SelectRowQuietly(mLists[2], mState->volume);
    } catch (const std::exception& e) {
        ShowReadError(e);
    }
}

void AkaiImportForm::FillProgramAndSampleLists() {
    ClearList(mLists[3]);
    ClearList(mLists[4]);
    TAkaiDevice* device = GetDevice();
    if (device == nullptr) return;
    try {
        TAkaiPartition* partition = device->GetPartition(mState->partition);
        TAkaiBank* bank = partition != nullptr ? partition->GetBank(mState->volume) : nullptr;
        if (bank == nullptr) return;
        const ALVolumeInfo& info = bank->GetInfo();
        // A count of 0 may mean an empty volume or a medium that has gone. Asking the device tells
        // them apart: if it is ready, the lists simply stay empty; if not, the exception leads to
        // the read error below.
        if ((info.programs == 0 || info.samples == 0) && !device->IsReady())
            throw std::runtime_error("Couldn't access device!");
        // The count comes from the volume's info, so kAkaiSlots limits the loop as well.
        for (int32_t i = 0; i < info.programs && i < kAkaiSlots; ++i)
            AddRow(mLists[3], bank->GetProgram(i)->GetName(), i);
        // Slots without a sample get no row, but the others keep their slot number as row data:
        // with slot 1 empty, slot 2 stands in row 1 and still reports index 2.
        for (int32_t i = 0; i < info.samples && i < kAkaiSlots; ++i)
            if (TAkaiSample* sample = bank->GetSample(i)) AddRow(mLists[4], sample->GetFileName(), i);
        if (info.programs > 0 && mLists[3] != nullptr && mState->program < mLists[3]->getRowCount())
            SelectRowQuietly(mLists[3], mState->program);
        if (info.samples > 0 && mLists[4] != nullptr && mState->sample < mLists[4]->getRowCount())
            SelectRowQuietly(mLists[4], mState->sample);
    } catch (const std::exception& e) {
        ShowReadError(e);
    }
}

void AkaiImportForm::LoadProgramAsMap() {
    TAkaiDevice* device = GetDevice();
    // These checks come before the audio is stopped and the module suspended, so an early return
    // has nothing to put back.
    if (device == nullptr || !device->IsReady() || mModule == nullptr) return;
    TAudioFileMap* target = SampleMapOf(*mModule);
    if (target == nullptr) return;
    TSampleFilter filter(0, 127, 0, 127, TSampleFilter::kAllNames);
    // Must be asked before StopAudio, since it decides at the end whether the audio is started
    // again.
    const bool wasRunning = mController != nullptr && mController->IsAudioRunning();
    if (mController != nullptr) mController->StopAudio();
    // Declared outside the try block so that the handler can end its progress; still null there if
    // the failure came before the program was fetched.
    TAkaiProgram* program = nullptr;
    bool suspended = false;
    try {
        TAkaiPartition* partition = device->GetPartition(mState->partition);
        TAkaiBank* bank = partition != nullptr ? partition->GetBank(mState->volume) : nullptr;
        if (bank == nullptr) throw std::runtime_error("Couldn't access AKAI Volume!");
        program = bank->GetProgram(mState->program);
        SetProgressText("Load AKAI Program " + program->GetName());
        StartProgress(false);
        DelegateRange(program, 0, 100);
        mModule->SuspendForSampleLoad();
        // Set only once the suspension has returned, so that EndSampleLoad below is not called for
        // a module that was never suspended.
        suspended = true;
        if (mController != nullptr) mController->UpdateMapEditor(mModule);
        // The import fills a map of its own; the module's entries stay until it has ended.
        TAudioFileMap imported(target->GetOwner(), target->GetAnalysisWanted(), target->GetRegistry());
        imported.ResetCounters();
        const QX::GP::FileName* folder = Directory(kAkaiPath);
        program->ImportIntoMap(imported, folder != nullptr ? folder->getDirectoryPath() : std::string(),
                               filter);
        // Reached only when the import did not throw. The entries must be in place before the
        // lookup table is built and the module and map editor are told.
        target->TakeEntriesFrom(imported);
        target->SetModified(1);
        target->BuildLookupTable();
        target->NotifyModule();
        if (mController != nullptr) mController->UpdateMapEditor(mModule);
        program->EndProgress();
    } catch (const std::exception& e) {
        // Has to come before ShowReadError, which may empty the tree that the program was taken
        // from.
        if (program != nullptr) program->EndProgress();
        ShowReadError(e);
    }
    // Success and failure both pass through here, so a failed import does not leave the module
    // suspended.
    if (suspended) mModule->EndSampleLoad();
    if (mController != nullptr) mController->RefreshProperties(mModule);
    EndProgress();
    if (TAkaiDevice* now = GetDevice()) now->CheckDevice();
    // Comes last, when the map is complete and the module is released; audio that was not running
    // before stays off.
    if (wasRunning && mController != nullptr) mController->StartAudio();
}

void AkaiImportForm::ShowReadError(const std::exception& error) {
    TAkaiDevice* device = GetDevice();
    // With the device still ready the fault lies in what was read, so the tree is kept and the
    // error's own text is shown.
    if (device != nullptr && device->IsReady()) {
        QX::GP::messageBox((std::string(kReadError) + error.what()).c_str(), QX::GP::kButtonsOk,
                           QX::GP::kNoDefault);
        return;
    }
    if (device != nullptr) device->Empty();
    // The lists are read anew before the box appears. Refresh fills them through methods that can
    // end here again, so callers fetch the device afresh afterwards.
    Refresh();
    QX::GP::messageBox((std::string(kReadError) + kNotReady).c_str(), QX::GP::kButtonsOk, QX::GP::kNoDefault);
}
