#pragma once
// One output walk of a report (XReportOutput.cpp); internal to the reports library.
//
// A walk runs where it was started: on the UI thread for SavePDF and the outputs without
// WithTask, on the report's output task otherwise. What touches controls (preparing objects,
// their values, positions and pictures, copies for previews, the data sources' cursors) runs on
// the UI thread; a task hands it over in steps, none larger than one pass over a band with
// everything in it, so the UI thread serves its windows between two steps. The PDF document is
// drawn on the walking thread from what each step recorded, and ended there.
#include "GuardedPtr.h"
#include "PDFLib.h"
#include "XReport.h"
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <stop_token>
#include <vector>

class TXReportBarcode2D;

class TXReport::TWalk
{
public:
    // A PDF walk, or a preview into Target. Stepped: the walk runs on a task
    // and reaches the controls in steps; Stop withdraws the next step and ends the walk with
    // EThreadStopping. Made on the UI thread.
    TWalk(TXReport *Report, TReportContent *Content, bool Preview, TControl *Target, bool Stepped,
          std::stop_token Stop = {});
    ~TWalk();

    // Runs Fn on the UI thread: at once when the walk is there, else as one step, after which the
    // PDF drawing it recorded is done on this thread. Throws EThreadStopping when the walk was
    // stopped, or the report (or what the walk works on) is gone.
    void OnControls(const std::function<void()> &Fn);
    // The same for what needs only the report itself (log lines, preparing).
    void OnReport(const std::function<void()> &Fn);

    // Runs Work on the walk's task: a failure goes to the report's error line, a stop or a report
    // that is gone ends it quietly.
    void RunTask(const std::function<void()> &Work);

    // One PDF file of the content's pages; logs " Save File :" and opens it when asked.
    void WritePDF(bool OpenAfterWrite);
    // The preview pages of the content's pages in Target; answers how many.
    int LayoutPreview();

    TXReport *const Report;

private:
    template <class T>
    struct TWatched
    {
        T *Ptr = nullptr;
        TGuardedPtr<T> Guard;
        void Set(T *Value)
        {
            Ptr = Value;
            Guard = Value;
        }
        bool Lost() const { return Ptr && !Guard; }
        operator T *() const { return Ptr; }
        T *operator->() const { return Ptr; }
    };
    using TObjects = QList<TGuardedPtr<TFmxObject>>;

    void Step(const std::function<void()> &Fn, bool WalkObjects);
    bool StillThere(bool WalkObjects) const;
    // Records a drawing call of the document; done at once when the walk is not stepped.
    void Draw(std::function<void(TpdfPDFLib &)> Fn);
    void DrawPending();
    TObjects Pages();
    // Each page that is still there: its first page started, then walked.
    void WalkPages(const TObjects &All);

    void WalkObject(const TGuardedPtr<TFmxObject> &Obj);
    // One pass over Obj; true when Obj was walked as a report container (a band may repeat).
    bool WalkPass(const TGuardedPtr<TFmxObject> &Obj, bool *IsBand = nullptr);
    // Obj prepared, drawn when it is drawn itself; false when its children are not walked.
    bool BeginPass(TFmxObject *Obj, quint8 &Flags);
    // After the children: a content area moves the cursor down. True for a report object.
    bool EndPass(TFmxObject *Obj, quint8 Flags);
    void RepeatDataBand(const TGuardedPtr<TFmxObject> &Obj);
    // The band's next row: Row grows by one; true when there is a row to write.
    bool NextPass(TXReportDataBand *Band);
    // A new page when the band's content and the page footer's do not fit below the cursor; the
    // page footer is written before the break and the page header after it.
    void CheckWalkPageBreak(TXReportDataBand *Band);
    void StartWalkPage();

    // Obj's rectangle on the page: at its position on a page, else relative to the cursor;
    // rounded half to even in PDF output.
    TRectF WalkRect(TControl *Obj, double GapX = 0, double GapY = 0) const;
    void DrawWalkObject(TControl *Obj);
    void StartPDFPage();
    void DrawPdfCell(TXReportCell *Cell);
    void DrawPdfPicture(TControl *Obj);
    void StartPreviewPage();
    void PreviewCopy(TControl *Source);

    const TGuardedPtr<TXReport> ReportGuard;
    TWatched<TReportContent> Content;
    const bool Preview;
    const bool Stepped;
    std::stop_token Stop;
    TWatched<TXReportPage> Page;
    float CursorX = 0;
    float CursorY = 0;
    // PDF
    std::unique_ptr<TpdfPDFLib> Lib;
    QString FileName;
    std::vector<std::function<void(TpdfPDFLib &)>> Pending;
    // Preview
    TWatched<TControl> Target;
    TWatched<TXReportPage> PreviewPage;
    int PreviewPages = 0;
};
