/*
 * Checks how a calibration is loaded from named package objects and turned into curves. Package
 * writes counts, axes and cells into a memory pack, each under a base name plus a suffix;
 * LoadTableFrom, or Define through a host, reads them, and the tests compare the resulting points,
 * counts and ready flags. Objects have to be stored before the load that should see them, and some
 * tests change one and load again with the same calibrator to check that no earlier curve
 * survives. The presets of a curve's description are tested without a package.
 */
#include "kelmlib/formula/Hqcalibr.h"

#include "kelmlib/base/Structtxt.h"
#include "kelmlib/base/Vsourcer.h"
#include "kelmlib/base/Vtypes.h"
#include "kelmlib/package/Fpacket.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// Marks a cell without a value. The marker has to match the element width of the table: this one
// for two-byte cells, the next for four-byte cells.
constexpr int32_t none16 = INT16_MIN;
constexpr int32_t none32 = INT32_MIN;
// In the column's results, NaN plays the part that the markers play in the tables.
const float noResult = std::numeric_limits<float>::quiet_NaN();

// A memory package with the objects of one calibration.
class Package {
public:
    FPACK pack;

    Package()
    {
        // Memory mode is chosen before Open. The check after it is an EXPECT because an ASSERT
        // cannot return from a constructor.
        pack.UseMemoryFile();
        EXPECT_TRUE(pack.Open("calibration.pak", nullptr, 1000, false));
    }

    void Text(const std::string& name, const std::string& text)
    {
        // A failing ASSERT leaves this helper but not the test that called it; the test goes on
        // and is marked as failed.
        ASSERT_TRUE(pack.UpdateVarByTextValue(AnsiString(name), text.c_str(), KL::STRING, false, false));
    }
    void Bytes(const std::string& name, const std::vector<uint8_t>& body)
    {
        // The size is passed in bytes. An empty body stores an object of size 0, which serves for
        // a table without cells.
        ASSERT_TRUE(
            pack.UpdateObject(AnsiString(name), body.data(), int32_t(body.size()), KL::DEFAULTTYPE, ""));
    }
    void Floats(const std::string& name, const std::vector<float>& values)
    {
        // Floats are stored as four bytes, low byte first, whatever the order of the machine: 1.0
        // has the bits 3F800000 and is written as 00 00 80 3F.
        std::vector<uint8_t> body(values.size() * 4);
        for (size_t k = 0; k < values.size(); ++k) {
            uint32_t bits = 0;
            // Copying the bytes is the well-defined way to get at the bits of a float.
            std::memcpy(&bits, &values[k], 4);
            for (int b = 0; b < 4; ++b)
                body[k * 4 + size_t(b)] = uint8_t(bits >> (8 * b));
        }
        Bytes(name, body);
    }
    // Little-endian signed integers of the width.
    void Ints(const std::string& name, const std::vector<int32_t>& values, int width)
    {
        std::vector<uint8_t> body;
        // The value is made unsigned before the shift, and bytes above the width are dropped: with
        // width 2, 110 becomes 6E 00, -1 becomes FF FF and the two-byte marker 00 80.
        for (int32_t v : values)
            for (int b = 0; b < width; ++b)
                body.push_back(uint8_t(uint32_t(v) >> (8 * b)));
        Bytes(name, body);
    }

    // The 3 x 2 table of "cal": T 10, 20, 30; P 1, 2; the cell (T 20, P 2) has no value.
    void ThreeByTwo(int width = 2, const std::string& format = "0")
    {
        Text("cal_TN.2d", "3");
        Text("cal_PN.2d", "2");
        // "0" stands for cells of two bytes, "1" for cells of four. Width and format are separate
        // arguments so that a test can make them disagree.
        Text("cal_cf.2d", format);
        Floats("cal_tA.2d", {10, 20, 30});
        Floats("cal_pA.2d", {1, 2});
        // The cells run through P first and then T, so a cell's index is t * 2 + p. The empty cell
        // at T 20, P 2 is index 1 * 2 + 1 = 3.
        Ints("cal_mA.2d", {100, 110, 200, width == 4 ? none32 : none16, 300, 310}, width);
    }
    // The column "col": T 1, 2, 3 with results 0.5, none, 1.5.
    void Column()
    {
        Text("col_TN.1d", "3");
        Floats("col_tA.1d", {1, 2, 3});
        Floats("col_tR.1d", {0.5f, noResult, 1.5f});
    }
};

std::vector<double> Xs(const GraphArray<double, double>* c)
{
    // The curve must not be null, so the tests check the number of curves before they read one.
    return std::vector<double>(c->XValues.data, c->XValues.data + c->XValues.count);
}
std::vector<double> Ys(const GraphArray<double, double>* c)
{
    return std::vector<double>(c->YValues.data, c->YValues.data + c->YValues.count);
}

class Host : public vVariableValueSourcer {
public:
    // Null until a test sets it. Till then even the known name "store" gives no package.
    FPACK* pack = nullptr;
    FPACK* GetPacket(const AnsiString& name) override { return name == AnsiString("store") ? pack : nullptr; }
};

} // namespace

TEST(Hqcalibr, ThreeByTwoTableWithAMissingCell)
{
    Package p;
    p.ThreeByTwo();
    p.Column();
    HQCALIBRATOR c;
    // The first name is the base of the table's objects, the second that of the column and of an
    // optional second table.
    ASSERT_TRUE(c.LoadTableFrom(p.pack, "cal", "col"));
    EXPECT_EQ(c.Temp, nullptr);
    EXPECT_EQ(c.TCount, 3);
    EXPECT_EQ(c.PCount, 2);
    EXPECT_EQ(c.ColumnCount, 3);

    const HQCALIBRATORMATRIX& m = c.MainMatrix;
    // A T curve belongs to one P value and runs along T; a P curve is the reverse. The count is an
    // ASSERT because the lines below go through the pointers.
    ASSERT_EQ(m.TCurveCount, 2);
    EXPECT_EQ(Xs(m.TCurves[0]), (std::vector<double>{10, 20, 30}));
    EXPECT_EQ(Ys(m.TCurves[0]), (std::vector<double>{100, 200, 300}));
    // The curve for P 2 leaves out the empty cell and joins its neighbours, (10, 110) and (30,
    // 310).
    EXPECT_EQ(Xs(m.TCurves[1]), (std::vector<double>{10, 30}));
    EXPECT_EQ(Ys(m.TCurves[1]), (std::vector<double>{110, 310}));
    EXPECT_EQ(m.TCurves[2], nullptr);
    // T 20 keeps one point: no curve, no place.
    ASSERT_EQ(m.PCurveCount, 2);
    EXPECT_EQ(Xs(m.PCurves[0]), (std::vector<double>{1, 2}));
    EXPECT_EQ(Ys(m.PCurves[0]), (std::vector<double>{100, 110}));
    // Place 1 holds the curve for T 30, because T 20 made none. The index of a P curve is
    // therefore not always the index of its T value.
    EXPECT_EQ(Ys(m.PCurves[1]), (std::vector<double>{300, 310}));
    EXPECT_EQ(m.PCurves[2], nullptr);
    EXPECT_TRUE(m.Ready);
    // Two points, one for each P value; YScratch holds the P axis itself.
    EXPECT_EQ(m.PointCount, 2);
    EXPECT_EQ(m.YScratch[0], 1);
    EXPECT_EQ(m.YScratch[1], 2);
    EXPECT_EQ(m.Points.Count, 0);
    // Neither a second table nor a coefficient table was stored, so their matrices stay unready
    // without spoiling the load.
    EXPECT_FALSE(c.SecondMatrix.Ready);
    EXPECT_FALSE(c.CoeffMatrix.Ready);

    // Every curve is new: method 0, description of kind 5 that points back to it.
    const GraphArray<double, double>* curve = m.TCurves[0];
    EXPECT_EQ(curve->CalcMethod, cmDefault);
    EXPECT_EQ(curve->CurveInfo.Owner, curve);
    EXPECT_EQ(curve->CurveInfo.Kind, CurveInfo(5));
    // This 3 is the preset that belongs to kind 5, not the number of points, which happens to be 3
    // as well.
    EXPECT_EQ(curve->CurveInfo.CountA, 3);

    // The column: x the results, y the T values; the index without a result is left out.
    ASSERT_TRUE(c.Column.CurveMade);
    EXPECT_TRUE(c.Column.Prepared);
    // The column's own PointCount stays 0 although its curve has two points; the number of points
    // has to be taken from the curve.
    EXPECT_EQ(c.Column.PointCount, 0);
    EXPECT_EQ(Xs(c.Column.Curve), (std::vector<double>{0.5, 1.5}));
    EXPECT_EQ(Ys(c.Column.Curve), (std::vector<double>{1, 3}));

    // Outside a load the values have no store to answer from.
    EXPECT_EQ(c.GetTableValue(0, 0, 0), -1.0);
    // A missing axis value reads as 0, whereas a missing table value reads as -1.
    EXPECT_EQ(c.GetTAxisValue(0), 0.0);
}

TEST(Hqcalibr, ResultNeedsTheMainTableAndTheColumnOrTheSecondTable)
{
    Package p;
    p.ThreeByTwo();
    HQCALIBRATOR c;
    // The load answers false, yet the main matrix is built and ready, so the return value alone
    // does not tell whether the main table was read.
    EXPECT_FALSE(c.LoadTableFrom(p.pack, "cal", "col")) << "no column, no second table";
    EXPECT_TRUE(c.MainMatrix.Ready);

    // Only a column: the result is whether it made a curve.
    Package q;
    q.Column();
    HQCALIBRATOR d;
    EXPECT_TRUE(d.LoadTableFrom(q.pack, "", "col"));
    EXPECT_FALSE(d.MainMatrix.Ready);
    // One result is left, and a curve needs at least two points. The same calibrator loads again,
    // so its earlier curve has to go.
    q.Floats("col_tR.1d", {0.5f, noResult, noResult});
    EXPECT_FALSE(d.LoadTableFrom(q.pack, "", "col")) << "one point makes no curve";
    EXPECT_EQ(d.Column.Curve, nullptr);
}

// The element width of all tables follows "_cf.1d" when the column defines one, else "_cf.2d"; a
// table of the other width has the wrong size and is refused.
TEST(Hqcalibr, ColumnFormatFlagDecidesTheElementWidth)
{
    struct Case {
        const char* format2d;
        const char* format1d; // null: no column count object, so no "_cf.1d" either
        int width;
        bool loads;
    };
    // In the last row the column has a count object but no flag, and two-byte cells load although
    // "_cf.2d" says "1". So it is the presence of the column's count that takes the decision away
    // from "_cf.2d".
    const Case cases[] = {
        {"0", nullptr, 2, true}, {"1", nullptr, 4, true}, {"0", "1", 4, true}, {"1", "0", 2, true},
        {"1", "0", 4, false},    {"0", "1", 2, false},    {"1", "", 2, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.format2d) + " / " + (k.format1d ? k.format1d : "-") + " width " +
                     std::to_string(k.width));
        Package p;
        p.ThreeByTwo(k.width, k.format2d);
        p.Column();
        if (k.format1d && *k.format1d)
            p.Text("col_cf.1d", k.format1d);
        // Column() always stores the count, so the case without one has to delete it again.
        if (!k.format1d) {
            ASSERT_TRUE(p.pack.DeleteObject("col_TN.1d"));
        }
        HQCALIBRATOR c;
        // Without the column's count the load answers false even where the main table was read;
        // the checks on the main matrix are what show the width.
        EXPECT_EQ(c.LoadTableFrom(p.pack, "cal", "col"), k.loads && k.format1d != nullptr);
        EXPECT_EQ(c.MainMatrix.Ready, k.loads);
        EXPECT_EQ(c.MainMatrix.TCurveCount, k.loads ? 2 : 0);
        if (k.loads) {
            // This curve crosses the empty cell, so it also proves that the marker was recognised
            // at the chosen width.
            EXPECT_EQ(Ys(c.MainMatrix.TCurves[1]), (std::vector<double>{110, 310}));
        }
    }
}

TEST(Hqcalibr, SecondTableMakesTableValuesTheX)
{
    Package p;
    p.ThreeByTwo();
    p.Column();
    HQCALIBRATOR plain;
    ASSERT_TRUE(plain.LoadTableFrom(p.pack, "cal", "col"));
    EXPECT_EQ(Xs(plain.MainMatrix.TCurves[0]), (std::vector<double>{10, 20, 30})) << "axis values as x";

    // The second table has the same layout as the main one but lies under the column's base name.
    // Its rows for T 10, 20 and 30 are (1, 2), (3, 4) and (5, 6).
    p.Ints("col_mA.2d", {1, 2, 3, 4, 5, 6}, 2);
    HQCALIBRATOR c;
    ASSERT_TRUE(c.LoadTableFrom(p.pack, "cal", "col"));
    ASSERT_TRUE(c.SecondMatrix.Ready);
    EXPECT_EQ(c.SecondMatrix.Kind, 2);
    ASSERT_EQ(c.SecondMatrix.TCurveCount, 2);
    EXPECT_EQ(Xs(c.SecondMatrix.TCurves[0]), (std::vector<double>{1, 3, 5}));
    EXPECT_EQ(Ys(c.SecondMatrix.TCurves[0]), (std::vector<double>{10, 20, 30}));
    // No cell is empty here, so each of the three T values gets its curve.
    EXPECT_EQ(c.SecondMatrix.PCurveCount, 3);
    ASSERT_EQ(c.MainMatrix.TCurveCount, 2);
    // The axes have changed places: the cells 100, 200, 300 are now x and the T values y, where
    // the plain load had them the other way round.
    EXPECT_EQ(Xs(c.MainMatrix.TCurves[0]), (std::vector<double>{100, 200, 300}));
    EXPECT_EQ(Ys(c.MainMatrix.TCurves[0]), (std::vector<double>{10, 20, 30}));
    EXPECT_EQ(Xs(c.MainMatrix.PCurves[0]), (std::vector<double>{100, 110}));
    EXPECT_EQ(Ys(c.MainMatrix.PCurves[0]), (std::vector<double>{1, 2}));

    // Without any P value nothing is sized for the second table and the main table keeps axis x.
    p.Text("cal_PN.2d", "0");
    // With a P count of 0 the expected size is 3 * 0 * 2 = 0 bytes, so both tables are emptied to
    // match it.
    p.Bytes("cal_mA.2d", {});
    p.Bytes("col_mA.2d", {});
    HQCALIBRATOR empty;
    EXPECT_FALSE(empty.LoadTableFrom(p.pack, "cal", "col"));
    EXPECT_FALSE(empty.SecondMatrix.Ready);
    EXPECT_FALSE(empty.MainMatrix.Ready);
}

TEST(Hqcalibr, CoefficientTableAlwaysHasTwoByteElements)
{
    Package p;
    p.ThreeByTwo(4, "1");
    p.Column();
    // The column's flag must say four bytes as well, since it overrides the one of the table. The
    // coefficient cells below are still written with two.
    p.Text("col_cf.1d", "1");
    p.Ints("cal_cC.2d", {7, 8, none16, none16, 9, -1}, 2);
    HQCALIBRATOR c;
    ASSERT_TRUE(c.LoadTableFrom(p.pack, "cal", "col"));
    ASSERT_TRUE(c.CoeffMatrix.Ready);
    EXPECT_EQ(c.CoeffMatrix.Kind, 1);
    // A cell holding -1 reads as no value, like the marked cells.
    ASSERT_EQ(c.CoeffMatrix.TCurveCount, 1);
    // For P 1 the cells 7 and 9 remain, at T 10 and T 30. P 2 keeps just the 8, one point, and
    // gets no curve.
    EXPECT_EQ(Ys(c.CoeffMatrix.TCurves[0]), (std::vector<double>{7, 9}));
    EXPECT_EQ(c.CoeffMatrix.PCurveCount, 1);
    // T 10 alone has two usable cells; T 20 has none and T 30 has one.
    EXPECT_EQ(Ys(c.CoeffMatrix.PCurves[0]), (std::vector<double>{7, 8}));
}

// A table object of another size than T x P x element width is refused: the load answers false and
// the matrix of that table is left empty, also of the curves of an earlier load.
TEST(Hqcalibr, TableOfTheWrongSizeIsRefused)
{
    struct Case {
        const char* name;
        std::vector<int32_t> cells;
    };
    // The right size is 3 * 2 = 6 cells, or 12 bytes. The rows miss it in both directions, for
    // each of the three tables.
    const Case cases[] = {
        {"cal_mA.2d", {1, 2, 3, 4, 5}},
        {"cal_mA.2d", {1, 2, 3, 4, 5, 6, 7}},
        {"cal_cC.2d", {1, 2, 3, 4, 5}},
        {"col_mA.2d", {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.name) + " of " + std::to_string(k.cells.size()));
        Package p;
        p.ThreeByTwo();
        p.Column();
        p.Ints("cal_cC.2d", {1, 2, 3, 4, 5, 6}, 2);
        p.Ints("col_mA.2d", {1, 2, 3, 4, 5, 6}, 2);
        HQCALIBRATOR c;
        // This load has to succeed first, so that each matrix holds curves which the refused load
        // must then clear.
        ASSERT_TRUE(c.LoadTableFrom(p.pack, "cal", "col"));
        ASSERT_TRUE(c.MainMatrix.Ready && c.CoeffMatrix.Ready && c.SecondMatrix.Ready);

        p.Ints(k.name, k.cells, 2);
        EXPECT_FALSE(c.LoadTableFrom(p.pack, "cal", "col"));
        const HQCALIBRATORMATRIX& refused = std::string(k.name) == "cal_mA.2d"   ? c.MainMatrix
                                            : std::string(k.name) == "cal_cC.2d" ? c.CoeffMatrix
                                                                                 : c.SecondMatrix;
        EXPECT_FALSE(refused.Ready);
        EXPECT_EQ(refused.TCurveCount, 0);
        EXPECT_EQ(refused.TCurves[0], nullptr);
        EXPECT_EQ(refused.PCurves[0], nullptr);
        // Refusing another table makes the load answer false but does not cost the main matrix its
        // curves.
        if (&refused != &c.MainMatrix) {
            EXPECT_EQ(c.MainMatrix.TCurveCount, 2);
        }
    }
}

// Axis and column objects larger than their 400-byte fields are read up to the field (100 floats);
// past it, and past the end of a short object, axis values are 0 and results are missing.
TEST(Hqcalibr, OversizedAndShortAxesStayInTheirFields)
{
    Package p;
    std::vector<float> big(300);
    // Each value is its index plus 1, so a value found in a curve tells which element was read.
    for (size_t k = 0; k < big.size(); ++k)
        big[k] = float(k + 1);
    p.Text("cal_TN.2d", "120");
    p.Text("cal_PN.2d", "3");
    p.Floats("cal_tA.2d", big);
    p.Floats("cal_pA.2d", {5, 6}); // shorter than the count
    // 120 * 3 = 360 cells, the size that the counts call for. The cell table is not bound by the
    // limit of the axis fields.
    p.Ints("cal_mA.2d", std::vector<int32_t>(360, 4), 2);
    p.Text("col_TN.1d", "120");
    p.Floats("col_tA.1d", big);
    p.Floats("col_tR.1d", big);
    HQCALIBRATOR c;
    ASSERT_TRUE(c.LoadTableFrom(p.pack, "cal", "col"));

    ASSERT_EQ(c.MainMatrix.TCurveCount, 3);
    const std::vector<double> x = Xs(c.MainMatrix.TCurves[0]);
    ASSERT_EQ(x.size(), 120u);
    EXPECT_EQ(x[0], 1);
    EXPECT_EQ(x[99], 100);
    // Element 100 would start at byte 400, just past the field, so from here on the axis reads 0
    // while the curve keeps all 120 points.
    EXPECT_EQ(x[100], 0);
    EXPECT_EQ(x[119], 0);
    EXPECT_EQ(Xs(c.MainMatrix.PCurves[0]), (std::vector<double>{5, 6, 0}));
    EXPECT_EQ(c.MainMatrix.YScratch[2], 0);

    ASSERT_TRUE(c.Column.CurveMade);
    const std::vector<double> results = Xs(c.Column.Curve);
    // The count is 120, but a result past the field is missing rather than 0, so the column's
    // curve ends after 100 points.
    ASSERT_EQ(results.size(), 100u);
    EXPECT_EQ(results[99], 100);
    EXPECT_EQ(Ys(c.Column.Curve)[99], 100);
}

// Counts are the low 8 bits of the number, signed: 128 and more are negative and make nothing.
TEST(Hqcalibr, CountsAreSignedBytes)
{
    struct Case {
        const char* text;
        int32_t count;
    };
    // Worked values: 200 - 256 = -56, 300 - 256 = 44, and 0x83 is 131, which gives -125. A
    // fraction is cut off, and a text without a number counts as 0.
    const Case cases[] = {{"3", 3},     {"2.9", 2},  {"-1", -1},     {"127", 127}, {"128", -128},
                          {"200", -56}, {"300", 44}, {"0x83", -125}, {"", 0},      {"abc", 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        Package p;
        p.Text("cal_TN.2d", k.text);
        p.Text("cal_PN.2d", "2");
        p.Text("col_TN.1d", k.text);
        p.Floats("col_tR.1d", {1, 2, 3});
        HQCALIBRATOR c;
        // The answer is ignored because no cells are stored; the counts are what matters here.
        c.LoadTableFrom(p.pack, "cal", "col");
        EXPECT_EQ(c.TCount, k.count);
        EXPECT_EQ(c.ColumnCount, k.count);
        if (k.count < 0) {
            EXPECT_EQ(c.MainMatrix.TCurveCount, 0);
            EXPECT_EQ(c.MainMatrix.PCurveCount, 0);
            EXPECT_FALSE(c.Column.CurveMade);
        }
    }
}

TEST(Hqcalibr, InitPresetsByKind)
{
    // One count and one switch per row are enough, as both members of each pair get the same
    // preset.
    struct Case {
        int kind;
        float factor;
        int32_t count;
        bool switches;
        uint8_t first;
        uint8_t last;
    };
    // Kinds 9 and 255 have no presets of their own and get those of kind 0, but Kind still keeps
    // the number that was given.
    const Case cases[] = {
        {0, 0.15f, 4, false, 1, 1}, {1, 0.3f, 4, true, 0, 1},     {2, 0.5f, 3, true, 0, 1},
        {3, 0.1f, 5, true, 0, 1},   {4, 0.05f, 4, true, 0, 1},    {5, 0.3f, 3, false, 0, 1},
        {6, 1.0f, 4, false, 0, 0},  {7, 0.1f, 2, false, 1, 1},    {8, 0.4f, 1, false, 1, 1},
        {9, 0.15f, 4, false, 1, 1}, {255, 0.15f, 4, false, 1, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.kind);
        GraphArray<double, double> g;
        g.CurveInfo.Init(CurveInfo(6)); // whatever came before is replaced
        g.CurveInfo.Init(CurveInfo(k.kind));
        const CURVEINFOSTR<double, double>& i = g.CurveInfo;
        EXPECT_EQ(i.Owner, &g);
        EXPECT_EQ(i.LimitA, 1e30);
        EXPECT_EQ(i.LimitB, 1e30);
        EXPECT_EQ(i.ValueA, 0);
        EXPECT_EQ(i.ValueB, 0);
        EXPECT_EQ(i.Factor, k.factor);
        EXPECT_EQ(i.CountA, k.count);
        EXPECT_EQ(i.CountB, k.count);
        EXPECT_EQ(i.SwitchA, k.switches);
        EXPECT_EQ(i.SwitchB, k.switches);
        EXPECT_EQ(i.FirstFlag, k.first);
        EXPECT_EQ(i.LastFlag, k.last);
        EXPECT_EQ(int(i.Kind), k.kind);
    }
}

TEST(Hqcalibr, DefineReadsTheBlockAndLoadsFromTheHostsPackage)
{
    StructTXTReader root;
    // ParseText answers 0 on success. The word after the closing brace names the block;
    // FindObjectStruct looks it up, and Define takes it over as Name.
    ASSERT_EQ(root.ParseText("CALIBR{tablePID=cal;tableTID=col;info='T by P';tableLocation=store;"
                             "operation=x;}first;",
                             true, false, true),
              0);
    StructTXTReader* block = root.FindObjectStruct("first");
    ASSERT_NE(block, nullptr);

    HQCALIBRATOR c;
    EXPECT_TRUE(c.Define(*block, nullptr)) << "no informed object: nothing to load";
    EXPECT_EQ(c.Name, AnsiString("first"));
    EXPECT_EQ(c.tablePID, AnsiString("cal"));
    EXPECT_EQ(c.tableTID, AnsiString("col"));
    EXPECT_EQ(c.Info, AnsiString("T by P"));
    EXPECT_EQ(c.tableLocation, AnsiString("store"));
    EXPECT_EQ(c.Operation, AnsiString("x"));
    EXPECT_FALSE(c.MainMatrix.Ready);

    Host host;
    // The same object is defined again. The host now answers for "store", but with a null package,
    // so the load fails.
    EXPECT_FALSE(c.Define(*block, &host)) << "the host has no such package";
    // The host is remembered even though the load failed.
    EXPECT_EQ(c.Informed, &host);

    Package p;
    p.ThreeByTwo();
    p.Column();
    // The host keeps a bare pointer, so the package has to live as long as Define may ask for it.
    host.pack = &p.pack;
    EXPECT_TRUE(c.Define(*block, &host));
    EXPECT_EQ(c.MainMatrix.TCurveCount, 2);
}

// "columnIsLinear" sets the column curve's method only, "matrIsLinear" every curve of the main matrix.
TEST(Hqcalibr, LinearKeysSetTheirCurvesOnly)
{
    struct Case {
        const char* keys;
        bool column;
        bool matrix;
    };
    // The value is read without regard to case, as "True" works too; "no" and "false" both leave
    // the default method.
    const Case cases[] = {
        {"", false, false},
        {"columnIsLinear=true;", true, false},
        {"matrIsLinear=true;", false, true},
        {"columnIsLinear=True;matrIsLinear=true;", true, true},
        {"columnIsLinear=no;matrIsLinear=false;", false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.keys);
        Package p;
        p.ThreeByTwo();
        p.Column();
        p.Ints("cal_cC.2d", {1, 2, 3, 4, 5, 6}, 2);
        // "sec" gets a count and a second table but no column results, so that one pass of the
        // loop below has curves in SecondMatrix.
        p.Text("sec_TN.1d", "3");
        p.Ints("sec_mA.2d", {1, 2, 3, 4, 5, 6}, 2);
        Host host;
        host.pack = &p.pack;
        // "col" brings a column curve and no second table, "sec" the reverse; it takes both passes
        // to cover every kind of curve.
        for (const char* tid : {"col", "sec"}) {
            StructTXTReader block;
            ASSERT_EQ(block.ParseText(std::string("tablePID=cal;tableLocation=store;tableTID=") + tid + ";" +
                                          k.keys,
                                      true, false, true),
                      0);
            HQCALIBRATOR c;
            EXPECT_TRUE(c.Define(block, &host));
            const uint8_t matrix = k.matrix ? cmLinear : cmDefault;
            for (const HQCALIBRATORMATRIX* m : {&c.MainMatrix, &c.CoeffMatrix, &c.SecondMatrix}) {
                // Only the main matrix may follow "matrIsLinear"; the coefficient and second
                // matrices keep the default method.
                const uint8_t expected = m == &c.MainMatrix ? matrix : uint8_t(cmDefault);
                for (int32_t n = 0; n < m->TCurveCount; ++n)
                    EXPECT_EQ(m->TCurves[n]->CalcMethod, expected);
                for (int32_t n = 0; n < m->PCurveCount; ++n)
                    EXPECT_EQ(m->PCurves[n]->CalcMethod, expected);
            }
            // These counts keep the loops above from passing merely because there were no curves
            // to look at.
            EXPECT_EQ(c.MainMatrix.TCurveCount, 2);
            EXPECT_EQ(c.CoeffMatrix.TCurveCount, 2);
            if (std::string(tid) == "col") {
                ASSERT_NE(c.Column.Curve, nullptr);
                EXPECT_EQ(c.Column.Curve->CalcMethod, k.column ? cmLinear : cmDefault);
            } else {
                EXPECT_EQ(c.SecondMatrix.TCurveCount, 2);
            }
        }
    }
}
