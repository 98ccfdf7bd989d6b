/*
 * Wraps system icons, bitmaps and image lists. TImageList creates its list when Handle is first
 * called, which Add and AddIcon do, while Count and Draw treat a missing list as empty. TIcon and
 * TImageList each destroy the handle they hold.
 */
#include "classlib/win/ImgList.h"

TIcon::~TIcon()
{
    if (icon_)
        DestroyIcon(icon_);
}

void TIcon::LoadFromFile(const AnsiString& fileName)
{
    HANDLE loaded = LoadImageA(nullptr, fileName.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE);
    if (!loaded)
        throw EInvalidGraphic("Cannot load the icon " + fileName);
    // The old icon goes only once the new one has loaded, so a failed load leaves it usable.
    if (icon_)
        DestroyIcon(icon_);
    icon_ = HICON(loaded);
}

void LoadBitmapFromFile(TBitmap* bitmap, const AnsiString& fileName)
{
    HANDLE loaded = LoadImageA(nullptr, fileName.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
    if (!loaded)
        throw EInvalidGraphic("Cannot load the bitmap " + fileName);
    bitmap->Handle = HBITMAP(loaded);
}

TImageList::TImageList(TComponent* owner, int width, int height)
    : TComponent(owner), width_(width), height_(height)
{
}

TImageList::~TImageList()
{
    if (list_)
        ImageList_Destroy(list_);
}

HIMAGELIST TImageList::Handle()
{
    // Starts empty and grows by four images at a time. If creation fails, list_ stays null and the
    // next call tries again.
    if (!list_)
        list_ = ImageList_Create(width_, height_, ILC_COLOR32 | ILC_MASK, 0, 4);
    return list_;
}

int TImageList::Count()
{
    return list_ ? ImageList_GetImageCount(list_) : 0;
}

int TImageList::Add(TBitmap* image, TBitmap* mask)
{
    if (!image || !Handle())
        return -1;
    // ImageList_Add splits by width: a bitmap 48 pixels wide adds three images to a list of width
    // 16, and the first one's index comes back.
    HBITMAP picture = image->Handle;
    if (!picture)
        return -1;
    // The list keeps copies; a mask of its own keeps the image's pixels that the mask leaves.
    return ImageList_Add(list_, picture, mask ? HBITMAP(mask->Handle) : nullptr);
}

int TImageList::AddIcon(TIcon* icon)
{
    if (!icon || !icon->Handle() || !Handle())
        return -1;
    return ImageList_AddIcon(list_, icon->Handle());
}

void TImageList::Draw(TCanvas* canvas, int x, int y, int index)
{
    if (!canvas || !list_ || index < 0 || index >= Count())
        return;
    HDC dc = canvas->Handle;
    if (dc)
        ImageList_Draw(list_, index, dc, x, y, ILD_NORMAL);
}
