// Horizontal areas (plateaus) of a curve: stretches of points whose y values stay within a
// tolerance, found by sliding a window of points along the curve.
#pragma once

#include "kelmlib/base/Grapharray.h"
#include "kelmlib/base/Varray.h"

#include <cstdint>

// Appends to out, for each area of the curve between x from and x to (both 0: the whole curve), the
// four values x and y of its first point, x and y of its last point. A window that is flat (its y
// spread below the tolerance) opens an area or moves the end of the open one; a window, or the
// open area as a whole, that spreads more than the tolerance closes it. No area opens until the
// window start lies more than window points past the end of the last closed one. Before an area is
// appended, the area last in out is removed when its first y lies within 5 x tolerance of the new
// area's first y, or when its last y does and the new area is wider.
//
// The window starts at each trunc(i + step). A step below 1 would never move it and a window of 0
// points or less takes no point: both are refused, and nothing is appended. The points are those
// that have both an x and a y value. Out grows as its own growth flags allow (operator[]).
void DetectHorzAreasByMethod1(GraphArray<double, double>& curve, double window, double tolerance, double step,
                              vArray<double>& out, double xFrom, double xTo);

// The indexes of the x values around value, both -1 when the array does not enclose it. The array's
// sortOrder tells how to search: 1 ascending and 2 descending bisect (lower is then the last index
// whose value does not lie after value in the array's order, upper the one after it, which is the
// count for the last value); any other order takes the first neighbouring pair x[k] <= value <=
// x[k + 1], and an exact hit gives its index twice.
void FindIndexesAround(const vArray<double>& x, double value, int32_t& lower, int32_t& upper);
