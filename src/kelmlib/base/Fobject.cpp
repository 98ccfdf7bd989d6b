/*
 * Gives both roots their empty defaults, so a derived class overrides only the operations it
 * needs.
 */
#include "kelmlib/base/Fobject.h"

FOBJECT::FOBJECT()
{
    Clear();
}

void FOBJECT::Clear()
{
    Id = 0;
    Name = AnsiString();
}

FOBJECT::~FOBJECT() {}

AnsiString FOBJECT::GetBodyAsText(const AnsiString&)
{
    return AnsiString();
}

void FOBJECT::SetBodyFromText(const AnsiString&, const AnsiString&) {}

// Name is left out because its default constructor already makes it empty.
vNamedObject::vNamedObject() : Id(0) {}

void vNamedObject::Clear()
{
    Id = 0;
    Name = AnsiString();
}

vNamedObject::~vNamedObject() {}

AnsiString vNamedObject::GetBodyAsText(const AnsiString&)
{
    return AnsiString();
}

void vNamedObject::SetBodyFromText(const AnsiString&, const AnsiString&) {}
