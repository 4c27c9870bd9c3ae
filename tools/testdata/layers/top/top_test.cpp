// A view's test may inspect the document's fields.
#include "high.h"
#include "top.h"

int main() {
    Doc doc;
    return Top() + doc.mValue + (doc.mpNext != nullptr ? 1 : 0);
}
