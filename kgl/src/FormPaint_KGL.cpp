// The form's side of the repaint cycle: dirty regions from the form and its controls, the
// covering of opaque controls by layer, and painting an update region into a picture.
#include "Form_KGL.h"

#include <algorithm>

namespace QX::KGL {

using QX::GP::Region;

namespace {

Rect SizeRect(const Size& size) {
    if (size.width <= 0 || size.height <= 0) return {};
    return {0, 0, size.width, size.height};
}

// More regions than this waiting to join the dirty region are united at once.
constexpr size_t kPendingDirtyLimit = 256;

// Unites the parts into out pairwise, level by level, and empties parts. Each level halves their
// number, so n parts of r pieces each cost about n r log n, where uniting them one after another
// into a growing region costs about n^2 r: a drag of many boxes with their wires adds hundreds.
void UniteAll(Region& out, std::vector<Region>& parts) {
    if (parts.empty()) return;
    while (parts.size() > 1) {
        size_t kept = 0;
        for (size_t i = 0; i < parts.size(); i += 2) {
            if (i + 1 < parts.size()) Region::unite(parts[i], parts[i], parts[i + 1]);
            if (kept != i) parts[kept].moveFrom(parts[i]);
            ++kept;
        }
        parts.resize(kept);
    }
    Region::unite(out, out, parts.front());
    parts.clear();
}

} // namespace

void Form::requestRepaint() {
    mLayersStale = true;
    if (mContainer != nullptr && isTransparent()) mContainer->requestUpdate();
}

void Form::setDrawMode(int32_t mode) {
    const bool again = mode == kDrawLayered && mDrawMode == kDrawLayered;
    mDrawMode = mode;
    if (again) requestRepaint();
}

void Form::addDirtyRegion(const Region& region) {
    if (region.isEmpty()) return;
    mPendingDirty.push_back(region);
    if (mPendingDirty.size() >= kPendingDirtyLimit) UniteAll(mDirty, mPendingDirty);
}

void Form::invalidateRect(const Rect& rect) {
    if (!rect.isEmpty()) addDirtyRegion(Region(rect));
}

bool Form::getDirtyRegion(Region& out) {
    if (mRedrawAll) {
        clearDirty();
        out.setRect(SizeRect(getSize()));
        return true;
    }
    UniteAll(mDirty, mPendingDirty);
    out.moveFrom(mDirty);
    std::vector<Region> parts;
    Region part;
    for (Control* control : mControls) {
        const uint32_t flags = control->takeRedrawFlags();
        if (control->getDirtyRegion(part, flags)) parts.push_back(std::move(part));
    }
    UniteAll(out, parts);
    return !out.isEmpty();
}

void Form::clearDirty() {
    mRedrawAll = false;
    mDirty.clear();
    mPendingDirty.clear();
    for (Control* control : mControls)
        control->validate();
}

void Form::rebuildLayerRegions() {
    auto it = mControls.end();
    while (it != mControls.begin() && static_cast<uint32_t>((*std::prev(it))->getLayer()) >= 7u)
        --it;
    int n = 6;
    mLayers[6].clear();
    Region opaque;
    while (it != mControls.begin()) {
        --it;
        Control* control = *it;
        while (control->getLayer() != n && n > 0) {
            --n;
            mLayers[n] = mLayers[n + 1];
        }
        if (control->isVisible() && control->getOpaqueRegion(opaque))
            Region::unite(mLayers[n], mLayers[n], opaque);
    }
    for (int m = n - 1; m >= 0; --m)
        mLayers[m] = mLayers[m + 1];
    mLayersStale = false;
}

bool Form::computeCover() {
    mLayers[0].clear();
    bool any = false;
    Region opaque;
    for (Control* control : mControls) {
        if (!control->isVisible() || !control->getOpaqueRegion(opaque)) continue;
        Region::unite(mLayers[0], mLayers[0], opaque);
        any = true;
    }
    return any;
}

bool Form::getOpaqueRegion(Region& out) {
    if (!isTransparent()) {
        out.setRect(SizeRect(getSize()));
        return true;
    }
    if (mDrawMode == kDrawCover) {
        const bool any = computeCover();
        out = mLayers[0];
        return any;
    }
    if (mDrawMode == kDrawLayered) {
        if (mLayersStale) rebuildLayerRegions();
        if (mLayers[0].isEmpty()) return false;
        out = mLayers[0];
        return true;
    }
    return false;
}

void Form::drawBackground(QX::UIA::Picture& picture, const Rect& area, const Rect& clip) {
    mBackground.draw(picture, area, 0, clip);
}

void Form::paintBackground(QX::UIA::Picture& picture, const Region& update) {
    const Size content = getSize();
    const Rect area{0, 0, std::max(content.width, mWidth), std::max(content.height, mHeight)};
    bool spare = false;
    if (mDrawMode == kDrawCover) {
        computeCover();
        spare = !mLayers[0].isEmpty();
    } else if (mDrawMode == kDrawLayered) {
        if (mLayersStale) rebuildLayerRegions();
        spare = !mLayers[0].isEmpty();
    }
    for (const Rect& r : update.rects())
        if (!spare || mLayers[0].isOutside(r) != Region::kInside) drawBackground(picture, area, r);
}

bool Form::paint(QX::UIA::Picture& picture, const Region& update) {
    if (mDrawMode == kDrawLayered && mLayersStale) rebuildLayerRegions();
    paintBackground(picture, update);
    Region clip;
    for (Control* control : mControls) {
        if (!control->isVisible() || update.isOutside(control->getRect()) == Region::kOutside) continue;
        Region::intersect(clip, update, Region(control->getRect()));
        const auto layer = static_cast<uint32_t>(control->getLayer());
        if (mDrawMode == kDrawLayered && layer <= 5u && !mLayers[layer + 1].isEmpty()) {
            Region::subtract(clip, clip, mLayers[layer + 1]);
            if (clip.isEmpty()) continue;
        }
        control->paint(picture, clip);
    }
    return true;
}

} // namespace QX::KGL
