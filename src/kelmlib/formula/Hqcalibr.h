// Calibration tables: a table of values over a T axis and a P axis (the main table), an optional
// second table of the same shape, an optional table of coefficients and an optional one-dimensional
// table (the column) that maps T values to results. The tables are objects of a file package; a
// calibration is defined by a block of the structured settings text that names them.
//
// Loading reads the objects into a temporary store and builds curves from it: for each
// two-dimensional table one curve per row and one per column, for the column one curve. The curves
// stay with the calibrator; nothing here evaluates them.
//
// How the stored objects are read (all little-endian):
// - a count ("_TN", "_PN") or format flag ("_cf") object: its value as text, read as a number,
//   truncated toward zero, of which the low 8 bits are kept (the counts are signed: 128 and more
//   give negative counts, which make nothing);
// - an axis ("_tA.2d", "_pA.2d", "_tA.1d") and the column results ("_tR.1d"): 4-byte IEEE floats,
//   at most 100 of them (400 bytes). A longer object is read up to its first 400 bytes; a shorter
//   one leaves zeros after its end. An axis index past the 100 values reads 0; a result that is
//   not a number (NaN), or one past the 100 values, means that the column has no result there;
// - a table ("_mA.2d", "_cC.2d"): T count x P count signed integers, the values of T index i
//   from element i x P count on; 4 bytes each when the format flag is not 0, else 2 bytes, the
//   coefficient table always 2 bytes. The smallest value of the element (-32768 or -2147483648)
//   means that the cell has no value (a cell holding -1 reads as -1.0, which the preparation takes
//   for no value as well). A missing table reads as zeros. A table object of any other size is
//   refused: nothing is built from it and the load answers false.
#pragma once

#include "kelmlib/base/Fobjlist.h"
#include "kelmlib/base/Grapharray.h"
#include "kelmlib/base/Usefullib.h"

#include "classlib/core/AnsiString.h"

#include <cstdint>

class FPACK;
class StructTXTReader;
class vVariableValueSourcer;

// What the preparation of the curves asks of the calibration. Indexes come as doubles and are
// truncated; an index outside the data gives 0 for an axis value and -1.0 for a table value or a
// column result.
class HQCALIBRVALUERETURNER {
public:
    virtual ~HQCALIBRVALUERETURNER() {}
    virtual double GetTAxisValue(double t) = 0;
    virtual double GetPAxisValue(double p) = 0;
    // kind 0 the main table, 1 the coefficients, 2 the second table. -1.0: the cell has no value.
    virtual double GetTableValue(double kind, double t, double p) = 0;
    virtual double GetColumnTValue(double index) = 0;
    // -1.0: no result at that index.
    virtual double GetColumnResult(double index) = 0;
};

// The curves of one two-dimensional table: one along T for every P index and one along P for every
// T index that has at least two cells with values.
class HQCALIBRATORMATRIX {
public:
    static constexpr int32_t maxCurves = 256;
    static constexpr int32_t maxPoints = 256;

    // A point of a table with its two axis values; kept in Points.
    class XYZP : public FOBJECT {
    public:
        double x = 0, y = 0, z = 0, p = 0;
    };

    GraphArray<double, double>* TCurves[maxCurves] = {};
    int32_t TCurveCount = 0;
    int32_t PCurveCount = 0;
    int32_t PointCount = 0;
    // 0 main table, 1 coefficients, 2 second table.
    int32_t Kind = 0;
    bool Ready = false;
    GraphArray<double, double>* PCurves[maxCurves] = {};
    double XScratch[maxPoints] = {};
    // After preparation: the P axis values.
    double YScratch[maxPoints] = {};
    vObject* Owned = nullptr;
    int32_t CounterA = 0;
    int32_t CounterB = 0;
    FOBJLIST<XYZP> Points;

    HQCALIBRATORMATRIX() {}
    HQCALIBRATORMATRIX(const HQCALIBRATORMATRIX&) = delete;
    HQCALIBRATORMATRIX& operator=(const HQCALIBRATORMATRIX&) = delete;
    ~HQCALIBRATORMATRIX() { Free(); }

    // Every curve of both lists.
    void ForceCalcMethod(CALCULATIONMETHOD method);
    // Deletes the curves and the owned object; counts and counters 0, not ready.
    void Free();
};

class HQCALIBRATOR : public HQCALIBRVALUERETURNER {
public:
    static constexpr int32_t axisBytes = 400;

    // The store that LoadTableFrom reads the objects into; it exists only while the load runs.
    struct TempStorage {
        int8_t TCount = 0;
        int8_t PCount = 0;
        int8_t ColumnCount = 0;
        uint8_t TAxis[axisBytes] = {};
        uint8_t PAxis[axisBytes] = {};
        TMEM MainTable{-1};
        TMEM CoeffTable{-1};
        TMEM SecondTable{-1};
        uint8_t ColumnTAxis[axisBytes] = {};
        uint8_t* ColumnTAxisPtr = ColumnTAxis;
        uint8_t ColumnResults[axisBytes] = {};
        uint8_t Format = 0;
        // Null, or the data of the tables above once they are read.
        uint8_t* MainData = nullptr;
        uint8_t* SecondData = nullptr;
        uint8_t* MainData2 = nullptr;
        uint8_t* CoeffData = nullptr;
        uint8_t* SecondData2 = nullptr;

        TempStorage() {}
        TempStorage(const TempStorage&) = delete;
        TempStorage& operator=(const TempStorage&) = delete;
    };

    // The one-dimensional table, prepared as one curve.
    struct COLUMN {
        GraphArray<double, double>* Curve = nullptr;
        vObject* Owned = nullptr;
        double X[HQCALIBRATORMATRIX::maxPoints] = {};
        double Y[HQCALIBRATORMATRIX::maxPoints] = {};
        int32_t PointCount = 0;
        bool CurveMade = false;
        bool Prepared = false;
    };

    AnsiString Name;
    AnsiString Info;
    AnsiString Operation;
    COLUMN Column;
    HQCALIBRATORMATRIX MainMatrix;
    HQCALIBRATORMATRIX CoeffMatrix;
    HQCALIBRATORMATRIX SecondMatrix;
    int32_t TCount = 0;
    int32_t PCount = 0;
    int32_t ColumnCount = 0;
    TempStorage* Temp = nullptr;
    AnsiString tablePID;
    AnsiString tableTID;
    AnsiString tableLocation;
    vVariableValueSourcer* Informed = nullptr;

    HQCALIBRATOR() {}
    HQCALIBRATOR(const HQCALIBRATOR&) = delete;
    HQCALIBRATOR& operator=(const HQCALIBRATOR&) = delete;
    ~HQCALIBRATOR() override;

    // Takes the definition from the block and loads its tables from the package the informed object
    // keeps under the block's tableLocation. True without an informed object (nothing is loaded);
    // false when the host has no such package; else the result of LoadTableFrom.
    bool Define(StructTXTReader& block, vVariableValueSourcer* informed);
    // Reads the objects of pid (two-dimensional tables) and tid (the second table or the column)
    // and prepares the curves. True when the main table made a matrix and the column or the second
    // table made curves (with an empty pid: when the column made a curve), and no table was refused.
    // The main table's curves take the table values as x when the second matrix is ready, also when
    // it was prepared by an earlier load; a column count of 0 leaves the column as it was.
    bool LoadTableFrom(FPACK& package, const AnsiString& pid, const AnsiString& tid);
    // The curves of one matrix from the values' table of the matrix's kind. With valueAsX the
    // table values are the curves' x and the axis values their y.
    void PrepareMatrix(HQCALIBRVALUERETURNER* values, HQCALIBRATORMATRIX& matrix, bool valueAsX);
    // The column's curve: x the results, y the T values.
    void PrepareColumn(HQCALIBRVALUERETURNER* values);

    double GetTAxisValue(double t) override;
    double GetPAxisValue(double p) override;
    double GetTableValue(double kind, double t, double p) override;
    double GetColumnTValue(double index) override;
    double GetColumnResult(double index) override;
};
