// The report's output walks: the PDF file (SavePDF, PreviewPDF) and the previews into a report
// view (PreviewVIW) or a window (PreviewBMP). Both walks share one set of rules: a page's objects
// in child order, containers walked and drawn objects drawn (or copied), content areas moving the
// cursor down, data bands repeated per row with a page-break test before every repetition.
//
// Threads. The walks read controls (positions, values, screenshots) and the previews create
// scene objects, so they run where the controls live: on the UI thread, where scripts and logic
// hand the output methods. A report in no window (the copy a web request works on) walks on its
// caller's thread and takes its screenshots through the dispatcher. With WithTask the method
// returns at once: a pool task has the walk done on the UI thread, then ends the PDF document
// (fonts, pictures, compression, the file) itself; a preview is posted to the UI thread. A task
// whose report is gone meanwhile drops what is left, its log lines included.
#include "Bitmap.h"
#include "Brush.h"
#include "Dispatcher.h"
#include "Environment.h"
#include "Exception.h"
#include "Font.h"
#include "ObjectText.h"
#include "PDFLib.h"
#include "Position.h"
#include "ObjectLookup.h"
#include "Render.h"
#include "ReportPreviewForm.h"
#include "ScrollBox.h"
#include "Strings.h"
#include "TextHelpers.h"
#include "ThreadPool.h"
#include "Variants.h"
#include "XReport.h"
#include "XReportBands.h"
#include "XReportCell.h"
#include "XReportPage.h"
#include "XReportView.h"
#include "ReportWalkState.h"
#include "XDbComunicator.h"
#include "GuardedPtr.h"
#include <cmath>

namespace {

// Pixels per point of the pictures of controls in PDF output.
constexpr double ScreenshotScale = 2;

float RoundHalfEven(double Value)
{
    return float(std::nearbyint(Value));
}

TpdfGraphicsFillKind PdfFillKind(TBrushKind Kind)
{
    return Kind == TBrushKind::Solid ? TpdfGraphicsFillKind::gfkSolid : TpdfGraphicsFillKind::gfkGradient;
}

} // namespace


// --- the walk ------------------------------------------------------------------------------------

void TXReport::StartWalkPage()
{
    if (FWalk->Preview)
        StartPreviewPage();
    else
        StartPDFPage();
}

void TXReport::WalkObject(TFmxObject *Obj)
{
    if (WalkPass(Obj))
        if (auto *Band = qobject_cast<TXReportDataBand *>(Obj))
            RepeatDataBand(Band);
}

bool TXReport::WalkPass(TFmxObject *Obj)
{
    IReportInterface *Report = GetReportInterface(Obj);
    quint8 Flags = 0;
    if (HasDesignInterface(Obj)) {
        if (Report) {
            Flags = Report->GetReportFlags();
            Report->PrepareToPreview();
        }
        auto *Control = qobject_cast<TControl *>(Obj);
        if ((qobject_cast<TXReportFooter *>(Obj) || qobject_cast<TXGroupFooter *>(Obj)) && Control &&
            FWalk->CursorY + Control->Height() > FWalk->Page->GetBottomY())
            StartWalkPage();
        if (!(Flags & rfContainer) && (!Control || Control->Visible())) {
            if (Control)
                DrawWalkObject(Control);
            return false;
        }
    }
    const QList<TFmxObject *> Children = Obj->ChildList();
    for (TFmxObject *Child : Children)
        WalkObject(Child);
    if (!Report)
        return false;
    if (Flags & rfAdvanceY)
        if (auto *Control = qobject_cast<TControl *>(Obj))
            FWalk->CursorY += float(Control->Height());
    return true;
}

void TXReport::RepeatDataBand(TXReportDataBand *Band)
{
    Band->SetRow(Band->Row() + 1);
    if (Band->RowCount() > 0) {
        while (Band->Row() <= Band->RowCount()) {
            CheckWalkPageBreak(Band);
            WalkPass(Band);
            Band->SetRow(Band->Row() + 1);
        }
        return;
    }
    if (TXDbComunicator *Query = Band->Query()) {
        for (;;) {
            Query->Next();
            if (VarToBool(Query->Eof()))
                break;
            CheckWalkPageBreak(Band);
            WalkPass(Band);
            Band->SetRow(Band->Row() + 1);
        }
        return;
    }
    if (FIOInfo)
        LogInfo(Band->Name() + QStringLiteral(" Query is Nul"));
}

void TXReport::CheckWalkPageBreak(TXReportDataBand *Band)
{
    TXReportPage *Page = FWalk->Page;
    TXPageFooter *Footer = Page->PageFooter();
    const float Needed = Band->GetContentHeight() + (Footer ? Footer->GetContentHeight() : 0);
    if (FWalk->CursorY + Needed <= Page->GetBottomY())
        return;
    if (Footer)
        WalkObject(Footer);
    StartWalkPage();
    if (TXPageHeader *Header = Page->PageHeader())
        WalkObject(Header);
}

TRectF TXReport::WalkRect(TControl *Obj, double GapX, double GapY) const
{
    const bool OnPage = qobject_cast<TXReportPage *>(Obj->Parent()) != nullptr;
    const double Left = Obj->Position()->X() + (OnPage ? 0 : FWalk->CursorX);
    const double Top = Obj->Position()->Y() + (OnPage ? 0 : FWalk->CursorY);
    if (FWalk->Preview)
        return TRectF(Left, Top, Obj->Width(), Obj->Height());
    return TRectF(QPointF(RoundHalfEven(Left + GapX), RoundHalfEven(Top + GapY)),
                  QPointF(RoundHalfEven(Left + Obj->Width()), RoundHalfEven(Top + Obj->Height())));
}

void TXReport::DrawWalkObject(TControl *Obj)
{
    if (FWalk->Preview)
        PreviewCopy(Obj);
    else if (auto *Cell = qobject_cast<TXReportCell *>(Obj))
        DrawPdfCell(Cell);
    else
        DrawPdfPicture(Obj);
}

// --- PDF -------------------------------------------------------------------------------------------

void TXReport::StartPDFPage()
{
    TXReportPage *Page = FWalk->Page;
    Page->SetPageNo(Page->PageNo() + 1);
    FWalk->CursorY = Page->GetTopY();
    FWalk->CursorX = Page->GetTopX();
    TpdfPDFLib &Lib = *FWalk->Lib;
    Lib.SetPageSize(TpdfPDFLibPageSize::psCustom);
    Lib.SetPageWidth(UnitToPixel(Page->PaperWidth(), Page->PaperUnit()));
    Lib.SetPageHeight(UnitToPixel(Page->PaperHeight(), Page->PaperUnit()));
    Lib.SetHeader(QString());
    Lib.SetFooter(QString());
    Lib.SetPageNumber(TpdfPDFLibPageNumber::pnNone);
    Lib.SetHeaderSize(0);
    Lib.SetFooterSize(0);
    Lib.NewPage();
}

void TXReport::WritePDFObject(TFmxObject *Obj)
{
    WalkObject(Obj);
}

void TXReport::CheckPDFPageBreak(TXReportDataBand *Band)
{
    CheckWalkPageBreak(Band);
}

void TXReport::DrawPdfCell(TXReportCell *Cell)
{
    IpdfCustomPDFGraphicsLib *G = FWalk->Lib->Graphics();
    const TRectF R = WalkRect(Cell);
    TpdfPDFGraphicsLibFont *PdfFont = G->GetFont();
    PdfFont->SetSize(float(Cell->Font()->Size()));
    PdfFont->SetColor(Cell->FontColor());
    PdfFont->SetStyle(Cell->Font()->Style());

    const TBrush *Fill = Cell->Fill();
    switch (Fill->Kind()) {
    case TBrushKind::None:
        G->GetFill()->SetKind(TpdfGraphicsFillKind::gfkNone);
        break;
    case TBrushKind::Solid:
    case TBrushKind::Gradient: {
        G->GetFill()->SetKind(PdfFillKind(Fill->Kind()));
        if (Fill->Kind() == TBrushKind::Solid)
            G->GetFill()->SetColor(Fill->Color());
        else {
            const TGradientPoints *Stops = Fill->Gradient()->Points();
            if (Stops->Count() > 0)
                G->GetFill()->SetColor(Stops->Points(0)->Color());
            if (Stops->Count() > 1)
                G->GetFill()->SetColorTo(Stops->Points(1)->Color());
        }
        G->GetStroke()->SetKind(TpdfGraphicsStrokeKind::gskNone);
        G->DrawRectangle(R);
        break;
    }
    default:
        break;
    }

    const TStrokeBrush *Stroke = Cell->Stroke();
    if (Stroke->Kind() == TBrushKind::None)
        G->GetStroke()->SetKind(TpdfGraphicsStrokeKind::gskNone);
    else if (Stroke->Kind() == TBrushKind::Solid) {
        G->GetStroke()->SetKind(TpdfGraphicsStrokeKind::gskSolid);
        G->GetStroke()->SetWidth(float(Stroke->Thickness()));
        G->GetStroke()->SetColor(Stroke->Color());
    }
    G->SetAlignment(TpdfGraphicsTextAlign(int(Cell->ValueAlignH())));

    const TSides Sides = Cell->Sides();
    const QPointF TL = R.topLeft(), TR = R.topRight(), BL = R.bottomLeft(), BR = R.bottomRight();
    if (Sides.Contains(TSide::Top))
        G->DrawLine(TL, TR);
    if (Sides.Contains(TSide::Right))
        G->DrawLine(TR, BR);
    if (Sides.Contains(TSide::Bottom))
        G->DrawLine(BL, BR);
    if (Sides.Contains(TSide::Left))
        G->DrawLine(TL, BL);

    G->DrawText(Cell->Text(), WalkRect(Cell, Cell->GapX(), Cell->GapY()), false);
}

void TXReport::DrawPdfPicture(TControl *Obj)
{
    QImage Picture;
    auto Take = [&] { Picture = ControlScreenshot(Obj, ScreenshotScale); };
    if (TDispatcher::IsUIThread())
        Take();
    else
        TDispatcher::Synchronize(Obj, Take);
    if (Picture.isNull())
        return;
    TBitmap Bitmap;
    Bitmap.SetImage(Picture.convertToFormat(QImage::Format_ARGB32));
    FWalk->Lib->Graphics()->DrawImage(&Bitmap, WalkRect(Obj), true, true, TpdfPDFGraphicsLibImageType::itOriginal, 1.0f,
                                      true);
}

std::unique_ptr<TpdfPDFLib> TXReport::WalkPDF(TReportContent *Content, QString &FileName)
{
    FWalk = std::make_unique<TWalkState>();
    struct TEnd
    {
        std::unique_ptr<TWalkState> &Walk;
        ~TEnd() { Walk.reset(); }
    } End{FWalk};
    FWalk->Content = Content;
    FWalk->Lib = std::make_unique<TpdfPDFLib>();
    FileName = ChangeFileExt(GetFullPath(), QStringLiteral("pdf"));
    FWalk->FileName = FileName;
    FWalk->Lib->BeginDocument(FileName);
    const QList<TFmxObject *> Pages = Content->ChildList();
    // Every file numbers its pages from 1, as the preview does; a page's PageNo then holds its
    // count of pages in this file (a report saved each shift must not count on).
    for (TFmxObject *Child : Pages)
        if (auto *Page = qobject_cast<TXReportPage *>(Child))
            Page->SetPageNo(0);
    for (TFmxObject *Child : Pages) {
        auto *Page = qobject_cast<TXReportPage *>(Child);
        if (!Page)
            continue;
        FWalk->Page = Page;
        StartPDFPage();
        WritePDFObject(Page);
    }
    return std::move(FWalk->Lib);
}

void TXReport::WritePDF(TReportContent *Content, bool OpenAfterWrite)
{
    QString FileName;
    std::unique_ptr<TpdfPDFLib> Lib = WalkPDF(Content, FileName);
    Lib->EndDocument(false);
    Lib.reset();
    if (FIOInfo)
        LogInfo(QStringLiteral(" Save File :") + FileName);
    if (OpenAfterWrite)
        ShellOpen(FileName);
}

void TXReport::SavePDF()
{
    if (!FReportContent)
        return;
    PrepareToPreview();
    if (FIOInfo)
        LogInfo(QStringLiteral(" Prepare PDF Report ") + FDescription);
    try {
        WritePDF(FReportContent, false);
        if (FIOInfo)
            LogInfo(QStringLiteral(" Make PDF  Report ") + FDescription);
    } catch (const EThreadStopping &) {
        throw;
    } catch (const std::exception &) {
        LogError(ExceptionText(std::current_exception()));
    }
}

void TXReport::PreviewPDF()
{
    if (!FReportContent)
        return;
    PrepareToPreview();
    if (FIOInfo)
        LogInfo(QStringLiteral(" Prepare PDF Report ") + FDescription);
    if (!FWithTask) {
        try {
            WritePDF(FReportContent, true);
            if (FIOInfo)
                LogInfo(QStringLiteral(" Make PDF  Report ") + FDescription);
        } catch (const EThreadStopping &) {
            throw;
        } catch (const std::exception &) {
            LogError(ExceptionText(std::current_exception()));
        }
        return;
    }
    const TGuardedPtr<TXReport> Self(this);
    const TGuardedPtr<TReportContent> Content(FReportContent);
    TThreadPool::Default().Run([Self, Content] {
        // Each step on the UI thread is dropped when the report is gone by then.
        auto OnReport = [&Self](const std::function<void(TXReport *)> &Step) {
            return TDispatcher::Synchronize(Self, [&] {
                if (Self)
                    Step(Self);
            });
        };
        try {
            std::unique_ptr<TpdfPDFLib> Lib;
            QString FileName;
            if (!OnReport([&](TXReport *R) {
                    if (Content)
                        Lib = R->WalkPDF(Content, FileName);
                }) ||
                !Lib)
                return;
            Lib->EndDocument(false);
            Lib.reset();
            OnReport([&](TXReport *R) {
                if (R->FIOInfo)
                    R->LogInfo(QStringLiteral(" Save File :") + FileName);
                ShellOpen(FileName);
                if (R->FIOInfo)
                    R->LogInfo(QStringLiteral(" Make PDF Report ") + R->FDescription);
            });
        } catch (const EThreadStopping &) {
        } catch (const std::exception &) {
            const QString Message = ExceptionText(std::current_exception());
            try {
                OnReport([&](TXReport *R) { R->LogError(Message); });
            } catch (const EThreadStopping &) {
            }
        }
    });
}

// --- previews --------------------------------------------------------------------------------------

void TXReport::StartPreviewPage()
{
    TXReportPage *Source = FWalk->Page;
    auto *Page = new TXReportPage(Source);
    Page->SetIsPreview(false);
    Page->SetDescription(Source->Description());
    Page->SetPaperUnit(Source->PaperUnit());
    Page->SetPaperWidth(Source->PaperWidth());
    Page->SetPaperHeight(Source->PaperHeight());
    Page->SetHeight(Source->GetHeightPixel());
    Page->SetParent(FWalk->Target);
    FWalk->PreviewPage = Page;
    ++FWalk->PreviewPages;
    Source->SetPageNo(Source->PageNo() + 1);
    FWalk->CursorY = Source->GetTopY();
    FWalk->CursorX = Source->GetTopX();
}

void TXReport::PreviewObject(TFmxObject *Obj)
{
    WalkObject(Obj);
}

void TXReport::CheckPreviewPageBreak(TXReportDataBand *Band)
{
    CheckWalkPageBreak(Band);
}

void TXReport::PreviewCopy(TControl *Source)
{
    auto *Copy = qobject_cast<TControl *>(CloneComponentAndReferanges(Source));
    if (!Copy)
        return;
    if (IDesignInterface *Design = GetDesignInterface(Copy)) {
        if (TDesignImplClass *Impl = Design->IDGetDesignImplementObject())
            Impl->AddAllLinkToValue(Source);
        Design->IRAfterRun();
        for (TFmxObject *Child : Copy->ChildList())
            if (IDesignInterface *ChildDesign = GetDesignInterface(Child)) {
                ChildDesign->IDGetDesignImplementObject();
                ChildDesign->IRInitialize();
                ChildDesign->IRAfterRun();
            }
    }
    const TRectF R = WalkRect(Source);
    Copy->SetParent(FWalk->PreviewPage);
    Copy->SetAlign(TAlignLayout::None);
    Copy->SetBounds(R.left(), R.top(), Source->Width(), Source->Height());
}

int TXReport::LayoutPreview(TReportContent *Content, TControl *Target)
{
    FWalk = std::make_unique<TWalkState>();
    struct TEnd
    {
        std::unique_ptr<TWalkState> &Walk;
        ~TEnd() { Walk.reset(); }
    } End{FWalk};
    FWalk->Preview = true;
    FWalk->Content = Content;
    FWalk->Target = Target;
    const QList<TFmxObject *> Pages = Content->ChildList();
    for (TFmxObject *Child : Pages) {
        auto *Page = qobject_cast<TXReportPage *>(Child);
        if (!Page)
            continue;
        FWalk->Page = Page;
        Page->SetPageNo(0);
        StartPreviewPage();
        PreviewObject(Page);
    }
    return FWalk->PreviewPages;
}

void TXReport::PreviewVIW()
{
    TXReportView *Target = FPreview;
    if (!Target) {
        LogError(QStringLiteral(" No Selected  Report View."));
        return;
    }
    if (!FReportContent)
        return;
    PrepareToPreview();
    auto Layout = [this](TXReportView *View) {
        View->BeginUpdate();
        struct TEndUpdate
        {
            TXReportView *View;
            ~TEndUpdate() { View->EndUpdate(); }
        } EndUpdate{View};
        View->Clear();
        if (FIOInfo)
            LogInfo(QStringLiteral(" Prepare BMP Report ") + FDescription);
        try {
            if (TScrollBox *Box = View->WorkScrollBox())
                LayoutPreview(FReportContent, Box);
            if (FIOInfo)
                LogInfo(QStringLiteral(" Report to ") + View->Name() + QLatin1Char(' ') + FDescription);
        } catch (const EThreadStopping &) {
            throw;
        } catch (const std::exception &) {
            LogError(ExceptionText(std::current_exception()));
        }
    };
    if (!FWithTask) {
        Layout(Target);
        return;
    }
    const TGuardedPtr<TXReportView> View(Target);
    TDispatcher::Post(this, [this, View, Layout] {
        if (View)
            Layout(View);
    });
}

void TXReport::PreviewBMP()
{
    auto *Content = qobject_cast<TReportContent *>(FindByClassNameInChilds(this, QStringLiteral("TReportContent")));
    if (!Content)
        return;
    PrepareToPreview();
    auto *Form = new TPreviewForm(this);
    Form->SetCurrReport(this);
    Form->SetWidth(int(std::round(Content->Width())) + 45);
    if (FIOInfo)
        LogInfo(QStringLiteral(" Prepare BMP Report ") + FDescription);
    const TGuardedPtr<TPreviewForm> Window(Form);
    const TGuardedPtr<TReportContent> Source(Content);
    auto Show = [this, Window, Source](const QString &ShownLine) {
        if (!Window || !Source)
            return;
        try {
            LayoutPreview(Source, Window->PreviewScrollBox());
            if (FIOInfo)
                LogInfo(ShownLine + FDescription);
            Window->ShowModal();
        } catch (const EThreadStopping &) {
            throw;
        } catch (const std::exception &) {
            LogError(ExceptionText(std::current_exception()));
        }
    };
    if (!FWithTask) {
        Show(QStringLiteral(" Show BMP Report."));
        return;
    }
    TDispatcher::Post(this, [Show] { Show(QStringLiteral(" Show BMP Report. ")); });
}
