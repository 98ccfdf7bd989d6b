/*
 * Copies font settings field by field between the portable vFont and the class library's TFont, in
 * either direction. Pitch passes through a pair of switch functions that translate one numbering
 * into the other. The vFont direction ends by rebuilding the GDI record and the handle, so both
 * match the new fields.
 */
#include "kelmlib/base/Vgdi_win.h"

#include <windows.h>

uint8_t TFontPitchToLogPitch(TFontPitch pitch)
{
    switch (pitch) {
    case fpFixed:
        return FIXED_PITCH;
    case fpVariable:
        return VARIABLE_PITCH;
    default:
        return DEFAULT_PITCH;
    }
}

TFontPitch LogPitchToTFontPitch(uint8_t pitchAndFamily)
{
    // Family bits above the pitch are masked off: 0x22 & 3 is 2, variable. A leftover 3 gives the
    // default.
    switch (pitchAndFamily & 3) {
    case FIXED_PITCH:
        return fpFixed;
    case VARIABLE_PITCH:
        return fpVariable;
    default:
        return fpDefault;
    }
}

void AssignVFont(vFont& target, TFont* source)
{
    if (!source)
        return;
    target.Name = AnsiString(source->Name);
    target.Ink = uint32_t(TColor(source->Color));
    target.Size = source->Size;
    target.Charset = source->Charset;
    target.Pitch = TFontPitchToLogPitch(source->Pitch);
    TFontStyles styles = source->Style;
    for (TFontStyle style : {fsBold, fsItalic, fsUnderline, fsStrikeOut}) {
        if (styles.Contains(style))
            target.Style.Include(style);
        else
            target.Style.Exclude(style);
    }
    // The order matters: the height feeds the record and the record feeds the handle. Size 10 at
    // 96 pixels per inch gives -960 / 72, so -13.
    target.Height = vFontHeightFromSize(target.Size, target.PixelsPerInch);
    VFontToVLOGFONT(&target, &target.Log);
    target.CreateHandleFromLog();
}

void AssignTFont(TFont* target, const vFont& source)
{
    if (!target)
        return;
    target->Name = source.Name.ToAnsiString();
    target->Color = TColor(source.Ink);
    target->Size = source.Size;
    target->Charset = source.Charset;
    target->Pitch = LogPitchToTFontPitch(source.Pitch);
    for (TFontStyle style : {fsBold, fsItalic, fsUnderline, fsStrikeOut}) {
        TFontStyles styles = target->Style;
        if (source.Style.Contains(style))
            styles << style;
        else
            styles >> style;
        target->Style = styles;
    }
}
