/*
 * Tells whether a type is one of MT_Sine and MT_Saw.
 */
#include "TSModul.h"
bool Old(int type) {
    return type == MT_Sine || type == MT_Saw;
}
