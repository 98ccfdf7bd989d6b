/*
 * Works on plain numbers and text and keeps no state between calls. ChoosePointsWindow turns a
 * pair of neighbouring positions into the window of points that LagrangeValue can run its
 * polynomial through. ReadSeriesText cuts a text into records and SplitRecord cuts each record
 * into fields; a limit exceeded in either throws out of the whole read, so no partial list comes
 * back.
 */
#include "kelmlib/components/Seriesmath.h"

#include "kelmlib/base/Vformat.h"

#include "classlib/core/AnsiString.h"

#include <cmath>
#include <cstring>

// Each y is multiplied by (x - xs[j]) / (xs[i] - xs[j]) for every other point, and the products
// are added. For (0, 0), (1, 1), (2, 4) at x = 3 the terms are 0, -3 and 12, which gives 9.
long double LagrangeValue(const double* xs, const double* ys, int32_t n, long double x)
{
    long double sum = 0;
    for (int32_t i = 0; i < n; ++i) {
        long double term = ys[i];
        for (int32_t j = 0; j < n; ++j) {
            if (j == i)
                continue;
            const long double gap = (long double)xs[i] - (long double)xs[j];
            // Equal x values would divide by zero. The assignment replaces what was summed so far,
            // and a term of 0 stays 0 through the factors still to come.
            if (gap == 0) {
                sum = ((long double)ys[i] + (long double)ys[j]) * 0.5L;
                term = 0;
            } else
                term *= (x - (long double)xs[j]) / gap;
        }
        sum += term;
    }
    return sum;
}

// With 10 values the pair 4, 5 becomes 3 ... 6, the pair 1, 2 becomes 0 ... 3 and the pair 7, 8
// becomes 6 ... 9.
void ChoosePointsWindow(int32_t count, int32_t& lower, int32_t& upper)
{
    if (lower == upper)
        return;
    if (count < 5) {
        lower = 0;
        upper = count - 1;
        return;
    }
    if (upper >= 4) {
        if (count - 4 >= upper) {
            --lower;
            ++upper;
        } else {
            lower = count - 4;
            upper = count - 1;
        }
    } else {
        lower = 0;
        upper = 3;
    }
}

namespace {

// What the base library's piece array raises when it cannot take another piece.
const char* const capacityError = "SStrings capacity error";

// The colour of a series text: the number cut toward zero, its low 32 bits; 0 for a number beyond
// 64 bits.
int32_t ColourFromNumber(long double value)
{
    const long double cut = std::trunc(value);
    // The negated test also sends NaN to 0. The bound lies just under 2 to the power 63, so the
    // cast to int64_t cannot overflow.
    if (!(std::fabs(cut) < 9.2e18L))
        return 0;
    return int32_t(uint32_t(uint64_t(int64_t(cut))));
}

double NumberFromField(const std::string& field)
{
    return double(StrToLDouble(AnsiString(field)));
}

// Splits one record (without its line feed) into fields at carriage returns, quotes dropped.
void SplitRecord(std::string_view record, std::vector<std::string>& fields)
{
    fields.clear();
    size_t p = 0;
    while (p < record.size()) {
        if (fields.size() == size_t(seriesTextMaxFields))
            throw capacityError;
        std::string& field = fields.emplace_back();
        for (; p < record.size() && record[p] != '\r'; ++p)
            if (record[p] != '"' && record[p] != '\'')
                field += record[p];
        ++p;
    }
}

} // namespace

std::vector<vSeriesTextItem> ReadSeriesText(std::string_view text, int32_t fieldCount)
{
    std::vector<vSeriesTextItem> items;
    std::vector<std::string> fields;
    int32_t records = 0;
    size_t p = 0;
    while (p < text.size()) {
        if (records == seriesTextMaxRecords)
            throw capacityError;
        ++records;
        size_t end = text.find('\n', p);
        if (end == std::string_view::npos)
            end = text.size();
        SplitRecord(text.substr(p, end - p), fields);
        p = end + 1;
        // A record passed over here, an empty line included, has already counted toward the record
        // limit.
        if (int32_t(fields.size()) != fieldCount || (fieldCount != 4 && fieldCount != 6))
            continue;
        vSeriesTextItem& item = items.emplace_back();
        item.label = std::move(fields[0]);
        item.colour = ColourFromNumber(StrToLDouble(AnsiString(fields[1])));
        item.y0 = NumberFromField(fields[2]);
        item.x0 = NumberFromField(fields[3]);
        if (fieldCount == 6) {
            item.y1 = NumberFromField(fields[4]);
            item.x1 = NumberFromField(fields[5]);
        }
    }
    return items;
}

vZoomAnimation ZoomAnimationFor(int64_t valueCount)
{
    struct Band {
        int64_t above;
        int32_t steps;
    };
    static constexpr Band bands[] = {{1500, 2}, {1000, 3}, {500, 4}, {250, 8}, {100, 16}};
    if (valueCount > 2000)
        return {true, false, 0};
    // The bands must stand from high to low, since the first one exceeded answers: 1200 is not
    // above 1500 but is above 1000, so it gets 3 steps.
    for (const Band& band : bands)
        if (valueCount > band.above)
            return {true, true, band.steps};
    return {};
}

kl AxisGridsText(const vAxisGridFlags& grids)
{
    std::string text;
    const struct {
        bool visible;
        const char* word;
    } places[] = {{grids.left, "left"}, {grids.top, "top"}, {grids.bottom, "bottom"}, {grids.right, "right"}};
    for (size_t i = 0; i < std::size(places); ++i) {
        if (i > 0 && !text.empty())
            text += ',';
        if (places[i].visible)
            text += places[i].word;
    }
    return kl(text.c_str());
}

bool ReadAxisGridsText(const char* text, vAxisGridFlags& grids)
{
    if (!text || !*text)
        return false;
    // All four flags are overwritten: a word that is missing turns its grid off.
    grids.left = std::strstr(text, "left") != nullptr;
    grids.top = std::strstr(text, "top") != nullptr;
    grids.bottom = std::strstr(text, "bottom") != nullptr;
    grids.right = std::strstr(text, "right") != nullptr;
    return true;
}

bool ApplyRangeLimit(double& minimum, double& maximum, double limit, vRangeLimit kind)
{
    const double range = maximum - minimum;
    const bool outside = kind == vRangeLimit::Smallest ? range < limit : range > limit;
    if (!outside)
        return false;
    // Taken before either end is overwritten. With Smallest, 10 ... 12 and a limit of 6 give the
    // middle 11 and the range 8 ... 14.
    const double middle = (maximum + minimum) / 2;
    minimum = middle - limit / 2;
    maximum = middle + limit / 2;
    return true;
}
