// The eleven shared font references of the panel and structure views: each names a picture font
// of the program's resources (type FNT) by id and holds it, once acquired, from the form library's
// font manager. They are acquired once at start, while the settings are loaded, and released at
// exit. UI thread only.
#pragma once

#include "ResourceManagers_KGL.h"
#include "ResourceRef_KGL.h"

#include <array>
#include <cstdint>

namespace QX::KGL {
class ResourceManager;
}

class IFnt : public QX::KGL::DETAIL::ResourceRef<QX::KGL::FontManager> {
public:
    static constexpr int kCount = 11;
    // The font ids in the order in which the references are acquired and released.
    static constexpr std::array<int32_t, kCount> kIds = {15, 11, 10, 19, 13, 12, 21, 9, 8, 18, 17};

    // Reference n (0 to 10) of the table order.
    static IFnt& At(int n);
    // In table order: a reference whose id differs from the table's releases what it holds and
    // takes the table's id; then, while it holds nothing and the resource manager has a font
    // manager, it acquires its font. A second call acquires nothing twice.
    static void AcquireAll(QX::KGL::ResourceManager* resources);
    // Releases every held font, in table order; the ids stay.
    static void ReleaseAll(QX::KGL::ResourceManager* resources);
};
