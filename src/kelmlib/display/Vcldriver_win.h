// The display driver that draws with GDI on the device context of its canvas set. Windows only.
#pragma once

#include "kelmlib/display/Vdisplay.h"

#include <cstdint>

class VCLDisplayDriver : public vDisplayDriver<TCanvas> {
public:
    // The region made by the last SetClipRect; owned.
    void* ClipRegion = nullptr;
    // Between SetClipRect and the RemoveClippings that removes it.
    bool ClipActive = false;

    // Empty presets loaded (LoadPresets); no canvas set, no image source.
    VCLDisplayDriver();
    // The presets go; a clip region still held is deleted too. Presets still selected into the
    // context are replaced there by stock objects first.
    ~VCLDisplayDriver() override;

    // Hands the driver a device context outside a paint bracket and loads its pen, brush and font
    // into the scratch presets 0.
    void SetCanvas(void* dc);

    void BeforePaint(OLDCANVASSTATE& state, bool restore) override;
    vDisplayDriver* CreateCopy() override;
    void SetClipRect(const vRect<int32_t>& r) override;
    void RemoveClippings(bool force) override;
    void SetTextCharacterExtra(int32_t extra) override;
    int32_t GetTextCharacterExtra() override;
    void TextExtent(const kl& text, int32_t& width, int32_t& height, int32_t count) override;
    void TextExtent(const char* text, int32_t& width, int32_t& height, int32_t count) override;
    int32_t GetCharWidthA(char c) override;
    void TextOutA(int32_t x, int32_t y, const char* text, int32_t count) override;
    void TextOutRect(int32_t x, int32_t y, const char* text, vRect<int32_t>* rect, int32_t count) override;
    void DrawTextA(vRect<int32_t>& rect, const char* text) override;
    void ChangeFont(const kl& name) override;
    kl GetFontName() override;
    void ChangeFontInk(uint32_t colour) override;
    void ChangeFontPaper(uint32_t colour) override;
    void ChangeFontBold(bool on) override;
    void ChangeFontItalic(bool on) override;
    void ChangeFontUnderline(bool on) override;
    void ChangeFontSize(int32_t points) override;
    int32_t GetFontSize() override;
    bool IsHandleAssigned() override;
    void GetPenFromCanvas(int32_t n) override;
    void GetBrushFromCanvas(int32_t n) override;
    void CopyFontTo(vFont& font) override;
    void CopyBrushTo(vBrush& brush) override;
    void TextRect(vRect<int32_t>& rect, int32_t x, int32_t y, const kl& text, bool transparent) override;
    void SetTextFlags(uint8_t mode) override;
    void MoveTo(int32_t x, int32_t y) override;
    void LineTo(int32_t x, int32_t y) override;
    void SetBrushColorAsFontPaper() override;
    void ApplyPen(int32_t n) override;
    void ApplyPen(const vPen& pen) override;
    void ApplyBrush(int32_t n) override;
    void ApplyBrush(const vBrush& brush) override;
    void ApplyFont(int32_t n) override;
    void ApplyFont(const vFont& font) override;
    void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    void InvertRect(const vRect<int32_t>& r) override;
    void InvertRect(int32_t left, int32_t top, int32_t right, int32_t bottom) override;

private:
    // The advance widths of codes 0-255 of the font WidthsFont in the context WidthsDC, read in one
    // call when GetCharWidthA first meets that font; WidthsFont null: none read.
    void* WidthsFont = nullptr;
    void* WidthsDC = nullptr;
    int32_t Widths[256] = {};

    // Rebuilds the scratch font's record and GDI font and selects it.
    void SelectScratchFont(vFont& scratch);
    // Sets or clears one style of the context's font (record log) in the scratch font unless it
    // already was so.
    void ChangeFontFlag(const VLOGFONT& log, TFontStyle style, bool was, bool on);
};
