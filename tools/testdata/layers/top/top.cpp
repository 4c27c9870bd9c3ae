#include "top.h"

#include "high.h"
// top may use only high.h of high.
#include "high_more.h"
// Linked only through high: top's own link list does not name low.
#include "low.h"
#include "side.h"

int Top() {
    return High() + HighMore() + Low() + Side();
}
