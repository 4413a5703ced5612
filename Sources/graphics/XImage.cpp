/*
 * Keeps an image's bitmap in step with the image it refers to, and passes presses on as events.
 * SetImageReferange stores the reference and copies the bitmap; IDDoNotification repeats the copy
 * when that image announces a refresh, or drops the reference before it is deleted. Both rely on
 * FImageReferange, so notices about other objects change nothing.
 */
#include "XImage.h"
#include "Bitmap.h"
#include "DrawingHelpers.h"
#include "PopUpMenuForm.h"
#include "ReferenceTree.h"

namespace {
const QString kBitmapRow = QStringLiteral("Bitmap");
}

TXImage::TXImage(TComponent *AOwner) : TImage(AOwner)
{
    SetSize(100, 150);
    SetTabStop(false);
    InitDesign(this, {QStringLiteral("RotationAngle"), QStringLiteral("Position"), QStringLiteral("Size")});
}

void TXImage::SetImageReferange(TXImage *Value)
{
    if (Value == this)
        return;
    FImageReferange = Value;
    if (Value) {
        Value->FreeNotification(this);
        Bitmap()->Assign(Value->Bitmap());
    } else {
        Bitmap()->SetSize(0, 0);
    }
    TDesignImplClass *design = IDGetDesignImplementObject();
    if ((IsDesigning() || IsLoading()) && design) {
        if (Value)
            design->SetInvisiblePeProperty(kBitmapRow);
        else
            design->SetVisiblePeProperty(kBitmapRow);
    }
}

void TXImage::MouseDown(TMouseButton Button, TShiftState Shift, double X, double Y)
{
    TImage::MouseDown(Button, Shift, X, Y);
    FOnMouseDown.Fire();
    FOnMouseChange.Fire();
}

void TXImage::MouseUp(TMouseButton Button, TShiftState Shift, double X, double Y)
{
    TImage::MouseUp(Button, Shift, X, Y);
    FOnMouseUp.Fire();
    FOnMouseChange.Fire();
}

void TXImage::IDSetPopUp(float PosX, float PosY)
{
    ShowClassesPopUp(this, PosX, PosY, {QStringLiteral("TXEventCommad")});
}

void TXImage::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &)
{
    // With no reference set, a null CurrObject would equal FImageReferange and the refresh below
    // would go through a null pointer, so null is refused first.
    if (!CurrObject || CurrObject != FImageReferange)
        return;
    // Clearing through the setter also empties the copied bitmap.
    if (NType == TXNotificationType::ntBeforeOtherDelete)
        SetImageReferange(nullptr);
    else if (NType == TXNotificationType::ntRefreshImages)
        Bitmap()->Assign(FImageReferange->Bitmap());
}

void TXImage::IDAddOnReferangesOnObject(TFmxObject *Value)
{
    AddReferenceTreeItem(QStringLiteral("ImageReferange"), FImageReferange, this, Value);
}

void TXImage::IRAfterRun()
{
    SetCursor(crArrow);
    SetVisible(FRunVisible);
}

void TXImage::Paint()
{
    TImage::Paint();
    if (!IsDesigning())
        return;
    // Drawn after the picture, so that border and dot lie on top of it.
    PaintDesignBorder(LocalRect(), Canvas());
    PaintStateDot(FImageReferange != nullptr, Canvas());
}
