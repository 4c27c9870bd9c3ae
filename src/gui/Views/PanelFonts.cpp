/*
 * One table of references, built on first use, is filled and emptied as a whole through the
 * caller's resource manager.
 */
#include "PanelFonts.h"

#include "ResourceManager_KGL.h"

namespace {

std::array<IFnt, IFnt::kCount>& References() {
    static std::array<IFnt, IFnt::kCount> references;
    return references;
}

// A null resource manager gives a null font manager, which callers pass on.
QX::KGL::FontManager* FontsOf(QX::KGL::ResourceManager* resources) {
    return resources != nullptr ? resources->getFontManager() : nullptr;
}

} // namespace

IFnt& IFnt::At(int n) {
    // A negative n wraps to a huge index, so at() throws std::out_of_range for it as for 11.
    return References().at(static_cast<std::size_t>(n));
}

void IFnt::AcquireAll(QX::KGL::ResourceManager* resources) {
    QX::KGL::FontManager* fonts = FontsOf(resources);
    for (int n = 0; n < kCount; ++n)
        At(n).setId(kIds[static_cast<std::size_t>(n)], fonts);
}

void IFnt::ReleaseAll(QX::KGL::ResourceManager* resources) {
    QX::KGL::FontManager* fonts = FontsOf(resources);
    for (IFnt& reference : References())
        reference.release(fonts);
}
