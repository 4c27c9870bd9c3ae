// The points that the XY control's audio routines plot: one single-producer ring per attached view
// (the audio thread writes, the view's UI thread reads), drawn into the view's field picture.
#include "CtrlViewData.h"

#include "Picture_UIA.h"
#include "TSModul.h"
#include "ViewParams.h"

#include <cmath>

namespace {

// The kind decides where the colour comes from: kOwnColour leaves it to the reader at drawing
// time, the other two carry it in the record.
enum PointKind : uint32_t { kOwnColour, kOpaque, kWithAlpha };

struct PlotPointRecord {
    float x;
    float y;
    uint32_t colour;
    uint32_t kind;
};

// The pixel of one axis: trunc((v - offset) x scale), or -1 for a value that is no number or lies
// so far out that no picture holds it.
int32_t PixelOf(float v, double offset, double scale) {
    const double p = (static_cast<double>(v) - offset) * scale;
    // The negated test also catches NaN, for which both comparisons are false. It has to come
    // before the cast, because converting a double outside the int32_t range is undefined.
    // Example: v = 0.25, offset = -1, scale = 100 gives 125.
    if (!(p > -1.0 && p < 1.0e9)) return -1;
    return static_cast<int32_t>(p);
}

} // namespace

// Head and tail are running counts that are not wrapped to the ring size. Equal counts mean empty,
// head - tail is the number of waiting points, and the unsigned difference stays right when head
// passes 2^32.
struct XYViewData::PlotRing {
    std::unique_ptr<PlotPointRecord[]> points{new PlotPointRecord[kPlotRingSize]};
    // Written by the audio thread only.
    std::atomic<uint32_t> head{0};
    // Written by the UI thread only.
    std::atomic<uint32_t> tail{0};
    std::atomic<bool> attached{false};
};

// The mask in points[count & (size - 1)] equals a modulo only for a power of two, which also keeps
// the slots in sequence when a count wraps to 0.
static_assert((XYViewData::kPlotRingSize & (XYViewData::kPlotRingSize - 1)) == 0);

// Rings are freed here and nowhere earlier, since detaching only clears a flag; no thread may
// still be plotting or drawing by now.
XYViewData::~XYViewData() {
    for (std::atomic<PlotRing*>& ring : mpRings)
        delete ring.load(std::memory_order_acquire);
}

int32_t XYViewData::AttachPlotView() {
    for (int32_t slot = 0; slot < kMaxPlotViews; ++slot) {
        PlotRing* ring = mpRings[slot].load(std::memory_order_acquire);
        if (ring == nullptr) {
            ring = new PlotRing;
            mpRings[slot].store(ring, std::memory_order_release);
        } else if (ring->attached.load(std::memory_order_acquire)) {
            continue;
        }
        // Points left from an earlier view are not this view's.
        ring->tail.store(ring->head.load(std::memory_order_acquire), std::memory_order_release);
        ring->attached.store(true, std::memory_order_release);
        return slot;
    }
    return -1;
}

void XYViewData::DetachPlotView(int32_t slot) {
    if (slot < 0 || slot >= kMaxPlotViews) return;
    if (PlotRing* ring = mpRings[slot].load(std::memory_order_acquire))
        ring->attached.store(false, std::memory_order_release);
}

void XYViewData::QueuePoint(float x, float y, uint32_t colour, uint32_t kind) {
    for (std::atomic<PlotRing*>& slot : mpRings) {
        PlotRing* ring = slot.load(std::memory_order_acquire);
        if (ring == nullptr || !ring->attached.load(std::memory_order_acquire)) continue;
        const uint32_t head = ring->head.load(std::memory_order_relaxed);
        // A full ring loses the new point and keeps the waiting ones. Only this view misses it;
        // the loop goes on with the other views.
        if (head - ring->tail.load(std::memory_order_acquire) >= kPlotRingSize) {
            mDropped.fetch_add(1, std::memory_order_relaxed);
            continue;
        }
        ring->points[head & (kPlotRingSize - 1)] = PlotPointRecord{x, y, colour, kind};
        // The release store follows the record, so a reader that sees the new head also sees the
        // complete point.
        ring->head.store(head + 1, std::memory_order_release);
    }
}

void XYViewData::PlotPoint(float x, float y) {
    QueuePoint(x, y, 0, kOwnColour);
}

void XYViewData::PlotPointRGB(float x, float y, uint32_t colour) {
    QueuePoint(x, y, colour | 0xff000000u, kOpaque);
}

void XYViewData::PlotPointARGB(float x, float y, uint32_t colour) {
    QueuePoint(x, y, colour, kWithAlpha);
}

int32_t XYViewData::DrawPlotPoints(int32_t slot, QX::UIA::Picture& field) {
    if (slot < 0 || slot >= kMaxPlotViews) return 0;
    PlotRing* ring = mpRings[slot].load(std::memory_order_acquire);
    if (ring == nullptr) return 0;
    // Head is read once, so points queued during the drawing wait for the next call and the loop
    // is bounded.
    const uint32_t head = ring->head.load(std::memory_order_acquire);
    uint32_t tail = ring->tail.load(std::memory_order_relaxed);
    const int32_t taken = static_cast<int32_t>(head - tail);

    const TXYViewParams* params = mpModule != nullptr ? Params() : nullptr;
    const int32_t width = field.getWidth();
    const int32_t height = field.getHeight();
    const double xRange = params != nullptr ? double{params->GetXMax()} - params->GetXMin() : 0.0;
    const double yRange = params != nullptr ? double{params->GetYMax()} - params->GetYMin() : 0.0;
    // An empty range gives scale 0 instead of a division by zero.
    const double xScale = xRange != 0.0 ? width / xRange : 0.0;
    const double yScale = yRange != 0.0 ? height / yRange : 0.0;
    const double xOffset = params != nullptr ? params->GetXMin() : 0.0;
    const double yOffset = params != nullptr ? params->GetYMax() : 0.0;
    // Setting the top bit makes the view's own colour at least half opaque.
    const uint32_t own = params != nullptr ? params->GetMarkColour() | 0x80000000u : 0xffffffffu;

    for (; tail != head; ++tail) {
        const PlotPointRecord& p = ring->points[tail & (kPlotRingSize - 1)];
        // Without an area the points are still consumed, so the ring does not fill up.
        if (width <= 0 || height <= 0) continue;
        const int32_t px = PixelOf(p.x, xOffset, xScale);
        // The y axis runs downward from the maximum: (Y max - y) x scale.
        const int32_t py = PixelOf(-p.y, -yOffset, yScale);
        if (px < 0 || py < 0 || px >= width || py >= height) continue;
        const uint32_t colour = p.kind == kOwnColour ? own : p.colour;
        field.fillArea(px, py, 1, 1, colour);
    }
    // Storing tail after the loop hands the slots back only once they were read. The result counts
    // the points taken, including those outside the picture.
    ring->tail.store(tail, std::memory_order_release);
    return taken;
}

// This advances the same tail as DrawPlotPoints, so a point taken by one is gone for the other.
int32_t XYViewData::TakePlotPoints(int32_t slot, XYPlotTarget& target) {
    if (slot < 0 || slot >= kMaxPlotViews) return 0;
    PlotRing* ring = mpRings[slot].load(std::memory_order_acquire);
    if (ring == nullptr) return 0;
    const uint32_t head = ring->head.load(std::memory_order_acquire);
    uint32_t tail = ring->tail.load(std::memory_order_relaxed);
    const int32_t taken = static_cast<int32_t>(head - tail);
    for (; tail != head; ++tail) {
        const PlotPointRecord& p = ring->points[tail & (kPlotRingSize - 1)];
        switch (p.kind) {
        case kOwnColour:
            target.PlotPoint(p.x, p.y);
            break;
        case kOpaque:
            target.PlotRgbPoint(p.x, p.y, p.colour);
            break;
        default:
            target.PlotArgbPoint(p.x, p.y, p.colour);
            break;
        }
    }
    ring->tail.store(tail, std::memory_order_release);
    return taken;
}
