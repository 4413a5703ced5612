// The report's output walks: the PDF file (SavePDF, PreviewPDF) and the previews into a report
// view (PreviewVIW) or a window (PreviewBMP). Both walks share one set of rules: a page's objects
// in child order, containers walked and drawn objects drawn (or copied), content areas moving the
// cursor down, data bands repeated per row with a page-break test before every repetition.
//
// Threads. SavePDF and the outputs without WithTask walk on the calling thread (the UI thread,
// where scripts and logic hand the output methods; a report in no window, the copy a web request
// works on, walks on its caller's thread and takes its screenshots through the dispatcher). With
// WithTask the method returns at once and the report's output task walks: it reaches the
// controls in steps on the UI thread, one band pass at most each (ReportWalk.h), and draws,
// ends and writes the PDF document itself. One report's outputs take turns; a task whose report
// is gone meanwhile, or whose run was closed, drops what is left, its log lines included.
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
#include "StopWaits.h"
#include "Render.h"
#include "ReportPreviewForm.h"
#include "ScrollBox.h"
#include "Strings.h"
#include "TextHelpers.h"
#include "ThreadPool.h"
#include "Variants.h"
#include "XReport.h"
#include "StopWaits.h"
#include "XReportBands.h"
#include "XReportBarcode2D.h"
#include "XReportCell.h"
#include "XReportPage.h"
#include "XReportView.h"
#include "ReportWalk.h"
#include "XDbComunicator.h"
#include "GuardedPtr.h"
#include <QCoreApplication>
#include <QScopedValueRollback>
#include <cmath>

namespace {

// Pixels per point of the pictures of controls in PDF output.
constexpr double ScreenshotScale = 2;

// nearbyint follows the current rounding mode, by default halves to the even neighbour: 2.5 gives
// 2 and 3.5 gives 4.
float RoundHalfEven(double Value)
{
    return float(std::nearbyint(Value));
}

TpdfGraphicsFillKind PdfFillKind(TBrushKind Kind)
{
    return Kind == TBrushKind::Solid ? TpdfGraphicsFillKind::gfkSolid : TpdfGraphicsFillKind::gfkGradient;
}

// Whether an object below Obj repeats: such a subtree is walked in steps of its own.
bool HasDataBandBelow(const TFmxObject *Obj)
{
    // Obj itself is not tested: a data band holding only cells gives false and can be walked in
    // one step.
    for (const TFmxObject *Child : Obj->ChildList())
        if (qobject_cast<const TXReportDataBand *>(Child) || HasDataBandBelow(Child))
            return true;
    return false;
}

} // namespace

// --- stepping ------------------------------------------------------------------------------------

TXReport::TWalk::TWalk(TXReport *Report, TReportContent *Content, bool Preview, TControl *Target, bool Stepped,
                       std::stop_token Stop)
    : Report(Report), ReportGuard(Report), Preview(Preview), Stepped(Stepped), Stop(std::move(Stop))
{
    this->Content.Set(Content);
    this->Target.Set(Target);
}

TXReport::TWalk::~TWalk() = default;

// WalkObjects false asks only for the report, which is enough for log lines and preparation. A
// file walk has no target and no preview page, so those are asked whether they were lost, not
// whether they are null.
bool TXReport::TWalk::StillThere(bool WalkObjects) const
{
    if (!ReportGuard)
        return false;
    return !WalkObjects ||
           (!Content.Lost() && Content.Ptr && !Page.Lost() && !Target.Lost() && !PreviewPage.Lost());
}

// Runs Fn at once in an unstepped walk or when already on the UI thread, so a step opened inside a
// step is simply part of it. From the task's thread it waits until Fn has run, then performs the
// drawing calls Fn queued, so one step's drawing is done before the next step begins. If Fn did
// not run, EThreadStopping unwinds the whole walk.
void TXReport::TWalk::Step(const std::function<void()> &Fn, bool WalkObjects)
{
    if (!Stepped || TDispatcher::IsUIThread()) {
        Fn();
        return;
    }
    bool Ran = false;
    // The call's target is the application, which outlives every report; whether the report is
    // still there is asked on the UI thread, where it could go.
    TDispatcher::Synchronize(
        QCoreApplication::instance(),
        [&] {
            if (!StillThere(WalkObjects))
                return;
            Ran = true;
            const QScopedValueRollback<int> Running(Report->FStepsRunning, Report->FStepsRunning + 1);
            Fn();
        },
        Stop);
    if (!Ran)
        throw EThreadStopping();
    DrawPending();
}

void TXReport::TWalk::OnControls(const std::function<void()> &Fn)
{
    Step(Fn, true);
}

void TXReport::TWalk::OnReport(const std::function<void()> &Fn)
{
    Step(Fn, false);
}

// In a stepped walk Fn runs later on the task's thread, after the step has ended, so it must carry
// copied values and touch no control. Otherwise it runs immediately.
void TXReport::TWalk::Draw(std::function<void(TpdfPDFLib &)> Fn)
{
    if (Stepped)
        Pending.push_back(std::move(Fn));
    else
        Fn(*Lib);
}

void TXReport::TWalk::DrawPending()
{
    // Swapping first leaves Pending empty even if a call throws or a stop cuts the loop short, so
    // no drawing call runs twice.
    std::vector<std::function<void(TpdfPDFLib &)>> Calls;
    Calls.swap(Pending);
    for (const auto &Call : Calls) {
        if (Stop.stop_requested())
            throw EThreadStopping();
        Call(*Lib);
    }
}

// The pages are kept as guarded pointers because they may go between two steps; WalkPages passes
// over the ones that are null by then.
TXReport::TWalk::TObjects TXReport::TWalk::Pages()
{
    TObjects Result;
    OnControls([&] {
        for (TFmxObject *Child : Content->ChildList())
            if (qobject_cast<TXReportPage *>(Child))
                Result << Child;
    });
    return Result;
}

// --- the walk ------------------------------------------------------------------------------------

void TXReport::TWalk::WalkPages(const TObjects &All)
{
    for (const TGuardedPtr<TFmxObject> &P : All) {
        bool There = false;
        OnControls([&] {
            auto *One = qobject_cast<TXReportPage *>(P.data());
            if (!One)
                return;
            Page.Set(One);
            // A preview counts each page's pages from its start; a file counts from its start.
            if (Preview)
                One->SetPageNo(0);
            StartWalkPage();
            There = true;
        });
        if (There)
            WalkObject(P);
    }
}

void TXReport::TWalk::StartWalkPage()
{
    if (Preview)
        StartPreviewPage();
    else
        StartPDFPage();
}

// The first pass draws a band's first row; RepeatDataBand adds the rest. WalkPass gives false for
// an object that was drawn whole or is gone, and then nothing repeats.
void TXReport::TWalk::WalkObject(const TGuardedPtr<TFmxObject> &Obj)
{
    bool IsBand = false;
    if (WalkPass(Obj, &IsBand) && IsBand)
        RepeatDataBand(Obj);
}

// Walks Obj once: BeginPass, the children, EndPass. Without a data band below, all three share one
// step. Otherwise they take steps of their own, so the UI thread is free in between, and Flags
// carries what BeginPass read over to EndPass. IsBand may be null; RepeatDataBand passes none
// because it already knows the answer.
bool TXReport::TWalk::WalkPass(const TGuardedPtr<TFmxObject> &Obj, bool *IsBand)
{
    bool Whole = true, Walked = false;
    quint8 Flags = 0;
    TObjects Children;
    OnControls([&] {
        TFmxObject *O = Obj;
        if (!O)
            return;
        if (IsBand)
            *IsBand = qobject_cast<TXReportDataBand *>(O) != nullptr;
        if (!BeginPass(O, Flags))
            return;
        // A guarded copy of the list, since in the split case children may be deleted between
        // steps; a null entry makes that child's WalkPass do nothing.
        for (TFmxObject *Child : O->ChildList())
            Children << Child;
        if (HasDataBandBelow(O)) {
            Whole = false;
            return;
        }
        for (const TGuardedPtr<TFmxObject> &Child : Children)
            WalkObject(Child);
        Walked = EndPass(O, Flags);
    });
    if (Whole)
        return Walked;
    for (const TGuardedPtr<TFmxObject> &Child : Children)
        WalkObject(Child);
    // If the object went while its children were walked, Walked stays false and a band is not
    // repeated.
    OnControls([&] {
        if (TFmxObject *O = Obj)
            Walked = EndPass(O, Flags);
    });
    return Walked;
}

// Returns true when the children are to be walked. PrepareToPreview comes before the drawing, so a
// cell with a database tag shows the row the query now stands on.
bool TXReport::TWalk::BeginPass(TFmxObject *Obj, quint8 &Flags)
{
    Flags = 0;
    if (!HasDesignInterface(Obj))
        return true;
    if (IReportInterface *Report = GetReportInterface(Obj)) {
        Flags = Report->GetReportFlags();
        Report->PrepareToPreview();
    }
    auto *Control = qobject_cast<TControl *>(Obj);
    // A footer that does not fit moves to a new page. With CursorY 1000, height 60 and bottom 1050
    // the end would be 1060, so a page starts; a footer ending exactly at 1050 stays.
    if ((qobject_cast<TXReportFooter *>(Obj) || qobject_cast<TXGroupFooter *>(Obj)) && Control &&
        CursorY + Control->Height() > Page->GetBottomY())
        StartWalkPage();
    if (!(Flags & rfContainer) && (!Control || Control->Visible())) {
        if (Control)
            DrawWalkObject(Control);
        return false;
    }
    return true;
}

// The cursor moves after the children, which are placed from the top of their area: with CursorY
// 100 and height 30, a child at Y 5 is drawn at 105 and the next area starts at 130. Objects
// without a report interface return false and so do not repeat.
bool TXReport::TWalk::EndPass(TFmxObject *Obj, quint8 Flags)
{
    if (!GetReportInterface(Obj))
        return false;
    if (Flags & rfAdvanceY)
        if (auto *Control = qobject_cast<TControl *>(Obj))
            CursorY += float(Control->Height());
    return true;
}

// Each turn moves to the next row, makes room for it and walks the band once more. It calls
// WalkPass and not WalkObject, which would start a second repetition inside this one.
void TXReport::TWalk::RepeatDataBand(const TGuardedPtr<TFmxObject> &Obj)
{
    for (;;) {
        bool More = false, Done = false;
        OnControls([&] {
            auto *Band = qobject_cast<TXReportDataBand *>(Obj.data());
            if (!Band || !NextPass(Band))
                return;
            More = true;
            CheckWalkPageBreak(Band);
            // Without bands below, the row change, the page break and the pass share one step, so
            // the pass sees the row just fetched. With bands below, the pass is made outside and
            // splits itself.
            if (HasDataBandBelow(Band))
                return;
            WalkPass(Obj);
            Done = true;
        });
        if (!More)
            return;
        if (!Done)
            WalkPass(Obj);
    }
}

// Decides whether another row follows. A positive RowCount rules and the query is not moved: with
// RowCount 3 and Row at 1 after the first pass, rows 2 and 3 are walked and 4 ends the band.
// Otherwise the query moves on until its end. With neither, the band keeps its single pass.
bool TXReport::TWalk::NextPass(TXReportDataBand *Band)
{
    Band->SetRow(Band->Row() + 1);
    if (Band->RowCount() > 0)
        return Band->Row() <= Band->RowCount();
    if (TXDbComunicator *Query = Band->Query()) {
        Query->Next();
        if (!VarToBool(Query->Eof()))
            return true;
        // Rows cut at the query's limit end the band as all rows would: the line tells them apart.
        if (Report->FIOInfo && Query->MoreRows())
            Report->LogInfo(Band->Name() + QStringLiteral(" Query stopped at MaxAffectRecords ") +
                            QString::number(Query->MaxAffectRecords()));
        return false;
    }
    if (Report->FIOInfo)
        Report->LogInfo(Band->Name() + QStringLiteral(" Query is Nul"));
    return false;
}

// Asks for room for the band and for the page footer below it. With CursorY 950, a band of 40, a
// footer of 30 and bottom 1000 the sum is 1020 and the page breaks; without the footer 990 would
// fit. An exact fit stays on the page.
void TXReport::TWalk::CheckWalkPageBreak(TXReportDataBand *Band)
{
    TXPageFooter *Footer = Page->PageFooter();
    const float Needed = Band->GetContentHeight() + (Footer ? Footer->GetContentHeight() : 0);
    if (CursorY + Needed <= Page->GetBottomY())
        return;
    // The footer closes the old page, so it is walked before StartWalkPage turns output and cursor
    // to the new one; the header must come after.
    if (Footer)
        WalkObject(Footer);
    StartWalkPage();
    if (TXPageHeader *Header = Page->PageHeader())
        WalkObject(Header);
}

// A direct child of the page stands at its own position; anything deeper is moved by the cursor.
// In a file each edge is rounded by itself, so neighbours still meet: a cell from 0 to 10.5 ends
// at 10 and the next, from 10.5, begins at 10. The gaps move only the left and top edges, and a
// preview ignores them.
TRectF TXReport::TWalk::WalkRect(TControl *Obj, double GapX, double GapY) const
{
    const bool OnPage = qobject_cast<TXReportPage *>(Obj->Parent()) != nullptr;
    const double Left = Obj->Position()->X() + (OnPage ? 0 : CursorX);
    const double Top = Obj->Position()->Y() + (OnPage ? 0 : CursorY);
    if (Preview)
        return TRectF(Left, Top, Obj->Width(), Obj->Height());
    return TRectF(QPointF(RoundHalfEven(Left + GapX), RoundHalfEven(Top + GapY)),
                  QPointF(RoundHalfEven(Left + Obj->Width()), RoundHalfEven(Top + Obj->Height())));
}

void TXReport::TWalk::DrawWalkObject(TControl *Obj)
{
    if (Preview)
        PreviewCopy(Obj);
    else if (auto *Cell = qobject_cast<TXReportCell *>(Obj))
        DrawPdfCell(Cell);
    else
        DrawPdfPicture(Obj);
}

// --- PDF -------------------------------------------------------------------------------------------

void TXReport::TWalk::StartPDFPage()
{
    Page->SetPageNo(Page->PageNo() + 1);
    CursorY = Page->GetTopY();
    CursorX = Page->GetTopX();
    // Read during the step and captured as plain numbers, because the drawing call may run on the
    // task's thread.
    const float Width = UnitToPixel(Page->PaperWidth(), Page->PaperUnit());
    const float Height = UnitToPixel(Page->PaperHeight(), Page->PaperUnit());
    Draw([Width, Height](TpdfPDFLib &Lib) {
        Lib.SetPageSize(TpdfPDFLibPageSize::psCustom);
        Lib.SetPageWidth(Width);
        Lib.SetPageHeight(Height);
        Lib.SetHeader(QString());
        Lib.SetFooter(QString());
        Lib.SetPageNumber(TpdfPDFLibPageNumber::pnNone);
        Lib.SetHeaderSize(0);
        Lib.SetFooterSize(0);
        Lib.NewPage();
    });
}

void TXReport::TWalk::DrawPdfCell(TXReportCell *Cell)
{
    // What the cell shows, read here; drawn where the document is, in the order given.
    struct TCell
    {
        float FontSize;
        TAlphaColor FontColor;
        TFontStyles FontStyle;
        TBrushKind FillKind;
        TAlphaColor FillColor = 0, FillColorTo = 0;
        int Stops = 0;
        TBrushKind StrokeKind;
        float StrokeWidth = 0;
        TAlphaColor StrokeColor = 0;
        int Alignment;
        TSides Sides;
        TRectF Rect, TextRect;
        QString Text;
    } C;
    C.FontSize = float(Cell->Font()->Size());
    C.FontColor = Cell->FontColor();
    C.FontStyle = Cell->Font()->Style();
    const TBrush *Fill = Cell->Fill();
    C.FillKind = Fill->Kind();
    if (C.FillKind == TBrushKind::Solid)
        C.FillColor = Fill->Color();
    else if (C.FillKind == TBrushKind::Gradient) {
        // Only the first two gradient points are used. Stops keeps how many there were, so a
        // missing point leaves that colour of the library's fill as it was.
        const TGradientPoints *Stops = Fill->Gradient()->Points();
        C.Stops = Stops->Count();
        if (C.Stops > 0)
            C.FillColor = Stops->Points(0)->Color();
        if (C.Stops > 1)
            C.FillColorTo = Stops->Points(1)->Color();
    }
    const TStrokeBrush *Stroke = Cell->Stroke();
    C.StrokeKind = Stroke->Kind();
    C.StrokeWidth = float(Stroke->Thickness());
    C.StrokeColor = Stroke->Color();
    C.Alignment = int(Cell->ValueAlignH());
    C.Sides = Cell->Sides();
    C.Rect = WalkRect(Cell);
    C.TextRect = WalkRect(Cell, Cell->GapX(), Cell->GapY());
    C.Text = Cell->Text();

    Draw([C = std::move(C)](TpdfPDFLib &Lib) {
        IpdfCustomPDFGraphicsLib *G = Lib.Graphics();
        TpdfPDFGraphicsLibFont *PdfFont = G->GetFont();
        PdfFont->SetSize(C.FontSize);
        PdfFont->SetColor(C.FontColor);
        PdfFont->SetStyle(C.FontStyle);
        switch (C.FillKind) {
        case TBrushKind::None:
            G->GetFill()->SetKind(TpdfGraphicsFillKind::gfkNone);
            break;
        case TBrushKind::Solid:
        case TBrushKind::Gradient:
            G->GetFill()->SetKind(PdfFillKind(C.FillKind));
            if (C.FillKind == TBrushKind::Solid)
                G->GetFill()->SetColor(C.FillColor);
            else {
                if (C.Stops > 0)
                    G->GetFill()->SetColor(C.FillColor);
                if (C.Stops > 1)
                    G->GetFill()->SetColorTo(C.FillColorTo);
            }
            // No outline while the background is filled: the lines are drawn one by one below,
            // only for the sides the cell has chosen.
            G->GetStroke()->SetKind(TpdfGraphicsStrokeKind::gskNone);
            G->DrawRectangle(C.Rect);
            break;
        default:
            break;
        }
        if (C.StrokeKind == TBrushKind::None)
            G->GetStroke()->SetKind(TpdfGraphicsStrokeKind::gskNone);
        else if (C.StrokeKind == TBrushKind::Solid) {
            G->GetStroke()->SetKind(TpdfGraphicsStrokeKind::gskSolid);
            G->GetStroke()->SetWidth(C.StrokeWidth);
            G->GetStroke()->SetColor(C.StrokeColor);
        }
        // The number goes over unchanged, so TTextAlign and the library's enum must list the
        // alignments in the same order.
        G->SetAlignment(TpdfGraphicsTextAlign(C.Alignment));
        const TRectF &R = C.Rect;
        const QPointF TL = R.topLeft(), TR = R.topRight(), BL = R.bottomLeft(), BR = R.bottomRight();
        if (C.Sides.Contains(TSide::Top))
            G->DrawLine(TL, TR);
        if (C.Sides.Contains(TSide::Right))
            G->DrawLine(TR, BR);
        if (C.Sides.Contains(TSide::Bottom))
            G->DrawLine(BL, BR);
        if (C.Sides.Contains(TSide::Left))
            G->DrawLine(TL, BL);
        G->DrawText(C.Text, C.TextRect, false);
    });
}

// In a file, a drawn object that is not a cell becomes a picture. At the usual scale of 2, a 100
// by 50 control gives 200 by 100 pixels, fitted back into its own rectangle.
void TXReport::TWalk::DrawPdfPicture(TControl *Obj)
{
    QImage Picture;
    auto Take = [&] {
        // A code is pictured at one pixel per module, the picture it paints scaled up: a sharper
        // code at a fraction of the size of a finer screenshot.
        const auto *Code = qobject_cast<TXReportBarcode2D *>(Obj);
        if (Code && !Code->QRCodeBitmap()->IsEmpty())
            Picture = ControlScreenshot(Obj, QSize(Code->QRCodeBitmap()->Width(), Code->QRCodeBitmap()->Height()));
        else
            Picture = ControlScreenshot(Obj, ScreenshotScale);
    };
    // A stepped walk is already on the UI thread here; the dispatcher serves an unstepped walk on
    // another thread.
    if (TDispatcher::IsUIThread())
        Take();
    else
        TDispatcher::Synchronize(Obj, Take);
    if (Picture.isNull())
        return;
    Draw([Picture = std::move(Picture), Rect = WalkRect(Obj)](TpdfPDFLib &Lib) {
        TBitmap Bitmap;
        Bitmap.SetImage(Picture);
        Lib.Graphics()->DrawImage(&Bitmap, Rect, true, true, TpdfPDFGraphicsLibImageType::itOriginal, 1.0f, true);
    });
}

// The document is opened before the pages are walked, because the drawing calls need Lib. It is
// ended outside any step, so in a stepped walk writing the file does not hold up the UI thread. A
// stopped run leaves before that.
void TXReport::TWalk::WritePDF(bool OpenAfterWrite)
{
    OnControls([&] {
        Lib = std::make_unique<TpdfPDFLib>();
        FileName = ChangeFileExt(Report->GetFullPath(), QStringLiteral("pdf"));
        Lib->BeginDocument(FileName);
    });
    const TObjects All = Pages();
    // Every file numbers its pages from 1, as the preview does; a page's PageNo then holds its
    // count of pages in this file (a report saved each shift must not count on).
    OnControls([&] {
        for (const TGuardedPtr<TFmxObject> &P : All)
            if (auto *One = qobject_cast<TXReportPage *>(P.data()))
                One->SetPageNo(0);
    });
    WalkPages(All);
    if (Stop.stop_requested())
        throw EThreadStopping();
    Lib->EndDocument(false);
    Lib.reset();
    // The document is finished and released before the file is opened. Only the report has to
    // exist for this step; the content is no longer needed.
    OnReport([&] {
        if (Report->FIOInfo)
            Report->LogInfo(QStringLiteral(" Save File :") + FileName);
        if (OpenAfterWrite)
            ShellOpen(FileName);
    });
}

void TXReport::WritePDF(TReportContent *Content, bool OpenAfterWrite)
{
    TWalk(this, Content, false, nullptr, false).WritePDF(OpenAfterWrite);
}

// --- previews --------------------------------------------------------------------------------------

void TXReport::TWalk::StartPreviewPage()
{
    // The new page is owned by the source page and shown in the target. As PreviewPage it receives
    // the copies until the next page starts, while page count and cursor go on using the source
    // page.
    TXReportPage *Source = Page;
    auto *One = new TXReportPage(Source);
    One->SetIsPreview(false);
    One->SetDescription(Source->Description());
    One->SetPaperUnit(Source->PaperUnit());
    One->SetPaperWidth(Source->PaperWidth());
    One->SetPaperHeight(Source->PaperHeight());
    One->SetHeight(Source->GetHeightPixel());
    One->SetParent(Target);
    PreviewPage.Set(One);
    ++PreviewPages;
    Source->SetPageNo(Source->PageNo() + 1);
    CursorY = Source->GetTopY();
    CursorX = Source->GetTopX();
}

// A clone is shown because the source takes other values at the next row. It gets the source's
// value links before IRAfterRun is called, and is then placed where the walk stands.
void TXReport::TWalk::PreviewCopy(TControl *Source)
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
    Copy->SetParent(PreviewPage);
    // Alignment is cleared before the bounds are set; an aligned control would be laid out by its
    // parent and lose the walked position.
    Copy->SetAlign(TAlignLayout::None);
    Copy->SetBounds(R.left(), R.top(), Source->Width(), Source->Height());
}

int TXReport::TWalk::LayoutPreview()
{
    WalkPages(Pages());
    return PreviewPages;
}

int TXReport::LayoutPreview(TReportContent *Content, TControl *Target)
{
    return TWalk(this, Content, true, Target, false).LayoutPreview();
}

// --- the output methods ------------------------------------------------------------------------------

bool TXReport::OutputTaskRunning() const
{
    // Asking the latest task is enough, since it first waits for the one before it.
    return FOutputTask.IsValid() && !FOutputTask.Finished();
}

// Chains the outputs: the new task waits for the previous one, then works. Task and stop token are
// copied here, so a later output or a new stop source does not change what this task waits for or
// listens to. A stop that came during the wait skips Work.
void TXReport::StartOutputTask(std::function<void()> Work)
{
    const TTask Previous = FOutputTask;
    const std::stop_token Stop = FOutputStop.get_token();
    FOutputTask = TThreadPool::Default().Run([Previous, Stop, Work = std::move(Work)] {
        try {
            Previous.Wait();
        } catch (...) {
            // Each task reports its own failures.
        }
        if (!Stop.stop_requested())
            Work();
    });
}

void TXReport::WaitForOutputTask()
{
    // Called from inside a step, waiting would never end: the task waits for the step and the step
    // would wait for the task.
    if (FStepsRunning > 0)
        return;
    const TTask Task = FOutputTask;
    try {
        Task.Wait();
    } catch (...) {
        // Each task reports its own failures.
    }
}

void TXReport::IRClose()
{
    // The stop is requested before the wait, so that tasks leave at their next check. The new
    // source is for the next run; tokens already handed out stay with the old, stopped one.
    FOutputStop.request_stop();
    // Each task reports its own failures. The wait is the close phase's, with every other worker
    // of the scheme; a task the phase gives up on keeps the stop.
    const TTask Task = FOutputTask;
    AwaitStop(this, {[Task] { return Task.Finished(); }, {}, [this] { FOutputStop = std::stop_source(); }});
    TDesignInterfaceForwarder::IRClose();
}

// The outermost frame of a task's work. A stop ends it without a log line; other failures are
// logged in a step, which may find the report gone and then drops the message.
void TXReport::TWalk::RunTask(const std::function<void()> &Work)
{
    try {
        Work();
    } catch (const EThreadStopping &) {
    } catch (const std::exception &) {
        // The step that logs would otherwise run the failed walk's leftover drawing calls when it
        // ends.
        Pending.clear();
        const QString Message = ExceptionText(std::current_exception());
        try {
            OnReport([&] { Report->LogError(Message); });
        } catch (const EThreadStopping &) {
        }
    }
}

// Earlier output must finish first, since both would move the same queries and page counts. Errors
// of the walk are logged here, while a stop goes on to the caller.
void TXReport::SavePDF()
{
    if (!FReportContent)
        return;
    WaitForOutputTask();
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
    // A task that must wait for the report's previous one prepares when its turn comes.
    const bool Queued = FWithTask && OutputTaskRunning();
    if (!FWithTask)
        WaitForOutputTask();
    // Captures the bare report pointer: it is called right here, or inside OnReport, which first
    // asks whether the report still exists.
    auto Prepare = [this] {
        PrepareToPreview();
        if (FIOInfo)
            LogInfo(QStringLiteral(" Prepare PDF Report ") + FDescription);
    };
    if (!Queued)
        Prepare();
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
    // Shared, because the walk outlives this method and a std::function has to be copyable.
    auto Walk = std::make_shared<TWalk>(this, FReportContent, false, nullptr, true, FOutputStop.get_token());
    StartOutputTask([Walk, Queued, Prepare] {
        Walk->RunTask([&] {
            if (Queued)
                Walk->OnReport(Prepare);
            Walk->WritePDF(true);
            Walk->OnReport([&] {
                if (Walk->Report->FIOInfo)
                    Walk->Report->LogInfo(QStringLiteral(" Make PDF Report ") + Walk->Report->FDescription);
            });
        });
    });
}

void TXReport::PreviewVIW()
{
    TXReportView *View = FPreview;
    if (!View) {
        LogError(QStringLiteral(" No Selected  Report View."));
        return;
    }
    if (!FReportContent)
        return;
    const bool Queued = FWithTask && OutputTaskRunning();
    if (!FWithTask)
        WaitForOutputTask();
    if (!Queued)
        PrepareToPreview();
    View->BeginUpdate();
    struct TEndUpdate
    {
        TXReportView *View;
        ~TEndUpdate() { View->EndUpdate(); }
    } EndUpdate{View};
    View->Clear();
    if (FIOInfo)
        LogInfo(QStringLiteral(" Prepare BMP Report ") + FDescription);
    TScrollBox *Box = View->WorkScrollBox();
    if (!FWithTask) {
        try {
            if (Box)
                LayoutPreview(FReportContent, Box);
            if (FIOInfo)
                LogInfo(QStringLiteral(" Report to ") + View->Name() + QLatin1Char(' ') + FDescription);
        } catch (const EThreadStopping &) {
            throw;
        } catch (const std::exception &) {
            LogError(ExceptionText(std::current_exception()));
        }
        return;
    }
    auto Walk = std::make_shared<TWalk>(this, FReportContent, true, Box, true, FOutputStop.get_token());
    // The view may go before the task ends, so its name is read through a guard. HasBox is needed
    // because a null target does not count as lost: the walk would make pages with no place to
    // show them.
    const TGuardedPtr<TXReportView> Shown(View);
    StartOutputTask([Walk, Queued, Shown, HasBox = Box != nullptr] {
        Walk->RunTask([&] {
            TXReport *Report = Walk->Report;
            if (Queued)
                Walk->OnReport([&] { Report->PrepareToPreview(); });
            if (HasBox)
                Walk->LayoutPreview();
            Walk->OnReport([&] {
                if (Report->FIOInfo && Shown)
                    Report->LogInfo(QStringLiteral(" Report to ") + Shown->Name() + QLatin1Char(' ') +
                                    Report->FDescription);
            });
        });
    });
}

void TXReport::PreviewBMP()
{
    auto *Content = qobject_cast<TReportContent *>(FindByClassNameInChilds(this, QStringLiteral("TReportContent")));
    if (!Content)
        return;
    const bool Queued = FWithTask && OutputTaskRunning();
    if (!FWithTask)
        WaitForOutputTask();
    if (!Queued)
        PrepareToPreview();
    // Made before the walk, because its scroll box is the target the pages are laid out in. If the
    // window goes during a task's walk, the target counts as lost and the walk stops.
    auto *Form = new TPreviewForm(this);
    Form->SetCurrReport(this);
    Form->SetWidth(int(std::round(Content->Width())) + 45);
    if (FIOInfo)
        LogInfo(QStringLiteral(" Prepare BMP Report ") + FDescription);
    if (!FWithTask) {
        try {
            LayoutPreview(Content, Form->PreviewScrollBox());
            if (FIOInfo)
                LogInfo(QStringLiteral(" Show BMP Report.") + FDescription);
            Form->ShowModal();
        } catch (const EThreadStopping &) {
            throw;
        } catch (const std::exception &) {
            LogError(ExceptionText(std::current_exception()));
        }
        return;
    }
    auto Walk = std::make_shared<TWalk>(this, Content, true, Form->PreviewScrollBox(), true, FOutputStop.get_token());
    const TGuardedPtr<TXReport> Self(this);
    const TGuardedPtr<TPreviewForm> Window(Form);
    StartOutputTask([Walk, Queued, Self, Window] {
        Walk->RunTask([&] {
            if (Queued)
                Walk->OnReport([&] { Walk->Report->PrepareToPreview(); });
            Walk->LayoutPreview();
            // The window runs its own event loop: it is shown from the UI thread's loop, after
            // this task, never inside a wait that serves the task's steps.
            TDispatcher::Post([Self, Window] {
                // This runs later and outside RunTask, so it asks again for report and window and
                // catches its own errors.
                if (!Self || !Window)
                    return;
                try {
                    if (Self->FIOInfo)
                        Self->LogInfo(QStringLiteral(" Show BMP Report. ") + Self->FDescription);
                    Window->ShowModal();
                } catch (const EThreadStopping &) {
                } catch (const std::exception &) {
                    Self->LogError(ExceptionText(std::current_exception()));
                }
            });
        });
    });
}
