// The objects of a calibration come from a package file: any bodies may stand under their names.
// The input is cut into objects of a memory package: a first byte of choices (an empty pid, a tid
// equal to the pid), then records of one byte (which of the twelve names, and whether a count or
// flag object is a text value or a raw body of the type the next byte gives), a 16-bit length and
// the body. LoadTableFrom reads them and builds the curves; every curve is then walked, and a second
// load into the same calibrator replaces the first.
#include "kelmlib/formula/Hqcalibr.h"

#include "kelmlib/package/Fpacket.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "calib_load_table: %s\n", what);
        std::abort();
    }
}

// The names LoadTableFrom reads: the first seven after the pid, the rest after the tid.
const char* const suffixes[] = {"_TN.2d", "_PN.2d", "_cf.2d", "_tA.2d", "_pA.2d", "_mA.2d",
                                "_cC.2d", "_TN.1d", "_cf.1d", "_mA.2d", "_tA.1d", "_tR.1d"};
constexpr size_t nameCount = sizeof suffixes / sizeof suffixes[0];

// The objects whose value LoadTableFrom reads as text.
bool IsTextObject(size_t which)
{
    return which <= 2 || which == 7 || which == 8;
}

// Where the points read go, so that the reads are made.
volatile double pointSum = 0;

// Reads every point of a curve; a made curve has two to 256 of them, an x for every y.
void Walk(const GraphArray<double, double>* curve)
{
    Check(curve != nullptr, "a curve within the count is missing");
    const int32_t n = curve->XValues.count;
    Check(n >= 2 && n <= HQCALIBRATORMATRIX::maxPoints && curve->YValues.count == n, "a curve's point count");
    double sum = 0;
    for (int32_t i = 0; i < n; ++i)
        sum += curve->XValues.data[i] + curve->YValues.data[i];
    pointSum = pointSum + sum;
}

void Walk(const HQCALIBRATORMATRIX& m)
{
    Check(m.TCurveCount >= 0 && m.TCurveCount <= HQCALIBRATORMATRIX::maxCurves, "a count of curves along T");
    Check(m.PCurveCount >= 0 && m.PCurveCount <= HQCALIBRATORMATRIX::maxCurves, "a count of curves along P");
    for (int32_t i = 0; i < m.TCurveCount; ++i)
        Walk(m.TCurves[i]);
    for (int32_t i = 0; i < m.PCurveCount; ++i)
        Walk(m.PCurves[i]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t choices = data[0];
    const std::string pid = choices & 1 ? "" : "cal";
    const std::string tid = choices & 2 ? pid : "col";

    FPACK package;
    package.UseMemoryFile();
    Check(package.Open("calibration", nullptr, 10000, false), "a new memory package did not open");
    size_t at = 1;
    while (at + 3 <= size) {
        const uint8_t record = data[at];
        const size_t which = record % nameCount;
        const size_t length =
            std::min<size_t>(size_t(data[at + 1]) | size_t(data[at + 2]) << 8, size - at - 3);
        at += 3;
        const std::string name = (which < 7 ? pid : tid) + suffixes[which];
        const std::string body(reinterpret_cast<const char*>(data + at), length);
        at += length;
        if (IsTextObject(which) && record / nameCount % 2 == 0) {
            package.UpdateVarByTextValue(AnsiString(name), body.c_str(), KL::STRING, false, false);
        } else {
            // The type of a raw body: the byte after it, when there is one.
            const int32_t type = at < size ? int8_t(data[at++]) : KL::DEFAULTTYPE;
            package.UpdateObject(AnsiString(name), body.data(), int32_t(body.size()), type, "");
        }
    }

    HQCALIBRATOR calibrator;
    for (int pass = 0; pass < 2; ++pass) {
        calibrator.LoadTableFrom(package, AnsiString(pid), AnsiString(tid));
        Check(calibrator.Temp == nullptr, "the loading store outlived the load");
        Walk(calibrator.MainMatrix);
        Walk(calibrator.CoeffMatrix);
        Walk(calibrator.SecondMatrix);
        Check(calibrator.Column.PointCount >= 0 &&
                  calibrator.Column.PointCount <= HQCALIBRATORMATRIX::maxPoints,
              "a column point count");
        if (calibrator.Column.CurveMade)
            Walk(calibrator.Column.Curve);
    }
    return 0;
}
