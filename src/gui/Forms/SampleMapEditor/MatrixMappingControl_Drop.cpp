// MatrixMappingControl: audio files dropped on the matrix become entries. On the key-by-velocity
// area they lie side by side along the keys, each covering 1 to 12 keys by the height of the drop
// point (a whole keyboard in the top thirteenth); on the keyboard strip they are stacked on one key
// as velocity layers. The preview draws the zones the drop will make, from the same plan.
#include "MatrixMappingControl.h"

#include "DirectorySettings.h"
#include "DragDrop_UIA.h"
#include "Events_UIA.h"
#include "Form_KGL.h"
#include "TAudioFileMap.h"
#include "TAudioFileMapEntry.h"
#include "TMessageText.h"

#include "Common/Message_GP.h"
#include "Files/FileTypeManager_GP.h"

#include <algorithm>
#include <exception>

namespace {

using Rect = QX::KGL::Rect;

// The platform's group of audio file types.
QX::GP::FileTypeGroupHandle AudioGroup() {
    return QX::GP::FileTypeManager::getGroup(1);
}

} // namespace

bool MatrixMappingControl::OnDragEvent(int code, void* record) {
    using namespace QX::UIA;
    if (code == kEventDragLeave) {
        ClearDropPreview();
        return true;
    }
    if (mMap == nullptr || record == nullptr) return false;
    auto* drag = static_cast<DragDropEvent*>(record);
    const auto* files =
        drag->format == kFileNameDragFormat ? dynamic_cast<DragDropFileNameData*>(drag->data) : nullptr;
    if (code == kEventDragOver) {
        if (files != nullptr && files->containsGroup(AudioGroup()) &&
            PrepareDrop(static_cast<int32_t>(files->size()), drag->x, drag->y))
            drag->target = this;
        return true;
    }
    if (files != nullptr) ActualDrop(*files, drag->x, drag->y);
    return true;
}

bool MatrixMappingControl::PrepareDrop(int32_t fileCount, int32_t x, int32_t y) {
    QX::GP::debugPrintf("PrepareDrop Pos: %i, %i\n", x, y);
    const Rect matrix = GetMatrixArea();
    const Rect strip = GetKeyboardArea();
    const int32_t kw = std::max(GetKeyWidth(), 1);
    if (Holds(matrix, x, y)) {
        const int32_t height = matrix.bottom - matrix.top;
        int32_t n = 13 - static_cast<int32_t>(13LL * (y - matrix.top) / height);
        if (n < 1) n = 1;
        if (n > 12) n = 128;
        mDropKeysPerFile = static_cast<int16_t>(n);
        mDropStartKey = n == 128 ? 0 : std::clamp((x - (matrix.left + getScrollX())) / kw, 0, 127);
        mDropLayered = 0;
    } else if (Holds(strip, x, y)) {
        mDropLayered = 1;
        mDropKeysPerFile = 0;
        mDropStartKey = std::clamp((x - (strip.left + getScrollX())) / kw, 0, 127);
    } else {
        mDropFileCount = 0;
        invalidate(0);
        return false;
    }
    mDropFileCount = std::max(fileCount, 0);
    invalidate(0);
    return true;
}

void MatrixMappingControl::ClearDropPreview() {
    mDropFileCount = 0;
    mDropLayered = 0;
    invalidate(0);
}

std::vector<MatrixMappingControl::DropZone> MatrixMappingControl::PlanDrop(int32_t count) const {
    std::vector<DropZone> zones;
    if (count <= 0) return zones;
    zones.reserve(static_cast<size_t>(std::min(count, 4096)));
    const int32_t start = std::clamp(mDropStartKey, 0, 127);
    if (mDropLayered == 0) {
        const int32_t n = std::max<int32_t>(mDropKeysPerFile, 1);
        DropZone zone{start, std::min(start + n - 1, 127), 0, 127, n == 128 ? 60 : start};
        for (int32_t i = 0; i < count; ++i) {
            zones.push_back(zone);
            if (n == 128) continue;
            zone.lowKey = std::min(zone.lowKey + n, 127);
            zone.highKey = std::min(zone.highKey + n, 127);
            zone.rootKey = std::min(zone.rootKey + n, 127);
        }
        return zones;
    }
    // Layers: the running sum in 32-bit floats (three files give 0..42, 43..84 and 85..127).
    const float step = 127.0f / static_cast<float>(count);
    float sum = step;
    DropZone zone{start, start, 0, std::min(static_cast<int32_t>(step), 127), start};
    for (int32_t i = 0; i < count; ++i) {
        zones.push_back(zone);
        sum += step;
        zone.lowVelocity = std::min(zone.highVelocity + 1, 127);
        zone.highVelocity = std::min(static_cast<int32_t>(sum), 127);
    }
    zones.back().highVelocity = 127;
    return zones;
}

void MatrixMappingControl::ActualDrop(const QX::GP::FileNameColl& files, int32_t x, int32_t y) {
    mDropFileCount = 0;
    // The point comes in the hosting window's coordinates.
    TPoint origin;
    if (QX::KGL::Form* form = getForm()) form->mapPointToWindow(origin);
    x -= origin.x;
    y -= origin.y;
    QX::GP::debugPrintf("ActualDrop Pos: %i, %i\n", x, y);
    const int32_t total = static_cast<int32_t>(files.size());
    if (mMap == nullptr || !PrepareDrop(total, x, y)) {
        mDropFileCount = 0;
        invalidate(0);
        return;
    }
    mDropFileCount = 0;
    std::vector<QX::GP::FileName> audio;
    size_t position = 0;
    QX::GP::FileName name;
    while (files.findNextOfGroup(AudioGroup(), position, name))
        audio.push_back(name);
    std::vector<DropZone> plan = PlanDrop(total);
    const bool ignoreRootKey = IgnoresRootKey();
    // A layered drop's last audio file reaches the top velocity even when other files came along.
    if (mDropLayered != 0 && !audio.empty() && audio.size() <= plan.size())
        plan[audio.size() - 1].highVelocity = 127;
    for (size_t i = 0; i < audio.size() && i < plan.size(); ++i) {
        const DropZone& zone = plan[i];
        // A file that fails still takes its place: the next one goes to the next keys or layer.
        try {
            const int32_t root = ignoreRootKey ? zone.rootKey : TAudioFileMap::kRootKeyOfFile;
            if (TAudioFileMapEntry* entry = mMap->AddSamples(audio[i], zone.lowKey, zone.highKey,
                                                             zone.lowVelocity, zone.highVelocity, root))
                entry->SetSelected(1);
        } catch (const std::exception& error) {
            MessageOk("Couldn't load sample file " + audio[i].path() + ".\n" + error.what());
        }
        if (QX::GP::FileName* folder = Directory(kAudioWorkDir))
            folder->setParentDirectory(audio[i].getDirectoryPath());
    }
    MatrixMappingEvent added;
    Notify(kEntriesAdded, added);
    invalidate(0);
}
