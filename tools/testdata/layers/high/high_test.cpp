// A test counts as its library: side is on the same level and not in high's link list.
#include "high.h"
#include "side.h"

int main() {
    return High() + Side();
}
