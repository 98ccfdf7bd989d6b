#include "kelmlib/display/Vimagesource_win.h"

#include "kelmlib/base/Usefullib.h"

#include <cstring>
#include <memory>

namespace {

// Its address names the module this code was linked into.
void ModuleAnchor() {}

HINSTANCE OwnModule()
{
    HMODULE module = nullptr;
    if (!::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                  GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                              reinterpret_cast<LPCSTR>(&ModuleAnchor), &module))
        return nullptr;
    return module;
}

// Image names come from cell texts: only a bare file name may be looked for in the folder. No
// separator (so no UNC path either), no drive or stream colon, no "..", no zero inside.
bool IsBareFileName(const AnsiString& name)
{
    const std::string& s = name.str();
    return !s.empty() && s.find_first_of(std::string("\\/:\0", 4)) == std::string::npos &&
           s.find("..") == std::string::npos;
}

bool SameTextIgnoringCase(const AnsiString& a, const kl& b)
{
    const int bLength = b.data && b.count > 0 ? b.count - 1 : 0;
    return ::CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, a.c_str(), int(a.Length()),
                            bLength ? b.data : "", bLength) == CSTR_EQUAL;
}

// A new cache entry with its 1 x 1 picture holder.
std::unique_ptr<vNamedImageSource::DIMAGE> NewEntry()
{
    auto entry = std::make_unique<vNamedImageSource::DIMAGE>();
    entry->Image = new TImage(nullptr);
    entry->Image->SetBounds(0, 0, 1, 1);
    return entry;
}

// The named image with the source's LastWidth and LastHeight set to its size (0 when there is none).
TImage* Measure(vNamedImageSource& source, const AnsiString& name)
{
    TImage* image = source.GetImage(name);
    source.LastWidth = image ? int32_t(image->Picture->Width) : 0;
    source.LastHeight = image ? int32_t(image->Picture->Height) : 0;
    return image;
}

} // namespace

vNamedImageSource::DIMAGE::DIMAGE() {}

vNamedImageSource::DIMAGE::~DIMAGE()
{
    delete Image;
}

vNamedImageSource::vNamedImageSource() : Module(OwnModule()) {}

// The cache goes with its images; the host control is not touched.
vNamedImageSource::~vNamedImageSource()
{
    Images.Clear();
}

void vNamedImageSource::Draw(TCanvas* canvas, int32_t x, int32_t y, const AnsiString& name, bool measureOnly)
{
    TImage* image = Measure(*this, name);
    if (image && !measureOnly && canvas)
        canvas->Draw(x, y, image->Picture->Graphic);
}

// The class library's TImage has no canvas of its own: a plain TCanvas lends its handle slot to the
// device context for the one drawing and gets its previous handle back afterwards.
void vNamedImageSource::DrawHDC(void* dc, int32_t x, int32_t y, const AnsiString& name, bool measureOnly)
{
    TImage* image = Measure(*this, name);
    if (!image || measureOnly || !dc)
        return;
    TCanvas canvas;
    const HDC previous = canvas.Handle;
    canvas.Handle = static_cast<HDC>(dc);
    canvas.Draw(x, y, image->Picture->Graphic);
    canvas.Handle = previous;
}

TImage* vNamedImageSource::GetImage(const AnsiString& name)
{
    if (TImage* image = GetImageFromMemory(name))
        return image;
    if (LookUpByName)
        if (TImage* image = GetImageFromAlredyLoaded(kl(name)))
            return image;
    if (TImage* image = LoadFromResourceName(name))
        return image;
    if (!IsBareFileName(name))
        return nullptr;
    const AnsiString path = Folder + "\\" + name;
    if (CacheFiles)
        if (TImage* image = GetImageFromAlredyLoaded(kl(path)))
            return image;
    const AnsiString extension = GetFilePathPart(path, 2);
    if (extension.IsEmpty() || extension == ".")
        return nullptr;
    try {
        auto entry = NewEntry();
        // Only the picture kinds the class library reads; anything else is refused here.
        entry->Image->Picture->LoadFromFile(path);
        entry->Name = path;
        entry->Image->Hint = name;
        if (!CacheFiles)
            Images.Clear();
        TImage* image = entry->Image;
        Images.Add(entry.release());
        return image;
    } catch (...) {
        return nullptr;
    }
}

TImage* vNamedImageSource::GetImageFromMemory(const AnsiString& name)
{
    if (!HostControl)
        return nullptr;
    const int count = HostControl->ControlCount;
    for (int i = 0; i < count; ++i) {
        TControl* control = HostControl->GetControl(i);
        if (control && std::strcmp(control->ClassName(), "TImage") == 0 && control->GetHint() == name)
            return static_cast<TImage*>(control);
    }
    return nullptr;
}

TImage* vNamedImageSource::GetImageFromAlredyLoaded(const kl& name)
{
    for (auto* node = Images.Head; node; node = node->Next)
        if (node->Item && SameTextIgnoringCase(node->Item->Name, name))
            return node->Item->Image;
    return nullptr;
}

TImage* vNamedImageSource::LoadFromResourceName(const AnsiString& name)
{
    if (name.IsEmpty() || !::FindResourceA(Module, name.c_str(), RT_BITMAP))
        return nullptr;
    try {
        auto entry = NewEntry();
        {
            TBitmap bitmap;
            bitmap.LoadFromResourceName(Module, name);
            entry->Image->Picture->Graphic = &bitmap;
        }
        // The class library's TImage draws nothing itself: the transparency is the bitmap's.
        entry->Image->Picture->Bitmap->Transparent = true;
        entry->Image->Hint = name;
        entry->Name = name;
        for (auto* node = Images.Head; node; node = node->Next)
            if (node->Item && node->Item->Name == name) {
                Images.Current = node;
                Images.DeleteCurrent();
                break;
            }
        TImage* image = entry->Image;
        Images.Add(entry.release());
        return image;
    } catch (...) {
        return nullptr;
    }
}
