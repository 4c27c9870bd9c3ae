/*
 * Supplies Side, a constant 3 that depends on no state.
 */
#include "side.h"

int Side() {
    return 3;
}
