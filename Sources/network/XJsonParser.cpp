/*
 * Implements the JSON parser and its path tags as a small pipeline. SetValue stores a text and
 * Enqueue queues it; Drain, running as one pool task at a time, takes each text through Parse,
 * which swaps in a new document, and Feed, which hands values to the child tags. FQueueLock guards
 * the queue and its flags, FLock the text and the document, and neither is held while tags, links
 * or reports run. StopWorker closes the queue and IRAfterRun opens it again, so texts arriving
 * between the two are stored but not parsed. The script functions read the current document
 * directly, without the queue.
 */
#include "XJsonParser.h"
#include "StopWaits.h"
#include "ClassRegistry.h"
#include "DrawingHelpers.h"
#include "DesignerServices.h"
#include "Dispatcher.h"
#include "Exception.h"
#include "GlyphBase.h"
#include "LabelBase.h"
#include "LogChannel.h"
#include "ObjectNaming.h"
#include "Position.h"
#include "PopUpMenuForm.h"
#include "ProgramMode.h"
#include "ReferenceTree.h"
#include "Strings.h"
#include "ThreadPool.h"
#include "Variants.h"
#include "XAlarm.h"
#include "XDbComunicator.h"
#include "XLedP.h"

#include <QRandomGenerator>

namespace {

// Text in double quotes, an inner double quote doubled.
QString DoubleQuoted(const QString &Text)
{
    // The text a"b comes out as "a""b".
    return u'"' + QString(Text).replace(u"\""_qs, u"\"\""_qs) + u'"';
}

// Only blanks and control characters.
bool IsBlank(const QString &Text)
{
    // The test is by code, so a no-break space (U+00A0) counts as text and goes to the JSON
    // reader. An empty text counts as blank.
    for (QChar c : Text)
        if (c.unicode() > ' ')
            return false;
    return true;
}

// bounded(10) gives 0 to 9, so each coordinate lies between 20 and 29 and tags added one after
// another seldom cover each other exactly.
QPointF NewTagPosition()
{
    return QPointF(20 + QRandomGenerator::global()->bounded(10), 20 + QRandomGenerator::global()->bounded(10));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The parser

TXJsonParser::TXJsonParser(TComponent *AOwner) : TXBaseTagContiner(AOwner), FDsignImplObject(new TDesignImplClass(this))
{
    SetTabStop(false);
    SetClipChildren(true);
    SetFormatTagClassName(QStringLiteral("TXJPTag"));
    CaptionLabel()->SetVisible(true);
    FormatButton()->SetVisible(true);
    WizardButton()->SetHint(QStringLiteral("JSON Wizard"));
    WizardButton()->SetVisible(true);
    WizardButton()->OnClick = [this](TControl *) { RunWizard(); };
    AddTagButton()->SetHint(QStringLiteral("Add Json Tag"));
    AddTagButton()->SetVisible(true);
    AddTagButton()->OnClick = [this](TControl *) { AddNewTag(); };
    FDsignImplObject->SetMinSize(QSizeF(240, 44));
    FDsignImplObject->AddFastProperty(QStringLiteral("Value"));
    FDsignImplObject->IDClearNeedRebuildProperty();
}

TXJsonParser::~TXJsonParser()
{
    // The pool task works on a bare this pointer and Feed uses FDsignImplObject, so the wait has
    // to come before the delete.
    StopWorker(false);
    delete FDsignImplObject;
}

QVariant TXJsonParser::Value() const
{
    std::lock_guard lock(FLock);
    return FInValue;
}

void TXJsonParser::SetValue(const QVariant &Value)
{
    const QString text = VarToStr(Value);
    {
        std::lock_guard lock(FLock);
        FInValue = text;
    }
    // A text set while designing or loading is only stored; IRAfterRun reads it later as the
    // default.
    if (!IsDesigning() && !IsLoading())
        Enqueue(text);
}

QString TXJsonParser::NoPathResult() const
{
    std::lock_guard lock(FLock);
    return FNoPathResult;
}

void TXJsonParser::SetNoPathResult(const QString &Value)
{
    std::lock_guard lock(FLock);
    FNoPathResult = Value;
}

std::shared_ptr<const TJsonValue> TXJsonParser::Document() const
{
    // The lock covers only the copy of the pointer. Callers then read without it, because a
    // document is not changed once it has been stored in FDocument.
    std::lock_guard lock(FLock);
    return FDocument;
}

int TXJsonParser::Waiting() const
{
    std::lock_guard lock(FQueueLock);
    return int(FQueue.size());
}

bool TXJsonParser::Idle() const
{
    std::lock_guard lock(FQueueLock);
    // FDraining is needed too: while the last text is being parsed the queue is already empty.
    return FQueue.empty() && !FDraining;
}

// -- the worker --------------------------------------------------------------------------------

void TXJsonParser::Enqueue(const QString &Text)
{
    // Both flags are set under the lock and acted on after it. The mutex is not recursive, so a
    // report that led back into SetValue with the lock held would block for good.
    bool start = false;
    bool full = false;
    {
        std::lock_guard lock(FQueueLock);
        if (FClosed)
            return;
        // The oldest text goes before the new one is added, so with 1000 waiting the count stays
        // at 1000. The text in the worker's hands is not counted.
        if (int(FQueue.size()) >= MaxWaiting) {
            FQueue.pop_front();
            full = !FQueueFullReported;
            FQueueFullReported = true;
        }
        FQueue.push_back(Text);
        // Set together with the push, not when the task begins to run; otherwise two callers could
        // each start a worker and texts would be parsed side by side and out of order.
        if (!FDraining) {
            FDraining = true;
            start = true;
        }
    }
    if (full)
        DoError(Name() + QStringLiteral(" Queue Full."));
    if (start)
        TThreadPool::Default().Run([this] { Drain(); });
}

void TXJsonParser::Drain()
{
    for (;;) {
        QString text;
        {
            std::lock_guard lock(FQueueLock);
            // The flag falls under the same lock that found the queue empty. A text pushed before
            // that is seen by this loop, and one pushed after it finds FDraining false and starts
            // a new task.
            if (FQueue.empty() || FClosed) {
                FDraining = false;
                break;
            }
            text = std::move(FQueue.front());
            FQueue.pop_front();
            // Taking one of 1000 leaves 999, so the next overflow is reported again.
            if (int(FQueue.size()) < MaxWaiting)
                FQueueFullReported = false;
        }
        try {
            // Runs without the queue lock, so callers can go on queueing meanwhile. If Parse
            // throws, Feed is skipped for this text and the loop takes the next one.
            Parse(text);
            Feed();
        } catch (const EThreadStopping &) {
            // the program ends: the texts left are dropped
        } catch (const std::exception &E) {
            DoError(Name() + u' ' + ExceptionText(std::current_exception()));
            Q_UNUSED(E);
        }
    }
    // Wakes a wait set up by StopWorker so that it tests FDraining again. The call is static and
    // uses no member: once the flag is false, the destructor may already be moving on.
    TDispatcher::NotifyWaiters();
}

void TXJsonParser::StopWorker(bool Gather)
{
    {
        // Closing and clearing under one lock leaves no gap in which Enqueue could add a text
        // after the clear. Drain ends after the text in hand, when it sees FClosed.
        std::lock_guard lock(FQueueLock);
        FClosed = true;
        FQueue.clear();
    }
    TStopWait Wait{[this] {
                       // The condition takes the lock itself, so StopWorker must have released it
                       // before waiting.
                       std::lock_guard lock(FQueueLock);
                       return !FDraining;
                   },
                   {},
                   {}};
    if (Gather)
        AwaitStop(this, std::move(Wait));
    else
        WaitForStop(this, std::move(Wait));
}

void TXJsonParser::IRClose()
{
    StopWorker(true);
}

void TXJsonParser::Parse(const QString &Text)
{
    if (IsBlank(Text))
        return;
    // Read into a fresh object, so look-ups still holding the previous document are not disturbed.
    auto document = std::make_shared<TJsonValue>();
    TJsonReadOptions options;
    options.ObjectOnly = true;
    const qsizetype result = JsonRead(Text, *document, options);
    // The failure code is minus a byte position, so a text that fails at byte 0 gives 0; that is
    // why 0 counts as failure.
    if (result <= 0) {
        *document = TJsonValue::Object(); // empty, never a part of the text
        {
            std::lock_guard lock(FLock);
            FDocument = std::move(document);
        }
        // The text came from a peer (a reply, a message, a file).
        DoOutsideError(QStringLiteral("Parse Error"), Name() + QStringLiteral(" Parse Error ") + QString::number(result));
        return;
    }
    std::lock_guard lock(FLock);
    FDocument = std::move(document);
}

void TXJsonParser::Feed()
{
    // Held for the whole pass: v below points into this document, and every tag is fed from the
    // same one even if another is stored meanwhile.
    const std::shared_ptr<const TJsonValue> document = Document();
    // Loops over a copy, since setting a tag runs links and events that may change the child list.
    for (TFmxObject *Child : QList<TFmxObject *>(ChildList())) {
        auto *Tag = qobject_cast<TXJPTag *>(Child);
        if (!Tag)
            continue;
        try {
            if (Tag->JPTagType() == TXJpTagType::tValue) {
                // Before the first document v is null, so the tag is reported as not found. The
                // same happens for a null, an object or an array at the path; the tag then keeps
                // its last value.
                const TJsonValue *v = document ? JsonFindPath(*document, Tag->Path()) : nullptr;
                if (v && v->IsScalar())
                    Tag->SetValue(v->ValueText());
                else
                    DoOutsideError(QStringLiteral("No Found"), Name() + u' ' + Tag->Name() + QStringLiteral(" Path:")
                                                                  + DoubleQuoted(Tag->Path()) + QStringLiteral(" No Found"));
            } else if (document) {
                Serialize(Tag, *document);
            }
        } catch (const EThreadStopping &) {
            // Passed on to end the whole pass, whereas any other exception costs only this tag and
            // the next ones are still fed.
            throw;
        } catch (const std::exception &) {
            DoError(Name() + u' ' + ExceptionText(std::current_exception()));
        }
    }
    // Comes after the loop, so a handler of the parser's event finds the tags already set. It also
    // runs after a text that failed to parse.
    FDsignImplObject->AllLinkValueRun(this);
    FOnParseValue.Fire();
}

// Walks the path to its first array index and emits members from all elements of that array. Take
// rows holding {"id":1,"name":"A"} and {"id":2,"name":"B"}, and a path of rows, index 0, name:
// tOneColSerialize emits A, B; tAllColsSerialize emits 1, A, 2, B. With the column name added and
// ":" as separator, the latter gives id:1, name:A, id:2, name:B.
void TXJsonParser::Serialize(TXJPTag *Tag, const TJsonValue &Root)
{
    const QString path = Tag->Path();
    if (path.isEmpty())
        return;
    // the last member name of the path
    QString lastName;
    {
        // A separate pass, because the walk below stops at the array and never reaches the names
        // behind it. If no name follows the index, lastName is the last one before it, such as
        // rows.
        TJsonPathParser steps(path);
        for (auto t = steps.Next(); t == TJsonPathParser::TToken::Name || t == TJsonPathParser::TToken::ArrayIndex;
             t = steps.Next())
            if (t == TJsonPathParser::TToken::Name)
                lastName = steps.TokenName();
    }
    const TXJpTagType type = Tag->JPTagType();
    const bool addName = Tag->SerializeAddColName();
    const QString separator = Tag->SerializeNameSeparator();
    // Each call sets the tag anew, so its links and event run once per member.
    auto emitMember = [&](const QString &Member, const TJsonValue &Value) {
        const QString text = Value.ValueText();
        Tag->SetValue(addName ? Member + separator + text : text);
    };
    const TJsonValue *current = &Root;
    TJsonPathParser steps(path);
    for (;;) {
        const TJsonPathParser::TToken t = steps.Next();
        if (t == TJsonPathParser::TToken::Name) {
            // A missing member ends the walk silently, without the report that a tValue tag gives.
            current = current->Find(steps.TokenName());
            if (!current)
                return;
        } else if (t == TJsonPathParser::TToken::ArrayIndex) {
            // The index must exist but does not select: with two elements, 0 and 1 give the same
            // output and 2 gives none.
            if (!current->IsArray() || steps.TokenIndex() >= current->Count())
                return;
            // every element, first to last; the walk ends after the array
            for (qsizetype e = 0; e < current->Count(); ++e) {
                const TJsonValue &element = current->At(e);
                if (!element.IsObject())
                    continue;
                for (qsizetype m = 0; m < element.Count(); ++m) {
                    if (type == TXJpTagType::tOneColSerialize) {
                        if (element.NameAt(m) == lastName)
                            emitMember(element.NameAt(m), element.At(m));
                    } else if (type == TXJpTagType::tAllColsSerialize) {
                        emitMember(element.NameAt(m), element.At(m));
                    } else {
                        DoInfo(QStringLiteral("Data Serialize Not work;"));
                    }
                }
            }
            return;
        } else {
            // A path without an array index ends here and emits nothing.
            return;
        }
    }
}

// -- script functions --------------------------------------------------------------------------

QVariant TXJsonParser::GetPathValue(const QVariant &PathName)
{
    const std::shared_ptr<const TJsonValue> document = Document();
    if (!document)
        return QString();
    const QString path = VarToStr(PathName);
    const TJsonValue *v = JsonFindPath(*document, path);
    // A JSON null is treated like a missing path, with the same report and result.
    if (!v || v->IsNull()) {
        DoError(Name() + QStringLiteral(" Path:") + DoubleQuoted(path) + QStringLiteral(" Not Found."));
        return NoPathResult();
    }
    if (v->IsArray() || v->IsObject())
        throw EConvertError(QStringLiteral("The value at path %1 is %2, not a text").arg(DoubleQuoted(path),
                                                                                       v->IsArray() ? u"an array"_qs : u"an object"_qs));
    return v->ValueText();
}

QVariant TXJsonParser::GetPathJson(const QVariant &PathName)
{
    const std::shared_ptr<const TJsonValue> document = Document();
    const TJsonValue *v = document ? JsonFindPath(*document, VarToStr(PathName)) : nullptr;
    // Unlike GetPathValue, this reports nothing, gives NoPathResult even before the first
    // document, and returns a JSON null as found.
    if (!v)
        return NoPathResult();
    return JsonToAscii(*v);
}

QVariant TXJsonParser::TestPathValue(const QVariant &PathName)
{
    const std::shared_ptr<const TJsonValue> document = Document();
    const TJsonValue *v = document ? JsonFindPath(*document, VarToStr(PathName)) : nullptr;
    // Reports and throws nothing, so a script can ask here before calling GetPathValue. Each call
    // takes the document current at that moment, so a text parsed in between can change the
    // answer.
    return v && v->IsScalar();
}

// -- run phases and design ---------------------------------------------------------------------

void TXJsonParser::IRAfterRun()
{
    SetVisible(false);
    {
        std::lock_guard lock(FQueueLock);
        // Undoes the close of an earlier run; without this Enqueue would drop each text of the
        // next run.
        FClosed = false;
    }
    const QString text = VarToStr(Value());
    // Parsed on the calling thread, past the queue, so look-ups have the default document as soon
    // as this returns.
    Parse(text);
    DoInfo(Name() + (text.isEmpty() ? QStringLiteral(" No Default Json.") : QStringLiteral(" Have Default Json.")));
}

TPelmarkTypes TXJsonParser::IDGetDesignType()
{
    TPelmarkTypes Types{TPelmarkType::dtDontRotate, TPelmarkType::dtValueIn};
    // A collapsed parser cannot be resized in the designer.
    if (IsCollapsed())
        Types.Include(TPelmarkType::dtDontResize);
    return Types;
}

void TXJsonParser::IDSetPopUp(float PosX, float PosY)
{
    ShowChildClassesPopUp(this, PosX, PosY);
}

void TXJsonParser::IDResize()
{
    SetMaxWidth(Width());
    SetMaxHeight(Height());
}

bool TXJsonParser::IDClickPropertyButton(const QString &Value)
{
    // Matches the end of the name, so one with a prefix before "Value" is accepted as well.
    if (!Value.endsWith(QStringLiteral("Value")))
        return false;
    if (TDesignerServices *Services = DesignerServices()) {
        TTextEditRequest Request;
        Request.Caption = QStringLiteral("Json Value Editor");
        Request.Text = VarToStr(this->Value());
        // No result leaves the stored text as it was. A new one is stored directly and not queued.
        if (const std::optional<QString> Text = Services->EditText(Request)) {
            std::lock_guard lock(FLock);
            FInValue = *Text;
        }
    }
    return true;
}

void TXJsonParser::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &)
{
    if (NType != TXNotificationType::ntBeforeOtherDelete || !CurrObject)
        return;
    // Separate tests, not a chain: one alarm may serve as both AlarmError and AlarmInfo, and each
    // pointer to it must go before the object does.
    if (CurrObject == AlarmError())
        SetAlarmError(nullptr);
    if (CurrObject == AlarmInfo())
        SetAlarmInfo(nullptr);
    if (CurrObject == ActiveLed())
        SetActiveLed(nullptr);
}

void TXJsonParser::IDAddOnReferangesOnObject(TFmxObject *Value)
{
    AddReferenceTreeItem(QStringLiteral("AlarmError"), AlarmError(), this, Value);
    AddReferenceTreeItem(QStringLiteral("AlarmInfo"), AlarmInfo(), this, Value);
}

void TXJsonParser::IRSetErrotAlarmIfNil(TFmxObject *Value)
{
    // An alarm already chosen is kept. The cast gives null for any other kind of object, which
    // leaves the property empty.
    if (!AlarmError())
        SetAlarmError(qobject_cast<TXAlarm *>(Value));
}

void TXJsonParser::IRSetInfoAlarmIfNil(TFmxObject *Value)
{
    if (!AlarmInfo())
        SetAlarmInfo(qobject_cast<TXAlarm *>(Value));
}

TXJPTag *TXJsonParser::NewTag(TComponent *TagOwner)
{
    auto *Tag = new TXJPTag(TagOwner);
    // A new object does not start in the design state. Without this, SetValue would run its links
    // in the designer and AfterPaint would draw no markers.
    if (IsDesigning())
        Tag->SetState(TComponentStateFlag::csDesigning);
    // The name is made unique within TagOwner, so callers must pass the tag's real owner. They
    // must also set the parent, as Feed finds tags among the parser's children.
    Tag->SetName(MakeUniqueObjectName(TagOwner, QStringLiteral("TXJPTag")));
    Tag->Position()->SetPoint(NewTagPosition());
    return Tag;
}

void TXJsonParser::AddNewTag()
{
    // The tag belongs to the parser's own owner where there is one, and is only a visual child of
    // the parser.
    TComponent *TagOwner = Owner() ? Owner() : this;
    TXJPTag *Tag = NewTag(TagOwner);
    Tag->SetParent(this);
    PostLogMessage(QStringLiteral("ROI"));
}

void TXJsonParser::RunWizard()
{
    TDesignerServices *Services = DesignerServices();
    if (!Services)
        return;
    TJsonWizardRequest Request;
    Request.Text = VarToStr(Value());
    for (TFmxObject *Child : QList<TFmxObject *>(ChildList()))
        if (auto *Tag = qobject_cast<TXJPTag *>(Child))
            Request.Tags.append({Tag->Name(), Tag->Path()});
    const std::optional<TJsonWizardResult> Result = Services->JsonWizard(Request);
    // Without a result both the text and the tags stay unchanged.
    if (!Result)
        return;
    {
        std::lock_guard lock(FLock);
        FInValue = Result->Text;
    }
    TComponent *TagOwner = Owner() ? Owner() : this;
    // Adds one tag per returned path; the tags already there are not altered or removed.
    for (const QString &Path : Result->Paths) {
        TXJPTag *Tag = NewTag(TagOwner);
        Tag->SetPath(Path);
        Tag->SetParent(this);
    }
    PostLogMessage(QStringLiteral("ROI"));
}

// ---------------------------------------------------------------------------------------------
// The JSON-path tag

TXJPTag::TXJPTag(TComponent *AOwner) : TXTagBase(AOwner), FDsignImplObject(new TDesignImplClass(this))
{
    SetSize(20, 20);
    SetTabStop(false);
    SetHitTest(true);
    FDsignImplObject->AddFastProperty(QStringLiteral("Value"));
    FDsignImplObject->SetInvisiblePeProperty(QStringLiteral("Value"));
    FDsignImplObject->IRSetIcon(this);
    // Applies the default type, tValue, at once; otherwise the properties of the other types would
    // stay listed until the type is changed.
    ShowTypeProperties();
    FDsignImplObject->IDClearNeedRebuildProperty();
}

TXJPTag::~TXJPTag()
{
    delete FDsignImplObject;
}

void TXJPTag::SetQuery(TXDbComunicator *Value)
{
    // A plain pointer without ownership; IDDoNotification clears it before the object is deleted.
    FQuery = Value;
}

QVariant TXJPTag::Value() const
{
    std::lock_guard lock(FLock);
    return FValue;
}

void TXJPTag::SetValue(const QVariant &Value)
{
    {
        // Released before the links run, because they may read Value(), which takes the same
        // non-recursive lock.
        std::lock_guard lock(FLock);
        FValue = Value;
    }
    if (IsDesigning())
        return;
    // There is no comparison with the old value: a serializing tag may emit two equal members in a
    // row, and both must get through.
    FDsignImplObject->AllLinkValueRun(this);
    FOnParseValue.Fire();
}

QString TXJPTag::Path() const
{
    std::lock_guard lock(FLock);
    return FPath;
}

void TXJPTag::SetPath(const QString &Value)
{
    {
        std::lock_guard lock(FLock);
        FPath = Value;
    }
    Repaint();
}

void TXJPTag::SetJPTagType(TXJpTagType Value)
{
    // Atomic because the worker reads the type in Feed while another thread may set it.
    FType.store(Value);
    if (IsDesigning() && !IsLoading())
        ShowTypeProperties();
}

QString TXJPTag::SerializeNameSeparator() const
{
    std::lock_guard lock(FLock);
    return FSeparator;
}

void TXJPTag::SetSerializeNameSeparator(const QString &Value)
{
    std::lock_guard lock(FLock);
    FSeparator = Value.isEmpty() ? QStringLiteral(":") : Value;
}

void TXJPTag::ShowTypeProperties()
{
    // tValue shows none of the three properties, tDataSerialize only Query, and the two column
    // types only the name and separator settings.
    const TXJpTagType type = JPTagType();
    if (type == TXJpTagType::tDataSerialize)
        FDsignImplObject->SetVisiblePeProperty(QStringLiteral("Query"));
    else
        FDsignImplObject->SetInvisiblePeProperty(QStringLiteral("Query"));
    const bool serializing = type == TXJpTagType::tOneColSerialize || type == TXJpTagType::tAllColsSerialize;
    for (const QString &Name : {QStringLiteral("SerializeAddColName"), QStringLiteral("SerializeNameSeparator")}) {
        if (serializing)
            FDsignImplObject->SetVisiblePeProperty(Name);
        else
            FDsignImplObject->SetInvisiblePeProperty(Name);
    }
}

TPelmarkTypes TXJPTag::IDGetDesignType()
{
    return {TPelmarkType::dtDontResize, TPelmarkType::dtDontRotate, TPelmarkType::dtValueOut};
}

QString TXJPTag::IDGetShortInfo()
{
    return DoubleQuoted(Path());
}

void TXJPTag::IDSetPopUp(float PosX, float PosY)
{
    ShowChildClassesPopUp(this, PosX, PosY);
}

bool TXJPTag::IDClickPropertyButton(const QString &Value)
{
    if (Value != u"Query")
        return false;
    if (TDesignerServices *Services = DesignerServices()) {
        TObjectListRequest Request;
        Request.Caption = QStringLiteral(" Select: Query ");
        Request.BaseFMXObject = PickerScheme(this);
        Request.ClasesFilter = GetDescendantClassNames(&TXDbComunicator::staticMetaObject);
        Request.DefaultObjectName = FQuery ? FQuery->Name() : QString();
        // Without a scheme to search or a class to offer, the list is not opened and the present
        // Query stays.
        if (Request.BaseFMXObject && !Request.ClasesFilter.isEmpty())
            if (const std::optional<TObjectListResult> Result = Services->ObjectList(Request))
                SetQuery(qobject_cast<TXDbComunicator *>(Result->Object()));
    }
    // The button counts as handled even when nothing was picked.
    return true;
}

void TXJPTag::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &)
{
    if (NType == TXNotificationType::ntBeforeOtherDelete && CurrObject && CurrObject == FQuery)
        SetQuery(nullptr);
}

void TXJPTag::AfterPaint()
{
    // The base class paints first, so the markers end up on top.
    TXTagBase::AfterPaint();
    if (IsDesigning())
        PaintIOMarkers(TDesignImplClass::GetPointIO(this), Canvas());
}
