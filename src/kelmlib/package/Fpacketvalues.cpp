// Typed values: objects that hold one value of a KL::vTYPES type, read as text or number by the type
// their record carries, and written from a text.
#include "kelmlib/package/Fpacket.h"
#include "kelmlib/package/Fpacketinternal.h"

#include "classlib/core/Printfformat.h"
#include "kelmlib/base/Byteorder.h"
#include "kelmlib/base/Vformat.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

using I = FpackInternals;

namespace {

// Relies on the values from INT8 to INT64 and from UINT8 to UINT64 standing in two unbroken runs
// of the enumeration. A type placed inside either run would at once be read and written as an
// integer.
bool IsIntegerKind(int32_t t)
{
    return (t >= KL::INT8 && t <= KL::INT64) || (t >= KL::UINT8 && t <= KL::UINT64);
}

bool IsSignedInteger(int32_t t)
{
    return t >= KL::INT8 && t <= KL::INT64;
}

// Bytes of the value's stored form for the types of fixed width; 0 for the others.
int32_t WidthOf(int32_t t)
{
    // Callers use the 0 as a mark as well as a size: GetStringValue refuses a short body only for
    // widths above 1, so types of variable length pass that test whatever their size. A new type
    // of fixed width must be listed here to get the check.
    switch (t) {
    case KL::INT8:
    case KL::UINT8:
        return 1;
    case KL::INT16:
    case KL::UINT16:
    case KL::VERSION:
        return 2;
    case KL::INT32:
    case KL::UINT32:
    case KL::FLOAT:
    case KL::FIXFLOAT:
    case KL::SFIXFLOAT:
    case KL::WELL:
    case KL::DATE:
        return 4;
    case KL::INT64:
    case KL::UINT64:
    case KL::DOUBLE:
        return 8;
    // Ten bytes is the stored form made by PutExtended, not sizeof(long double), which differs
    // between platforms.
    case KL::LDOUBLE:
        return 10;
    case KL::TIME:
        return 3;
    default:
        return 0;
    }
}

// The x87 80-bit extended form, written and read by hand so that every build stores the same bytes.
void PutExtended(uint8_t* b, long double v)
{
    std::memset(b, 0, 10);
    // signbit also sees the sign of negative zero, which a comparison with 0 would lose; -0.0 is
    // stored with only the top bit of the last byte set.
    uint16_t sign = std::signbit(v) ? 0x8000 : 0;
    v = std::fabs(v);
    uint64_t mantissa = 0;
    int32_t exponent = 0;
    if (std::isnan(v)) {
        exponent = 0x7FFF;
        mantissa = 0xC000000000000000ull;
    } else if (std::isinf(v)) {
        exponent = 0x7FFF;
        mantissa = 0x8000000000000000ull;
    } else if (v != 0) {
        int e = 0;
        const long double m = std::frexp(v, &e); // v = m * 2^e, 0.5 <= m < 1
        // frexp gives a fraction from 0.5 up to 1, while the stored form counts from 1 up to 2,
        // hence the e - 1. For 1.0, m is 0.5 and e is 1, so the exponent field is 16383 and the
        // mantissa 0.5 * 2^64 = 2^63, with its explicit top bit set.
        exponent = e - 1 + 16383;
        if (exponent <= 0) { // a denormal: the exponent field 0 means 2^-16382
            // Scales by the same power that GetExtended takes off again for exponent field 0, so
            // the mantissa counts units of 2^-16445.
            mantissa = uint64_t(std::ldexp(v, 16382 + 63));
            exponent = 0;
        } else {
            mantissa = uint64_t(std::ldexp(m, 64));
        }
    }
    // Bytes go out lowest first by shifting, so the result does not depend on the byte order of
    // the machine.
    for (int i = 0; i < 8; ++i)
        b[i] = uint8_t(mantissa >> (8 * i));
    const uint16_t top = uint16_t(sign | uint16_t(exponent));
    b[8] = uint8_t(top);
    b[9] = uint8_t(top >> 8);
}

// Reverses PutExtended. With exponent field 0x7FFF, shifting the mantissa left by one drops its
// explicit integer bit: nothing left means infinity, anything else a NaN. Otherwise the mantissa
// is scaled as an integer, hence the extra -63: for 1.0, 2^63 * 2^(16383 - 16383 - 63) = 1.
long double GetExtended(const uint8_t* b)
{
    uint64_t mantissa = 0;
    for (int i = 0; i < 8; ++i)
        mantissa |= uint64_t(b[i]) << (8 * i);
    const uint16_t top = uint16_t(b[8] | b[9] << 8);
    const int32_t exponent = top & 0x7FFF;
    long double v = 0;
    if (exponent == 0x7FFF)
        v = (mantissa << 1) == 0 ? HUGE_VALL : NAN;
    else if (exponent == 0)
        v = std::ldexp((long double)mantissa, -16382 - 63);
    else
        v = std::ldexp((long double)mantissa, exponent - 16383 - 63);
    return (top & 0x8000) ? -v : v;
}

// The caller's format with a length letter put before its one conversion ("%5d" -> "%5lld").
std::string WithLength(const char* format, const char* length)
{
    std::string f(format);
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '%')
            continue;
        // A doubled percent sign prints itself and takes no argument, so both characters are
        // passed over: "100%% %5d" with "ll" becomes "100%% %5lld".
        if (i + 1 < f.size() && f[i + 1] == '%') {
            ++i;
            continue;
        }
        size_t j = i + 1;
        // Steps over flags, width and precision, because the length letter has to stand directly
        // before the conversion letter: "%-8.3f" with "L" becomes "%-8.3Lf".
        while (j < f.size() && std::strchr("-+ #0123456789.", f[j]) != nullptr)
            ++j;
        f.insert(j, length);
        return f;
    }
    return f;
}

// A caller's format for one value of the kind; null when it is absent or does not fit.
const char* Checked(const char* format, const char* kinds, int most = 1)
{
    // A null result makes the formatters use their built-in format, so an absent, empty or refused
    // format never fails the read. The check has to come before printing, since a conversion that
    // does not match the argument passed is undefined behaviour.
    if (format == nullptr || *format == 0)
        return nullptr;
    return IsSafePrintfFormat(format, kinds, most) ? format : nullptr;
}

constexpr const char* intKinds = "diouxX";
constexpr const char* floatKinds = "eEfFgGaA";

// Unsigned values travel through the int64_t parameter with their bits unchanged and are cast back
// for printing, so a UINT64 with all bits set arrives as -1 and prints as 18446744073709551615.
// The length letters are added because the argument is always 64 bits wide, whatever the width of
// the stored type.
kl FormatInteger(int64_t value, bool isSigned, const char* format)
{
    kl text;
    if (const char* f = Checked(format, intKinds)) {
        const std::string withLength = WithLength(f, "ll");
        if (isSigned)
            text.Printf(withLength.c_str(), (long long)value);
        else
            text.Printf(withLength.c_str(), (unsigned long long)value);
    } else if (isSigned)
        text.Printf("%lld", (long long)value);
    else
        text.Printf("%llu", (unsigned long long)value);
    return text;
}

// extended: a caller's format receives the value in extended precision.
kl FormatReal(long double value, bool extended, const char* format)
{
    // Only a caller's format can show extended precision; the built-in "%f" narrows to double and
    // prints six decimals, so 1.5 gives "1.500000". The "L" and the long double argument must go
    // together.
    kl text;
    if (const char* f = Checked(format, floatKinds)) {
        if (extended)
            text.Printf(WithLength(f, "L").c_str(), value);
        else
            text.Printf(f, double(value));
    } else
        text.Printf("%f", double(value));
    return text;
}

// The three values are passed as plain int, so the caller's format is used as it is, without an
// added length letter.
kl FormatTriple(int a, int b, int c, const char* format, const char* fallback)
{
    kl text;
    if (const char* f = Checked(format, intKinds, 3))
        text.Printf(f, a, b, c);
    else
        text.Printf(fallback, a, b, c);
    return text;
}

// The leading decimal number, as atoi reads it, without overflow.
int32_t LeadingInt(const char* text)
{
    const char* c = text;
    while (*c == ' ' || (*c >= '\t' && *c <= '\r'))
        ++c;
    bool negative = false;
    if (*c == '+' || *c == '-')
        negative = *c++ == '-';
    int64_t n = 0;
    // The running number stops at 2147483648, one above INT32_MAX, so n * 10 cannot overflow
    // however many digits follow, and a negated number can still reach INT32_MIN. The clamp below
    // then brings the positive case down to 2147483647.
    while (*c >= '0' && *c <= '9')
        n = std::min<int64_t>(n * 10 + (*c++ - '0'), int64_t(INT32_MAX) + 1);
    return int32_t(std::clamp<int64_t>(negative ? -n : n, INT32_MIN, INT32_MAX));
}

// The low 32 bits of a number truncated toward zero, for any finite value.
uint32_t Low32(long double v)
{
    // NaN and infinity have no low bits, and converting them to an integer is undefined, so they
    // become 0.
    if (!std::isfinite(v))
        return 0;
    v = std::trunc(v);
    // fmod keeps the sign of the number, so a negative remainder is lifted by 2^32 into two's
    // complement. For an SFIXFLOAT of -1.5 the caller passes -98304, which becomes 4294868992;
    // read back as a signed 32-bit number it is -98304 again, and divided by 65536 it is -1.5.
    long double m = std::fmod(v, 4294967296.0L);
    if (m < 0)
        m += 4294967296.0L;
    return uint32_t(uint64_t(m));
}

int64_t ClampToInt64(long double v)
{
    // Converting a NaN or an out-of-range value to int64_t is undefined, so these cases are
    // settled before the final cast.
    if (!(v == v))
        return 0;
    if (v >= 9223372036854775807.0L)
        return INT64_MAX;
    if (v <= -9223372036854775808.0L)
        return INT64_MIN;
    return int64_t(v);
}

// A fill order is a text of its own: "__Fill=" and a number (decimal, or hexadecimal after "$" or
// "0x"), nothing before or after. Any other text, whatever it holds, is a text.
bool IsFillOrder(const char* text, int32_t& fill)
{
    static constexpr char order[] = "__Fill=";
    if (std::strncmp(text, order, sizeof order - 1) != 0)
        return false;
    const char* number = text + sizeof order - 1;
    // Two pointers are kept: digits moves past the hexadecimal prefix for the check, while number
    // still points at the prefix so that atoI sees the notation.
    const char* digits = number;
    bool hex = false;
    if (*digits == '$') {
        hex = true;
        ++digits;
    } else if (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        hex = true;
        digits += 2;
    }
    // A prefix without digits, such as "__Fill=" or "__Fill=$", is no order and is stored as
    // ordinary text.
    if (*digits == 0)
        return false;
    // The cast to uint8_t matters: the ctype functions are undefined for negative values, which a
    // plain char above 127 can be.
    for (const char* c = digits; *c != 0; ++c)
        if (!(hex ? std::isxdigit(uint8_t(*c)) : std::isdigit(uint8_t(*c))))
            return false;
    fill = atoI(number);
    return true;
}

} // namespace

// A missing or STRING object gets the characters as they are, so "__Fill=0" is stored as eight
// characters and not carried out as an order. An existing object of another type keeps that type,
// and the text is converted to it.
bool WriteTextObject(FPACK& pack, const AnsiString& name, const AnsiString& text)
{
    const ONEOBJECTDESCRIPTOR* record = pack.GetObjectRecByName(name);
    // A text stays a text here, whatever it holds: it never goes through the value conversion of a
    // STRING.
    if (record == nullptr || record->type == KL::STRING)
        return pack.UpdateObject(name, text.c_str(), text.Length(), KL::STRING, "");
    return pack.UpdateVarByTextValue(name, text.c_str(), -1, false, false);
}

// Reads the body into a buffer, then formats it by the record's type. An empty result alone does
// not tell failure from an empty value; LastError has to be looked at too. The swap flag affects
// integers and ADDRESS only.
kl FPACK::GetStringValue(const AnsiString& name, const char* format, bool swap)
{
    const int32_t i = GetNumObjectByName(name);
    if (i < 0) {
        LastError = packNotFound;
        return kl();
    }
    ONEOBJECTDESCRIPTOR& r = objects_[size_t(i)];
    if (!FpackInternals::Backed(*this, r)) {
        LastError = packReadFailed;
        ++Failures;
        return kl();
    }
    std::vector<uint8_t> body;
    try {
        // The extra zero byte ends STRING, RANGE and LIST bodies that are stored without a
        // terminator, and gives an INT8 or UINT8 with an empty body a zero to read.
        body.assign(size_t(r.size) + 1, 0);
    } catch (const std::bad_alloc&) {
        LastError = packReadFailed;
        ++Failures;
        return kl();
    }
    if (!GetObjectA(name, body.data(), -1, nullptr))
        return kl();
    LastError = packOk;
    // Type and size are taken from the record as it stands after the read. It is a reference, so
    // the type chosen below for a DEFAULTTYPE object stays in the list in memory, and a later
    // GetFloatValue can read the value too. Nothing here writes the catalogue.
    ONEOBJECTDESCRIPTOR& rec = objects_[size_t(i)];
    if (rec.type == KL::DEFAULTTYPE) {
        switch (rec.size) {
        case 1:
            rec.type = KL::INT8;
            break;
        case 2:
            rec.type = KL::INT16;
            break;
        case 4:
            rec.type = KL::INT32;
            break;
        case 8:
            rec.type = KL::DOUBLE;
            break;
        default:
            break;
        }
    }
    const int32_t t = rec.type;
    const int32_t width = WidthOf(t);
    // A body shorter than its type needs gives an empty text, with LastError left at packOk;
    // without this test the reads below would run past the buffer. GetFloatValue pads such a body
    // with zeros instead.
    if (width > 1 && rec.size < width)
        return kl();
    uint8_t* v = body.data();
    if (swap && IsIntegerKind(t) && width >= 2)
        SwapNumberOrder(v, uint32_t(width));
    const char* b = reinterpret_cast<const char*>(v);
    if (IsIntegerKind(t))
        return IsSignedInteger(t) ? FormatInteger(GetSizedINT(b, width, true), true, format)
                                  : FormatInteger(int64_t(GetSizedUINT(b, width, true)), false, format);
    switch (t) {
    case KL::FLOAT: {
        float f;
        std::memcpy(&f, v, 4);
        return FormatReal(f, false, format);
    }
    case KL::DOUBLE: {
        double d;
        std::memcpy(&d, v, 8);
        return FormatReal(d, false, format);
    }
    case KL::LDOUBLE:
        return FormatReal(GetExtended(v), true, format);
    case KL::FIXFLOAT:
        // Fixed point with 16 fraction bits: a stored 98304 is 98304 / 65536 = 1.5. FIXFLOAT is
        // read as unsigned and SFIXFLOAT as signed, so the same bits can give different numbers.
        return FormatReal(double(uint32_t(GetSizedUINT(b, 4, true))) / 65536.0, false, format);
    case KL::SFIXFLOAT:
        return FormatReal((long double)int32_t(GetSizedINT(b, 4, true)) / 65536.0L, true, format);
    case KL::DATE:
        return FormatTriple(v[0], v[1], int(GetSizedUINT(b + 2, 2, true)), format, "%02d.%02d.%04d");
    case KL::TIME:
        return FormatTriple(v[0], v[1], v[2], format, "%02d:%02d:%02d");
    case KL::ADDRESS: {
        // The value lives in two fields of the record, not in the body. Each half goes through
        // uint32_t first, because a negative user1 widened directly would fill the high half with
        // ones.
        uint64_t address = uint64_t(uint32_t(rec.user1)) | uint64_t(uint32_t(rec.user2)) << 32;
        if (swap)
            SwapNumberOrder(reinterpret_cast<uint8_t*>(&address), 8);
        return FormatInteger(int64_t(address), false, format);
    }
    case KL::STRING:
    case KL::RANGE:
    case KL::LIST:
        return kl(reinterpret_cast<const char*>(v));
    case KL::DFILEBODY: {
        std::string text;
        // Shows at most the first 128 bytes, so a large body does not make a huge text; the bytes
        // 1 and 255 give "0x01,0xFF".
        const int32_t n = std::min(rec.size, 128);
        char piece[8];
        for (int32_t k = 0; k < n; ++k) {
            std::snprintf(piece, sizeof piece, "0x%2.2X", v[k]);
            if (k > 0)
                text += ',';
            text += piece;
        }
        return kl(text.c_str());
    }
    case KL::DFILEBODYCOMPRESSED: {
        // The body opens with 18 bytes: original size (4), packed size (4) and the packer's name
        // (10). The sum below is done in 64 bits because a packed size near INT32_MAX would
        // overflow 32.
        const int32_t packedSize = rec.size >= 18 ? int32_t(GetSizedINT(b + 4, 4, true)) : -1;
        if (packedSize < 0 || 18 + int64_t(packedSize) > rec.size)
            return kl("...error loaded...");
        // One byte longer than the name field, so a name that fills all ten bytes still ends in a
        // zero.
        char packer[11] = {};
        std::memcpy(packer, v + 8, 10);
        kl text;
        text.Printf("Compressed body by %s;original sz=%d,packed sz=%d", packer, int(GetSizedINT(b, 4, true)),
                    int(packedSize));
        return text;
    }
    case KL::WELL: {
        char text[8] = {};
        WellCodeToText(uint32_t(GetSizedUINT(b, 4, true)), text);
        return kl(text);
    }
    case KL::VERSION: {
        kl text;
        // The higher part is in byte 1 and the lower in byte 0, both as BCD: the bytes 0x25, 0x01
        // give "1.25".
        text.Printf("%d.%d", BCDToByte(v[1]), BCDToByte(v[0]));
        return text;
    }
    default:
        LastError = packNoTextForm;
        return kl();
    }
}

// Returns 0 for every failure, so a caller tells a stored zero from an error by LastError. A type
// with no numeric reading sets packNoTextForm.
long double FPACK::GetFloatValue(const AnsiString& name)
{
    const int32_t i = GetNumObjectByName(name);
    if (i < 0) {
        LastError = packNotFound;
        return 0;
    }
    // A copy, not a reference: the type that sized the buffer is also the one the switch reads by.
    const ONEOBJECTDESCRIPTOR r = objects_[size_t(i)];
    if (!FpackInternals::Backed(*this, r)) {
        LastError = packReadFailed;
        ++Failures;
        return 0;
    }
    // Zero-filled to the type's width at least: a short body reads as if padded with zeros.
    std::vector<uint8_t> body;
    try {
        body.assign(size_t(std::max(r.size, WidthOf(r.type))) + 1, 0);
    } catch (const std::bad_alloc&) {
        LastError = packReadFailed;
        ++Failures;
        return 0;
    }
    if (!GetObjectA(name, body.data(), -1, nullptr))
        return 0;
    LastError = packOk;
    const uint8_t* v = body.data();
    const char* b = reinterpret_cast<const char*>(v);
    switch (r.type) {
    case KL::INT8:
    case KL::INT16:
    case KL::INT32:
    case KL::INT64:
    case KL::UINT64:
        return (long double)GetSizedINT(b, WidthOf(r.type), true);
    case KL::UINT8:
    case KL::UINT16:
    case KL::UINT32:
        return (long double)GetSizedUINT(b, WidthOf(r.type), true);
    case KL::FLOAT: {
        float f;
        std::memcpy(&f, v, 4);
        return f;
    }
    case KL::DOUBLE: {
        double d;
        std::memcpy(&d, v, 8);
        return d;
    }
    case KL::LDOUBLE:
        return GetExtended(v);
    case KL::STRING:
        return atoN(reinterpret_cast<const char*>(v));
    case KL::FIXFLOAT:
        return (long double)uint32_t(GetSizedUINT(b, 4, true)) / 65536.0L;
    case KL::SFIXFLOAT:
        return (long double)int32_t(GetSizedINT(b, 4, true)) / 65536.0L;
    case KL::WELL:
        return (long double)uint32_t(GetSizedUINT(b, 4, true));
    case KL::VERSION: {
        char text[16];
        // Goes through the same text form as GetStringValue, so the bytes 0x25, 0x01 come out as
        // the number 1.25.
        std::snprintf(text, sizeof text, "%d.%d", BCDToByte(v[1]), BCDToByte(v[0]));
        return StrToLDouble(AnsiString(text));
    }
    default:
        LastError = packNoTextForm;
        return 0;
    }
}

// The type comes from the existing record, or is STRING for a new object; the type argument is not
// used. Most cases fill bytes and leave the storing to the one UpdateObject call at the end, while
// ADDRESS and RESSTOP return before it.
bool FPACK::UpdateVarByTextValue(const AnsiString& name, const char* text, int32_t /*type*/, bool fixedSize,
                                 bool swap)
{
    // A null text means removal and reports true; an empty text is a value and goes on.
    if (text == nullptr) {
        DeleteObject(name);
        return true;
    }
    const int32_t i = GetNumObjectByName(name);
    const int32_t t = i >= 0 ? objects_[size_t(i)].type : int32_t(KL::STRING);
    if (t < 0 || t > 28)
        return false;
    const size_t length = std::strlen(text);
    std::vector<uint8_t> bytes;
    const int32_t width = WidthOf(t);
    char* b = nullptr;
    // Zero-fills the buffer and takes its address again, since assign may move the storage. Cases
    // that set only some bytes rely on the zeros.
    auto sized = [&](size_t n) {
        bytes.assign(n, 0);
        b = reinterpret_cast<char*>(bytes.data());
    };
    if (IsIntegerKind(t)) {
        sized(size_t(width));
        PutSizedINT(b, atoI(text), width, true);
        if (swap && width >= 2)
            SwapNumberOrder(bytes.data(), uint32_t(width));
    }
    // Integers are already converted above, and -1 is free to stand for them because negative
    // types were refused.
    switch (IsIntegerKind(t) ? -1 : t) {
    case -1:
        break;
    case KL::FLOAT: {
        sized(4);
        const float f = float(StrToLDouble(AnsiString(text)));
        std::memcpy(b, &f, 4);
        break;
    }
    case KL::DOUBLE: {
        sized(8);
        const double d = double(StrToLDouble(AnsiString(text)));
        std::memcpy(b, &d, 8);
        break;
    }
    case KL::LDOUBLE:
        sized(10);
        PutExtended(bytes.data(), StrToLDouble(AnsiString(text)));
        break;
    case KL::FIXFLOAT:
    case KL::SFIXFLOAT:
        sized(4);
        // One conversion serves both fixed-point types, as the low 32 bits are the same for signed
        // and unsigned: 1.5 is stored as 98304.
        PutSizedUINT(b, Low32(StrToLDouble(AnsiString(text)) * 65536.0L), 4, true);
        break;
    case KL::STRING: {
        const ONEOBJECTDESCRIPTOR* r = i >= 0 ? &objects_[size_t(i)] : nullptr;
        int32_t fill = 0;
        // Both forms need an existing record to take a length from; a new object stores the text
        // as it is. With fixedSize the text is not tested for a fill order: it is copied, cut if
        // too long and padded with zeros if short.
        if (r != nullptr && (fixedSize || IsFillOrder(text, fill))) {
            // The length comes from the record's fields. Its size is taken once the body is
            // unpacked to it (a packed body may give far more than the file's length, and a claim
            // the readers would refuse must not make the file grow); the user fields, which nothing
            // backs, within the file's length or a small fixed bound, whichever is larger.
            constexpr int64_t userLengthFloor = int64_t(1) << 20;
            const int64_t declared = int64_t(uint32_t(r->user3)) | int64_t(r->user4) << 32;
            if (!FpackInternals::Backed(*this, *r, true) || declared < 0 ||
                declared > std::max(GetFileSize(), userLengthFloor))
                return false;
            // The larger length wins: a record of 10 bytes that declares 256 gives a body of 256.
            // More than INT32_MAX is refused because UpdateObject takes a 32-bit length.
            const int64_t fixed = std::max<int64_t>(r->size, declared);
            if (fixed > INT32_MAX)
                return false;
            try {
                sized(size_t(fixed));
            } catch (const std::bad_alloc&) {
                return false;
            }
            // An empty value has no buffer to copy or fill into.
            if (fixed > 0 && fixedSize)
                std::memcpy(b, text, std::min<size_t>(length, size_t(fixed)));
            else if (fixed > 0)
                std::memset(b, int(uint8_t(fill)), size_t(fixed));
        } else {
            // Stored without a terminating zero; GetStringValue supplies one when reading.
            bytes.assign(text, text + length);
        }
        break;
    }
    case KL::DATE:
        sized(4);
        // The parts are taken from offsets 0, 3 and 6, as the built-in format of GetStringValue
        // lays them out, and the separators are not checked. A text of fewer than 7 characters has
        // nothing at offset 6 and stores four zero bytes.
        if (length >= 7) {
            bytes[0] = uint8_t(LeadingInt(text));
            bytes[1] = uint8_t(LeadingInt(text + 3));
            PutSizedUINT(b + 2, uint16_t(LeadingInt(text + 6)), 2, true);
        }
        break;
    case KL::TIME:
        sized(3);
        bytes[0] = uint8_t(LeadingInt(text));
        // The length tests keep the reads inside the text and make missing parts 0: "12:30" is
        // stored as 12, 30, 0.
        bytes[1] = uint8_t(length > 3 ? LeadingInt(text + 3) : 0);
        bytes[2] = uint8_t(length > 6 ? LeadingInt(text + 6) : 0);
        break;
    case KL::WELL: {
        sized(4);
        char piece[20] = {};
        // At most 19 characters go into the 20 bytes, so the piece stays terminated.
        std::memcpy(piece, text, std::min<size_t>(length, 19));
        uint32_t code = 0;
        TextToWellCode(&code, piece);
        PutSizedUINT(b, code, 4, true);
        if (swap)
            SwapNumberOrder(bytes.data(), 4);
        break;
    }
    case KL::VERSION: {
        sized(2);
        const char* dot = std::strchr(text, '.');
        // "1.25" is stored as 0x25, 0x01; without a dot the lower part is 0.
        bytes[0] = ByteToBCD(uint8_t(dot ? LeadingInt(dot + 1) : 0));
        bytes[1] = ByteToBCD(uint8_t(LeadingInt(text)));
        if (swap)
            SwapNumberOrder(bytes.data(), 2);
        break;
    }
    case KL::ADDRESS: {
        // Kept in the record: user field 1 the low half, 2 the high half; the catalogue is written.
        if (!FpackInternals::Ready(*this))
            return false;
        const int64_t address = ClampToInt64(atoN(text));
        // The copy must be made before the fields change, as WriteRecord is given both the index
        // of the changed record and its former state. The index is valid here, since a missing
        // object counts as STRING and never reaches this case.
        const ONEOBJECTDESCRIPTOR before = objects_[size_t(i)];
        ONEOBJECTDESCRIPTOR& r = objects_[size_t(i)];
        // The split is done on unsigned values so the shift brings in zeros: 0x100000002 gives
        // user1 = 2 and user2 = 1.
        r.user1 = int32_t(uint32_t(uint64_t(address)));
        r.user2 = int32_t(uint32_t(uint64_t(address) >> 32));
        return FpackInternals::WriteRecord(*this, i, before, nullptr) == PackWrite::done;
    }
    // Reports success without storing anything.
    case KL::RESSTOP:
        return true;
    default:
        return false;
    }
    if (bytes.size() > size_t(INT32_MAX))
        return false;
    return UpdateObject(name, bytes.data(), int32_t(bytes.size()), t, "");
}
