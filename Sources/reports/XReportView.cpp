/*
 * Hosts report pages in a scroll box inside a rectangle. IDDoAfterNew creates the box, DoAddObject
 * remembers it and moves later pages into it, and Pages and Clear then work on its contents. At
 * run time the mouse handlers pass a drag to the design helper between press and release.
 */
#include "XReportView.h"
#include "Brush.h"
#include "Image.h"
#include "Position.h"
#include "ScrollBox.h"
#include "Strings.h"
#include "XReportPage.h"

TXReportView::TXReportView(TComponent *AOwner) : TRectangle(AOwner)
{
    SetSize(100, 100);
    FDsignImplObject = std::make_unique<TDesignImplClass>(this);
    FDsignImplObject->DeferIcon(this);
    FDsignImplObject->SetMinSize(QSizeF(100, 100));
    FDsignImplObject->AddFastProperty(QStringLiteral("Text"));
}

TXReportView::~TXReportView() = default;

TScrollBox *TXReportView::WorkScrollBox() const
{
    return FWorkScrollBox;
}

QList<TControl *> TXReportView::Pages() const
{
    QList<TControl *> Result;
    if (FWorkScrollBox)
        for (int i = 0; i < FWorkScrollBox->ContentCount(); ++i)
            if (auto *Page = qobject_cast<TXReportPage *>(FWorkScrollBox->ContentControls(i)))
                Result.append(Page);
    return Result;
}

void TXReportView::Clear()
{
    // Pages returns a list of its own, so deleting a page, which changes the scroll box's
    // contents, does not shift the indexes of this loop.
    const QList<TControl *> Existing = Pages();
    for (qsizetype i = Existing.size() - 1; i >= 0; --i)
        delete Existing[i];
}

void TXReportView::IDDoAfterNew()
{
    Stroke()->SetColor(0x60000000);
    Fill()->SetLinearGradient(0xFFF5F5F5, 0xFFD3D3D3, 1, 1, 0, 1, 0, 0);
    auto *Box = new TScrollBox(Owner() ? Owner() : this);
    Box->SetAlign(TAlignLayout::Client);
    Box->SetParent(this);
}

void TXReportView::IRAfterRun()
{
    if (TImage *Icon = FDsignImplObject->IRGetIcon())
        Icon->SetVisible(false);
    const double Thickness = Stroke()->Thickness();
    TBounds *P = Padding();
    // Each side is raised to at least the stroke thickness, so that aligned contents leave the
    // outline free: with thickness 1, padding 0, 5, 0, 0 becomes 1, 5, 1, 1.
    P->SetBounds(std::max(P->Left(), Thickness), std::max(P->Top(), Thickness), std::max(P->Right(), Thickness),
                 std::max(P->Bottom(), Thickness));
}

void TXReportView::MouseDown(TMouseButton Button, TShiftState Shift, double X, double Y)
{
    TRectangle::MouseDown(Button, Shift, X, Y);
    if (IsDesigning())
        return;
    Capture();
    FDsignImplObject->SetMouseDownPos(QPointF(X, Y));
    FDsignImplObject->SetMouseIsDown(true);
}

void TXReportView::MouseMove(TShiftState Shift, double X, double Y)
{
    TRectangle::MouseMove(Shift, X, Y);
    if (IsDesigning() || !FDsignImplObject->MouseIsDown())
        return;
    Capture();
    FDsignImplObject->NewMousePosition(float(X), float(Y), Shift, this);
}

void TXReportView::MouseUp(TMouseButton Button, TShiftState Shift, double X, double Y)
{
    TRectangle::MouseUp(Button, Shift, X, Y);
    FDsignImplObject->SetMouseIsDown(false);
    ReleaseCapture();
}

void TXReportView::DoAddObject(TFmxObject *AObject)
{
    TRectangle::DoAddObject(AObject);
    if (auto *Box = qobject_cast<TScrollBox *>(AObject)) {
        FWorkScrollBox = Box;
        return;
    }
    // Parts that are not design objects, and whatever arrives before a scroll box is known, stay
    // direct children. A scroll box has already returned above, so this filter does not detach it.
    if (!FWorkScrollBox || !HasDesignInterface(AObject))
        return;
    if (qobject_cast<TXReportPage *>(AObject))
        AObject->SetParent(FWorkScrollBox);
    else
        AObject->SetParent(nullptr);
}
