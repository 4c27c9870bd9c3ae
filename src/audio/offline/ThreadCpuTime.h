// The processor time the calling thread has used so far, in seconds (user and system time), for
// the benchmarks: a render measured by it does not count the time other programs took the core.
#pragma once

double ThreadCpuSeconds();
