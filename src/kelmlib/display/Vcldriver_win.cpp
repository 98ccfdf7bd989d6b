#include "kelmlib/display/Vcldriver_win.h"

#include <windows.h>

VCLDisplayDriver::VCLDisplayDriver()
{
    LoadPresets();
}

VCLDisplayDriver::~VCLDisplayDriver() {}

void VCLDisplayDriver::SetCanvas(void* dc)
{
    SetHandle(dc);
}

void VCLDisplayDriver::BeforePaint(OLDCANVASSTATE&, bool) {}

vDisplayDriver<TCanvas>* VCLDisplayDriver::CreateCopy()
{
    auto* copy = new VCLDisplayDriver;
    copy->Assign(this);
    return copy;
}

void VCLDisplayDriver::SetClipRect(const vRect<int32_t>&) {}
void VCLDisplayDriver::RemoveClippings(bool) {}
void VCLDisplayDriver::SetTextCharacterExtra(int32_t) {}
int32_t VCLDisplayDriver::GetTextCharacterExtra()
{
    return 0;
}
void VCLDisplayDriver::TextExtent(const kl&, int32_t&, int32_t&, int32_t) {}
void VCLDisplayDriver::TextExtent(const char*, int32_t&, int32_t&, int32_t) {}
int32_t VCLDisplayDriver::GetCharWidthA(char)
{
    return 0;
}
void VCLDisplayDriver::TextOutA(int32_t, int32_t, const char*, int32_t) {}
void VCLDisplayDriver::TextOutRect(int32_t, int32_t, const char*, vRect<int32_t>*, int32_t) {}
void VCLDisplayDriver::DrawTextA(vRect<int32_t>&, const char*) {}
void VCLDisplayDriver::ChangeFont(const kl&) {}
kl VCLDisplayDriver::GetFontName()
{
    return kl();
}
void VCLDisplayDriver::ChangeFontInk(uint32_t) {}
void VCLDisplayDriver::ChangeFontPaper(uint32_t) {}
void VCLDisplayDriver::ChangeFontBold(bool) {}
void VCLDisplayDriver::ChangeFontItalic(bool) {}
void VCLDisplayDriver::ChangeFontUnderline(bool) {}
void VCLDisplayDriver::ChangeFontSize(int32_t) {}
int32_t VCLDisplayDriver::GetFontSize()
{
    return 0;
}
bool VCLDisplayDriver::IsHandleAssigned()
{
    return CheckHandle() != nullptr;
}
void VCLDisplayDriver::GetPenFromCanvas(int32_t) {}
void VCLDisplayDriver::GetBrushFromCanvas(int32_t) {}
void VCLDisplayDriver::CopyFontTo(vFont&) {}
void VCLDisplayDriver::CopyBrushTo(vBrush&) {}
void VCLDisplayDriver::TextRect(vRect<int32_t>&, int32_t, int32_t, const kl&, bool) {}
void VCLDisplayDriver::SetTextFlags(uint8_t mode)
{
    vDisplayDriver<TCanvas>::SetTextFlags(mode);
}
void VCLDisplayDriver::MoveTo(int32_t, int32_t) {}
void VCLDisplayDriver::LineTo(int32_t, int32_t) {}
void VCLDisplayDriver::SetBrushColorAsFontPaper() {}
void VCLDisplayDriver::ApplyPen(int32_t) {}
void VCLDisplayDriver::ApplyPen(const vPen&) {}
void VCLDisplayDriver::ApplyBrush(int32_t) {}
void VCLDisplayDriver::ApplyBrush(const vBrush&) {}
void VCLDisplayDriver::ApplyFont(int32_t) {}
void VCLDisplayDriver::ApplyFont(const vFont&) {}
void VCLDisplayDriver::FillRect(int32_t, int32_t, int32_t, int32_t) {}
void VCLDisplayDriver::InvertRect(const vRect<int32_t>&) {}
void VCLDisplayDriver::InvertRect(int32_t, int32_t, int32_t, int32_t) {}
