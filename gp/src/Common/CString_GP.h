// Plain text comparison.
#pragma once

namespace QX::GP {

// Case-sensitive: -1, 0 or 1 at the first differing byte (as unsigned characters).
// Otherwise: the difference of the first two upper-case characters that differ (0 when equal).
int compareText(const char* a, const char* b, bool caseSensitive);

} // namespace QX::GP
