// Image lists of small pictures, icons, and loading pictures from their files.
#pragma once

#include "classlib/core/Exception.h"
#include "classlib/win/Controls.h"
#include "classlib/win/Graphics.h"

#include <windows.h>

#include <commctrl.h>

// An icon, owned.
class TIcon {
public:
    TIcon() = default;
    TIcon(const TIcon&) = delete;
    TIcon& operator=(const TIcon&) = delete;
    ~TIcon();

    HICON Handle() const { return icon_; }
    // The icon of an .ico file (its first image at the system's icon size); a file that is no icon
    // raises EInvalidGraphic and keeps the icon held before.
    void LoadFromFile(const AnsiString& fileName);

private:
    HICON icon_ = nullptr;
};

// The bitmap of a .bmp file into bitmap; a file that is no bitmap raises EInvalidGraphic and keeps
// the bitmap's picture.
void LoadBitmapFromFile(TBitmap* bitmap, const AnsiString& fileName);

// A list of images of one size (16 by 16 unless given), with masks; the system list is made on the
// first use.
class TImageList : public TComponent {
public:
    explicit TImageList(TComponent* owner, int width = 16, int height = 16);
    ~TImageList() override;

    const char* ClassName() const override { return "TImageList"; }

    HIMAGELIST Handle();
    int Count();
    // The bitmap, with mask's black pixels opaque (mask may be the image itself, or null for none);
    // answers the new image's index, or -1.
    int Add(TBitmap* image, TBitmap* mask);
    // Answers the new image's index, or -1.
    int AddIcon(TIcon* icon);
    // The image with its top left corner at (x, y), its mask's pixels left as they are; nothing for
    // an index outside the list.
    void Draw(TCanvas* canvas, int x, int y, int index);

    // The size of every image.
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    TProperty<TImageList, int, &TImageList::GetWidth> Width{this};
    TProperty<TImageList, int, &TImageList::GetHeight> Height{this};

private:
    HIMAGELIST list_ = nullptr;
    int width_;
    int height_;
};
