#pragma once
// TXfReport: a report file ("*.fr3") of the report engine (ReportEngine.h) in a scheme. Every
// command loads the file again first (FilePath and FileName, "@" for the project folder), lets the
// engine use the linked database, and prints, previews, designs or exports it to PDF beside the
// file. Its TXObjectRef children make scheme objects known to the report's script; with
// AutoRename, renaming such an object rewrites "OldName." to "NewName." in the script and saves
// the file.
//
// Failures the engine answers (a file that does not load, a script that does not prepare) go to
// the error alarm as Name ":" text, never while designing or loading. UI thread; scripts reach
// the commands through the dispatcher.
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "XBaseTagContiner.h"
#include "GuardedPtr.h"
#include <memory>

class IReportEngine;
class TXDatabase;
Q_MOC_INCLUDE("XDatabase.h")

class TXfReport : public TXBaseTagContiner, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    Q_PROPERTY(TXAlarm *AlarmError READ AlarmError WRITE SetAlarmError)
    Q_PROPERTY(TXAlarm *AlarmInfo READ AlarmInfo WRITE SetAlarmInfo)
    Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
    Q_PROPERTY(QString FilePath READ FilePath WRITE SetFilePath)
    Q_PROPERTY(TXDatabase *Database READ Database WRITE SetDatabase)
    Q_PROPERTY(bool IOInfo READ IOInfo WRITE SetIOInfo)
    Q_PROPERTY(bool ExportDialog READ ExportDialog WRITE SetExportDialog)
    Q_PROPERTY(bool PrintDialog READ PrintDialog WRITE SetPrintDialog)
    Q_PROPERTY(bool ShowProgress READ ShowProgress WRITE SetShowProgress)
    Q_PROPERTY(bool PreviewEdit READ PreviewEdit WRITE SetPreviewEdit)
    Q_PROPERTY(QString Where READ Where WRITE SetWhere)
    Q_PROPERTY(QString Result READ Result STORED false)
    Q_PROPERTY(bool AutoRename READ AutoRename WRITE SetAutoRename)
public:
    explicit TXfReport(TComponent *AOwner = nullptr);
    ~TXfReport() override;

    QString FileName() const { return FFileName; }
    void SetFileName(const QString &Value) { FFileName = Value; }
    QString FilePath() const { return FFilePath; }
    void SetFilePath(const QString &Value) { FFilePath = Value; }
    TXDatabase *Database() const;
    void SetDatabase(TXDatabase *Value);
    bool IOInfo() const { return FIOInfo; }
    void SetIOInfo(bool Value) { FIOInfo = Value; }
    bool ExportDialog() const { return FExportDialog; }
    void SetExportDialog(bool Value) { FExportDialog = Value; }
    bool PrintDialog() const { return FPrintDialog; }
    void SetPrintDialog(bool Value) { FPrintDialog = Value; }
    bool ShowProgress() const { return FShowProgress; }
    void SetShowProgress(bool Value) { FShowProgress = Value; }
    bool PreviewEdit() const { return FPreviewEdit; }
    void SetPreviewEdit(bool Value) { FPreviewEdit = Value; }
    QString Where() const { return FWhere; }
    void SetWhere(const QString &Value) { FWhere = Value; }
    // Always empty.
    QString Result() const { return QString(); }
    bool AutoRename() const { return FAutoRename; }
    void SetAutoRename(bool Value) { FAutoRename = Value; }

    IReportEngine *Engine() const { return FReport.get(); }
    // The report file: FilePath (with a separator) and FileName, "@" expanded.
    QString ReportFilePath() const;
    // Whether the last Load succeeded.
    bool LoadedOnTime() const { return FOntimeIsLoad; }

    Q_INVOKABLE void Print();
    Q_INVOKABLE void Load();
    // The engine's designer; afterwards FilePath and FileName name the file the user saved. Not
    // offered to scripts.
    void Design();
    Q_INVOKABLE void Preview();
    // Prepares the report and exports it beside its file with the extension ".pdf", always
    // without dialog; the database's cursor mode comes back whatever happens.
    Q_INVOKABLE void ExportPDF();
    // The add button: a TXObjectRef child at 20 to 29 on both axes, then "ROI".
    void AddReference();
    // The wizard button: the database's connection parameters applied, then the designer.
    void RunWizard();

    void SetName(const QString &NewName) override;

    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject.get(); }
    // "FilePath" and "FileName": the "*.fr3" dialog.
    bool IDClickPropertyButton(const QString &Value) override;
    TPelmarkTypes IDGetDesignType() override;
    void IDResize() override;
    void IDAddOnReferangesOnObject(TFmxObject *Value) override;
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override;
    void IRSetErrotAlarmIfNil(TFmxObject *Value) override;
    void IRSetInfoAlarmIfNil(TFmxObject *Value) override;
    void IRAfterRun() override;
    QString IDGetShortInfo() override { return {}; }
    void IDDoAfterNew() override {}
    void IRSetLinkToObject(TFmxObject *) override {}

protected:
    void HeaderMade() override;

private:
    void ReportError(const QString &Text);
    void BindDatabase();
    void AddReportVariables();
    void DesignCommand();
    // The script text with every "OldName." of the objects Renamed's children refer to replaced.
    void RenameInScript(QObject *Renamed, const QString &OldName);

    std::unique_ptr<IReportEngine> FReport;
    TGuardedPtr<TXDatabase> FDatabase;
    QString FFilePath;
    QString FFileName;
    bool FIOInfo = false;
    bool FExportDialog = false;
    bool FPrintDialog = false;
    bool FShowProgress = false;
    bool FPreviewEdit = false;
    QString FWhere;
    bool FAutoRename = false;
    bool FOntimeIsLoad = false;
    std::unique_ptr<TDesignImplClass> FDsignImplObject;
};
