/*
 * Passes on Low's result as High, and gives a constant from HighMore.
 */
#include "high.h"

#include "high_more.h"
#include "low.h"
#include <vector>

int High() {
    return Low();
}
int HighMore() {
    return 2;
}
