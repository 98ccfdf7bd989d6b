#include "classlib/win/ExtCtrls.h"

TImage::TImage(TComponent* owner) : TControl(owner), picture_(new TPicture) {}

TImage::~TImage()
{
    delete picture_;
}

void TImage::SetPicture(TPicture* const& picture)
{
    picture_->Assign(picture);
}
