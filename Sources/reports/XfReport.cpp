/*
 * Drives a report engine from a scheme object. Printing, previewing, exporting and designing share
 * one engine instance: each loads the file and binds the linked database, and the output commands
 * also set options and prepare the script before producing anything. FOntimeIsLoad carries the
 * result of the latest load to the rename handling, which edits the engine's script and saves it
 * back. Child references are registered with the engine in IRAfterRun and again before designing.
 */
#include "XfReport.h"
#include "Dispatcher.h"
#include "Exception.h"
#include "GlyphBase.h"
#include "LabelBase.h"
#include "LogChannel.h"
#include "ProgramMode.h"
#include "ReferenceTree.h"
#include "ReportEngine.h"
#include "Strings.h"
#include "TextHelpers.h"
#include "XAlarm.h"
#include "XDatabase.h"
#include "XValue.h"
#include "GuardedPtr.h"
#include <QFileInfo>

TXfReport::TXfReport(TComponent *AOwner) : TXBaseTagContiner(AOwner), FReport(CreateReportEngine())
{
    SetFormatTagClassName(QStringLiteral("TXObjectRef"));
    SetTabStop(false);
    FDsignImplObject = std::make_unique<TDesignImplClass>(this);
    FDsignImplObject->SetMinSize(QSizeF(240, 44));
    FDsignImplObject->DeferIcon(this);
    FDsignImplObject->AddFastProperty(QStringLiteral("Where"));
    FDsignImplObject->AddFastProperty(QStringLiteral("Result"));
    FDsignImplObject->AddFastProperty(QStringLiteral("FileName"));
    FDsignImplObject->IDClearNeedRebuildProperty();
}

TXfReport::~TXfReport() = default;

void TXfReport::HeaderMade()
{
    CaptionLabel()->SetText(Name());
    CaptionLabel()->SetVisible(true);
    WizardButton()->SetVisible(true);
    WizardButton()->SetHint(QStringLiteral("Design"));
    WizardButton()->OnClick = [this](TControl *) { RunWizard(); };
    AddTagButton()->SetVisible(true);
    AddTagButton()->SetHint(QStringLiteral(" Add Code Referange Object"));
    AddTagButton()->OnClick = [this](TControl *) { AddReference(); };
    FormatButton()->SetVisible(true);
}

TXDatabase *TXfReport::Database() const { return FDatabase; }

void TXfReport::SetDatabase(TXDatabase *Value)
{
    FDatabase = Value;
}

QString TXfReport::ReportFilePath() const
{
    return ExpandProjectPath(AddTrailingBackslash(FFilePath) + FFileName);
}

void TXfReport::SetName(const QString &NewName)
{
    TXBaseTagContiner::SetName(NewName);
    // Until the header is made the caption waits, and HeaderMade fills it in. Name() is read back
    // so that the caption shows what the base class stored.
    if (IsHeaderMade())
        CaptionLabel()->SetText(Name());
}

void TXfReport::ReportError(const QString &Text)
{
    // DoError is silent while designing or loading and without an alarm.
    DoError(Text);
}

void TXfReport::Load()
{
    const QString Path = ReportFilePath();
    // The result is kept even when IOInfo is off; then neither success nor failure is announced
    // here, but LoadedOnTime still tells.
    FOntimeIsLoad = FReport->LoadFromFile(Path);
    if (!FIOInfo)
        return;
    if (FOntimeIsLoad)
        DoInfo(QStringLiteral("Load:") + Path);
    else
        ReportError(Path + QStringLiteral(" Not Exists"));
}

void TXfReport::BindDatabase()
{
    if (FDatabase)
        FReport->SetDefaultDatabase(FDatabase->Connection());
}

void TXfReport::AddReportVariables()
{
    for (TFmxObject *Child : ChildList()) {
        auto *Ref = qobject_cast<TXObjectRef *>(Child);
        // Empty references are skipped. An object is registered under the name it has at this
        // moment, and Print, Preview and ExportPDF do not repeat the registration.
        if (Ref && Ref->RefObject())
            FReport->AddScriptObject(Ref->RefObject()->Name(), Ref->RefObject());
    }
}

void TXfReport::Print()
{
    Load();
    BindDatabase();
    TReportEngineOptions Options;
    Options.PrintDialog = FPrintDialog;
    Options.ShowProgress = FShowProgress;
    FReport->SetOptions(Options);
    if (FReport->PrepareScript())
        FReport->Print();
    else
        ReportError(FReport->ScriptErrorMessage());
}

void TXfReport::Preview()
{
    Load();
    BindDatabase();
    if (!FReport->PrepareScript()) {
        ReportError(FReport->ScriptErrorMessage());
        return;
    }
    TReportEngineOptions Options;
    Options.ShowProgress = FShowProgress;
    Options.PreviewEdit = FPreviewEdit;
    FReport->SetOptions(Options);
    FReport->ShowReport(true);
}

void TXfReport::ExportPDF()
{
    TReportEngineOptions Options;
    Options.ShowProgress = FShowProgress;
    FReport->SetOptions(Options);
    Load();
    BindDatabase();
    if (!FReport->PrepareScript()) {
        ReportError(FReport->ScriptErrorMessage());
        return;
    }
    // A local copy, so that the database whose cursor was saved is the one restored, even if the
    // Database property changes during the export.
    TGuardedPtr<TXDatabase> Db = FDatabase;
    if (Db) {
        Db->SaveCursor();
        Db->CloseCursor();
    }
    // Restores the cursor on every way out after this point, exceptions included. Declared after
    // Db, it is destroyed first, so its reference is still valid; the check covers a database
    // deleted in the meantime.
    struct TRestore
    {
        TGuardedPtr<TXDatabase> &Db;
        ~TRestore()
        {
            if (Db)
                Db->RestoreCursor();
        }
    } Restore{Db};
    Options.Silent = true;
    FReport->SetOptions(Options);
    FReport->PrepareReport(true);
    FReport->ExportPDF(ChangeFileExt(ReportFilePath(), QStringLiteral("pdf")));
}

void TXfReport::Design()
{
    BindDatabase();
    DesignCommand();
}

void TXfReport::RunWizard()
{
    if (FDatabase)
        FDatabase->SetConnectParmeters();
    DesignCommand();
}

void TXfReport::DesignCommand()
{
    Load();
    BindDatabase();
    AddReportVariables();
    FReport->DesignReport();
    // Read after DesignReport returns, since the user may have saved under another name or folder.
    // An empty name leaves FileName and FilePath as they were.
    const QString Saved = FReport->FileName();
    if (!Saved.isEmpty()) {
        const QFileInfo Info(Saved);
        SetFileName(Info.fileName());
        SetFilePath(ProjectRelativeFolder(AddTrailingBackslash(Info.absolutePath()), FFilePath));
    }
    if (IsDesignerProgram())
        PostLogMessage(QStringLiteral("RPI"));
}

void TXfReport::AddReference()
{
    NewContainerChild<TXObjectRef>(this);
}

bool TXfReport::IDClickPropertyButton(const QString &Value)
{
    if (Value.compare(QLatin1String("FilePath"), Qt::CaseInsensitive) != 0 &&
        Value.compare(QLatin1String("FileName"), Qt::CaseInsensitive) != 0)
        return false;
    // Either button sets both properties from one choice. Cancelling changes nothing but still
    // answers true, because the property was handled; false is kept for other property names.
    if (const auto Chosen = PickDataFile(QStringLiteral(" Files (*.fr3)|*.fr3|All files (*.*)|*.*"), ReportFilePath(), FFilePath)) {
        SetFilePath(Chosen->first);
        SetFileName(Chosen->second);
    }
    return true;
}

TPelmarkTypes TXfReport::IDGetDesignType()
{
    TPelmarkTypes Types{TPelmarkType::dtNotParentBound, TPelmarkType::dtDontRotate};
    if (IsCollapsed())
        Types.Include(TPelmarkType::dtDontResize);
    return Types;
}

void TXfReport::IDResize()
{
    SetMaxWidth(Width());
    SetMaxHeight(Height());
}

void TXfReport::IDAddOnReferangesOnObject(TFmxObject *Value)
{
    AddReferenceTreeItem(QStringLiteral("AlarmError"), AlarmError(), this, Value);
    AddReferenceTreeItem(QStringLiteral("AlarmInfo"), AlarmInfo(), this, Value);
    AddReferenceTreeItem(QStringLiteral("Database"), FDatabase, this, Value);
}

void TXfReport::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter)
{
    // A rename is followed only after a successful load, because RenameInScript saves the engine's
    // script to the file and would otherwise write back a script that did not come from it.
    if (NType == TXNotificationType::ntBeforeOtherDelete)
        ClearRemovedReferences(this, CurrObject);
    else if (NType == TXNotificationType::ntAfterRename && FAutoRename && FOntimeIsLoad)
        RenameInScript(CurrObject, Parameter);
}

void TXfReport::RenameInScript(QObject *Renamed, const QString &OldName)
{
    auto *Object = qobject_cast<TComponent *>(Renamed);
    if (!Object || OldName.isEmpty())
        return;
    bool Matched = false;
    QString Script = FReport->ScriptText();
    for (TFmxObject *Child : ChildList()) {
        auto *Ref = qobject_cast<TXObjectRef *>(Child);
        if (!Ref || Ref->RefObject() != Renamed)
            continue;
        Matched = true;
        // The object already has its new name here. With Pump1 renamed to Pump2, "Pump1.Value"
        // becomes "Pump2.Value"; the dot in the search text leaves "Pump10.Value" alone.
        Script.replace(OldName + QLatin1Char('.'), Object->Name() + QLatin1Char('.'), Qt::CaseSensitive);
    }
    if (!Matched)
        return;
    FReport->SetScriptText(Script);
    // Without a file name or folder the change stays in the engine's script in memory. It also
    // stays there when saving fails, which only raises the alarm.
    if (FFileName.isEmpty() || FFilePath.isEmpty())
        return;
    try {
        FReport->SaveToFile(ReportFilePath());
    } catch (const Exception &E) {
        ReportError(E.Message());
    }
}

void TXfReport::IRSetErrotAlarmIfNil(TFmxObject *Value)
{
    // An alarm already chosen for this report is kept. The cast yields null for an object of
    // another class, which leaves the link empty.
    if (!AlarmError())
        SetAlarmError(qobject_cast<TXAlarm *>(Value));
}

void TXfReport::IRSetInfoAlarmIfNil(TFmxObject *Value)
{
    if (!AlarmInfo())
        SetAlarmInfo(qobject_cast<TXAlarm *>(Value));
}

void TXfReport::IRAfterRun()
{
    SetCursor(crArrow);
    SetVisible(false);
    AddReportVariables();
}
