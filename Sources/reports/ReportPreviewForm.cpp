/*
 * Builds the preview window in code and saves the previewed pages as image files. The pages are
 * looked up in the scroll box at the moment of saving, so the form keeps no page list of its own.
 * Each page is rendered, cropped to its paper, passed through the hidden FPrintImage and written
 * to the path that the current report gives for its number.
 */
#include "ReportPreviewForm.h"
#include "Bitmap.h"
#include "Brush.h"
#include "Environment.h"
#include "Exception.h"
#include "Image.h"
#include "Layout.h"
#include "Render.h"
#include "ScrollBox.h"
#include "Shapes.h"
#include "Text.h"
#include "XReport.h"
#include "XReportPage.h"

namespace {

// The report pages below Root, depth first in child order.
void CollectPages(TFmxObject *Root, QList<TXReportPage *> &Pages)
{
    for (TFmxObject *Child : Root->ChildList()) {
        if (auto *Page = qobject_cast<TXReportPage *>(Child))
            Pages.append(Page);
        // The search also goes on below a page just found, so a nested page follows the one that
        // contains it.
        CollectPages(Child, Pages);
    }
}

} // namespace

TPreviewForm::TPreviewForm(TComponent *AOwner) : TForm(AOwner)
{
    SetCaption(QStringLiteral("Preview Form"));
    SetPosition(TFormPosition::DesktopCenter);
    SetBounds(0, 0, 640, 600);
    FPreviewScrollBox = new TScrollBox(this);
    FPreviewScrollBox->SetName(QStringLiteral("PreviewScrollBox"));
    FPreviewScrollBox->SetAlign(TAlignLayout::Client);
    FPreviewScrollBox->SetParent(this);
    FLayout2 = new TLayout(this);
    FLayout2->SetName(QStringLiteral("Layout2"));
    FLayout2->SetAlign(TAlignLayout::Bottom);
    FLayout2->SetHeight(40);
    FLayout2->SetParent(this);
    // FLayout2 has to exist by now, because MakeButton puts the button into it.
    FOkButton = MakeButton(QStringLiteral("Close"), FOkButtonImage);
    FOkButton->SetName(QStringLiteral("OkButton"));
    FOkButton->OnClick = [this](TControl *) { OkButtonClick(); };
    FPrintButton = MakeButton(QStringLiteral("Save"), FPrintButtonImage);
    FPrintButton->SetName(QStringLiteral("PrintButton"));
    FPrintButton->OnClick = [this](TControl *) { PrintButtonClick(); };
    FPrintImage = new TImage(this);
    FPrintImage->SetName(QStringLiteral("PrintImage"));
    FPrintImage->SetVisible(false);
    FPrintImage->SetParent(FLayout2);
    FLayout1 = new TLayout(this);
    FLayout1->SetName(QStringLiteral("Layout1"));
    FLayout1->SetAlign(TAlignLayout::Client);
    FLayout1->SetParent(FLayout2);
    // Closing asks for the form to be freed, so a pointer to it must not be used afterwards.
    OnClose = [](TFmxObject *, TCloseAction &Action) { Action = TCloseAction::caFree; };
}

TRectangle *TPreviewForm::MakeButton(const QString &Caption, TImage *&Image)
{
    auto *Button = new TRectangle(this);
    Button->SetAlign(TAlignLayout::Right);
    Button->SetWidth(90);
    Button->Margins()->SetBounds(4, 6, 4, 6);
    Button->SetHitTest(true);
    Button->Fill()->SetColor(0xFFE1E1E1);
    Button->Stroke()->SetColor(0xFFA9A9A9);
    Button->SetParent(FLayout2);
    Image = new TImage(this);
    Image->SetAlign(TAlignLayout::Left);
    // The image takes no width beside the caption until it is given one.
    Image->SetWidth(0);
    // Image and label let the mouse through, so that a click anywhere reaches the rectangle, which
    // carries OnClick.
    Image->SetHitTest(false);
    Image->SetParent(Button);
    auto *Label = new TText(this);
    Label->SetText(Caption);
    Label->SetAlign(TAlignLayout::Client);
    Label->SetHitTest(false);
    Label->SetParent(Button);
    return Button;
}

void TPreviewForm::OkButtonClick()
{
    Close();
}

void TPreviewForm::CancelButtonClick()
{
    SetModalResult(mrCancel);
}

int TPreviewForm::PrintButtonClick()
{
    FPrintButton->SetEnabled(false);
    // The destructor enables the button again on every way out, including an exception while a
    // page is rendered or saved.
    struct TEnable
    {
        TRectangle *Button;
        ~TEnable() { Button->SetEnabled(true); }
    } Enable{FPrintButton};
    QList<TXReportPage *> Pages;
    CollectPages(FPreviewScrollBox, Pages);
    int Number = 0;
    for (TXReportPage *Page : Pages) {
        // The report supplies the file path, so without one the loop stops and the pages saved so
        // far are returned.
        if (!FCurrReport)
            break;
        // The paper of the page, which may be narrower than the page control.
        const QImage Shot = ControlScreenshot(Page, 1, 0xFFFFFFFF);
        // Rounding up keeps a partly covered last pixel, and the minimum keeps the crop inside the
        // shot: a paper width of 595.28 gives 596 from a 600 pixel shot, but 500 from a 500 pixel
        // one.
        const QImage Paper = Shot.copy(0, 0, std::min(Shot.width(), int(std::ceil(Page->GetWidthPixel()))),
                                       std::min(Shot.height(), int(std::ceil(Page->GetHeightPixel()))));
        FPrintImage->Bitmap()->SetImage(Paper.convertToFormat(QImage::Format_RGB32));
        const QString Path = FCurrReport->GetFullPathWithPage(Number);
        FPrintImage->Bitmap()->SaveToFile(Path);
        ShellOpen(Path);
        // Counted only after the page is saved, so Number is both the zero-based number of the
        // next page and the final count.
        ++Number;
    }
    return Number;
}
