// An image element turned into an image control: the control holds a copy of the picture, stands
// on the element's rectangle and carries the element's transform and the road's matrix in
// SVGMatrix.
#include "Bitmap.h"
#include "SVGElementControls.h"
#include "SVGImage.h"

void TSVGImage::AssignTo(QObject *Dest)
{
    if (auto *bitmap = qobject_cast<TBitmap *>(Dest)) {
        if (FBitmap)
            bitmap->Assign(FBitmap.get());
        return;
    }
    if (auto *image = qobject_cast<TImage *>(Dest); image && FBitmap)
        image->Bitmap()->Assign(FBitmap.get());
    TSVGCustomViewBox::AssignTo(Dest);
}

void TSVGImage::AssignToControl(TControl *Control, TMatrix &aMatrix, TRectF &aRect, const TSVGControlElementEvent &Callback)
{
    const TMatrix m = FMatrix * aMatrix;
    TSVGCustomViewBox::AssignToControl(Control, aMatrix, aRect, Callback);
    if (auto *image = qobject_cast<TCXSVG_Image *>(Control))
        image->SetSVGMatrix(m);
    Control->SetBoundsRect(GetBoundsRect());
}
