/*
 * Keeps a data source's record set behind one lock and lets scripts, tags and requests move
 * through it, edit it and exchange it as JSON. A field tag's new value goes into the current row
 * and stays pending there until a post, an append or a move writes it to the database. Methods
 * that change the row or the position mostly end in RunOnChange, which runs the tags' links and
 * then the record script. FDataLock has to be recursive, because methods that hold it call Active,
 * which takes it again. The last part holds designer helpers and the field tag, which reads and
 * writes through its parent source.
 */
#include "XDbComunicator.h"
#include "XDatabase.h"
#include "DbError.h"
#include "DbRecordSet.h"
#include "DesignerServices.h"
#include "DrawingHelpers.h"
#include "Exception.h"
#include "Json.h"
#include "LogChannel.h"
#include "ObjectNaming.h"
#include "PopUpMenuForm.h"
#include "Position.h"
#include "RequestSource.h"
#include "Strings.h"
#include "TextHelpers.h"
#include "Variants.h"
#include "XAlarm.h"
#include "XLedP.h"
#include "GuardedPtr.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringDecoder>

// ---------------------------------------------------------------------------------------------
// The data source

TXDbComunicator::TXDbComunicator(TComponent *AOwner) : TXBaseTagContiner(AOwner)
{
    SetTabStop(false);
    SetClipChildren(true);
}

// Defaulted here because the record set's unique_ptr can delete it only where TDbRecordSet is a
// complete type.
TXDbComunicator::~TXDbComunicator() = default;

TXDatabase *TXDbComunicator::DatabaseObject() const
{
    return qobject_cast<TXDatabase *>(FDatabaseObject.data());
}

void TXDbComunicator::SetDatabaseObject(TXDatabase *Value)
{
    FDatabaseObject = Value;
}

void TXDbComunicator::SetDataSet(std::unique_ptr<TDbRecordSet> DataSet)
{
    std::lock_guard lock(FDataLock);
    // The previous record set is destroyed by this assignment, still under the lock, so no method
    // that holds the lock can be using it.
    FDataSet = std::move(DataSet);
}

bool TXDbComunicator::Active() const
{
    std::lock_guard lock(FDataLock);
    return FDataSet && FDataSet->Active();
}

QList<QStringList> TXDbComunicator::ReadRows(const QStringList &Fields,
                                             const std::function<bool(const QString &First)> &Keep) const
{
    std::lock_guard lock(FDataLock);
    QList<QStringList> Rows;
    if (!FDataSet || !FDataSet->Active())
        return Rows;
    // The rows are walked on a cursor of their own, so the current record that tags and scripts
    // see does not move. The lock is held for the whole walk.
    const std::unique_ptr<TDbRecordSet> Cursor = FDataSet->CloneCursor();
    QList<int> Columns;
    for (const QString &Field : Fields)
        Columns.append(Cursor->FieldIndex(Field));
    for (Cursor->First(); !Cursor->Eof(); Cursor->Next()) {
        QStringList Row;
        for (int Column : Columns) {
            const QVariant Value = Cursor->Value(Column);
            // A string is taken as it is; other types, null included, go through VarToStr.
            Row.append(Value.typeId() == QMetaType::QString ? Value.toString() : VarToStr(Value));
            if (Keep && Row.size() == 1 && !Keep(Row.first()))
                break;
        }
        if (Row.size() == Columns.size())
            Rows.append(Row);
    }
    return Rows;
}

// Changes the current row of the record set only. The database gets the value when
// WriteBackPending or Post runs, and Cancel drops it before that. A closed source ignores the
// value.
void TXDbComunicator::ToDbTag(TXDbTag *Tag, const QVariant &Value)
{
    std::lock_guard lock(FDataLock);
    if (!Active())
        return;
    FDataSet->Edit();
    FDataSet->SetValue(Tag->FieldName(), DbText(Value));
}

QVariant TXDbComunicator::FromDbTag(TXDbTag *Tag)
{
    std::lock_guard lock(FDataLock);
    if (!FDataSet || !FDataSet->Active())
        return QVariant();
    return VarToStr(FDataSet->Value(Tag->FieldName()));
}

// A plain source has no statement to feed; TXQuery overrides this.
void TXDbComunicator::ToDbParams(TXDbParam *) {}

void TXDbComunicator::Close()
{
    std::lock_guard lock(FDataLock);
    if (FDataSet)
        FDataSet->Close();
}

// Each move first writes a changed row back, since the change belongs to the row being left. An
// exception from the connection or the write leaves before the move, so the position stays on the
// unsaved row. A closed set is not a reason to connect. Active is asked again under the second
// lock because another thread may close the set while the write runs.
#define XS_MOVE(Method)                                                                                               \
    void TXDbComunicator::Method()                                                                                   \
    {                                                                                                                \
        if (Active()) {                                                                                              \
            EnsureConnection();                                                                                      \
            WriteBackPending();                                                                                      \
        }                                                                                                            \
        {                                                                                                            \
            std::lock_guard lock(FDataLock);                                                                         \
            if (!Active())                                                                                           \
                return;                                                                                              \
            FDataSet->Method();                                                                                      \
        }                                                                                                            \
        RunOnChange();                                                                                               \
    }
XS_MOVE(Next)
XS_MOVE(Prior)
XS_MOVE(First)
XS_MOVE(Last)
#undef XS_MOVE

void TXDbComunicator::WriteBackPending()
{
    // The write has three steps: BeginPost prepares it under the lock, Run executes it without the
    // lock, and FinishWrite or FailWrite records the outcome under the lock again. Tags can
    // therefore still read values while the database is slow to answer.
    std::optional<TDbRecordSet::TPendingWrite> Write;
    {
        std::lock_guard lock(FDataLock);
        if (!FDataSet || !FDataSet->Active() || !FDataSet->Modified())
            return;
        Write = FDataSet->BeginPost();
    }
    // An empty answer means the record set gave no separate write to run; the row is then left as
    // it is, and Post handles that case itself.
    if (!Write)
        return;
    try {
        TDbRecordSet::Run(*Write);
    } catch (...) {
        std::lock_guard lock(FDataLock);
        // The record set learns of the failure before the exception goes on, so that callers stop
        // before moving away from the row.
        FDataSet->FailWrite(*Write, std::current_exception());
        throw;
    }
    std::lock_guard lock(FDataLock);
    FDataSet->FinishWrite(std::move(*Write));
}

void TXDbComunicator::Append()
{
    if (Active()) {
        EnsureConnection();
        WriteBackPending();
    }
    {
        std::lock_guard lock(FDataLock);
        if (!Active())
            return;
        // The new row exists before the OnBeforeAppend script fires, so values the script sets
        // land in the new row. Defaults come after it and replace what the script gave to a tag
        // with a default.
        FDataSet->Append();
    }
    FOnBeforeAppend.Fire();
    // The loop runs over a copy of the list with guarded pointers, because setting a value can run
    // links and scripts that add or delete tags.
    for (const TGuardedPtr<TXDbTag> &Tag : QList<TGuardedPtr<TXDbTag>>(FTags))
        if (Tag && !Tag->DefaultValue().isEmpty())
            Tag->SetValue(Tag->DefaultValue());
    RunOnChange();
}

void TXDbComunicator::Post()
{
    {
        std::lock_guard lock(FDataLock);
        // With nothing changed there is no connection attempt and no change event.
        if (!Active() || !FDataSet->Modified())
            return;
    }
    EnsureConnection();
    WriteBackPending();
    {
        // a record set without write-back posts here
        std::lock_guard lock(FDataLock);
        // WriteBackPending let go of the lock, so the state is asked afresh. After a successful
        // write-back the row should no longer count as modified, and this step is passed over.
        if (Active() && FDataSet->Modified())
            FDataSet->Post();
    }
    RunOnChange();
}

void TXDbComunicator::Cancel()
{
    {
        std::lock_guard lock(FDataLock);
        if (!Active() || !FDataSet->Modified())
            return;
        FDataSet->Cancel();
    }
    RunOnChange();
}

void TXDbComunicator::Delete()
{
    if (Active())
        EnsureConnection();
    std::optional<TDbRecordSet::TPendingWrite> Write;
    {
        std::lock_guard lock(FDataLock);
        if (!FDataSet)
            return;
        // A row still being inserted is not in the database, so it is only removed from the record
        // set. For other rows BeginDelete may hand out a statement; if it gives none, the record
        // set deletes the row itself. Write is set only in the case where a statement must still
        // run.
        if (FDataSet->Active() && FDataSet->RecordCount() > 0)
            if (FDataSet->State() == TDbState::dsInsert || !(Write = FDataSet->BeginDelete()))
                FDataSet->Delete();
    }
    if (Write) {
        // Runs without the lock, as in WriteBackPending; the row leaves the record set in
        // FinishWrite, after the database has accepted the delete.
        TDbRecordSet::Run(*Write);
        std::lock_guard lock(FDataLock);
        FDataSet->FinishWrite(std::move(*Write));
    }
    RunOnChange();
}

void TXDbComunicator::SetRequestParam(const QString &, const QString &) {}

// Takes effect only when the source sits directly in a request source; with another parent it does
// nothing.
void TXDbComunicator::reqParamsToSQL()
{
    const auto *Source = dynamic_cast<const IRequestSource *>(Parent());
    if (!Source)
        return;
    for (const QString &Line : Source->RequestParams()) {
        const qsizetype Eq = Line.indexOf(u'=');
        // The first "=" splits the line: "A=b=c" gives the name A and the value "b=c". Lines
        // without "=" or with an empty name ("=5") are passed over, while "A=" passes an empty
        // value on.
        if (Eq > 0)
            SetRequestParam(Line.left(Eq), Line.mid(Eq + 1));
    }
}

// Takes parameters from a JSON body whose first member is an object named SET. For
// {"SET":{"ID":5,"N":null}} SetRequestParam is called for ID and not for N. A body with another
// member before SET is ignored.
void TXDbComunicator::reqJParamsToSQL()
{
    const auto *Source = dynamic_cast<const IRequestSource *>(Parent());
    if (!Source)
        return;
    const QByteArray Body = Source->RequestBody();
    if (Body.isEmpty())
        return;
    // a body that is not text of its charset (or of UTF-8, for a charset unknown here) is
    // nothing to take values from
    const QString Charset = Source->RequestCharset().trimmed();
    QStringDecoder Decoder(Charset.isEmpty() ? "UTF-8" : Charset.toLatin1().constData());
    if (!Decoder.isValid())
        Decoder = QStringDecoder(QStringDecoder::Utf8);
    const QString Text = Decoder(Body);
    // The error state is known only after the decoding above, so this test has to follow it.
    if (Decoder.hasError())
        return;
    TJsonValue Message;
    TJsonReadOptions Options;
    Options.ObjectOnly = true;
    if (JsonRead(Text, Message, Options) <= 0 || Message.Count() < 1 || Message.NameAt(0) != u"SET"
        || !Message.At(0).IsObject())
        return;
    const TJsonValue &Set = Message.At(0);
    for (qsizetype i = 0; i < Set.Count(); ++i) {
        const TJsonValue &V = Set.At(i);
        // Null and empty values are skipped, so such a parameter keeps what it had; reqParamsToSQL
        // differs here and passes an empty value on.
        const QString Value = V.IsNull() ? QString() : V.ValueText();
        if (!Value.isEmpty())
            SetRequestParam(Set.NameAt(i), Value);
    }
}

void TXDbComunicator::GoToRec(const QVariant &RecNo)
{
    if (Active())
        WriteBackPending();
    std::lock_guard lock(FDataLock);
    if (!FDataSet)
        return;
    // A closed set counts as -1, so record 0 and above are refused. With 10 records, 11 is refused
    // and 10 goes through.
    const int Count = FDataSet->Active() ? FDataSet->RecordCount() : -1;
    if (VarCompareValue(RecNo, Count) == TVariantRelationship::vrGreaterThan)
        return;
    FDataSet->GoToRecord(VarToInt(RecNo));
}

// The argument is the field's name, and the answer is that field's content in the current row as
// text; a closed source answers an invalid variant.
QVariant TXDbComunicator::GetFieldName(const QVariant &Value)
{
    std::lock_guard lock(FDataLock);
    if (!Active())
        return QVariant();
    return VarToStr(FDataSet->Value(VarToStr(Value)));
}

void TXDbComunicator::SetFieldName(const QVariant &FieldName, const QVariant &Value)
{
    std::lock_guard lock(FDataLock);
    if (!Active())
        return;
    FDataSet->SetValue(VarToStr(FieldName), Value);
}

// The plain form, without a statement: it needs both a record set and a database, and answers an
// invalid variant either way. TXQuery overrides it with one that answers "OK" or the failure's
// text.
QVariant TXDbComunicator::Open()
{
    {
        std::lock_guard lock(FDataLock);
        if (!FDataSet || !FDatabaseObject)
            return QVariant();
        FDataSet->Open();
    }
    RunOnChange();
    return QVariant();
}

QVariant TXDbComunicator::ExecSQL()
{
    return QVariant();
}

QVariant TXDbComunicator::Eof()
{
    std::lock_guard lock(FDataLock);
    // Without a record set the answer is true, so a script loop that runs until Eof ends at once.
    return !FDataSet || FDataSet->Eof();
}

bool TXDbComunicator::MoreRows()
{
    std::lock_guard lock(FDataLock);
    return FDataSet && FDataSet->MoreRows();
}

QVariant TXDbComunicator::IsOpen()
{
    return Active();
}

QVariant TXDbComunicator::RecordNo()
{
    std::lock_guard lock(FDataLock);
    return Active() ? FDataSet->RecNo() : -1;
}

QVariant TXDbComunicator::RecordCount()
{
    std::lock_guard lock(FDataLock);
    // -1 means closed, which keeps it apart from 0 for an open set without rows.
    return Active() ? FDataSet->RecordCount() : -1;
}

QVariant TXDbComunicator::Locate(const QVariant &FieldName, const QVariant &Value)
{
    bool Found = false;
    if (Active()) {
        EnsureConnection();
        WriteBackPending();
    }
    {
        std::lock_guard lock(FDataLock);
        if (!FDataSet)
            return false;
        Found = FDataSet->Locate(VarToStr(FieldName), Value);
    }
    // Runs whether or not a row was found; the answer tells the two apart.
    RunOnChange();
    return Found;
}

QVariant TXDbComunicator::RecordsToJson()
{
    std::lock_guard lock(FDataLock);
    // "?" stands for both a closed set and one without rows.
    if (!Active() || FDataSet->RecordCount() == 0)
        return QStringLiteral("?");
    return FDataSet->RecordsToJson();
}

QVariant TXDbComunicator::JsonToRecord(const QVariant &Value)
{
    if (Active())
        EnsureConnection();
    std::lock_guard lock(FDataLock);
    if (!Active() || FDataSet->RecordCount() == 0)
        return QStringLiteral("?");
    TJsonValue Array;
    QString Reason;
    const qsizetype Result = JsonRead(VarToStr(Value), Array, {}, &Reason);
    // JsonRead reports a failure as zero or a negated position: -12 becomes "Invalid JSON at 12"
    // followed by the reason.
    if (Result <= 0)
        throw EConvertError(QStringLiteral("Invalid JSON at %1: %2").arg(-Result).arg(Reason));
    if (!Array.IsArray())
        throw EConvertError(QStringLiteral("A JSON array of records is expected."));
    FDataSet->AppendJsonRecords(Array);
    // The answer is the parsed array written out again, not the caller's own text.
    return JsonToString(Array);
}

// Holds the lock only to see whether a record set exists. The links and the script run after it is
// released, since they may take long or call back into this source. The tags go first, so the
// script finds their links already run.
void TXDbComunicator::RunOnChange()
{
    {
        std::lock_guard lock(FDataLock);
        if (!FDataSet)
            return;
    }
    for (const TGuardedPtr<TXDbTag> &Tag : QList<TGuardedPtr<TXDbTag>>(FTags))
        if (Tag)
            Tag->RunAllLinks();
    FOnChangeRecord.Fire();
}

void ClearRemovedReferences(TXBaseTagContiner *Container, QObject *Removed)
{
    // Without this test a null argument would match every reference that is not set.
    if (!Removed)
        return;
    // The three tests are independent because one object may serve in more than one role, for
    // example as both alarms.
    if (Removed == Container->AlarmError())
        Container->SetAlarmError(nullptr);
    if (Removed == Container->AlarmInfo())
        Container->SetAlarmInfo(nullptr);
    if (Removed == Container->ActiveLed())
        Container->SetActiveLed(nullptr);
}

// Answers the folder and the file name separately, or nothing when there is no designer or the
// user cancels. For a chosen ".../data/plant.sdb" the second part is "plant.sdb" and the first is
// the folder as ProjectRelativeFolder gives it.
std::optional<std::pair<QString, QString>> PickDataFile(const QString &Filter, const QString &Current,
                                                        const QString &StoredFolder)
{
    TDesignerServices *Services = DesignerServices();
    if (!Services)
        return std::nullopt;
    TFileDialogRequest Request;
    Request.Filter = Filter;
    Request.FileName = Current;
    const std::optional<QString> Chosen = Services->OpenFile(Request);
    if (!Chosen)
        return std::nullopt;
    const QFileInfo Info(*Chosen);
    return std::pair(ProjectRelativeFolder(AddTrailingBackslash(Info.absolutePath()), StoredFolder), Info.fileName());
}

// The child must already have its owner, because the unique name is looked for there. State, name
// and position are set before the parent, so the container receives a finished child.
void PlaceNewChild(TXBaseTagContiner *Container, TControl *Child)
{
    if (Container->IsDesigning())
        Child->SetState(TComponentStateFlag::csDesigning);
    Child->SetName(MakeUniqueObjectName(Child->Owner(), QString::fromLatin1(Child->metaObject()->className())));
    // bounded(10) gives 0 to 9, so both coordinates fall between 20 and 29 and children added one
    // after another seldom cover each other exactly.
    Child->Position()->SetPoint(
        QPointF(20 + QRandomGenerator::global()->bounded(10), 20 + QRandomGenerator::global()->bounded(10)));
    Child->SetParent(Container);
    PostLogMessage(QStringLiteral("ROI"));
}

// ---------------------------------------------------------------------------------------------
// The database tag

TXDbTag::TXDbTag(TComponent *AOwner) : TXTagBase(AOwner), FDsignImplObject(new TDesignImplClass(this))
{
    SetSize(20, 20);
    SetHitTest(true);
    FDsignImplObject->AddFastProperty(QStringLiteral("Value"));
    FDsignImplObject->SetInvisiblePeProperty(QStringLiteral("Value"));
    FDsignImplObject->IRSetIcon(this);
    FDsignImplObject->IDClearNeedRebuildProperty();
}

TXDbTag::~TXDbTag()
{
    // The tag owns its design object, created in the constructor.
    delete FDsignImplObject;
}

TXDbComunicator *TXDbTag::Source() const
{
    // Null when the tag's parent is not a data source; Value then answers an invalid variant for a
    // real tag, and SetValue reaches no record set.
    return qobject_cast<TXDbComunicator *>(Parent());
}

void TXDbTag::SetTagType(TXDBTagType Value)
{
    FTagType = Value;
    if (IsDesigning() && !IsLoading()) {
        if (Value == TXDBTagType::ttVirtual)
            FDsignImplObject->SetInvisiblePeProperty(QStringLiteral("DefaultValue"));
        else
            FDsignImplObject->SetVisiblePeProperty(QStringLiteral("DefaultValue"));
    }
}

// A virtual tag answers its own stored value, a real one the field of the source's current row.
QVariant TXDbTag::Value() const
{
    if (FTagType == TXDBTagType::ttVirtual) {
        std::lock_guard lock(FValueLock);
        return FValue;
    }
    if (TXDbComunicator *S = Source())
        return S->FromDbTag(const_cast<TXDbTag *>(this));
    // The const_cast is needed because FromDbTag takes a plain pointer, though it only reads the
    // field name.
    return QVariant();
}

void TXDbTag::SetValue(const QVariant &Value)
{
    // Values that arrive in the designer or during loading are dropped, so they neither run links
    // nor change a row.
    if (IsDesigning() || IsLoading())
        return;
    {
        std::lock_guard lock(FValueLock);
        FValue = Value;
    }
    // The value lock is released by now, because a link may read Value, which takes it. A virtual
    // tag runs its links at once; a real tag only changes the row, and its links run with the
    // source's next RunOnChange.
    if (FTagType == TXDBTagType::ttVirtual)
        RunAllLinks();
    else if (TXDbComunicator *S = Source())
        S->ToDbTag(this, Value);
}

void TXDbTag::RunAllLinks()
{
    FDsignImplObject->AllLinkValueRun(this);
    FOnChangeValue.Fire();
}

TPelmarkTypes TXDbTag::IDGetDesignType()
{
    TPelmarkTypes Types{TPelmarkType::dtDontResize, TPelmarkType::dtDontRotate};
    // Only a real tag outside a server object gets the in and out points.
    if (FTagType != TXDBTagType::ttReal)
        return Types;
    // a data source inside a server object: its tags take no links
    if (TFmxObject *P = Parent())
        if (auto *Host = dynamic_cast<IDesignInterface *>(P->Parent()))
            if (Host->IDGetClassType().Contains(TXClassType::ctServer))
                return Types;
    Types.Include(TPelmarkType::dtValueIn);
    Types.Include(TPelmarkType::dtValueOut);
    return Types;
}

QString TXDbTag::IDGetShortInfo()
{
    // Quotes in the field name are doubled, on a copy because replace changes the string in place.
    // Field QTY with default 5 on a real tag reads "QTY"=5 Real.
    QString Info = u'"' + QString(FFieldName).replace(u"\""_qs, u"\"\""_qs) + u'"';
    if (!FDefaultValue.trimmed().isEmpty())
        Info += u'=' + FDefaultValue;
    return Info + (FTagType == TXDBTagType::ttReal ? QStringLiteral(" Real") : QStringLiteral(" Virtual"));
}

void TXDbTag::IDSetPopUp(float PosX, float PosY)
{
    ShowChildClassesPopUp(this, PosX, PosY);
}

void TXDbTag::AfterPaint()
{
    // The base paints first, so the markers lie on top.
    TXTagBase::AfterPaint();
    if (IsDesigning())
        PaintIOMarkers(TDesignImplClass::GetPointIO(this), Canvas());
}
