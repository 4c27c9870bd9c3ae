#include "top.h"

#include "high.h"
// top may use only high.h of high.
#include "high_more.h"
// Linked only through high: top's own link list does not name low.
#include "low.h"
#include "side.h"

namespace {
// A field of the view's own that shares a name with a private one of the document.
struct Cache {
    int mHidden = 0;
};
} // namespace

int Top() {
    Doc doc;
    Cache cache;
    // The view reads doc.Value(), never doc.mValue: its reads of two fields break the rule.
    return High() + HighMore() + Low() + Side() + doc.Value() + cache.mHidden + doc.mCells[0] +
           (doc.mpNext != nullptr ? 1 : 0);
}
