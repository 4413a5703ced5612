#pragma once
// TXCsvTable: a data source over a table in memory that is loaded from and saved to a delimited
// text file (CsvFormat.h). Its ttReal TXDbTag children with a field name are the table's text
// columns (made at run start, in child order) and show the current row; its TXDbParam children
// feed the Filter.
//
// The file: FilePath (with a trailing separator) followed by FileName with its extension
// replaced by ".csv", through the project path ("@" is the project's folder).
//
// Load reads the whole file first and only then replaces the table's rows: a missing or
// malformed file is reported (with its line) and the table keeps what it had. With
// WithFieldName the file's first line names its columns, matched to the table's by name without
// case (other columns ignored, missing ones null); without it, columns go by position. A record
// with more fields than that (empty ones aside) loads the fields that have a column, and the
// first such line of a load is reported with its number, since a Save would not keep the rest. Save
// writes the table (every row, whatever the filter shows) to a temporary file that then replaces
// the old one, so a failed save never damages it.
//
// Filter (TableFilter.h) takes effect at the first write of a parameter and from then on binds
// every ":NAME" to the current value of the TXDbParam child with that ParamName.
//
// Failures go to the error alarm as Name + ":" + text. Threads: every operation takes the data
// source's lock; AutoLoad runs in the run's connect task.
#include "LockedValue.h"
#include "XDbComunicator.h"

class TXCsvTable : public TXDbComunicator, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
    Q_PROPERTY(QString FilePath READ FilePath WRITE SetFilePath)
    Q_PROPERTY(bool WithFieldName READ WithFieldName WRITE SetWithFieldName)
    Q_PROPERTY(QString Filter READ Filter WRITE SetFilter)
    Q_PROPERTY(QString Delimiter READ Delimiter WRITE SetDelimiter)
    Q_PROPERTY(bool AutoLoad READ AutoLoad WRITE SetAutoLoad)
    Q_PROPERTY(bool IOInfo READ IOInfo WRITE SetIOInfo)
    Q_PROPERTY(int MaxAffectRecords READ MaxAffectRecords WRITE SetMaxAffectRecords)
    Q_PROPERTY(TXLangEvent OnChangeRecord READ OnChangeRecord WRITE SetOnChangeRecord STORED false)
    Q_PROPERTY(TXLangEvent OnBeforeAppend READ OnBeforeAppend WRITE SetOnBeforeAppend STORED false)
public:
    explicit TXCsvTable(TComponent *AOwner = nullptr);
    ~TXCsvTable() override;

    QString FileName() const { return FFileName.Get(); }
    void SetFileName(const QString &Value) { FFileName.Set(Value); }
    QString FilePath() const { return FFilePath.Get(); }
    void SetFilePath(const QString &Value) { FFilePath.Set(Value); }
    bool WithFieldName() const { return FWithFieldName; }
    void SetWithFieldName(bool Value) { FWithFieldName = Value; }
    QString Filter() const { return FFilter.Get(); }
    void SetFilter(const QString &Value) { FFilter.Set(Value); }
    // The first character only; an empty text gives ";".
    QString Delimiter() const { return QString(FDelimiter); }
    void SetDelimiter(const QString &Value);
    bool AutoLoad() const { return FAutoLoad; }
    // Forced off in a server's object (a table per request is never loaded by itself).
    void SetAutoLoad(bool Value);
    bool IOInfo() const { return FIOInfo; }
    void SetIOInfo(bool Value) { FIOInfo = Value; }

    // The full name of the table's file.
    QString FullFileName() const;

    Q_INVOKABLE void Load();
    Q_INVOKABLE void Save();
    // "OK" for an open table, else "Table Is Closed.".
    QVariant Open() override;
    void Post() override;
    void ToDbParams(TXDbParam *Param) override;

    void SetName(const QString &NewName) override;
    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TXClassTypes IDGetClassType() override { return {TXClassType::ctSQL}; }
    TPelmarkTypes IDGetDesignType() override;
    void IDSetPopUp(float PosX, float PosY) override;
    void IDResize() override;
    void IDDoAfterNew() override;
    // "FilePath" and "FileName": the open-file dialog.
    bool IDClickPropertyButton(const QString &Value) override;
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override;
    void IDAddOnReferangesOnObject(TFmxObject *Value) override;
    void IRSetErrotAlarmIfNil(TFmxObject *Value) override;
    void IRSetInfoAlarmIfNil(TFmxObject *Value) override;
    void IRInitialize() override;
    void IRAfterRun() override { SetVisible(false); }
    void IRConnect() override;

    // The design buttons: tags from the file's first line, a new tag, a new parameter.
    void RunWizard();
    void AddNewTag();
    void AddNewParam();

protected:
    void HeaderMade() override;

private:
    bool InServer() const;
    // The table's column names, in order (under the lock).
    QStringList ColumnNames() const;

    // The file's name and the filter text are read by the table's tasks.
    TLockedValue<QString> FFileName{QStringLiteral("CSV.csv")};
    TLockedValue<QString> FFilePath{QStringLiteral("@")};
    bool FWithFieldName = false;
    TLockedValue<QString> FFilter;
    QChar FDelimiter = u';';
    bool FAutoLoad = false;
    bool FIOInfo = true;
    TDesignImplClass *FDsignImplObject = nullptr;
};
