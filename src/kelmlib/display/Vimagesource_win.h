// Named images for marked-up cell texts: looked up among the picture controls of a host control (by
// their hint text), in the cache of images already loaded, among the bitmap resources of a module
// and as files in a folder. Loaded images stay cached. Windows only: the pictures are the class
// library's.
#pragma once

#include "kelmlib/base/Fobject.h"
#include "kelmlib/base/Fobjlist.h"
#include "kelmlib/base/kl.h"
#include "kelmlib/display/Vdisplay.h"

#include "classlib/core/AnsiString.h"
#include "classlib/win/Controls.h"
#include "classlib/win/ExtCtrls.h"
#include "classlib/win/Graphics.h"

#include <windows.h>

#include <cstdint>

class vNamedImageSource : public vCustomNamedImageSource<TCanvas> {
public:
    // One cached image: the name is the resource name or the file's full path.
    class DIMAGE : public FOBJECT {
    public:
        // The picture holder: 1 x 1, no owner; owned.
        TImage* Image = nullptr;

        DIMAGE();
        ~DIMAGE() override;
    };

    // Its child TImage controls are searched first; not owned.
    TWinControl* HostControl = nullptr;
    // Where bitmap resources are looked up: the module of the running code.
    HINSTANCE Module;
    // Images loaded from files stay cached and are looked up by their path.
    bool CacheFiles = true;
    // The cache is searched by the plain name before resources are tried.
    bool LookUpByName = true;
    // Folder of the image files.
    AnsiString Folder;
    // The cache; owned.
    FOBJLIST<DIMAGE> Images;

    vNamedImageSource();
    ~vNamedImageSource() override;

    void Draw(TCanvas* canvas, int32_t x, int32_t y, const AnsiString& name, bool measureOnly) override;
    void DrawHDC(void* dc, int32_t x, int32_t y, const AnsiString& name, bool measureOnly) override;

    // Host control, cache by name, module bitmap, file (a bare file name only); null when not found.
    TImage* GetImage(const AnsiString& name);
    TImage* GetImageFromMemory(const AnsiString& name);
    // Case does not count.
    TImage* GetImageFromAlredyLoaded(const kl& name);
    TImage* LoadFromResourceName(const AnsiString& name);
};
