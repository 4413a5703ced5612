/*
 * Keeps the geometry and the special bands of one report sheet. Paper size and margins are held in
 * the chosen unit and converted to points by the getters, from which both Paint and the padding
 * work. Changes of size, unit, orientation or margins lead to UpdatePadding, which lays the
 * contents out again and turns the margins into padding. Adding and removing children keeps the
 * header and footer links current, and PrepareToPreview readies the page before output.
 */
#include "XReportPage.h"
#include "Brush.h"
#include "Canvas.h"
#include "PopUpMenuForm.h"
#include "Position.h"
#include "ProgramMode.h"
#include "Strings.h"
#include "XReportBands.h"

TXReportPage::TXReportPage(TComponent *AOwner)
    : TReportBaseFrame(AOwner), FPaperMargins(new TBounds(this)),
      FGridStroke(std::make_unique<TStrokeBrush>(TBrushKind::Solid, SetColorAlpha(0xFF000000, 0.8))),
      FGridFill(std::make_unique<TBrush>(TBrushKind::Solid, SetColorAlpha(0xFFFFFFFF, 1)))
{
    SetTabStop(false);
    SetHeight(100);
    Margins()->SetTop(5);
    SetAlign(TAlignLayout::Top);
    Fill()->SetKind(TBrushKind::None);
    Stroke()->SetKind(TBrushKind::None);
    SetHitTest(true);
    SetClipChildren(true);
    FPaperMargins->SetBounds(1, 1, 1, 1);
    // Installed after the first SetBounds, so the starting margins of 1 on each side start no
    // layout while the page is still being built.
    FPaperMargins->SetOnChanged([this] { UpdatePadding(); });
    FDsignImplObject = std::make_unique<TDesignImplClass>(this);
    FDsignImplObject->AddFastProperty(QStringLiteral("PageNo"));
}

TXReportPage::~TXReportPage()
{
    // The handler captures this, and the margins object is not deleted here, so it is detached
    // before the page's own members go.
    FPaperMargins->SetOnChanged(nullptr);
}

void TXReportPage::SetPaperMargins(TBounds *Value)
{
    FPaperMargins->Assign(Value);
}

void TXReportPage::SetPaperWidth(float Value)
{
    FPaperWidth = Value;
    UpdatePadding();
}

void TXReportPage::SetPaperHeight(float Value)
{
    FPaperHeight = Value;
    UpdatePadding();
}

void TXReportPage::SetPaperUnit(TXMesaureUnit Value)
{
    // A loaded page's numbers are already in the stored unit.
    if (Value != FPaperUnit && !IsLoading()) {
        // From CM to MM, 21 by 29.7 becomes 210 by 297 and a margin of 1 becomes 10; the way back
        // multiplies by 0.1.
        const float Factor = Value == TXMesaureUnit::MM ? 10.0f : 0.1f;
        FPaperWidth *= Factor;
        FPaperHeight *= Factor;
        const TBounds &M = *FPaperMargins;
        // One change notice for the four margins; the padding follows below.
        auto Handler = [this] { UpdatePadding(); };
        // A notice sent from inside SetBounds would lay out the converted margins with the old
        // FPaperUnit, ten times too large or too small. M refers to these same margins; its four
        // values are read before SetBounds changes them.
        FPaperMargins->SetOnChanged(nullptr);
        FPaperMargins->SetBounds(M.Left() * Factor, M.Top() * Factor, M.Right() * Factor, M.Bottom() * Factor);
        FPaperMargins->SetOnChanged(Handler);
    }
    // Stored after the conversion, which compares with the old unit, and before UpdatePadding,
    // whose getters read the new one.
    FPaperUnit = Value;
    UpdatePadding();
}

void TXReportPage::SetPaperOrientation(TXPaperOrientation Value)
{
    if (Value != FPaperOrientation)
        std::swap(FPaperWidth, FPaperHeight);
    FPaperOrientation = Value;
    UpdatePadding();
}

TXPageHeader *TXReportPage::PageHeader() const { return FPageHeader; }
TXPageFooter *TXReportPage::PageFooter() const { return FPageFooter; }
TXReportHeader *TXReportPage::ReportHeader() const { return FReportHeader; }
TXReportFooter *TXReportPage::ReportFooter() const { return FReportFooter; }

float TXReportPage::GetTopX() const { return UnitToPixel(float(FPaperMargins->Left()), FPaperUnit); }
float TXReportPage::GetTopY() const { return UnitToPixel(float(FPaperMargins->Top()), FPaperUnit); }
float TXReportPage::GetBottomX() const
{
    return UnitToPixel(FPaperWidth - float(FPaperMargins->Right()), FPaperUnit);
}
float TXReportPage::GetBottomY() const
{
    return UnitToPixel(FPaperHeight - float(FPaperMargins->Bottom()), FPaperUnit);
}
float TXReportPage::GetWidthPixel() const { return UnitToPixel(FPaperWidth, FPaperUnit); }
float TXReportPage::GetHeightPixel() const { return UnitToPixel(FPaperHeight, FPaperUnit); }

void TXReportPage::Loaded()
{
    TReportBaseFrame::Loaded();
    SortOrderPosition();
}

void TXReportPage::PrepareToPreview()
{
    SortOrderPosition();
    FDsignImplObject->AllLinkValueRun(this);
    FOnBeforePrint.Fire();
}

void TXReportPage::IDSetPopUp(float PosX, float PosY)
{
    if (ProgramMode() != TProgramMode::pmDesigner)
        return;
    TPopUpMenuForm::BuildPopUpsForm(this, PosX, PosY, [](TPopUpMenuForm *Menu) {
        for (const char *Class : {"TXReportGroup", "TXReportFooter", "TXReportHeader", "TXPageHeader", "TXPageFooter",
                                  "TXReportDataBand", "TXEventCommad", "TXReportCell", "TXReportBarcode2D"})
            Menu->AddPopUp(QString::fromLatin1(Class));
        Menu->FormShow();
    });
}

void TXReportPage::Paint()
{
    TCanvas *C = Canvas();
    const double Opacity = AbsoluteOpacity();
    const TRectF Paper(0, 0, GetWidthPixel(), GetHeightPixel());
    const TRectF Margin(GetTopX(), GetTopY(), GetBottomX(), GetBottomY());
    C->FillRect(Paper, 0, 0, AllCorners, Opacity, TCornerType::Round, FGridFill.get());
    if (FIsPreview) {
        // Both outlines share FGridStroke, so each sets its own thickness just before drawing: 2
        // for the paper, 1 for the margin frame.
        FGridStroke->SetThickness(2);
        C->DrawRect(Paper, 0, 0, AllCorners, Opacity, TCornerType::Round, FGridStroke.get());
    }
    C->FillRect(Margin, 0, 0, AllCorners, Opacity, TCornerType::Round, FGridFill.get());
    if (FIsPreview) {
        FGridStroke->SetThickness(1);
        C->DrawRect(Margin, 0, 0, AllCorners, Opacity, TCornerType::Round, FGridStroke.get());
    }
}

void TXReportPage::Resize()
{
    TReportBaseFrame::Resize();
    UpdatePadding();
}

void TXReportPage::DoAddObject(TFmxObject *AObject)
{
    TReportBaseFrame::DoAddObject(AObject);
    if (auto *B = qobject_cast<TXPageHeader *>(AObject))
        FPageHeader = B;
    else if (auto *B = qobject_cast<TXPageFooter *>(AObject))
        FPageFooter = B;
    else if (auto *B = qobject_cast<TXReportHeader *>(AObject))
        FReportHeader = B;
    else if (auto *B = qobject_cast<TXReportFooter *>(AObject))
        FReportFooter = B;
}

void TXReportPage::DoRemoveObject(TFmxObject *AObject)
{
    // Compared by identity: a header already displaced by a newer one matches nothing here, so its
    // removal leaves the newer link in place.
    if (AObject == FPageHeader.data())
        FPageHeader = nullptr;
    else if (AObject == FPageFooter.data())
        FPageFooter = nullptr;
    else if (AObject == FReportHeader.data())
        FReportHeader = nullptr;
    else if (AObject == FReportFooter.data())
        FReportFooter = nullptr;
    TReportBaseFrame::DoRemoveObject(AObject);
}

void TXReportPage::UpdatePadding()
{
    // Pages from a preview walk and pages without a parent keep their padding. FDsignImplObject is
    // still null during the constructor's first setters, so a Resize reached from there stops here
    // too.
    if (!FIsPreview || !Parent() || !FDsignImplObject)
        return;
    RecalcReportContents();
    Padding()->SetTop(GetTopY());
    Padding()->SetLeft(GetTopX());
    // Padding is a width, while GetBottomX is a coordinate: for a width of 21 and a right margin
    // of 1, this is the points of 21 less the points of 20. The bottom padding is not set.
    Padding()->SetRight(GetWidthPixel() - GetBottomX());
}
