// The class library's image control: a control that holds a picture.
#pragma once

#include "classlib/win/Controls.h"
#include "classlib/win/Graphics.h"

class TImage : public TControl {
    TPicture* GetPicture() const { return picture_; }
    void SetPicture(TPicture* const& picture);

public:
    explicit TImage(TComponent* owner);
    ~TImage() override;

    const char* ClassName() const override { return "TImage"; }

    // The image's own picture; setting one copies the given picture into it.
    TObjectProperty<TImage, TPicture, &TImage::GetPicture, &TImage::SetPicture> Picture{this};

private:
    TPicture* picture_;
};
