#include "low.h"
// Up: a lower library that uses a higher one.
#include "high.h"

int Low() {
    return 1;
}
