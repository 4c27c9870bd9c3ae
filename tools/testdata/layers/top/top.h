/*
 * Declares Top, which sums the lower layers' results and document fields.
 */
#pragma once
int Top();
