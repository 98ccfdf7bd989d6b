#include "hooklib/Panelskin.h"

#include "kelmlib/base/Structtxt.h"

namespace {

// The two colours of the class library that name no colour to draw with; the library's table of
// colour names, which the entry reader uses, holds the others.
int32_t SpecialColorOf(const AnsiString& value)
{
    if (value == "clNone")
        return 0x1FFFFFFF;
    if (value == "clDefault")
        return 0x20000000;
    return -1;
}

// key is the entry's name, keyDef the name with its default as the entry reader takes it.
int32_t ReadColor(OBJEQU_HOLDER& values, const char* key, const char* keyDef)
{
    const int32_t special = SpecialColorOf(values.GetValue(key));
    return special != -1 ? special : values.GetAsColorE(keyDef);
}

} // namespace

vPanelSkin ReadPanelSkin(const AnsiString& text)
{
    StructTXTReader reader;
    reader.ParseText(text, true, false, true);
    OBJEQU_HOLDER& v = reader.values;
    vPanelSkin skin;
    skin.imgH = v.GetValue("imgH");
    skin.imgV = v.GetValue("imgV");
    skin.bk = ReadColor(v, "panelBkColor", "panelBkColor");
    skin.outline = ReadColor(v, "panelOutlineColor", "panelOutlineColor");
    skin.dark = ReadColor(v, "panelOutlineDarkColor", "panelOutlineDarkColor");
    skin.onDark = ReadColor(v, "fontColorOnDark", "fontColorOnDark");
    skin.onLight = ReadColor(v, "fontColorOnLight", "fontColorOnLight");
    skin.border = ReadColor(v, "panelOutlineBorderColor", "panelOutlineBorderColor,0");
    if (skin.border == 0)
        skin.border = skin.outline;
    return skin;
}
