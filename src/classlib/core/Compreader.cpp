// The component stream: "TPF0", the class name, the component name, the properties (each a name and
// a value that starts with its type byte), a zero ending them, the owned components (each a header,
// properties and its own components) and a zero ending those. Names are short strings: a length
// byte and the characters. Every length is checked against what is left of the stream in 64 bits
// before anything is taken, so no value reaches past the end.
#include "classlib/core/Compreader.h"

#include "classlib/core/Exception.h"

#include <utility>

namespace {

// Lists inside lists and owned components inside owned components deeper than this are refused as
// damage (the writer makes none).
constexpr int maxDepth = 64;

[[noreturn]] void Damaged(const char* what)
{
    throw EReadError(AnsiString("Component stream damaged: ") + what);
}

class Reader {
public:
    Reader(const uint8_t* data, int64_t size) : data_(data), size_(size < 0 ? 0 : size) {}

    int64_t Position() const { return pos_; }

    uint8_t Byte()
    {
        Expect(1);
        return data_[pos_++];
    }
    std::string Chars(int64_t count)
    {
        Expect(count);
        std::string s(reinterpret_cast<const char*>(data_ + pos_), size_t(count));
        pos_ += count;
        return s;
    }
    std::string ShortString() { return Chars(Byte()); }

    // A value of any type, kept as far as a property can use it; lists and sets are read whole.
    TStreamValue Value(int depth)
    {
        if (depth > maxDepth)
            Damaged("values nested too deep");
        TStreamValue v;
        v.type = Byte();
        switch (v.type) {
        case vaInt8:
            v.number = int8_t(Byte());
            break;
        case vaInt16:
            v.number = int16_t(LittleEndian(2));
            break;
        case vaInt32:
            v.number = int32_t(LittleEndian(4));
            break;
        case vaInt64:
            v.number = int64_t(LittleEndian(8));
            break;
        case vaString:
        case vaIdent:
            v.text = ShortString();
            break;
        case vaLString:
        case vaUTF8String:
            v.text = Chars(SignedLength());
            break;
        case vaWString:
            Skip(SignedLength() * 2);
            break;
        case vaBinary:
            Skip(SignedLength());
            break;
        case vaExtended:
            Skip(10);
            break;
        case vaSingle:
            Skip(4);
            break;
        case vaCurrency:
        case vaDate:
            Skip(8);
            break;
        case vaFalse:
        case vaTrue:
        case vaNil:
            break;
        case vaSet:
            for (std::string name = ShortString(); !name.empty(); name = ShortString())
                v.items.push_back(std::move(name));
            break;
        case vaList:
            while (!EndOfList()) {
                TStreamValue item = Value(depth + 1);
                if (item.type == vaString || item.type == vaLString)
                    v.items.push_back(std::move(item.text));
                else
                    v.plainList = false;
            }
            break;
        case vaCollection:
            while (!EndOfList()) {
                const uint8_t next = Peek();
                if (next == vaInt8 || next == vaInt16 || next == vaInt32)
                    Value(depth + 1); // the item's order
                if (Byte() != vaList)
                    Damaged("a collection item without its list");
                SkipProperties(depth + 1);
            }
            break;
        default:
            Damaged("an unknown value type");
        }
        return v;
    }

    // The properties of a component or collection item up to their end, all read past.
    void SkipProperties(int depth)
    {
        while (!EndOfList()) {
            ShortString();
            Value(depth + 1);
        }
    }

    // An owned component: its header, properties and own components, all read past.
    void SkipComponent(int depth)
    {
        if (depth > maxDepth)
            Damaged("components nested too deep");
        if ((Peek() & 0xF0) == 0xF0 && (Byte() & 0x02)) // filer flags; with a child position
            Value(depth + 1);
        ShortString();
        ShortString();
        SkipProperties(depth);
        while (!EndOfList())
            SkipComponent(depth + 1);
    }

    // True (and past it) at the zero that ends a list.
    bool EndOfList()
    {
        if (Peek() != vaNull)
            return false;
        ++pos_;
        return true;
    }

private:
    const uint8_t* data_;
    int64_t size_;
    int64_t pos_ = 0;

    void Expect(int64_t count) const
    {
        if (count < 0 || count > size_ - pos_)
            Damaged("a length beyond the end");
    }
    uint8_t Peek() const
    {
        Expect(1);
        return data_[pos_];
    }
    uint64_t LittleEndian(int bytes)
    {
        Expect(bytes);
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= uint64_t(data_[pos_ + i]) << (8 * i);
        pos_ += bytes;
        return v;
    }
    // A 32-bit length as the stream holds it: signed, so that a negative one is refused by Expect.
    int64_t SignedLength() { return int64_t(int32_t(uint32_t(LittleEndian(4)))); }
    void Skip(int64_t count)
    {
        Expect(count);
        pos_ += count;
    }
};

} // namespace

TComponentStreamImage ReadComponentStreamImage(const uint8_t* data, int64_t size)
{
    Reader r(data, size);
    if (r.Chars(sizeof componentStreamSignature) !=
        std::string(componentStreamSignature, sizeof componentStreamSignature))
        Damaged("not a component stream");
    TComponentStreamImage image;
    image.className = r.ShortString();
    image.componentName = r.ShortString();
    while (!r.EndOfList()) {
        TStreamProperty property;
        property.name = r.ShortString();
        property.value = r.Value(0);
        image.properties.push_back(std::move(property));
    }
    while (!r.EndOfList())
        r.SkipComponent(1); // owned components are not made here
    image.length = r.Position();
    return image;
}
