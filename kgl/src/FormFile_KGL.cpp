// The FRM form record: the reader (form versions 0 to 4 and their control records) and the writer
// (version 4).
#include "Form_KGL.h"

#include "KglMessages.h"
#include "TMessageText.h"

namespace QX::KGL {

namespace {

// A plug-in path reduced to its file name: what follows the last '/', '\' or ':'.
std::string FileNamePart(const std::string& path) {
    // The last separator of any of the three kinds counts, so "a/b:c" gives "c". A path that ends
    // in a separator gives an empty name.
    const size_t cut = path.find_last_of("/\\:");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string Message(unsigned id, const std::string& arg) {
    TMessageText message(id);
    message.SetArg(1, TStr(arg.c_str()));
    return message.Compose().GetText();
}

} // namespace

bool Form::read(QX::GP::Stream& stream) {
    mReadError.clear();
    const int32_t version = stream.readInt32();
    // As an unsigned number a negative version becomes very large, so it is read in the newest
    // layout and not as an old one. Version 1 has only a picture id, 0 and 2 have the background
    // alone, and from 3 on a size follows it.
    const auto unsignedVersion = static_cast<uint32_t>(version);
    const bool old = unsignedVersion <= 3u;
    bool sizeInRange = true;
    if (version == 1) {
        const int32_t pictureId = stream.readInt32();
        if (stream.isGood()) {
            setBackgroundMode(PanelItem::kModePicture);
            setBackgroundPicture(pictureId);
        }
    } else {
        mBackground.read(stream);
        if (unsignedVersion >= 3u) {
            const int32_t width = stream.readInt32();
            const int32_t height = stream.readInt32();
            sizeInRange = width >= 0 && height >= 0 && IsFormCoordinate(width) && IsFormCoordinate(height);
            if (stream.isGood() && sizeInRange) {
                mWidth = width;
                mHeight = height;
            }
        }
    }
    const uint32_t count = stream.readUInt32();
    // The old controls go even if the header turns out damaged. Controls read before a later
    // record fails stay in the form.
    deleteAllControls();
    if (!stream.isGood() || !sizeInRange) {
        mReadError = Message(kMsgFormDamaged, "");
        return false;
    }
    // The count is not trusted: reading stops at the first record that fails.
    for (uint32_t i = 0; i < count; ++i)
        if (!readControlRecord(stream, old)) return false;
    return stream.isGood();
}

// Reads one control and hands it to the form through addControl. Until then it belongs to this
// function, which is why a failed read deletes it.
bool Form::readControlRecord(QX::GP::Stream& stream, bool old) {
    Control* control = nullptr;
    std::string typeName;
    std::string subtypeName;
    Rect rect;
    int32_t id = 0;
    if (!old) {
        // Read only to move past it; the writer puts a 1 here.
        stream.readInt32();
        id = stream.readInt32();
        if (!stream.readString(typeName) || !stream.readString(subtypeName)) {
            mReadError = Message(kMsgFormDamaged, "");
            return false;
        }
        // The subtype is tried first, and the plain type stands in when the subtype is empty or
        // unknown.
        if (!subtypeName.empty()) control = CreateControlByType(subtypeName);
        if (control == nullptr) control = CreateControlByType(typeName);
        if (control != nullptr) {
            // Written back under the record's names, whichever of them made the control.
            control->setTypeName(typeName);
            control->setSubtypeName(subtypeName);
        }
    } else {
        id = stream.readInt32();
        rect.left = stream.readInt32();
        rect.top = stream.readInt32();
        rect.right = stream.readInt32();
        rect.bottom = stream.readInt32();
        if (!IsFormRect(rect)) {
            mReadError = Message(kMsgFormDamaged, "");
            return false;
        }
        // In old records the type name is part of the control's own data, behind its base version.
        // It is read ahead to create the control, and the stream then goes back so that the
        // control reads its data from the start.
        const int position = stream.getStorage() != nullptr ? stream.getStorage()->getPosition() : 0;
        const int32_t baseVersion = stream.readInt32();
        char* name = stream.readShortString();
        typeName = name != nullptr ? name : "";
        delete[] name;
        if (!stream.isGood()) {
            mReadError = Message(kMsgFormDamaged, "");
            return false;
        }
        if (baseVersion < 4) typeName = FileNamePart(typeName);
        control = CreateControlByType(typeName);
        stream.seek(position);
    }
    if (control == nullptr) {
        // Nothing read so far tells how long the control's data is, so an unknown type cannot be
        // skipped and ends the reading.
        mReadError = Message(kMsgUnknownControlType, typeName);
        return false;
    }
    if (!control->read(stream)) {
        delete control;
        mReadError = Message(kMsgFormDamaged, "");
        return false;
    }
    control->setId(id);
    // Old records keep the rectangle outside the control's data, so it is applied after the
    // control has read itself.
    if (old) control->layout(rect);
    addControl(control);
    return stream.isGood();
}

bool Form::write(QX::GP::Stream& stream) {
    stream.writeInt32(4);
    mBackground.write(stream);
    stream.writeInt32(mWidth);
    stream.writeInt32(mHeight);
    int32_t count = 0;
    for (const Control* control : mControls)
        if (control->getId() >= 0) ++count;
    stream.writeInt32(count);
    for (Control* control : mControls) {
        if (control->getId() < 0) continue;
        stream.writeInt32(1);
        stream.writeInt32(control->getId());
        stream.writeString(control->getTypeName());
        stream.writeString(control->getSubtypeName());
        // Once the stream has failed no control is asked to write any more, and the final check
        // returns false.
        if (stream.isGood() && !control->write(stream)) return false;
    }
    return stream.isGood();
}

} // namespace QX::KGL
