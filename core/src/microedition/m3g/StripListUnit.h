#pragma once
// The vector units that turn explicit triangle strips into lists
// (TriangleStripArray::CommitDuplicate). Each processor gets the widest it
// has; every unit gives the same list, and tests lower the limit to check
// the narrower ones against it.

namespace m3g {

enum class StripListUnit {
    kPortable = 0,  // plain code, the baseline's vector unit at most
    kShuffles = 1,  // byte shuffles
    kWide = 2,      // 512-bit compares, permutes and compression
};

// The unit the next conversion uses: the widest the processor has, no wider
// than the limit.
StripListUnit GetStripListUnit();
// Sets the widest unit conversions may use and returns the limit before.
// Conversions already running finish with the unit they started with.
StripListUnit SetStripListUnitLimit(StripListUnit limit);

}  // namespace m3g
