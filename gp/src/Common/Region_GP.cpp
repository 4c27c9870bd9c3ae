#include "Common/Region_GP.h"

#include "Allocators/RegularAllocator_GP_DA.h"

#include <algorithm>
#include <climits>
#include <mutex>
#include <new>

namespace QX::GP {

namespace {

// The node pool shared by every region: 8192 nodes in the first chunk, chunks doubling up to the
// default maximum. Each allocation and release takes the pool's lock for that one call.
RegularAllocator_DA gNodePool;
int gPoolUsers = 0;

std::mutex& poolUsersLock() {
    static std::mutex lock;
    return lock;
}

class PoolLock {
public:
    PoolLock() { gNodePool.lock().enter(); }
    ~PoolLock() { gNodePool.lock().leave(); }
    PoolLock(const PoolLock&) = delete;
    PoolLock& operator=(const PoolLock&) = delete;
};

Region::Node* takeNode() {
    if (!gNodePool.isInitialised()) throw PoolAllocationError();
    PoolLock lock;
    return static_cast<Region::Node*>(gNodePool.allocate());
}

int32_t saturatingAdd(int32_t value, int delta) {
    const long long sum = static_cast<long long>(value) + delta;
    return static_cast<int32_t>(std::clamp<long long>(sum, INT32_MIN, INT32_MAX));
}

using Node = Region::Node;

// The first node of the next band (the first with another top), or null.
const Node* bandEnd(const Node* node) {
    const int32_t top = node->rect.top;
    while (node != nullptr && node->rect.top == top)
        node = node->next;
    return node;
}

} // namespace

bool Region::initPool() {
    std::lock_guard<std::mutex> guard(poolUsersLock());
    if (gPoolUsers == 0 && !gNodePool.init(static_cast<int>(sizeof(Node)), 8192, 0, 0)) return false;
    ++gPoolUsers;
    return true;
}

void Region::exitPool() {
    std::lock_guard<std::mutex> guard(poolUsersLock());
    if (gPoolUsers == 0) return;
    if (--gPoolUsers == 0) gNodePool.exit();
}

void Region::freeNode(Node* node) {
    // After the pool has ended its chunks are gone: there is nothing left to give back to.
    if (node == nullptr || !gNodePool.isInitialised()) return;
    PoolLock lock;
    gNodePool.free(node);
}

int Region::usedNodes() {
    if (!gNodePool.isInitialised()) return 0;
    PoolLock lock;
    return gNodePool.usedBlocks();
}

Region::~Region() {
    releaseNodes();
}

void Region::releaseNodes() {
    Node* node = mFirst;
    while (node != nullptr) {
        Node* next = node->next;
        freeNode(node);
        node = next;
    }
    mFirst = mLast = nullptr;
    mCount = 0;
}

void Region::clear() {
    releaseNodes();
    mExtents = Rect{};
}

void Region::setRect(const Rect& rect) {
    releaseNodes();
    mExtents = rect.isEmpty() ? Rect{} : rect;
}

void Region::assign(const Region& source) {
    if (this == &source) return;
    if (source.mCount <= 1) {
        setRect(source.mCount == 1 ? source.mFirst->rect : source.mExtents);
        return;
    }
    // Missing nodes are taken before anything changes, so that a failure leaves this region as
    // it was.
    Node* extraFirst = nullptr;
    Node* extraLast = nullptr;
    try {
        for (int32_t i = mCount; i < source.mCount; ++i) {
            Node* node = takeNode();
            node->next = nullptr;
            node->previous = extraLast;
            if (extraLast != nullptr)
                extraLast->next = node;
            else
                extraFirst = node;
            extraLast = node;
        }
    } catch (...) {
        while (extraFirst != nullptr) {
            Node* next = extraFirst->next;
            freeNode(extraFirst);
            extraFirst = next;
        }
        throw;
    }
    if (extraFirst != nullptr) {
        extraFirst->previous = mLast;
        if (mLast != nullptr)
            mLast->next = extraFirst;
        else
            mFirst = extraFirst;
        mLast = extraLast;
        mCount = source.mCount;
    }
    Node* to = mFirst;
    for (const Node* from = source.mFirst; from != nullptr; from = from->next) {
        to->rect = from->rect;
        if (from->next != nullptr) to = to->next;
    }
    // Surplus nodes behind the last one used go back to the pool.
    Node* surplus = to->next;
    to->next = nullptr;
    mLast = to;
    while (surplus != nullptr) {
        Node* next = surplus->next;
        freeNode(surplus);
        surplus = next;
    }
    mCount = source.mCount;
    mExtents = source.mExtents;
}

void Region::moveFrom(Region& source) noexcept {
    if (this == &source) return;
    releaseNodes();
    mFirst = source.mFirst;
    mLast = source.mLast;
    mCount = source.mCount;
    mExtents = source.mExtents;
    source.mFirst = source.mLast = nullptr;
    source.mCount = 0;
    source.mExtents = Rect{};
}

std::vector<Region::Rect> Region::rects() const {
    std::vector<Rect> out;
    if (mCount == 0) {
        if (!mExtents.isEmpty()) out.push_back(mExtents);
        return out;
    }
    out.reserve(static_cast<size_t>(mCount));
    for (const Node* node = mFirst; node != nullptr; node = node->next)
        out.push_back(node->rect);
    return out;
}

void Region::append(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    Node* node = takeNode();
    node->rect = Rect{left, top, right, bottom};
    node->next = nullptr;
    node->previous = mLast;
    if (mLast != nullptr)
        mLast->next = node;
    else
        mFirst = node;
    mLast = node;
    ++mCount;
}

void Region::setExtents() {
    if (mCount == 0) {
        if (mExtents.isEmpty()) mExtents = Rect{};
        return;
    }
    Rect box{mFirst->rect.left, mFirst->rect.top, mFirst->rect.right, mLast->rect.bottom};
    for (const Node* node = mFirst; node != nullptr; node = node->next) {
        box.left = std::min(box.left, node->rect.left);
        box.right = std::max(box.right, node->rect.right);
    }
    mExtents = box;
}

Region::Node* Region::coalesce(Node* previous, Node* current) {
    if (current == nullptr) return previous; // nothing was added
    if (previous == nullptr || previous->rect.bottom != current->rect.top) return current;
    // The previous band runs from previous up to current; the new one from current to the end.
    const Node* p = previous;
    const Node* c = current;
    while (p != current && c != nullptr) {
        if (p->rect.left != c->rect.left || p->rect.right != c->rect.right) return current;
        p = p->next;
        c = c->next;
    }
    if (p != current || c != nullptr) return current;
    const int32_t bottom = current->rect.bottom;
    for (Node* node = previous; node != current; node = node->next)
        node->rect.bottom = bottom;
    mLast = current->previous;
    mLast->next = nullptr;
    while (current != nullptr) {
        Node* next = current->next;
        freeNode(current);
        --mCount;
        current = next;
    }
    return previous;
}

// The band operations append the rectangles of the vertical stretch top..bottom where a band of
// a and a band of b overlap.
void Region::unionBands(Region& out, const Node* r1, const Node* r1End, const Node* r2, const Node* r2End,
                        int32_t top, int32_t bottom) {
    // Spans in order of their lefts; a span that overlaps or touches the last one extends it.
    auto merge = [&](const Node*& r) {
        Node* last = out.mLast;
        if (last != nullptr && last->rect.top == top && last->rect.right >= r->rect.left) {
            if (last->rect.right < r->rect.right) last->rect.right = r->rect.right;
        } else {
            out.append(r->rect.left, top, r->rect.right, bottom);
        }
        r = r->next;
    };
    while (r1 != r1End && r2 != r2End) {
        if (r1->rect.left < r2->rect.left)
            merge(r1);
        else
            merge(r2);
    }
    while (r1 != r1End)
        merge(r1);
    while (r2 != r2End)
        merge(r2);
}

void Region::intersectBands(Region& out, const Node* r1, const Node* r1End, const Node* r2, const Node* r2End,
                            int32_t top, int32_t bottom) {
    while (r1 != r1End && r2 != r2End) {
        const int32_t left = std::max(r1->rect.left, r2->rect.left);
        const int32_t right = std::min(r1->rect.right, r2->rect.right);
        if (left < right) out.append(left, top, right, bottom);
        const int32_t r1Right = r1->rect.right;
        const int32_t r2Right = r2->rect.right;
        if (r1Right <= r2Right) r1 = r1->next;
        if (r2Right <= r1Right) r2 = r2->next;
    }
}

void Region::subtractBands(Region& out, const Node* r1, const Node* r1End, const Node* r2, const Node* r2End,
                           int32_t top, int32_t bottom) {
    int32_t left = r1->rect.left;
    auto nextMinuend = [&] {
        r1 = r1->next;
        if (r1 != r1End) left = r1->rect.left;
    };
    while (r1 != r1End && r2 != r2End) {
        if (r2->rect.right <= left) {
            r2 = r2->next; // the subtrahend lies wholly left of what remains
        } else if (r2->rect.left <= left) {
            // The subtrahend covers the left edge of what remains.
            left = r2->rect.right;
            if (left >= r1->rect.right)
                nextMinuend();
            else
                r2 = r2->next;
        } else if (r2->rect.left < r1->rect.right) {
            // The part left of the subtrahend remains.
            out.append(left, top, r2->rect.left, bottom);
            left = r2->rect.right;
            if (left >= r1->rect.right)
                nextMinuend();
            else
                r2 = r2->next;
        } else {
            // The subtrahend lies wholly right of what remains.
            if (r1->rect.right > left) out.append(left, top, r1->rect.right, bottom);
            nextMinuend();
        }
    }
    while (r1 != r1End) {
        out.append(left, top, r1->rect.right, bottom);
        nextMinuend();
    }
}

void Region::combine(Region& destination, const Region& a, const Region& b, Operation operation) {
    // A region in single-rectangle form takes part as a list of that one rectangle.
    Node singleA{nullptr, nullptr, a.mExtents};
    Node singleB{nullptr, nullptr, b.mExtents};
    const Node* r1 = a.mCount > 0 ? a.mFirst : &singleA;
    const Node* r2 = b.mCount > 0 ? b.mFirst : &singleB;
    const bool keepA = operation != Operation::kIntersection;
    const bool keepB = operation == Operation::kUnion;
    auto bandOperation = operation == Operation::kUnion          ? unionBands
                         : operation == Operation::kIntersection ? intersectBands
                                                                 : subtractBands;
    auto copyBand = [](Region& out, const Node* r, const Node* end, int32_t top, int32_t bottom) {
        for (; r != end; r = r->next)
            out.append(r->rect.left, top, r->rect.right, bottom);
    };

    // Built apart and moved in at the end: the inputs may be the destination, and a failure
    // leaves the destination as it was.
    Region out;
    Node* previousBand = nullptr;
    auto finishBand = [&](Node* before) {
        Node* added = before != nullptr ? before->next : out.mFirst;
        previousBand = out.coalesce(previousBand, added);
    };

    int32_t ybot = std::min(r1->rect.top, r2->rect.top);
    while (r1 != nullptr && r2 != nullptr) {
        const Node* r1BandEnd = bandEnd(r1);
        const Node* r2BandEnd = bandEnd(r2);
        // The part of the upper band that lies above every band of the other region.
        int32_t ytop;
        Node* before = out.mLast;
        if (r1->rect.top < r2->rect.top) {
            const int32_t top = std::max(r1->rect.top, ybot);
            const int32_t bottom = std::min(r1->rect.bottom, r2->rect.top);
            if (top < bottom && keepA) copyBand(out, r1, r1BandEnd, top, bottom);
            ytop = r2->rect.top;
        } else if (r2->rect.top < r1->rect.top) {
            const int32_t top = std::max(r2->rect.top, ybot);
            const int32_t bottom = std::min(r2->rect.bottom, r1->rect.top);
            if (top < bottom && keepB) copyBand(out, r2, r2BandEnd, top, bottom);
            ytop = r1->rect.top;
        } else {
            ytop = r1->rect.top;
        }
        finishBand(before);

        // The stretch where both bands overlap.
        ybot = std::min(r1->rect.bottom, r2->rect.bottom);
        before = out.mLast;
        if (ybot > ytop) bandOperation(out, r1, r1BandEnd, r2, r2BandEnd, ytop, ybot);
        finishBand(before);

        if (r1->rect.bottom == ybot) r1 = r1BandEnd;
        if (r2->rect.bottom == ybot) r2 = r2BandEnd;
    }

    // What is left of one region below the other.
    const Node* rest = nullptr;
    if (r1 != nullptr && keepA)
        rest = r1;
    else if (r2 != nullptr && keepB)
        rest = r2;
    while (rest != nullptr) {
        const Node* end = bandEnd(rest);
        Node* before = out.mLast;
        copyBand(out, rest, end, std::max(rest->rect.top, ybot), rest->rect.bottom);
        finishBand(before);
        rest = end;
    }

    out.setExtents();
    destination.moveFrom(out);
}

void Region::unite(Region& destination, const Region& a, const Region& b) {
    if (&a == &b || b.isEmpty()) {
        destination.assign(a);
        return;
    }
    if (a.isEmpty()) {
        destination.assign(b);
        return;
    }
    if (a.mCount <= 1 && a.mExtents.contains(b.mExtents)) {
        destination.assign(a);
        return;
    }
    if (b.mCount <= 1 && b.mExtents.contains(a.mExtents)) {
        destination.assign(b);
        return;
    }
    combine(destination, a, b, Operation::kUnion);
}

void Region::intersect(Region& destination, const Region& a, const Region& b) {
    if (a.isEmpty() || b.isEmpty() || !a.mExtents.overlaps(b.mExtents)) {
        destination.clear();
        return;
    }
    if (&a == &b) {
        destination.assign(a);
        return;
    }
    if (a.mCount <= 1 && b.mCount <= 1) {
        destination.setRect(Rect{
            std::max(a.mExtents.left, b.mExtents.left), std::max(a.mExtents.top, b.mExtents.top),
            std::min(a.mExtents.right, b.mExtents.right), std::min(a.mExtents.bottom, b.mExtents.bottom)});
        return;
    }
    if (a.mCount <= 1 && a.mExtents.contains(b.mExtents)) {
        destination.assign(b);
        return;
    }
    if (b.mCount <= 1 && b.mExtents.contains(a.mExtents)) {
        destination.assign(a);
        return;
    }
    combine(destination, a, b, Operation::kIntersection);
}

void Region::subtract(Region& destination, const Region& a, const Region& b) {
    if (a.isEmpty() || b.isEmpty() || !a.mExtents.overlaps(b.mExtents)) {
        destination.assign(a);
        return;
    }
    combine(destination, a, b, Operation::kDifference);
}

void Region::offset(int dx, int dy) {
    if (isEmpty()) return;
    auto move = [&](Rect& r) {
        r.left = saturatingAdd(r.left, dx);
        r.right = saturatingAdd(r.right, dx);
        r.top = saturatingAdd(r.top, dy);
        r.bottom = saturatingAdd(r.bottom, dy);
    };
    move(mExtents);
    for (Node* node = mFirst; node != nullptr; node = node->next)
        move(node->rect);
}

int Region::isOutside(const Rect& rect) const {
    if (isEmpty() || rect.isEmpty() || !mExtents.overlaps(rect)) return kOutside;
    if (mCount <= 1) return mExtents.contains(rect) ? kInside : kPartlyInside;

    bool partIn = false;
    bool partOut = false;
    const int32_t x = rect.left;
    int32_t y = rect.top;
    for (const Node* node = mFirst; node != nullptr; node = node->next) {
        const Rect& box = node->rect;
        if (box.bottom <= y) continue; // a band above what is left to cover
        if (box.top > y) {
            // A stretch of the rectangle between y and this band is not covered.
            partOut = true;
            if (partIn || box.top >= rect.bottom) break;
            y = box.top;
        }
        if (box.right <= x) continue; // left of the rectangle
        if (box.left > x) {
            partOut = true;
            if (partIn) break;
        }
        if (box.left < rect.right) {
            partIn = true;
            if (partOut) break;
        }
        if (box.right >= rect.right) {
            // The band covers the rectangle's width: go on below it.
            y = box.bottom;
            if (y >= rect.bottom) break;
        } else {
            // Rectangles of a band never touch: the rest of this band's stretch is uncovered.
            partOut = true;
            break;
        }
    }
    if (!partIn) return kOutside;
    return y < rect.bottom ? kPartlyInside : kInside;
}

} // namespace QX::GP
