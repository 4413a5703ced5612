#pragma once
// TXReport: a report as a design object of a scheme. A collapsible frame in the designer (a
// title strip with a wizard button, a size toggle and the report's name) that holds a scroll box
// (TReportScrollBox) with one content frame (TReportContent); the content frame holds the pages
// (TXReportPage) with their bands and cells. The report keeps its output settings (file name and
// folder, the target view, whether output runs as a task, logging) and logs into two alarms.
//
// Expanded with OpenInScheme, the report leaves its home parent for the scheme and goes back when
// collapsed, each time at the position it had there. A report is hidden at run time.
//
// Design objects added to the report go into its content frame. The zoom is never stored: a
// loaded report shows at 100 %.
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "ReportBaseFrame.h"
#include "ScrollBox.h"
#include "GuardedPtr.h"
#include "ThreadPool.h"
#include <functional>
#include <memory>
#include <stop_token>

class TLabelBase;
class TGlyphBase;
class TRectangle;
class TXAlarm;
class TXReportCell;
class TXReportDataBand;
class TXReportPage;
class TXReportView;
class TpdfPDFLib;
Q_MOC_INCLUDE("XAlarm.h")
Q_MOC_INCLUDE("XReportView.h")
Q_MOC_INCLUDE("Brush.h")

// The frame that holds the pages; lays them out below each other when one changes size.
class TReportContent : public TReportBaseFrame
{
    Q_OBJECT
public:
    explicit TReportContent(TComponent *AOwner = nullptr) : TReportBaseFrame(AOwner) {}
    // Width: the widest page's paper; height: the pages' heights and margins, plus 100.
    void RecalcReportContents() override;
};

// The report's scroll box; a class of its own so that it is found by class after loading.
class TReportScrollBox : public TScrollBox
{
    Q_OBJECT
public:
    explicit TReportScrollBox(TComponent *AOwner = nullptr) : TScrollBox(AOwner) {}
};

class TXReport : public TReportBaseFrame, public TDesignInterfaceForwarder, public IReportInterface
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface IReportInterface)
    Q_PROPERTY(bool OpenInScheme READ OpenInScheme WRITE SetOpenInScheme)
    Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
    Q_PROPERTY(QString FilePath READ FilePath WRITE SetFilePath)
    Q_PROPERTY(TXAlarm *AlarmError READ AlarmError WRITE SetAlarmError)
    Q_PROPERTY(TXAlarm *AlarmInfo READ AlarmInfo WRITE SetAlarmInfo)
    Q_PROPERTY(float MaxWidth READ MaxWidth WRITE SetMaxWidth)
    Q_PROPERTY(float MaxHeight READ MaxHeight WRITE SetMaxHeight)
    Q_PROPERTY(QString Description READ Description WRITE SetDescription)
    Q_PROPERTY(TXReportView *View READ View WRITE SetView)
    Q_PROPERTY(TBrush *Fill READ Fill WRITE SetFill)
    Q_PROPERTY(bool WithTask READ WithTask WRITE SetWithTask)
    Q_PROPERTY(XReport::TXZoomPercent Zoom READ Zoom WRITE SetZoom STORED false)
    Q_PROPERTY(bool IOInfo READ IOInfo WRITE SetIOInfo)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(bool Locked READ Locked WRITE SetLocked)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
public:
    static constexpr float CollapsedWidth = 240;
    static constexpr float StripHeight = 22;

    explicit TXReport(TComponent *AOwner = nullptr);
    ~TXReport() override;

    bool OpenInScheme() const { return FOpenInScheme; }
    // True takes the current position as the home position first.
    void SetOpenInScheme(bool Value);
    QString FileName() const { return FFileName; }
    void SetFileName(const QString &Value) { FFileName = Value; }
    QString FilePath() const { return FFilePath; }
    void SetFilePath(const QString &Value) { FFilePath = Value; }
    TXAlarm *AlarmError() const;
    void SetAlarmError(TXAlarm *Value);
    TXAlarm *AlarmInfo() const;
    void SetAlarmInfo(TXAlarm *Value);
    float MaxWidth() const { return FMaxWidth; }
    // At least 240.
    void SetMaxWidth(float Value);
    float MaxHeight() const { return FMaxHeight; }
    // At least 66.
    void SetMaxHeight(float Value);
    QString Description() const { return FDescription; }
    void SetDescription(const QString &Value) { FDescription = Value; }
    TXReportView *View() const;
    void SetView(TXReportView *Value);
    bool WithTask() const { return FWithTask; }
    void SetWithTask(bool Value) { FWithTask = Value; }
    TXZoomPercent Zoom() const { return FZoomPercent; }
    // Scales the frame by 0.8 to 1.5.
    void SetZoom(TXZoomPercent Value);
    bool IOInfo() const { return FIOInfo; }
    void SetIOInfo(bool Value) { FIOInfo = Value; }

    TReportScrollBox *WorkScrollBox() const { return FWorkScrollBar; }
    TReportContent *ReportContent() const { return FReportContent; }
    TGlyphBase *WizardButton() const { return FWizardButton; }
    TGlyphBase *ResizeButton() const { return FResizeButton; }
    TLabelBase *CaptionLabel() const { return FCaption; }

    // FilePath (with a separator when longer than two characters) and FileName, the project
    // folder put for a leading "@".
    QString GetFullPath() const;
    // The same with the page number after the name (before an extension it has) and the
    // extension ".jpg": Xreport and 0 give Xreport0.jpg.
    QString GetFullPathWithPage(int PageNo) const;
    // Name ":" Text to the information alarm; nothing without one.
    void LogInfo(const QString &Text);
    // Name ":" Text to the error alarm; nothing without one, while designing or while loading.
    void LogError(const QString &Text);

    // Output (threads and the walk: XReportOutput.cpp). Each logs its progress with IOInfo and
    // its failure as Name ":" message; nothing without a content frame.
    // The PDF file beside GetFullPath with the extension ".pdf".
    Q_INVOKABLE void SavePDF();
    // The same, then opened in the desktop's viewer; with WithTask it returns at once.
    Q_INVOKABLE void PreviewPDF();
    // The preview pages in a modal window ("Preview Form"), whose "Save" writes them as JPEG files
    // (GetFullPathWithPage) and opens each; with WithTask it is posted and returns at once.
    Q_INVOKABLE void PreviewBMP();
    // The preview pages in View (" No Selected  Report View." without one).
    Q_INVOKABLE void PreviewVIW();

    // One PDF file of the pages of Content; raises what the document or a data source raises.
    void WritePDF(TReportContent *Content, bool OpenAfterWrite);
    // The preview pages of Content's pages as new pages in Target; answers how many.
    int LayoutPreview(TReportContent *Content, TControl *Target);

    // MaxWidth is greater than Width or MaxHeight than Height.
    bool IsCollapsed() const;
    // Expands or collapses; in the designer then "RTS".
    Q_INVOKABLE void ToggleSize();

    void SetName(const QString &NewName) override;
    void Loaded() override;

    quint8 GetReportFlags() override { return 0; }
    // Every data band below: Row 1 when it has a RowCount, its query rewound or opened. A failure
    // is logged and ends the preparing.
    void PrepareToPreview() override;

    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject.get(); }
    void IDAfterChangeParent() override;
    // "FilePath" and "FileName": the file dialog.
    bool IDClickPropertyButton(const QString &Value) override;
    TXClassTypes IDGetClassType() override { return {TXClassType::crReport}; }
    TPelmarkTypes IDGetDesignType() override;
    // '~> "' FileName '" ', then "~>" and the view's name when there is a view.
    QString IDGetShortInfo() override;
    void IDSetPopUp(float PosX, float PosY) override;
    void IDDoAfterNew() override;
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override;
    void IDResize() override;
    void IDAddOnReferangesOnObject(TFmxObject *Value) override;
    void IRSetErrotAlarmIfNil(TFmxObject *Value) override;
    void IRSetInfoAlarmIfNil(TFmxObject *Value) override;
    void IRAfterRun() override;
    // Stops the output task first, then waits for it within the close bound (in a close phase,
    // the phase's wait, StopWaits.h).
    void IRClose() override;
    QVariant IRGetLinkToValue() override { return {}; }

protected:
    void Resize() override;
    void DoAddObject(TFmxObject *AObject) override;
    void Notification(TComponent *AComponent, TOperation Operation) override;

private:
    // One output walk: the PDF document or the preview pages (XReportOutput.cpp).
    class TWalk;
    // Runs Work as the report's output task, after the one still running (one report's outputs
    // share its pages, bands and queries, so they take turns).
    void StartOutputTask(std::function<void()> Work);
    // Waits for the output task still running, serving its steps meanwhile; nothing when called
    // from a step of that task.
    void WaitForOutputTask();
    bool OutputTaskRunning() const;

    void MakeTitleStrip();
    void Expand();
    void Collapse();

    float FMaxWidth = 645;
    float FMaxHeight = 600;
    QString FDescription;
    TGuardedPtr<TReportScrollBox> FWorkScrollBar;
    TGuardedPtr<TReportContent> FReportContent;
    TRectangle *FButtonContent = nullptr;
    TGlyphBase *FWizardButton = nullptr;
    TGlyphBase *FResizeButton = nullptr;
    TLabelBase *FCaption = nullptr;
    bool FWithTask = false;
    TGuardedPtr<TXAlarm> FAlarmError;
    TGuardedPtr<TXAlarm> FAlarmInfo;
    QString FFileName = QStringLiteral("Xreport");
    QString FFilePath = QStringLiteral("@");
    bool FIOInfo = false;
    TXZoomPercent FZoomPercent = TXZoomPercent::zm100;
    TGuardedPtr<TXReportView> FPreview;
    bool FOpenInScheme = false;
    std::unique_ptr<TDesignImplClass> FDsignImplObject;
    // The last output task, and the stop every task of this run of the report obeys.
    TTask FOutputTask;
    std::stop_source FOutputStop;
    // Steps of this report's task running now on the UI thread (a step may run a script that
    // asks the report for another output).
    int FStepsRunning = 0;
};
