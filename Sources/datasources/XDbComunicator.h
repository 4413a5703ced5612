#pragma once
// TXDbComunicator: the data sources' base (a database connection, a query, a CSV table), a tag
// container over one record set that turns navigation into tag notifications; and TXDbTag, the
// tag that shows one field of the current record (ttReal) or holds a value of its own (ttVirtual).
//
// Operations answer as a data source without a record set does when the source has none (a
// database): Eof True, IsOpen False, RecordNo and RecordCount -1, Locate False, RecordsToJson "?".
// Navigation and changes notify after the record set moved (RunOnChange: the tags' links run on
// the UI thread through AllLinkValueRun, then OnChangeRecord fires on the calling thread).
// Failures of the record set inside these base operations go to the caller.
//
// Threads: scripts, the connect task and request handlers may use one source at once, so each
// source serialises its record-set operations with a lock of its own, which is released before
// RunOnChange and is never held while a statement runs: a thread waiting for the database (the UI
// thread serves other threads' calls meanwhile) holds no source's lock.
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "XBaseTagContiner.h"
#include "XLangEvent.h"
#include "XRectBase.h"

#include "GuardedPtr.h"
#include <QVariant>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

class TDbRecordSet;
class TXDatabase;
class TXDbParam;
class TXDbTag;

class TXDbComunicator : public TXBaseTagContiner
{
    Q_OBJECT
    Q_PROPERTY(int MaxAffectRecords READ MaxAffectRecords WRITE SetMaxAffectRecords)
public:
    explicit TXDbComunicator(TComponent *AOwner = nullptr);
    ~TXDbComunicator() override;

    int MaxAffectRecords() const { return FMaxAffectRecords; }
    void SetMaxAffectRecords(int Value) { FMaxAffectRecords = Value; }
    TXLangEvent OnBeforeAppend() const { return FOnBeforeAppend.Get(); }
    void SetOnBeforeAppend(const TXLangEvent &Value) { FOnBeforeAppend.Set(Value); }
    TXLangEvent OnChangeRecord() const { return FOnChangeRecord.Get(); }
    void SetOnChangeRecord(const TXLangEvent &Value) { FOnChangeRecord.Set(Value); }

    // The record set (null for a database), and whether it is open.
    TDbRecordSet *DataSet() const { return FDataSet.get(); }
    bool Active() const;
    // The rows read stopped at MaxAffectRecords while the statement had more.
    bool MoreRows();
    TXDatabase *DatabaseObject() const;
    const QList<TGuardedPtr<TXDbTag>> &FromDeviceDbTagArray() const { return FTags; }

    virtual void ToDbTag(TXDbTag *Tag, const QVariant &Value);
    virtual QVariant FromDbTag(TXDbTag *Tag);
    virtual void ToDbParams(TXDbParam *Param);
    Q_INVOKABLE virtual void Close();
    Q_INVOKABLE virtual void Next();
    Q_INVOKABLE virtual void Prior();
    Q_INVOKABLE virtual void Append();
    Q_INVOKABLE virtual void Post();
    Q_INVOKABLE virtual void Delete();
    Q_INVOKABLE virtual void Last();
    Q_INVOKABLE virtual void First();
    virtual void Cancel();
    Q_INVOKABLE virtual void reqParamsToSQL();
    Q_INVOKABLE virtual void reqJParamsToSQL();
    Q_INVOKABLE virtual void GoToRec(const QVariant &RecNo);
    Q_INVOKABLE virtual QVariant GetFieldName(const QVariant &Value);
    Q_INVOKABLE virtual void SetFieldName(const QVariant &FieldName, const QVariant &Value);
    Q_INVOKABLE virtual QVariant Open();
    Q_INVOKABLE virtual QVariant ExecSQL();
    Q_INVOKABLE virtual QVariant Eof();
    Q_INVOKABLE virtual QVariant IsOpen();
    Q_INVOKABLE virtual QVariant RecordNo();
    Q_INVOKABLE virtual QVariant Locate(const QVariant &FieldName, const QVariant &Value);
    Q_INVOKABLE virtual QVariant RecordsToJson();
    virtual QVariant JsonToRecord(const QVariant &Value);
    Q_INVOKABLE virtual QVariant RecordCount();
    // The tags' links in list order, then OnChangeRecord; nothing without a record set.
    void RunOnChange();
    // The values of Fields in every row, as texts, read through a cursor of its own under the
    // source's lock, so its current record does not move (readers on other threads, such as the
    // web server's user checks); with Keep, only the rows whose first field it keeps. None while
    // the source is not open; raises "Field <name> not found".
    QList<QStringList> ReadRows(const QStringList &Fields,
                                const std::function<bool(const QString &First)> &Keep = {}) const;

protected:
    // The parameters of the request the source's parent serves, copied into the query's
    // parameters: names compared upper-cased, the first match taken, empty values skipped.
    virtual void SetRequestParam(const QString &Name, const QString &Value);
    void SetDataSet(std::unique_ptr<TDbRecordSet> DataSet);
    void SetDatabaseObject(TXDatabase *Value);
    void CollectTag(TXDbTag *Tag) { FTags.append(Tag); }
    // Called, outside the source's lock, before an operation of an open source that may run a
    // statement (a write-back): a query connects its lost connection here.
    virtual void EnsureConnection() {}
    // Writes the current record's pending changes back to the database, the statement run outside
    // the lock, so that what the operation does next under the lock finds nothing to write.
    void WriteBackPending();
    void ClearTags() { FTags.clear(); }

    mutable std::recursive_mutex FDataLock;

private:
    int FMaxAffectRecords = 100;
    TXEventField FOnBeforeAppend;
    TXEventField FOnChangeRecord;
    QList<TGuardedPtr<TXDbTag>> FTags;
    TGuardedPtr<TXBaseTagContiner> FDatabaseObject; // a TXDatabase
    std::unique_ptr<TDbRecordSet> FDataSet;
};

// The data objects' references that go when their object is removed (the alarms and the LED).
void ClearRemovedReferences(TXBaseTagContiner *Container, QObject *Removed);
// The open-file dialog of the FilePath and FileName buttons of file-backed objects, starting at
// Current: the chosen file's folder (with a trailing separator; StoredFolder, the FilePath held
// now, kept when it names that folder, "@" forms for a folder in the project) and name. Nothing
// without the designer's services or when cancelled.
std::optional<std::pair<QString, QString>> PickDataFile(const QString &Filter, const QString &Current,
                                                        const QString &StoredFolder);

// A child made by a container's add button: owned by the container's owner, named by the
// scheme's rule after its class, placed at 20 plus a random 0 to 9 on each axis; then "ROI".
void PlaceNewChild(TXBaseTagContiner *Container, TControl *Child);
template <class T>
T *NewContainerChild(TXBaseTagContiner *Container)
{
    auto *Child = new T(Container->Owner() ? Container->Owner() : Container);
    PlaceNewChild(Container, Child);
    return Child;
}

class TXDbTag : public TXTagBase, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    Q_PROPERTY(TXLangEvent OnChangeValue READ OnChangeValue WRITE SetOnChangeValue STORED false)
    Q_PROPERTY(QString DefaultValue READ DefaultValue WRITE SetDefaultValue)
    Q_PROPERTY(QString FieldName READ FieldName WRITE SetFieldName)
    Q_PROPERTY(XDesign::TXDBTagType TagType READ TagType WRITE SetTagType)
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue STORED false)
    Q_PROPERTY(QString Description READ Description WRITE SetDescription)
public:
    explicit TXDbTag(TComponent *AOwner = nullptr);
    ~TXDbTag() override;

    TXLangEvent OnChangeValue() const { return FOnChangeValue.Get(); }
    void SetOnChangeValue(const TXLangEvent &Value) { FOnChangeValue.Set(Value); }
    QString DefaultValue() const { return FDefaultValue; }
    void SetDefaultValue(const QString &Value) { FDefaultValue = Value; }
    QString FieldName() const { return FFieldName; }
    void SetFieldName(const QString &Value) { FFieldName = Value; }
    TXDBTagType TagType() const { return FTagType; }
    void SetTagType(TXDBTagType Value);
    // ttVirtual: the held value; ttReal: the field of the parent source's current record.
    QVariant Value() const;
    void SetValue(const QVariant &Value);
    // The value for reports.
    QVariant GetValue() const { return Value(); }
    // The links, then OnChangeValue.
    void RunAllLinks();

    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TXClassTypes IDGetClassType() override { return {TXClassType::ctTag}; }
    TPelmarkTypes IDGetDesignType() override;
    // "FieldName"=Default Real
    QString IDGetShortInfo() override;
    void IDSetPopUp(float PosX, float PosY) override;
    void IRSetLinkToValue(const QVariant &value) override { SetValue(value); }
    QVariant IRGetLinkToValue() override { return Value(); }

protected:
    void AfterPaint() override;

private:
    TXDbComunicator *Source() const;

    TXEventField FOnChangeValue;
    QString FDefaultValue;
    QString FFieldName;
    TXDBTagType FTagType = TXDBTagType::ttReal;
    mutable std::mutex FValueLock;
    QVariant FValue;
    TDesignImplClass *FDsignImplObject = nullptr;
};
