/*
 * Reads calibration objects from a package into a temporary store and turns them into curves.
 * Define takes the settings and finds the package. LoadTableFrom fills the store, points Temp at
 * it and runs the preparation steps, which fetch their numbers back through the virtual value
 * getters. Those getters read Temp, so they give real data just while a load runs; afterwards they
 * answer 0 or -1.0. Within a load the counts and each matrix's Kind must be set before its
 * preparation, and the second matrix must be prepared before the main one.
 */
#include "kelmlib/formula/Hqcalibr.h"

#include "kelmlib/base/Byteorder.h"
#include "kelmlib/base/Structtxt.h"
#include "kelmlib/base/Vformat.h"
#include "kelmlib/base/Vsourcer.h"
#include "kelmlib/base/kl.h"
#include "kelmlib/package/Fpacket.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

using Curve = GraphArray<double, double>;

constexpr int32_t axisValues = HQCALIBRATOR::axisBytes / 4;
// Compared with == during preparation, so a getter must return exactly this value for an empty
// place. A column result stored as -1.0 is therefore skipped too.
constexpr double noValue = -1.0;

// A double index as the tables use it: truncated toward zero, inside [0, limit).
bool TruncatedIndex(double v, int64_t limit, int64_t& index)
{
    // The negated comparisons also turn away NaN. Because of the truncation -0.5 is index 0, and
    // with a limit of 100 the value 99.9 is index 99 while 100 is refused.
    if (!(v > -1.0) || !(v < double(limit)))
        return false;
    index = int64_t(v);
    // Still needed for a limit of 0: -0.5 passes the test above and becomes index 0, which is not
    // below 0.
    return index < limit;
}

// The float at an index of a 400-byte field; 0 past the field.
double FloatAt(const uint8_t* field, double index)
{
    int64_t i = 0;
    if (!field || !TruncatedIndex(index, axisValues, i))
        return 0;
    const uint64_t bits = GetSizedUINT(reinterpret_cast<const char*>(field + i * 4), 4, true);
    // The bits are reinterpreted, not converted: the four bytes are already an IEEE float.
    return double(std::bit_cast<float>(uint32_t(bits)));
}

bool Exists(FPACK& package, const AnsiString& name)
{
    return package.GetNumObjectByName(name) >= 0;
}

// The object's value as text, read as a number, truncated toward zero; its low 8 bits.
int8_t ReadByteNumber(FPACK& package, const AnsiString& name)
{
    const long double v = atoN(package.GetStringValue(name, nullptr, false).ToAnsiString());
    if (!std::isfinite(v))
        return 0;
    // Reduced before the cast, because converting a number that does not fit an int32_t is
    // undefined.
    const long double low = std::fmod(std::trunc(v), 256.0L); // exact, in (-256, 256)
    // 300 gives 44, 200 gives -56 and -1 stays -1. For a format flag 256 gives 0, which selects
    // 2-byte cells.
    return int8_t(uint8_t(int32_t(low) & 0xFF));
}

// At most the field's size from the start of the object; the rest of the field stays as it was.
void ReadCapped(FPACK& package, const AnsiString& name, uint8_t* field)
{
    // Without the object the field keeps the zeros that TempStorage starts with.
    if (!Exists(package, name))
        return;
    TMEM body(-1);
    if (!package.GetObjBody(name, &body) || !body.data || body.size <= 0)
        return;
    std::memcpy(field, body.data, size_t(std::min<int64_t>(body.size, HQCALIBRATOR::axisBytes)));
}

// A missing table still counts as usable, being all zeros; refused makes the whole load answer
// false.
enum class TableRead { missing, read, refused };

// Sizes the table to exactly bytes (zero-filled) and reads the object into it when the object has
// that size; an object of another size is refused and leaves the table empty.
TableRead ReadTable(FPACK& package, const AnsiString& name, TMEM& table, int64_t bytes)
{
    table.Set(-1, -1);
    const ONEOBJECTDESCRIPTOR* record = package.GetObjectRecByName(name);
    // The size is checked before anything is allocated or copied. With no cells, bytes is 0 and an
    // existing object must be empty to be accepted.
    if (record && int64_t(record->size) != bytes)
        return TableRead::refused;
    if (bytes > 0)
        table.Set(long(bytes), 0);
    if (!record)
        return TableRead::missing;
    if (bytes > 0 && !package.GetObjectA(name, table.data, int32_t(bytes), nullptr))
        std::memset(table.data, 0, size_t(bytes)); // an unreadable body reads as a missing one
    return TableRead::read;
}

std::unique_ptr<Curve> MakeCurve(const double* x, const double* y, int32_t n)
{
    auto curve = std::make_unique<Curve>();
    curve->CurveInfo.Init(CurveInfo(0));
    curve->CurveInfo.Init(CurveInfo(5));
    curve->XValues.SetSize(n);
    curve->YValues.SetSize(n);
    curve->NotifyItemsChanged();
    for (int32_t k = 0; k < n; ++k) {
        curve->XValues[k] = x[k];
        curve->YValues[k] = y[k];
    }
    return curve;
}

} // namespace

// ---- the matrix --------------------------------------------------------------------------------

void HQCALIBRATORMATRIX::ForceCalcMethod(CALCULATIONMETHOD method)
{
    // Goes through all slots instead of the counts, so empty ones are skipped by the null test. It
    // changes the curves that exist now; a later preparation makes new ones without this setting.
    for (int32_t k = 0; k < maxCurves; ++k) {
        if (TCurves[k])
            TCurves[k]->CalcMethod = method;
        if (PCurves[k])
            PCurves[k]->CalcMethod = method;
    }
}

// Pointers are set to null after deletion, so a second call, or the destructor after it, does no
// harm. Kind, Points, PointCount and the scratch arrays are left alone.
void HQCALIBRATORMATRIX::Free()
{
    for (int32_t k = 0; k < maxCurves; ++k) {
        delete TCurves[k];
        TCurves[k] = nullptr;
        delete PCurves[k];
        PCurves[k] = nullptr;
    }
    delete Owned;
    Owned = nullptr;
    TCurveCount = PCurveCount = 0;
    CounterA = CounterB = 0;
    Ready = false;
}

// ---- the calibrator ----------------------------------------------------------------------------

HQCALIBRATOR::~HQCALIBRATOR()
{
    // The three matrices free their own curves in their destructors; the column is a plain struct
    // and has to be cleaned up here.
    delete Column.Curve;
    delete Column.Owned;
}

bool HQCALIBRATOR::Define(StructTXTReader& block, vVariableValueSourcer* informed)
{
    Informed = informed;
    Name = block.Name;
    tablePID = block.values.GetValue("tablePID");
    tableTID = block.values.GetValue("tableTID");
    Info = block.values.GetValue("info");
    tableLocation = block.values.GetValue("tableLocation");
    Operation = block.values.GetValue("operation");
    if (!informed)
        return true;
    FPACK* package = informed->GetPacket(tableLocation);
    if (!package)
        return false;
    // The linear settings below must follow the load, because loading replaces the curves they are
    // applied to. They are applied to whatever curves exist, even if the load answers false.
    const bool loaded = LoadTableFrom(*package, tablePID, tableTID);
    if (block.values.GetAsBoolE("columnIsLinear,false") && Column.Curve)
        Column.Curve->CalcMethod = cmLinear;
    if (block.values.GetAsBoolE("matrIsLinear,false"))
        MainMatrix.ForceCalcMethod(cmLinear);
    return loaded;
}

bool HQCALIBRATOR::LoadTableFrom(FPACK& package, const AnsiString& pid, const AnsiString& tid)
{
    // The store lives for this call only, also when a step throws.
    auto store = std::make_unique<TempStorage>();
    struct Detach {
        TempStorage*& slot;
        ~Detach() { slot = nullptr; }
    } detach{Temp};
    // From here the getters can see the store. The guard above is declared after the store, so it
    // is destroyed first and Temp is null before the memory goes.
    Temp = store.get();
    TempStorage& s = *store;

    const bool withPid = !pid.IsEmpty();
    if (withPid) {
        s.TCount = ReadByteNumber(package, pid + "_TN.2d");
        s.PCount = ReadByteNumber(package, pid + "_PN.2d");
        s.Format = uint8_t(ReadByteNumber(package, pid + "_cf.2d"));
    }
    // The format flag of tid replaces the one of pid, and that one flag sets the cell width of
    // both the main and the second table. If pid says 1 and tid says 0, both are read as 2-byte
    // cells.
    if (Exists(package, tid + "_TN.1d")) {
        s.ColumnCount = ReadByteNumber(package, tid + "_TN.1d");
        s.Format = uint8_t(ReadByteNumber(package, tid + "_cf.1d"));
    }
    if (withPid) {
        ReadCapped(package, pid + "_tA.2d", s.TAxis);
        ReadCapped(package, pid + "_pA.2d", s.PAxis);
    }

    // Negative counts make no cells.
    const int64_t cells = s.TCount > 0 && s.PCount > 0 ? int64_t(s.TCount) * s.PCount : 0;
    const int64_t width = s.Format != 0 ? 4 : 2;
    bool mainRefused = false, secondRefused = false, coeffRefused = false;
    // The second table and the column's data are alternatives: the T axis and results of the
    // column are read when tid has no second table.
    if (Exists(package, tid + "_mA.2d")) {
        const TableRead r = ReadTable(package, tid + "_mA.2d", s.SecondTable, cells * width);
        secondRefused = r == TableRead::refused;
        if (!secondRefused && s.SecondTable.data)
            s.SecondData = s.SecondData2 = s.SecondTable.data;
    } else {
        ReadCapped(package, tid + "_tA.1d", s.ColumnTAxisPtr);
        ReadCapped(package, tid + "_tR.1d", s.ColumnResults);
    }
    if (withPid) {
        mainRefused = ReadTable(package, pid + "_mA.2d", s.MainTable, cells * width) == TableRead::refused;
        if (Exists(package, pid + "_cC.2d")) {
            coeffRefused = ReadTable(package, pid + "_cC.2d", s.CoeffTable, cells * 2) == TableRead::refused;
            if (!coeffRefused)
                s.CoeffData = s.CoeffTable.data;
        }
        if (!mainRefused)
            s.MainData = s.MainData2 = s.MainTable.data;

        // PrepareMatrix loops over these members while GetTableValue checks against the counts in
        // the store, so the two must agree before the first preparation.
        TCount = s.TCount;
        PCount = s.PCount;
        ColumnCount = s.ColumnCount;
        MainMatrix.Kind = 0;
        CoeffMatrix.Kind = 1;
        SecondMatrix.Kind = 2;
        // A refused table leaves its matrix empty rather than with the curves of an earlier load.
        if (s.SecondData)
            PrepareMatrix(this, SecondMatrix, true);
        else if (secondRefused)
            SecondMatrix.Free();
        if (mainRefused)
            MainMatrix.Free();
        else
            PrepareMatrix(this, MainMatrix, SecondMatrix.Ready);
        // With neither coefficients nor a refused object, the coefficient matrix stays as it was.
        if (s.CoeffData)
            PrepareMatrix(this, CoeffMatrix, false);
        else if (coeffRefused)
            CoeffMatrix.Free();
    }
    ColumnCount = s.ColumnCount;
    PrepareColumn(this);

    const bool refused = mainRefused || secondRefused || coeffRefused;
    if (withPid)
        return !refused && (Column.CurveMade || SecondMatrix.Ready) && MainMatrix.Ready;
    return !refused && Column.CurveMade;
}

// Curves are packed without gaps, so a position in TCurves is not always a P index. If P index 0
// has a single filled cell, the curve of P index 1 lands in TCurves[0]. The same holds for PCurves
// and T indexes.
void HQCALIBRATOR::PrepareMatrix(HQCALIBRVALUERETURNER* values, HQCALIBRATORMATRIX& matrix, bool valueAsX)
{
    using M = HQCALIBRATORMATRIX;
    std::fill(std::begin(matrix.XScratch), std::end(matrix.XScratch), 0.0);
    std::fill(std::begin(matrix.YScratch), std::end(matrix.YScratch), 0.0);
    matrix.Free();
    matrix.Points.Clear();
    if (!values)
        return;
    const double kind = matrix.Kind;

    // One curve of the points with values along one axis, the other index fixed; the axis values go
    // to the x scratch, the table values to the y scratch.
    auto curveAlong = [&](bool alongT, int32_t fixed, int32_t n) {
        int32_t points = 0;
        for (int32_t k = 0; k < n; ++k) {
            const double v =
                alongT ? values->GetTableValue(kind, k, fixed) : values->GetTableValue(kind, fixed, k);
            // Skipped cells close up. Table values 10, none, 30 at axis values 1, 2, 3 give the
            // points (1, 10) and (3, 30), or (10, 1) and (30, 3) with valueAsX.
            if (v == noValue || points >= M::maxPoints)
                continue;
            matrix.XScratch[points] = alongT ? values->GetTAxisValue(k) : values->GetPAxisValue(k);
            matrix.YScratch[points] = v;
            ++points;
        }
        std::unique_ptr<Curve> curve;
        if (points >= 2)
            curve = valueAsX ? MakeCurve(matrix.YScratch, matrix.XScratch, points)
                             : MakeCurve(matrix.XScratch, matrix.YScratch, points);
        return curve;
    };
    for (int32_t j = 0; j < PCount; ++j) {
        std::unique_ptr<Curve> curve = curveAlong(true, j, TCount);
        if (curve && matrix.TCurveCount < M::maxCurves) {
            Curve*& place = matrix.TCurves[matrix.TCurveCount];
            delete place;
            place = curve.release();
            ++matrix.TCurveCount;
        }
    }
    for (int32_t i = 0; i < TCount; ++i) {
        std::unique_ptr<Curve> curve = curveAlong(false, i, PCount);
        if (curve && matrix.PCurveCount < M::maxCurves) {
            Curve*& place = matrix.PCurves[matrix.PCurveCount];
            delete place;
            place = curve.release();
            ++matrix.PCurveCount;
        }
    }
    // Done last because the curves above use YScratch for table values. Ready depends on the P
    // count alone, so it can be true although no curve was made.
    if (PCount >= 1) {
        const int32_t n = std::min(PCount, M::maxPoints);
        for (int32_t j = 0; j < n; ++j)
            matrix.YScratch[j] = values->GetPAxisValue(j);
        matrix.PointCount = n;
        matrix.Ready = true;
    }
}

void HQCALIBRATOR::PrepareColumn(HQCALIBRVALUERETURNER* values)
{
    if (ColumnCount == 0)
        return;
    // The former curve goes with a new preparation.
    delete Column.Curve;
    Column.Curve = nullptr;
    Column.PointCount = 0;
    Column.CurveMade = false;
    // Places without a result are skipped and x and y change roles: results 5, none, 9 at T values
    // 20, 30, 40 give the points (5, 20) and (9, 40).
    for (int32_t i = 0; values && i < ColumnCount; ++i) {
        const double result = values->GetColumnResult(i);
        if (result == noValue || Column.PointCount >= HQCALIBRATORMATRIX::maxPoints)
            continue;
        Column.X[Column.PointCount] = result;
        Column.Y[Column.PointCount] = values->GetColumnTValue(i);
        ++Column.PointCount;
    }
    if (Column.PointCount >= 2) {
        Column.Curve = MakeCurve(Column.X, Column.Y, Column.PointCount).release();
        // From here CurveMade tells that the column is usable. X and Y keep the points although
        // the count returns to 0.
        Column.PointCount = 0;
        Column.CurveMade = true;
    }
    // Set even when fewer than two points were found and no curve exists.
    Column.Prepared = true;
    delete Column.Owned;
    Column.Owned = nullptr;
}

// ---- the values, from the store of the load that runs ------------------------------------------

double HQCALIBRATOR::GetTAxisValue(double t)
{
    return Temp ? FloatAt(Temp->TAxis, t) : 0;
}

double HQCALIBRATOR::GetPAxisValue(double p)
{
    return Temp ? FloatAt(Temp->PAxis, p) : 0;
}

double HQCALIBRATOR::GetTableValue(double kind, double t, double p)
{
    if (!Temp)
        return noValue;
    const uint8_t* data = nullptr;
    const TMEM* table = nullptr;
    int32_t width = Temp->Format != 0 ? 4 : 2;
    if (kind == 0) {
        data = Temp->MainData;
        table = &Temp->MainTable;
    } else if (kind == 1) {
        data = Temp->CoeffData;
        table = &Temp->CoeffTable;
        // Coefficients are 2 bytes wide whatever the format flag says.
        width = 2;
    } else if (kind == 2) {
        data = Temp->SecondData;
        table = &Temp->SecondTable;
    }
    int64_t i = 0, j = 0;
    // Data is null for an unknown kind and for a table that was not read or was refused, so all of
    // these read as cells without a value.
    if (!data || !TruncatedIndex(t, Temp->TCount, i) || !TruncatedIndex(p, Temp->PCount, j))
        return noValue;
    // With a P count of 5 and 4-byte cells, T index 2 and P index 3 give (2 x 5 + 3) x 4 = 52.
    const int64_t offset = (i * Temp->PCount + j) * width;
    if (offset + width > int64_t(table->size))
        return noValue;
    const int64_t v = GetSizedINT(reinterpret_cast<const char*>(data + offset), width, true);
    // The marker follows the width: -32768 is an ordinary value in a 4-byte cell.
    const int64_t none = width == 4 ? INT32_MIN : INT16_MIN;
    return v == none ? noValue : double(v);
}

double HQCALIBRATOR::GetColumnTValue(double index)
{
    return Temp ? FloatAt(Temp->ColumnTAxisPtr, index) : 0;
}

double HQCALIBRATOR::GetColumnResult(double index)
{
    int64_t i = 0;
    // Checked here as well, because FloatAt answers 0 past the field and that would pass for a
    // real result.
    if (!Temp || !TruncatedIndex(index, axisValues, i))
        return noValue;
    const double v = FloatAt(Temp->ColumnResults, index);
    return std::isnan(v) ? noValue : v;
}
