/*
 * Checks how components are written to and read from the binary form stream, both byte for byte
 * and by round trip. Write and Read wrap the two calls under test around a memory stream and a
 * string of bytes. Short, Header, Str, Ident and Int8 build streams by hand, to compare with the
 * writer's output or to feed the reader unusual input. NamesIn walks a written stream and lists
 * its properties, which shows what the writer left out. The last tests cover skipped values,
 * component state, damaged input and reading time.
 */
#include "classlib/win/Compstream.h"

#include "classlib/win/ExtCtrls.h"
#include "classlib/win/Published.h"
#include "classlib/win/StdCtrls.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::string;

// Copies the bytes out before the stream goes. The size is passed along because the data contains
// zero bytes.
Bytes Write(TComponent* component)
{
    TMemoryStream stream;
    WriteComponent(stream, component);
    return Bytes(static_cast<const char*>(stream.GetMemory()), size_t(stream.GetSize()));
}

// Reads the bytes into the component; answers where the stream's position ended.
int64_t Read(const Bytes& bytes, TComponent* component)
{
    TMemoryStream stream;
    stream.Write(bytes.data(), int(bytes.size()));
    // Writing left the position at the end; reading has to start at the first byte.
    stream.Position = 0;
    ReadComponent(stream, component);
    return stream.Position;
}

// Builders of stream bytes for hand-made streams.
Bytes Short(const std::string& s)
{
    // One length byte and then the characters, so s can have at most 255 of them. Short("Left")
    // gives 04 followed by the four letters.
    return Bytes(1, char(s.size())) + s;
}
// The signature, the class name and the component's name; an empty name is still written, as a
// single zero byte.
Bytes Header(const std::string& className, const std::string& name = "")
{
    return "TPF0" + Short(className) + Short(name);
}
// A string value: type byte 6 before the short string.
Bytes Str(const std::string& s)
{
    return "\x06" + Short(s);
}
// An identifier value, such as an enumeration's name: type byte 7, otherwise laid out like a
// string.
Bytes Ident(const std::string& s)
{
    return "\x07" + Short(s);
}
// Type byte 2 and one signed byte, so v must lie between -128 and 127.
Bytes Int8(int v)
{
    return Bytes{'\x02', char(v)};
}
const Bytes end{'\0', '\0'}; // end of the properties and of the owned components

// The property names a stream of the writer's kinds holds, in order.
std::vector<std::string> NamesIn(const Bytes& b)
{
    // Starts behind the four bytes of the signature.
    size_t pos = 4;
    // Returns the string at pos and moves pos past it. An empty result means a zero byte was read,
    // which is how lists of names end.
    const auto shortString = [&] {
        const size_t n = uint8_t(b.at(pos));
        std::string s = b.substr(pos + 1, n);
        pos += 1 + n;
        return s;
    };
    // Steps over one value of any kind the writer produces. It is a std::function because a list
    // makes it call itself.
    std::function<void()> value = [&] {
        // Moves past the type byte first, so each case only has to skip what follows it.
        switch (b.at(pos++)) {
        case 2:
            pos += 1;
            break;
        case 3:
            pos += 2;
            break;
        case 4:
            pos += 4;
            break;
        case 19:
            pos += 8;
            break;
        case 6:
        case 7:
            shortString();
            break;
        case 12:
            // A string with a four-byte length, of which only the low two bytes are used here;
            // lengths must stay below 65536. A length of 300 is stored as 2C 01 00 00 and read as
            // 44 + 1 * 256.
            pos += 4 + size_t(uint8_t(b[pos])) + size_t(uint8_t(b[pos + 1])) * 256;
            break;
        case 11:
            // A set is a run of names closed by an empty one.
            while (!shortString().empty()) {
            }
            break;
        case 1:
            // A list is a run of values closed by a zero where the next type byte would be; that
            // zero is stepped over as well.
            while (b.at(pos) != 0)
                value();
            ++pos;
            break;
        default:
            // Types such as 8 and 9 consist of the type byte alone, so nothing more is skipped.
            break;
        }
    };
    // The class name and the component's name come before the properties and are dropped.
    shortString();
    shortString();
    std::vector<std::string> names;
    // An empty name ends the properties. The value after each name must be skipped exactly, or the
    // next name would be read from the wrong place.
    for (std::string name = shortString(); !name.empty(); name = shortString()) {
        names.push_back(name);
        value();
    }
    return names;
}

using Factory = std::function<TComponent*(TComponent* owner)>;

// Wraps a class's constructor so that tables can hold classes of different types side by side.
template <class T>
Factory Make()
{
    return [](TComponent* owner) { return new T(owner); };
}

} // namespace

// A freshly made instance holds the values its table gives as the constructor's: only the
// properties that are always written appear.
TEST(CompStream, FreshInstancesWriteOnlyTheAlwaysWrittenProperties)
{
    const struct {
        const char* className;
        Factory make;
        std::vector<std::string> written;
    } cases[] = {
        {"TComponent", Make<TComponent>(), {}},
        {"TWinControl", Make<TWinControl>(), {}},
        {"TCustomPanel", Make<TCustomPanel>(), {}},
        {"TPanel", Make<TPanel>(), {}},
        {"TListBox", Make<TListBox>(), {}},
        {"TComboBox", Make<TComboBox>(), {"Text"}},
        {"TScrollBar", Make<TScrollBar>(), {"Height", "Position"}},
        {"TLabel", Make<TLabel>(), {}},
        {"TEdit", Make<TEdit>(), {"Text"}},
        {"TCheckBox", Make<TCheckBox>(), {"Checked"}},
        {"TRadioButton", Make<TRadioButton>(), {"Checked"}},
        {"TGroupBox", Make<TGroupBox>(), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.className);
        std::unique_ptr<TComponent> fresh(c.make(nullptr));
        const Bytes bytes = Write(fresh.get());
        // Four bytes of signature and one length byte precede the class name, hence the 5; for
        // TEdit the first 10 bytes are compared.
        EXPECT_EQ(bytes.substr(0, 5 + strlen(c.className)), "TPF0" + Short(c.className));
        EXPECT_EQ(NamesIn(bytes), c.written);
        EXPECT_EQ(bytes.substr(bytes.size() - 2), end);
    }
}

// Every class with a table: changed values go into the stream and come back into a fresh
// instance, whose own stream is then the same.
TEST(CompStream, RoundTripsOfEveryClass)
{
    // The change and check functions get the base class and cast back to the class that make on
    // the same row creates.
    const struct {
        const char* className;
        Factory make;
        std::function<void(TComponent*)> change;
        std::function<void(TComponent*)> check;
    } cases[] = {
        {"TComponent", Make<TComponent>(), [](TComponent* c) { c->Tag = 70000; },
         [](TComponent* c) { EXPECT_EQ(c->Tag, 70000); }},
        {"TPanel", Make<TPanel>(),
         [](TComponent* c) {
             auto* p = static_cast<TPanel*>(c);
             p->SetBounds(5, -6, 300, 30);
             p->Caption = "Hello";
             p->BevelOuter = bvLowered;
             p->BevelInner = bvRaised;
             p->BevelWidth = 3;
             p->BorderWidth = 2;
             p->BorderStyle = bsSingle;
             p->Alignment = taLeftJustify;
             p->Color = clRed;
             p->Anchors = TAnchors{akRight, akBottom};
             p->Align = alBottom;
             p->Hint = "tip";
             p->ShowHint = true;
             p->Cursor = crHandPoint;
             p->DragCursor = TCursor(5); // a cursor without a name
             p->DragKind = dkDock;
             p->DragMode = dmAutomatic;
             p->BiDiMode = bdRightToLeft;
             p->HelpContext = 300;
             p->Visible = false;
             p->Enabled = false;
             p->DoubleBuffered = true;
             p->TabStop = true;
             p->Tag = -200;
             p->Font->Name = "Arial";
             p->Font->Height = -20;
             p->Font->Color = TColor(0x123456);
             p->Font->Style = TFontStyles() << fsBold << fsUnderline;
         },
         [](TComponent* c) {
             auto* p = static_cast<TPanel*>(c);
             // The right and bottom edges are sums: 5 + 300 = 305 and -6 + 30 = 24.
             EXPECT_EQ(p->GetBoundsRect(), TRect(5, -6, 305, 24));
             EXPECT_EQ(p->Caption, AnsiString("Hello"));
             // Giving the font its own values in change ended its link to the parent's font, and
             // that has to survive the stream.
             EXPECT_FALSE(p->ParentFont);
             EXPECT_EQ(p->Font->Name, AnsiString("Arial"));
             EXPECT_TRUE(TFontStyles(p->Font->Style).Contains(fsUnderline));
             EXPECT_EQ(p->Anchors, (TAnchors{akRight, akBottom}));
             EXPECT_EQ(p->DragCursor, TCursor(5));
         }},
        {"TListBox", Make<TListBox>(),
         [](TComponent* c) {
             auto* l = static_cast<TListBox*>(c);
             l->Items->Add("one");
             l->Items->Add(AnsiString(std::string(300, 'x'))); // a long string
             l->MultiSelect = true;
             l->Color = clYellow;
         },
         [](TComponent* c) {
             auto* l = static_cast<TListBox*>(c);
             ASSERT_EQ(l->Items->Count, 2);
             // 300 characters do not fit a one-byte length, so this item takes the form with the
             // longer length field.
             EXPECT_EQ(l->Items->Strings[1].Length(), 300);
             EXPECT_TRUE(l->MultiSelect);
         }},
        {"TComboBox", Make<TComboBox>(),
         [](TComponent* c) {
             auto* b = static_cast<TComboBox*>(c);
             b->Items->Text = "x\ny\nz";
             b->Text = "y";
             b->Style = csDropDownList;
             b->ItemHeight = 20;
         },
         [](TComponent* c) {
             auto* b = static_cast<TComboBox*>(c);
             EXPECT_EQ(b->Items->Count, 3);
             EXPECT_EQ(b->Text, AnsiString("y"));
             EXPECT_EQ(b->Style, csDropDownList);
         }},
        {"TScrollBar", Make<TScrollBar>(),
         [](TComponent* c) {
             auto* s = static_cast<TScrollBar*>(c);
             s->Kind = sbVertical;
             s->SetBounds(1, 2, 17, 250);
             s->SetParams(500, 2000, 640, 10);
         },
         [](TComponent* c) {
             auto* s = static_cast<TScrollBar*>(c);
             EXPECT_EQ(s->Kind, sbVertical);
             EXPECT_EQ(s->GetBoundsRect(), TRect(1, 2, 18, 252)); // the kind swaps nothing while read
             EXPECT_EQ(s->Min, 500);
             EXPECT_EQ(s->Max, 2000);
             // 640 lies within the range 500 to 2000, so it must come back exactly, whatever range
             // the fresh scroll bar started with.
             EXPECT_EQ(s->Position, 640);
         }},
        {"TLabel", Make<TLabel>(),
         [](TComponent* c) {
             auto* l = static_cast<TLabel*>(c);
             l->AutoSize = false;
             l->Caption = "Label";
             l->Width = 99;
             l->Alignment = taRightJustify;
             l->Layout = tlCenter;
             l->Transparent = true;
             l->WordWrap = true;
         },
         [](TComponent* c) { EXPECT_EQ(static_cast<TLabel*>(c)->Width, 99); }},
        {"TEdit", Make<TEdit>(),
         [](TComponent* c) {
             auto* e = static_cast<TEdit*>(c);
             e->Text = "typed";
             e->MaxLength = 12;
             e->ReadOnly = true;
         },
         [](TComponent* c) { EXPECT_EQ(static_cast<TEdit*>(c)->Text, AnsiString("typed")); }},
        {"TCheckBox", Make<TCheckBox>(),
         [](TComponent* c) {
             auto* b = static_cast<TCheckBox*>(c);
             b->Caption = "Tick";
             b->Checked = true;
         },
         [](TComponent* c) { EXPECT_TRUE(static_cast<TCheckBox*>(c)->Checked); }},
        {"TRadioButton", Make<TRadioButton>(),
         [](TComponent* c) {
             auto* b = static_cast<TRadioButton*>(c);
             b->Caption = "Pick";
             b->Checked = true;
         },
         [](TComponent* c) { EXPECT_TRUE(static_cast<TRadioButton*>(c)->Checked); }},
        {"TGroupBox", Make<TGroupBox>(),
         [](TComponent* c) {
             auto* g = static_cast<TGroupBox*>(c);
             g->Caption = "Group";
             g->Color = clAqua;
             g->ParentShowHint = false;
         },
         [](TComponent* c) { EXPECT_EQ(static_cast<TGroupBox*>(c)->Caption, AnsiString("Group")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.className);
        std::unique_ptr<TComponent> source(c.make(nullptr));
        std::unique_ptr<TComponent> fresh(c.make(nullptr));
        c.change(source.get());
        const Bytes bytes = Write(source.get());
        // Guards the test itself: if the changes left no trace in the stream, the comparisons
        // below would pass without proving anything.
        EXPECT_NE(bytes, Write(fresh.get()));
        std::unique_ptr<TComponent> target(c.make(nullptr));
        // The position must end right behind the last byte, so the reader took in the whole
        // component and no more.
        EXPECT_EQ(Read(bytes, target.get()), int64_t(bytes.size()));
        c.check(target.get());
        // Comparing the second stream also covers properties that were changed but that check does
        // not look at.
        EXPECT_EQ(Write(target.get()), bytes);
    }
}

// The exact bytes of small components, each value type the writer uses among them.
TEST(CompStream, ExactBytes)
{
    TCheckBox box(nullptr);
    box.Name = "cb";
    box.Left = 8;
    box.Caption = "Go";
    box.Checked = true;
    // The font is set in another order than the one expected below: the stream follows the
    // writer's order, not the order of assignment.
    box.Font->Style = TFontStyles() << fsItalic;
    box.Font->Name = "Arial";
    // Too small for one signed byte, so it takes type 3 with two bytes. As a 16-bit number -300 is
    // FED4, stored low byte first as D4 FE.
    box.Font->Height = -300;
    box.Font->Color = clRed;
    box.Font->Charset = RUSSIAN_CHARSET;
    EXPECT_EQ(Write(&box), Header("TCheckBox", "cb") + Short("Left") + Int8(8) + Short("ParentFont") +
                               "\x08" + Short("Font.Charset") + Ident("RUSSIAN_CHARSET") +
                               Short("Font.Color") + Ident("clRed") + Short("Font.Height") +
                               Bytes("\x03\xd4\xfe", 3) + Short("Font.Name") + Str("Arial") +
                               Short("Font.Style") + "\x0b" + Short("fsItalic") + Bytes(1, '\0') +
                               Short("Caption") + Str("Go") + Short("Checked") + "\x09" + end);

    TListBox list(nullptr);
    // 100000 is 000186A0 in hexadecimal and needs type 4, stored as A0 86 01 00. The literal's
    // length is given explicitly because a zero byte would otherwise end it early.
    list.Tag = 100000;
    list.Items->Add("a");
    // An empty item must still be written, as 06 00; the third byte of the last literal below is
    // the zero that closes the list.
    list.Items->Add("");
    list.Align = alClient;
    EXPECT_EQ(Write(&list), Header("TListBox") + Short("Tag") + Bytes("\x04\xa0\x86\x01\x00", 5) +
                                Short("Align") + Ident("alClient") + Short("Items.Strings") + "\x01" +
                                Str("a") + Bytes("\x06\x00\x00", 3) + end);
}

TEST(CompStream, AValueIsLeftOutOnlyWhenItIsTheConstructors)
{
    TEdit edit(nullptr); // the constructor makes its colour clWindow, not its parent's
    EXPECT_EQ(NamesIn(Write(&edit)), (std::vector<std::string>{"Text"}));
    edit.Color = clBtnFace;
    edit.MaxLength = 0;
    // MaxLength is back at the constructor's 0 and stays out, while Color now differs from
    // clWindow and is written.
    EXPECT_EQ(NamesIn(Write(&edit)), (std::vector<std::string>{"Color", "Text"}));
    edit.MaxLength = 5;
    edit.Color = clWindow;
    EXPECT_EQ(NamesIn(Write(&edit)), (std::vector<std::string>{"MaxLength", "Text"}));

    // The colour of the control's class (TControl's constructor gives clBtnFace) reaches an edit.
    edit.Color = clBtnFace;
    TEdit target(nullptr);
    Read(Write(&edit), &target);
    EXPECT_EQ(target.Color, clBtnFace);
    EXPECT_EQ(target.MaxLength, 5);
}

TEST(CompStream, ACheckBoxSavedUncheckedEndsUnchecked)
{
    TCheckBox saved(nullptr);
    TCheckBox ticked(nullptr);
    ticked.Checked = true;
    // If Checked were left out for an unticked box, this read would leave the tick in place; that
    // is why it is among the properties written every time.
    Read(Write(&saved), &ticked);
    EXPECT_FALSE(ticked.Checked);
}

// Only the target's own plain properties are set: unknown names, values of another type, events,
// references and owned components are passed over.
TEST(CompStream, UnknownPropertiesAndWrongTypesAreSkipped)
{
    // An owned component has the layout of a whole stream but without the signature.
    const Bytes child = Short("TButton") + Short("inner") + Short("Caption") + Str("no") + end;
    // Each bad value is followed by more properties, so the reader must skip exactly its length to
    // find the next name. The eight bytes after type 13 hexadecimal hold 4294967296, one more than
    // 32 bits can hold. The good values for Text and HelpContext come near the end, the latter as
    // 10 27, which is 2710 hexadecimal or 10000.
    const Bytes bytes = Header("TSomethingElse", "other") + Short("Bogus") + Int8(5) + Short("MaxLength") +
                        Str("x") + Short("ReadOnly") + Ident("Maybe") + Short("OnChange") +
                        Ident("EditChange") + Short("Font") + Int8(1) + Short("Font.Unknown") + Int8(1) +
                        Short("Text.Strings") + Bytes("\x01\x00", 2) + Short("Cursor") +
                        Ident("crNoSuchCursor") + Short("MaxLength") +
                        Bytes("\x13\x00\x00\x00\x00\x01\x00\x00\x00", 9) + // beyond an int
                        Short("Left") + Bytes("\x05\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00", 11) + // a float
                        Short("Hint") + Bytes("\x0a\x02\x00\x00\x00zz", 7) +                        // binary
                        Short("Width") + Ident("clRed") + Short("Text") + Str("kept") + Short("HelpContext") +
                        Bytes("\x03\x10\x27", 3) + Bytes(1, '\0') + child + Bytes(1, '\0') + "trailing";
    TEdit edit(nullptr);
    edit.Name = "mine";
    edit.OnChange = nullptr;
    Read(bytes, &edit);
    // These two arrive only if every value before them was skipped by the right number of bytes.
    EXPECT_EQ(edit.Text, AnsiString("kept"));
    EXPECT_EQ(edit.HelpContext, 10000);
    EXPECT_EQ(edit.MaxLength, 0);
    EXPECT_FALSE(edit.ReadOnly);
    EXPECT_EQ(edit.Cursor, crDefault);
    EXPECT_EQ(edit.Left, 0);
    EXPECT_EQ(edit.Width, 121);
    // The name in the stream, "other", does not replace the target's own, and a different class
    // name does not stop the read.
    EXPECT_EQ(edit.Name, AnsiString("mine"));
    // The owned button in the stream is passed over, not created.
    EXPECT_EQ(edit.ComponentCount(), 0);
}

// While the values are set the component is loading and reading; Loaded ends the loading.
TEST(CompStream, TheReadSetsTheStateAndCallsLoaded)
{
    // Records the component's state each time Loaded is called.
    struct TLoadingEdit : TEdit {
        using TEdit::TEdit;
        std::vector<TComponentState> loaded;
        void Loaded() override
        {
            // Taken before the base class runs, since TEdit::Loaded may change the state.
            loaded.push_back(ComponentState);
            TEdit::Loaded();
        }
    };
    TLoadingEdit edit(nullptr);
    std::vector<TComponentState> changes;
    edit.OnChange = [&](TObject*) { changes.push_back(edit.ComponentState); };
    Read(Header("TEdit") + Short("Text") + Str("new") + end, &edit);
    // One entry only: the text was set once, with both flags on. By the time of Loaded, reading is
    // over and only csLoading is left.
    EXPECT_EQ(changes, (std::vector<TComponentState>{TComponentState{csLoading, csReading}}));
    EXPECT_EQ(edit.loaded, (std::vector<TComponentState>{TComponentState{csLoading}}));
    EXPECT_TRUE(edit.ComponentState.Empty());
}

// A damaged stream raises EReadError and leaves the component and the stream's position as they
// were.
TEST(CompStream, DamagedStreamsChangeNothing)
{
    TPanel source(nullptr);
    source.SetBounds(1, 2, 3, 4);
    source.Caption = "caption";
    source.Font->Name = "Tahoma";
    source.Anchors = TAnchors{akLeft};
    const Bytes valid = Write(&source);

    std::vector<std::pair<std::string, Bytes>> cases;
    // Each of these prefixes lacks at least the final zero byte, so none is a complete component,
    // not even the longest.
    for (size_t length = 0; length < valid.size(); ++length)
        cases.emplace_back("truncated at " + std::to_string(length), valid.substr(0, length));
    cases.emplace_back("wrong signature", "TPF1" + valid.substr(4));
    // The length field announces 2147483647 characters where a few bytes follow; it has to be
    // checked against what is left before it is used.
    cases.emplace_back("huge string length",
                       Header("TPanel") + Short("Caption") + Bytes("\x0c\xff\xff\xff\x7f", 5) + "abc" + end);
    // The same four bytes read as a signed number give -1.
    cases.emplace_back("negative string length",
                       Header("TPanel") + Short("Caption") + Bytes("\x0c\xff\xff\xff\xff", 5) + "abc" + end);
    cases.emplace_back("huge wide string",
                       Header("TPanel") + Short("Caption") + Bytes("\x12\xff\xff\xff\x7f", 5) + end);
    cases.emplace_back("bad type byte", Header("TPanel") + Short("Caption") + "\x30" + end);
    cases.emplace_back("a null value", Header("TPanel") + Short("Caption") + Bytes(1, '\0') + end);
    // 200 lists are opened and 200 closed, so the stream is well formed and only its depth makes
    // it fail. The property is unknown, which shows that the limit also holds for values that are
    // merely skipped.
    cases.emplace_back("lists nested too deep",
                       Header("TPanel") + Short("Bogus") + Bytes(200, '\x01') + Bytes(200, '\0') + end);

    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        TPanel target(nullptr);
        target.Caption = "before";
        const Bytes before = Write(&target);
        TMemoryStream stream;
        // Two bytes in front make the start position 2, so going back to the start of the
        // component can be told from going back to 0.
        stream.Write("xy", 2);
        stream.Write(bytes.data(), int(bytes.size()));
        stream.Position = 2;
        EXPECT_THROW(ReadComponent(stream, &target), EReadError);
        EXPECT_EQ(stream.Position, 2);
        // Many of the truncated streams hold whole, valid properties before the cut; equal bytes
        // show that none of those was left in the component.
        EXPECT_EQ(Write(&target), before);
        EXPECT_TRUE(target.ComponentState.Empty());
    }
}

// Reading is linear in the stream's size: many properties of one stream take no longer per byte
// than a few.
TEST(CompStream, ManyPropertiesReadInOnePass)
{
    // The same property 100000 times over; the last value read wins, which is the text of 99999.
    Bytes bytes = Header("TEdit");
    for (int i = 0; i < 100000; ++i)
        bytes += Short("Text") + Str(std::to_string(i));
    bytes += end;
    TEdit edit(nullptr);
    const DWORD start = GetTickCount();
    Read(bytes, &edit);
    EXPECT_EQ(edit.Text, AnsiString("99999"));
    // Milliseconds, so the limit is 20 seconds. The unsigned subtraction stays right even if the
    // tick counter wraps around in between.
    EXPECT_LT(GetTickCount() - start, 20000u);
}
