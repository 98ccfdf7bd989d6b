// The localisation engine over the class library's components: their text properties read and written
// by name through the published-property tables (TypInfo.h), and a component as the engine sees it.
#pragma once

#include "kelmlib/components/Vchanfilt.h"

#include "classlib/win/TypInfo.h"

#include <functional>

// The object's published properties: count gets their number, and when it is not 0 list gets a new
// array of that many records (the caller frees it with delete[]). True when the class has any.
bool GetPropertyList(TComponent* object, PPropInfo*& list, int& count);
// Empties both lists, then appends the name and the value of every published text property (string,
// long string or wide string) in the class's order.
void GetObjTxtProps(TComponent* object, FOBJLIST<kl>& names, FOBJLIST<kl>& values);
// Sets every text property whose name equals names[i] exactly (same case) to values[i], whose "~" are
// first turned into line feeds in the list itself; names of no text property are passed over. The
// class library's exceptions pass to the caller.
void SetObjTxtProps(TComponent* object, const FOBJLIST<kl>& names, FOBJLIST<kl>& values);
// The object's published property of that name, of any kind; null when there is none.
PPropInfo HasProperty(TComponent* object, const AnsiString& name);

// Rewrites one property throughout a tree of components: every component the root owns, at any depth
// and in Components order, that has a property of the name gives its value as text to the callback,
// and takes the text back when the callback answers true. The root itself is left as it is.
class vChangeProps {
public:
    AnsiString PropName;
    std::function<bool(AnsiString& text)> Change;

    void Process(TComponent* component);
};

// A component of the class library as the engine sees it: its Name, whether it is a form, the
// components it owns in Components order, and its published text properties.
class vComponentText : public vTextComponent {
public:
    explicit vComponentText(TComponent* component) : component_(component) {}
    AnsiString Name() const override;
    bool IsForm() const override;
    int OwnedCount() const override;
    std::unique_ptr<vTextComponent> Owned(int index) const override;
    void VisitOwned(vOwnedVisitor& visitor) const override;
    void GetTextProps(FOBJLIST<kl>& names, FOBJLIST<kl>& values) const override;
    void GetTextPropNames(std::vector<std::string>& names) const override;
    // Sets the values as they are: the engine has already turned "~" into line feeds.
    void SetTextProps(const std::vector<vTextProp>& props) override;

private:
    TComponent* component_;
};
