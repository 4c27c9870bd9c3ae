// Areas of the screen made of rectangles: union, intersection, difference, translation and a
// rectangle test.
//
// A region is empty, a single rectangle (no nodes; the extents are the rectangle), or a y-x banded
// list of rectangles: sorted by top, then left; rectangles with the same top form a band and share
// its bottom; bands do not overlap vertically; the rectangles of a band neither overlap nor touch;
// two bands that touch vertically never have the same horizontal spans (they are merged). The
// nodes of the lists come from one block pool shared by all regions and guarded by its lock.
#pragma once

#include <cstdint>
#include <vector>

namespace QX::GP {

class Region {
public:
    // Right and bottom are exclusive; empty when left >= right or top >= bottom.
    struct Rect {
        int32_t left = 0;
        int32_t top = 0;
        int32_t right = 0;
        int32_t bottom = 0;

        bool isEmpty() const { return left >= right || top >= bottom; }
        bool contains(const Rect& r) const {
            return left <= r.left && top <= r.top && right >= r.right && bottom >= r.bottom;
        }
        bool overlaps(const Rect& r) const {
            return left < r.right && r.left < right && top < r.bottom && r.top < bottom;
        }
        bool operator==(const Rect&) const = default;
    };

    struct Node {
        Node* previous;
        Node* next;
        Rect rect;
    };

    // Answers of isOutside.
    enum Inside : int {
        kInside = 0,
        kOutside = 1,
        kPartlyInside = 2,
    };

    // The first caller makes the node pool; later callers only count. The last exitPool ends it.
    // Regions may only be changed while the pool exists.
    static bool initPool();
    static void exitPool();
    // Gives one node back to the pool under its lock (ignored once the pool has ended).
    static void freeNode(Node* node);
    // Nodes now taken from the pool by all regions (0 while the pool does not exist).
    static int usedNodes();

    // Empty.
    Region() = default;
    // A single rectangle (an empty one gives the empty region).
    explicit Region(const Rect& rect) { setRect(rect); }
    Region(const Region& other) { assign(other); }
    Region(Region&& other) noexcept { moveFrom(other); }
    Region& operator=(const Region& other) {
        assign(other);
        return *this;
    }
    Region& operator=(Region&& other) noexcept {
        moveFrom(other);
        return *this;
    }
    // Gives every node back.
    ~Region();

    // Makes this region equal to the source, reusing its own nodes. A source with at most one
    // node gives a region without nodes. When a node cannot be had, std::bad_alloc is thrown and
    // this region is unchanged.
    void assign(const Region& source);
    // Gives back this region's nodes and takes over the source's content; the source is left empty.
    void moveFrom(Region& source) noexcept;
    // Gives the nodes back; the region becomes empty.
    void clear();
    // The single-rectangle form (an empty rectangle gives the empty region).
    void setRect(const Rect& rect);

    // destination = a | b, a & b, a - b. The destination may be a or b. When a node cannot be
    // had, std::bad_alloc is thrown and the destination is unchanged.
    static void unite(Region& destination, const Region& a, const Region& b);
    static void intersect(Region& destination, const Region& a, const Region& b);
    static void subtract(Region& destination, const Region& a, const Region& b);

    // Moves a non-empty region (coordinates saturate at the 32-bit limits).
    void offset(int dx, int dy);
    // kInside when the rectangle lies wholly inside, kOutside when wholly outside (also for an
    // empty region or rectangle), kPartlyInside otherwise.
    int isOutside(const Rect& rect) const;

    bool isEmpty() const { return mCount == 0 && mExtents.isEmpty(); }
    const Rect& extents() const { return mExtents; }
    int nodeCount() const { return mCount; }
    const Node* firstNode() const { return mFirst; }
    const Node* lastNode() const { return mLast; }
    // The rectangles in banded order (one for the single-rectangle form, none when empty).
    std::vector<Rect> rects() const;

private:
    enum class Operation { kUnion, kIntersection, kDifference };

    static void combine(Region& destination, const Region& a, const Region& b, Operation operation);
    // Append the rectangles of the stretch top..bottom where a band of a (r1 up to r1End) and a
    // band of b (r2 up to r2End) overlap.
    static void unionBands(Region& out, const Node* r1, const Node* r1End, const Node* r2, const Node* r2End,
                           int32_t top, int32_t bottom);
    static void intersectBands(Region& out, const Node* r1, const Node* r1End, const Node* r2,
                               const Node* r2End, int32_t top, int32_t bottom);
    static void subtractBands(Region& out, const Node* r1, const Node* r1End, const Node* r2,
                              const Node* r2End, int32_t top, int32_t bottom);
    // Extents become the bounding box of the nodes; without nodes, empty extents are zeroed.
    void setExtents();
    void append(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void releaseNodes();
    // Merges the band that starts at current with the band starting at previous when they touch
    // and have the same spans; answers the start of the band to compare the next one with.
    Node* coalesce(Node* previous, Node* current);

    Node* mFirst = nullptr;
    Node* mLast = nullptr;
    int32_t mCount = 0;
    Rect mExtents;
};

} // namespace QX::GP
