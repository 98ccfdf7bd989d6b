// Function objects and the library's two ready-made function sets.
#include "kelmlib/formula/Cparser.h"

#include "platform/Fpuword.h"

#include <cmath>
#include <numbers>

// Implements the functions a formula can call by name and registers them in two sets. When the
// parser's Term meets such a call, GetUserFunction evaluates the arguments, stores them in the
// function object's params, and Term then runs Calc, which writes the value into the result. The
// first set compares its parameters or picks one of them. The second sends plain long double
// computations through one shared wrapper that handles domain and overflow faults. Parameters live
// in the shared function object, so Calc must read them before another call of the same function
// refills them.
SMathFunction::~SMathFunction() {}

// The base version ignores params and gives the number 0, so a function that does not override it
// still leaves a defined result.
bool SMathFunction::Calc(VARCONTAINER& result, SFastMathParser*)
{
    result.SetNumber(0);
    return true;
}

bool SMathFunction::CalcTextual(AnsiString& result)
{
    result = AnsiString();
    return true;
}

VCustomFunc::~VCustomFunc() {}

// ---------------------------------------------------------------------------------------------
// The conditional and extreme-value functions. A call with another number of parameters gives the
// function's message as a text.

namespace {
// Returns true when the message has been stored, and the caller must then leave without touching
// params. The test is on the object's own paramCount, not on how many arguments the formula wrote,
// because the parser reads as many arguments as paramCount says.
bool CountMessage(const SMathFunction& f, int32_t count, const char* message, VARCONTAINER& result)
{
    if (f.paramCount == count)
        return false;
    result.SetText(message);
    return true;
}

// The value of a parameter slot: kind, text and number.
bool Give(VARCONTAINER& result, const VARCONTAINER& slot)
{
    // Both candidate parameters were evaluated before Calc ran, so choosing one does not skip the
    // other: an argument that raises a parse error stops the formula even if it would not have
    // been picked.
    result = slot;
    return true;
}

// The count set here tells GetUserFunction how many arguments to read, after clamping it to
// 0..maxFunctionParams. It has to match the highest params index that Calc uses.
void NameFunction(SMathFunction& f, const char* name, int32_t count)
{
    f.SetName(name);
    f.paramCount = count;
}
} // namespace

FIFEQUAL::FIFEQUAL()
{
    NameFunction(*this, "IFEQUAL", 4);
}

bool FIFEQUAL::Calc(VARCONTAINER& result, SFastMathParser*)
{
    if (CountMessage(*this, 4, "IFEQUAL, param count must be 4", result))
        return true;
    const AnsiString none;
    // Equality is decided on the text forms of both values, not on their numbers, so a text
    // parameter can be compared as well.
    return Give(result, params[0].GetAsText(none) == params[1].GetAsText(none) ? params[2] : params[3]);
}

FIFINRANGE::FIFINRANGE()
{
    NameFunction(*this, "IFINRANGE", 5);
}

bool FIFINRANGE::Calc(VARCONTAINER& result, SFastMathParser*)
{
    if (CountMessage(*this, 5, "IFINRANGE,param count must be 5", result))
        return true;
    const long double x = params[0].NumericValue();
    const long double a = params[1].NumericValue();
    const long double b = params[2].NumericValue();
    // The bounds may come in either order: with 10 and 1, low becomes 1 and high 10, so 5 is
    // inside. Both ends count as inside. A not-a-number among the three values makes a comparison
    // false and selects params[4].
    const long double low = a < b ? a : b;
    const long double high = a < b ? b : a;
    return Give(result, low <= x && x <= high ? params[3] : params[4]);
}

FIFSMALLER::FIFSMALLER()
{
    NameFunction(*this, "IFSMALLER", 4);
}

bool FIFSMALLER::Calc(VARCONTAINER& result, SFastMathParser*)
{
    if (CountMessage(*this, 4, "IFSMALLER,param count must be 4", result))
        return true;
    // The comparison is strict, so equal values, like a not-a-number on either side, select
    // params[3].
    return Give(result, params[0].NumericValue() < params[1].NumericValue() ? params[2] : params[3]);
}

FIFGREATER::FIFGREATER()
{
    NameFunction(*this, "IFGREATER", 4);
}

bool FIFGREATER::Calc(VARCONTAINER& result, SFastMathParser*)
{
    if (CountMessage(*this, 4, "IFGREATER, param count must be 4", result))
        return true;
    return Give(result, params[0].NumericValue() > params[1].NumericValue() ? params[2] : params[3]);
}

FMax::FMax()
{
    NameFunction(*this, "Max", 2);
}

bool FMax::Calc(VARCONTAINER& result, SFastMathParser*)
{
    if (CountMessage(*this, 2, "Max,param count must be 2", result))
        return true;
    const long double x = params[0].NumericValue();
    const long double y = params[1].NumericValue();
    // If x is not-a-number the comparison fails and y is returned; if y is not-a-number, it is
    // returned itself. No finiteness test follows, unlike in the elementary set.
    result.SetNumber(x > y ? x : y);
    return true;
}

FMin::FMin()
{
    NameFunction(*this, "Min", 2);
}

bool FMin::Calc(VARCONTAINER& result, SFastMathParser*)
{
    if (CountMessage(*this, 2, "Min,param count must be 2", result))
        return true;
    const long double x = params[0].NumericValue();
    const long double y = params[1].NumericValue();
    result.SetNumber(x < y ? x : y);
    return true;
}

void FillFunctionLibByElementary(UserFuncContainer* library)
{
    if (!library)
        return;
    // Must come before objects is dereferenced, since a container can have a null objects, a case
    // the parser's FindInTable allows for.
    library->Allocate(200);
    MathObjectContainer& table = *library->objects;
    table.Register(new FIFEQUAL());
    table.Register(new FIFINRANGE());
    table.Register(new FIFSMALLER());
    table.Register(new FIFGREATER());
    table.Register(new FMax());
    table.Register(new FMin());
}

// ---------------------------------------------------------------------------------------------
// The elementary mathematical functions, computed in extended precision. A computation whose
// result is not finite (an argument outside the function's domain, an overflow) is a fault: the
// result's number becomes 0 and its kind stays.

namespace {
constexpr long double pi = std::numbers::pi_v<long double>;
constexpr long double ln2 = std::numbers::ln2_v<long double>;

using Computation = long double (*)(long double x, long double y);

// Shared body of the elementary functions, for a count of 1 or 2. It returns true on each path, so
// a fault can be seen only in the result's number.
bool CalcElementary(const SMathFunction& f, int32_t count, Computation compute, VARCONTAINER& result)
{
    // On a different parameter count the result stays as the caller passed it, without the message
    // that the first set gives.
    if (f.paramCount != count)
        return true;
    // Has to stand before the arithmetic so that it covers compute. The test below relies on a
    // fault arriving as an infinity or not-a-number rather than as a trap.
    vFpuScope fpu;
    const long double x = f.params[0].NumericValue();
    // The parser fills only params[0] for a one-parameter function, so the second slot is not read
    // and compute gets 0 for y.
    const long double y = count > 1 ? f.params[1].NumericValue() : 0;
    const long double value = compute(x, y);
    if (std::isfinite(value))
        result.SetNumber(value);
    else
        result.number = 0;
    return true;
}

void Describe(VCustomFunc& f, const char* name, int32_t count, const char* description)
{
    NameFunction(f, name, count);
    f.description = description;
}

long double ArcCos(long double x, long double)
{
    // atan2 picks the quadrant: x = -1 gives atan2(0, -1), which is pi, and x = 1 gives 0. Beyond
    // that range the square root is not-a-number, which the wrapper turns into 0.
    return std::atan2(std::sqrt(1 - x * x), x);
}

long double ArcCosh(long double x, long double)
{
    // Arguments below the domain give 0 as well, so 0.5 yields the same as 1.
    if (x <= 1)
        return 0;
    // For large x the root is practically x, so the logarithm becomes log(2x), split into a sum.
    // This also keeps the product below from overflowing.
    if (x > 1e10L)
        return ln2 + std::log(x);
    return std::log(x + std::sqrt((x - 1) * (x + 1)));
}

long double ArcSin(long double x, long double)
{
    return std::atan2(x, std::sqrt(1 - x * x));
}

long double ArcSinh(long double x, long double)
{
    if (x == 0)
        return 0;
    // Works on the magnitude and restores the sign at the end, because for a large negative x the
    // sum x + sqrt(x * x + 1) would cancel to almost nothing.
    const long double a = std::fabs(x);
    const long double magnitude = a > 1e10L ? ln2 + std::log(a) : std::log(a + std::sqrt(a * a + 1));
    return x < 0 ? -magnitude : magnitude;
}

long double ArcTanh(long double x, long double)
{
    if (x == 0)
        return 0;
    // The substitute is still finite in the 80-bit extended format, so it passes the wrapper's
    // test: arctanh(1) gives 1.1E4932, not 0.
    if (std::fabs(x) >= 1)
        return x < 0 ? -1.1E4932L : 1.1E4932L;
    return 0.5L * std::log((1 + x) / (1 - x));
}

long double Cosh(long double x, long double)
{
    // Far from zero, as at x = 12000, one exponential overflows in the extended format and the
    // wrapper then reports 0.
    return (std::exp(x) + std::exp(-x)) / 2;
}

long double Cotan(long double x, long double)
{
    return 1 / std::tan(x);
}

long double CycleToRad(long double x, long double)
{
    return x * 2 * pi;
}

long double DegToRad(long double x, long double)
{
    return x * (pi / 180);
}

long double GradToRad(long double x, long double)
{
    return x * (pi / 200);
}

long double Hypot(long double x, long double y)
{
    // Factoring out the larger side keeps q at 1 or below, so squaring cannot overflow. For 3 and
    // 4, m = 4 and q = 0.75, giving 4 * 1.25 = 5.
    long double m = std::fabs(x);
    long double s = std::fabs(y);
    if (s > m)
        std::swap(m, s);
    // Two zero sides would otherwise lead to 0 / 0.
    if (m == 0)
        return 0;
    const long double q = s / m;
    return m * std::sqrt(1 + q * q);
}

long double LogN(long double x, long double y)
{
    // The base is the first parameter: logn(2, 8) gives 3. Base 1 divides by zero, which ends as
    // 0.
    return std::log(y) / std::log(x);
}

long double Power(long double x, long double y)
{
    // Tested before the zero base, so 0 to the power 0 is 1.
    if (y == 0)
        return 1;
    if (x == 0 && y > 0)
        return 0;
    // The bound keeps the exponent within uint32_t. This path also serves negative bases, which
    // the logarithm below cannot: power(-2, 3) is -8.
    if (y == std::trunc(y) && std::fabs(y) <= 2147483647.0L) {
        // Integral exponents by repeated squaring and multiplication.
        uint32_t n = uint32_t(std::fabs(y));
        long double base = x;
        long double r = 1;
        // For 3 to the power 5, n is binary 101: r becomes 3, base goes to 9 and 81, then r
        // becomes 3 * 81 = 243. The last squaring of base may overflow without harm, as r no
        // longer uses it.
        while (n) {
            if (n & 1u)
                r *= base;
            base *= base;
            n >>= 1;
        }
        return y < 0 ? 1 / r : r;
    }
    // A negative base gives not-a-number here, so the wrapper reports 0.
    return std::exp(y * std::log(x));
}

long double RadToCycle(long double x, long double)
{
    return x / (2 * pi);
}

long double RadToDeg(long double x, long double)
{
    return x * (180 / pi);
}

long double RadToGrad(long double x, long double)
{
    return x * (200 / pi);
}

long double Sinh(long double x, long double)
{
    return (std::exp(x) - std::exp(-x)) / 2;
}

long double Tan(long double x, long double)
{
    return std::tan(x);
}

long double Tanh(long double x, long double)
{
    // Without this cut a large x would make e infinite and the quotient not-a-number, which the
    // wrapper would turn into 0 instead of 1.
    if (x > 5678.22249441322L)
        return 1;
    if (x < -5678.22249441322L)
        return -1;
    const long double e = std::exp(2 * x);
    return (e - 1) / (e + 1);
}

long double Larger(long double x, long double y)
{
    return x > y ? x : y;
}

long double Smaller(long double x, long double y)
{
    return x < y ? x : y;
}
} // namespace

// Count goes both to the constructor, which sets paramCount, and to the check in CalcElementary,
// so the two agree.
#define ELEMENTARY_FUNCTION(cls, name, count, compute, description)                                          \
    cls::cls()                                                                                               \
    {                                                                                                        \
        Describe(*this, name, count, description);                                                           \
    }                                                                                                        \
    bool cls::Calc(VARCONTAINER& result, SFastMathParser*)                                                   \
    {                                                                                                        \
        return CalcElementary(*this, count, compute, result);                                                \
    }

ELEMENTARY_FUNCTION(
    VArcCos, "arccos", 1, ArcCos,
    "Returns the inverse cosine of X. X must be between -1 and 1. The return value will be in "
    "the range [0..Pi], in radians")
ELEMENTARY_FUNCTION(
    VArcCosh, "arccosh", 1, ArcCosh,
    "Returns the inverse hyperbolic cosine of X.  The value of X must be greater than or equal "
    "to 1")
ELEMENTARY_FUNCTION(
    VArcSin, "arcsin", 1, ArcSin,
    "Returns the inverse sine of X. X must be between -1 and 1. The return value will be in the "
    "range [-Pi/2..Pi/2], in radians")
ELEMENTARY_FUNCTION(VArcSinh, "arcsinh", 1, ArcSinh, "Returns the inverse hyperbolic sine of X")
ELEMENTARY_FUNCTION(VArcTanh, "arctanh", 1, ArcTanh,
                    "Returns the inverse hyperbolic tangent of X.  The value of X must be between -1 and 1 "
                    "(inclusive)")
ELEMENTARY_FUNCTION(VCosh, "cosh", 1, Cosh, "Use the Cosh to calculate the hyperbolic cosine of X")
ELEMENTARY_FUNCTION(
    VCotan, "cotan", 1, Cotan,
    "Call Cotan to obtain the cotangent of X. The cotangent is calculated using the formula 1 / "
    "Tan(X). Do not call Cotan with X = 0 ")
ELEMENTARY_FUNCTION(
    VCycleToRad, "cycletorad", 1, CycleToRad,
    "CycleToRad converts angles measured in cycles into radians, where radians = 2pi * cycles.")
ELEMENTARY_FUNCTION(
    VDegToRad, "degtorad", 1, DegToRad,
    "Use DegToRad to convert angles expressed in degrees to the corresponding value in radians, "
    "where radians = degrees(pi/180).")
ELEMENTARY_FUNCTION(VGradToRad, "gradtorad", 1, GradToRad,
                    "GradToRad converts angles measured in grads into radians, where radians = grads(pi/200)")
ELEMENTARY_FUNCTION(
    VHypot, "hypot", 2, Hypot,
    "Hypot returns the length of the hypotenuse of a triangle. Specify the lengths of the sides "
    "adjacent to the right angle in X and Y.  Hypot uses the formula Sqrt((X^2) + (Y^2))")
ELEMENTARY_FUNCTION(VLogN, "logn", 2, LogN, "LogN returns the log base N of X.")
ELEMENTARY_FUNCTION(
    VPower, "power", 2, Power,
    "Power raises Base to any power. For fractional exponents or exponents greater than MaxInt, "
    "Base must be greater than 0.")
ELEMENTARY_FUNCTION(VRadToCycle, "radtocycle", 1, RadToCycle,
                    "Use RadToCycle to convert angles measured in radians into cycles, where cycles = "
                    "radians/(2pi).")
ELEMENTARY_FUNCTION(VRadToDeg, "radtodeg", 1, RadToDeg,
                    "Use RadToDeg to convert angles measured in radians to degrees, where degrees = "
                    "radians(180/pi)")
ELEMENTARY_FUNCTION(
    VRadToGrad, "radtograd", 1, RadToGrad,
    "Use RadToGrad to convert angles measured in radians to grads, where grads = radians(200/pi)")
ELEMENTARY_FUNCTION(VSinh, "sinh", 1, Sinh, "Sinh calculates the hyperbolic sine of X.")
ELEMENTARY_FUNCTION(VTan, "tan", 1, Tan, "Tan returns the tangent of X. Tan(X) = Sin(X) / Cos(X)")
ELEMENTARY_FUNCTION(VTanh, "tanh", 1, Tanh, "Tanh calculates the hyperbolic tangent of X.")
ELEMENTARY_FUNCTION(VMax, "max", 2, Larger, "Maximum")
ELEMENTARY_FUNCTION(VMin, "min", 2, Smaller, "Minimum")
#undef ELEMENTARY_FUNCTION

void FillFuncsFor(ResourceManager& project)
{
    // Functions in ownFunctions are found before those of the text and global libraries, and Term
    // tries them before its built-in functions. The tan registered here therefore takes the place
    // of the parser's own, which raises a division error when the cosine is 0.
    SFastMathParser& parser = project;
    // The table must already exist, as objects is dereferenced without an allocation first.
    MathObjectContainer& table = *parser.ownFunctions.objects;
    table.Register(new VArcCos());
    table.Register(new VArcCosh());
    table.Register(new VArcSin());
    table.Register(new VArcSinh());
    table.Register(new VArcTanh());
    table.Register(new VCosh());
    table.Register(new VCotan());
    table.Register(new VCycleToRad());
    table.Register(new VDegToRad());
    table.Register(new VGradToRad());
    table.Register(new VHypot());
    table.Register(new VLogN());
    table.Register(new VPower());
    table.Register(new VRadToCycle());
    table.Register(new VRadToDeg());
    table.Register(new VRadToGrad());
    table.Register(new VSinh());
    table.Register(new VTan());
    table.Register(new VTanh());
    table.Register(new VMax());
    table.Register(new VMin());
    // pi as the double-precision value, widened.
    project.SetQuerryVarByName("pi", static_cast<long double>(std::numbers::pi), meNumber);
}
