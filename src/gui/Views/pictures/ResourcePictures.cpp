/*
 * Opens a program resource as a stream and decodes it as a TGA into the caller's picture, and
 * hands that function to TBmpManager as its resource reader.
 */
#include "ResourcePictures.h"

#include "PanelPicture.h"
#include "ResourceStream_KGL.h"
#include "SharedBmp.h"

bool ReadResourcePicture(IBmp& picture, int32_t id, const char* typeName) {
    const std::unique_ptr<QX::GP::Stream> stream = QX::KGL::OpenProgramResource(id, typeName);
    if (stream == nullptr || !picture.readTGA(*stream, true)) {
        picture.clear();
        return false;
    }
    return true;
}

void InstallResourcePictureReader() {
    TBmpManager::SetResourceReader(&ReadResourcePicture);
}
