/*
 * Sets the starting separators and group size, with which 1234.5 under "n1" reads "1,234.5".
 */
#include "qx/layout/text/FormatOptions.h"

namespace qx {

FormatOptions::FormatOptions()
    : decimalPoint(L'.'),
      groupSeparator(L','),
      groupSize(3),
      hourSeparator(L':'),
      minuteSeparator(L':'),
      fractionSeparator(L'.')
{
}

FormatOptions FormatOptions::Default;

}  // namespace qx
