/*
 * Holds a program's text, compiles it in a script engine and runs it on whichever thread asks.
 * Prepare loads the engine with the text, the script itself and its referenced objects, then
 * compiles; Run only executes what the last successful preparation left. Both take the lock in the
 * shared TRunState, so they never overlap, and that state outlives the object while a run still
 * holds it. Stop, Halt, IRClose and the destructor all end a run through the engine but differ in
 * whether new runs are refused and whether anyone waits. The remaining methods serve the designer:
 * adding references, editing the text, choosing a file and following renames.
 */
#include "XScript.h"
#include "StopWaits.h"
#include "DesignerServices.h"
#include "Dispatcher.h"
#include "Exception.h"
#include "GlyphBase.h"
#include "LabelBase.h"
#include "LogChannel.h"
#include "ObjectLookup.h"
#include "ObjectNaming.h"
#include "PopUpMenuForm.h"
#include "Position.h"
#include "ProgramMode.h"
#include "Rtti.h"
#include "ScriptEngine.h"
#include "Strings.h"
#include "TextHelpers.h"
#include "XAlarm.h"
#include "XValue.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <vector>
#include "ReferenceTree.h"
#include "GuardedPtr.h"

const QString TXScript::DefaultCode = QStringLiteral("Begin\r\rEnd.");

namespace {

// An object reference child: it publishes the object it points to as RefObject. Found by the
// property, so the script needs no link to the reference class.
QObject *ReferencedObject(QObject *Child)
{
    const TRttiProperty Prop = GetRttiProperty(Child, QStringLiteral("RefObject"));
    // A child without RefObject, or with a RefObject that is not an object reference, yields null,
    // the same answer as a reference that points nowhere. Callers need only the one test.
    if (!Prop.IsValid() || Prop.Kind() != TPropertyKind::pkReference)
        return nullptr;
    return Prop.GetValue(Child).value<QObject *>();
}

// The scripts whose Run is active on this thread, innermost last: a program that starts a script
// already running below it would wait for itself.
thread_local std::vector<const TXScript *> RunningHere;

} // namespace

QString ScriptSyntaxName(TXScriptLanguage Language)
{
    // There is no default label: slPascal, and a value outside the enumeration, fall out of the
    // switch to the PascalScript return.
    switch (Language) {
    case TXScriptLanguage::clCPP: return QStringLiteral("C++Script");
    case TXScriptLanguage::clBasic: return QStringLiteral("BasicScript");
    case TXScriptLanguage::clJavaScript: return QStringLiteral("JScript");
    case TXScriptLanguage::slPascal: break;
    }
    return QStringLiteral("PascalScript");
}

TXScript::TXScript(TComponent *AOwner)
    : TXScriptBase(AOwner), FDsignImplObject(new TDesignImplClass(this)), FRun(std::make_shared<TRunState>()),
      FScriptCode(DefaultCode)
{
    // The shared state owns the engine and FScript is only a shortcut to it. Code that may outlast
    // the script object must hold a copy of FRun instead of using FScript.
    FRun->Engine = std::make_unique<TScriptEngine>();
    FScript = FRun->Engine.get();
    FScript->AddRTTI();
    SetFormatTagClassName(QStringLiteral("TXObjectRef"));
    SetTabStop(false);
    FDsignImplObject->SetMinSize({240, 44});
    if (IsDesignerProgram()) {
        FDsignImplObject->IRSetIcon(this);
        if (TStringList *Fast = FDsignImplObject->IDGetFastPropertyes()) {
            for (const char *Name : {"FileName", "Result", "Param1", "Param2", "Param3"})
                Fast->Add(QString::fromLatin1(Name));
        }
    }
}

TXScript::~TXScript()
{
    // A run still going is aborted and waited for within the close bound; one that does not end
    // (a call of the program that ignores the stop) keeps the engine it runs on, and the object
    // goes without it.
    FRun->Closing = true;
    // Closing is raised before the abort, so a caller still queued on the run lock finds it set
    // once the aborted run lets go, and leaves without starting the program.
    FScript->Abort();
    const std::shared_ptr<TRunState> Run = FRun;
    // Runs counts queued callers as well as the active one, so zero means nobody is left inside
    // Run. The condition captures the shared state, not the object, and stays valid after the
    // object is gone.
    WaitForStop(this, {[Run] { return Run->Runs.load() == 0; }, {}, {}});
    delete FDsignImplObject;
}

void TXScript::HeaderMade()
{
    // The caption is filled here because SetName skips it until the header exists; a name given
    // earlier would otherwise not show.
    CaptionLabel()->SetText(Name());
    CaptionLabel()->SetVisible(true);
    FormatButton()->SetVisible(true);
    AddTagButton()->SetVisible(true);
    AddTagButton()->SetHint(QStringLiteral(" Add Script Referange Object"));
    AddTagButton()->OnClick = [this](TControl *) { AddReference(); };
}

void TXScript::SetScriptCode(const QString &Value)
{
    FScriptCode = Value;
}

void TXScript::SetName(const QString &NewName)
{
    TXScriptBase::SetName(NewName);
    if (IsHeaderMade())
        CaptionLabel()->SetText(Name());
}

// The scheme owns the new reference while the script is its parent, which is what puts it into
// ChildList and so into ReferencedObjects. Returns null outside the designer.
TXObjectRef *TXScript::AddReference()
{
    if (!IsDesignerProgram())
        return nullptr;
    TComponent *Scheme = GetSchemeControl(this);
    auto *Ref = new TXObjectRef(Scheme);
    if (IsDesigning())
        Ref->SetState(TComponentStateFlag::csDesigning);
    Ref->SetName(MakeUniqueObjectName(Scheme, QStringLiteral("TXObjectRef")));
    // bounded(10) gives 0 to 9, so each coordinate falls between 20 and 29 and references added
    // one after another seldom cover each other exactly.
    Ref->Position()->SetPoint({double(20 + QRandomGenerator::global()->bounded(10)),
                               double(20 + QRandomGenerator::global()->bounded(10))});
    Ref->SetParent(this);
    PostLogMessage(QStringLiteral("ROI"));
    return Ref;
}

// References without a target are skipped. Two references to one object give two entries, as
// nothing here removes duplicates.
QList<QObject *> TXScript::ReferencedObjects() const
{
    QList<QObject *> Result;
    for (TFmxObject *Child : ChildList()) {
        if (QObject *Ref = ReferencedObject(Child))
            Result.append(Ref);
    }
    return Result;
}

// The lock is deferred so that each kind of thread can take it in its own way. On the UI thread
// the wait condition is itself the attempt to lock: when it succeeds, the guard already owns the
// mutex.
TXScript::TRunGuard::TRunGuard(TRunState &State) : FLock(State.Lock, std::defer_lock)
{
    // The UI thread serves the synchronous calls of the run it waits for: that run may be waiting
    // for the UI thread itself (a property of a gauge, a timer's Start).
    if (TDispatcher::HasUIThread() && TDispatcher::IsUIThread())
        TDispatcher::WaitServing(TDispatcher::TWaitWake::Notified, [this] { return FLock.try_lock(); });
    else
        FLock.lock();
}

TXScript::TRunGuard::~TRunGuard()
{
    // Unlocking must come before the notification: a UI thread woken earlier would try the lock,
    // find it still held and go back to waiting.
    FLock.unlock();
    TDispatcher::NotifyWaiters();
}

// Rebuilds the engine's whole content under the run lock, so a run in progress finishes first and
// none can start on a half-filled engine.
void TXScript::Prepare()
{
    TRunGuard Guard(*FRun);
    // Lifts the refusal left by Halt or a close; without this the script would ignore each later
    // Run.
    FRun->Closing = false;
    TScriptEngine &E = *FScript;
    E.Clear();
    E.SetSyntaxName(ScriptSyntaxName(FScriptLanguage));
    E.SetLines(FScriptCode);
    // The objects' classes are made known; those the binding modules registered are already.
    auto Know = [&E](const QMetaObject *Class) {
        // The class name is looked up first, so a class that is already known keeps its entry and
        // the methods bound to it.
        const QString ClassName = QString::fromLatin1(Class->className());
        if (!E.FindClass(ClassName))
            E.AddClass(Class, ClassName);
    };
    Know(metaObject());
    // The script goes in ahead of its references, so the program can reach its Param1 or Result
    // through the script's own name.
    E.AddObject(Name(), this);
    for (QObject *Ref : ReferencedObjects()) {
        Know(Ref->metaObject());
        E.AddObject(Ref->objectName(), Ref);
    }
    const bool Ok = E.Compile();
    FCompileError = !Ok;
    // Set even when compiling failed: it records only that a preparation took place, and Run tests
    // FCompileError beside it.
    FPrepared = true;
    if (!Ok && FIOInfo)
        DoError(QStringLiteral(" Pos(") + E.ErrorPos() + QStringLiteral(")  ") + E.ErrorMsg());
}

void TXScript::Run()
{
    if (!FPrepared || FCompileError)
        return;
    // The run lock is not recursive, so a nested start would block for good. If A runs B and B
    // runs A, the list holds A and B when A is asked for again; A is found and the call raises.
    if (std::find(RunningHere.begin(), RunningHere.end(), this) != RunningHere.end())
        throw Exception(Name() + QStringLiteral(": a script cannot run itself"));
    // From here on the run uses only its state: the object may go while it runs.
    const std::shared_ptr<TRunState> State = FRun;
    // An early way out that avoids queueing. The same test is repeated under the lock, because a
    // close or Halt may come while this caller waits.
    if (State->Closing)
        return;
    RunningHere.push_back(this);
    // Counted before the lock is taken, so that a close also waits for callers still in the queue.
    ++State->Runs;
    // Declared before the guard and therefore destroyed after it: the lock is already free when
    // Runs drops, and whoever waits for zero finds no run holding it. Being a destructor, it also
    // runs when the program raises. Nested runs unwind innermost first, so pop_back removes this
    // script's own entry.
    struct TLeave
    {
        TRunState &State;
        ~TLeave()
        {
            RunningHere.pop_back();
            --State.Runs;
            TDispatcher::NotifyWaiters();
        }
    } Leave{*State};
    TRunGuard Guard(*State);
    if (State->Closing)
        return;
    // Declared after the guard, so the thread id is cleared while the lock is still held;
    // otherwise it could wipe the id just written by the next run.
    struct TOnThisThread
    {
        std::atomic<std::thread::id> &Thread;
        ~TOnThisThread() { Thread = std::thread::id(); }
    } OnThisThread{State->Thread};
    State->Thread = std::this_thread::get_id();
    State->Engine->Run();
}

// Leaves Closing alone, so unlike Halt it does not turn away callers queued on the lock or later
// ones.
void TXScript::Stop()
{
    FScript->Stop();
}

void TXScript::Halt()
{
    // Set before the stop, so that callers waiting behind the stopped run are refused as soon as
    // they get the lock.
    FRun->Closing = true;
    FScript->Stop();
}

void TXScript::IRClose()
{
    const std::shared_ptr<TRunState> State = FRun;
    // An idle script returns before Closing is touched, so a close that finds nothing to stop does
    // not block later runs.
    if (State->Runs.load() == 0)
        return;
    // The script that closes its scheme, and one waiting for the synchronous call this close
    // runs in, cannot end before the close returns: they are told to stop (the latter) and go on.
    if (std::find(RunningHere.begin(), RunningHere.end(), this) != RunningHere.end())
        return;
    State->Closing = true;
    FScript->Stop();
    if (RunsOnClosingThread(State->Thread.load()))
        return;
    // The callbacks hold the state, not the object. The first tells when all runs have left, the
    // second goes from Stop to the stronger Abort, and the third lets new runs in again.
    AwaitStop(this, {[State] { return State->Runs.load() == 0; }, [State] { State->Engine->Abort(); },
                     [State] { State->Closing = false; }});
}

void TXScript::Load()
{
    // Folder and name are joined before the project path is expanded: "Scripts" and "a.scr" become
    // "Scripts\a.scr". FFullFileName takes the result whether or not the file is found.
    const QString Full = ExpandProjectPath(AddTrailingBackslash(FFilePath.trimmed()) + FFileName);
    FFullFileName = Full;
    QFile File(Full);
    const bool Exists = QFileInfo(Full).isFile() && File.open(QIODevice::ReadOnly);
    // Only the engine's lines change. FScriptCode keeps its text, and the next Prepare loads the
    // engine from that again.
    if (Exists)
        FScript->SetLines(QString::fromUtf8(File.readAll()));
    if (!FIOInfo)
        return;
    if (Exists)
        DoInfo(QStringLiteral("Load:") + Full);
    else
        DoError(Full + QStringLiteral(" Not Exists"));
}

QVariant TXScript::GetRefProp(const QVariant &PropertyName)
{
    QObject *Ref = FDsignImplObject->IRGetReferangeObject();
    if (!Ref)
        return {};
    const QString Path = PropertyName.toString();
    const TRttiProperty Prop = ResolvePropertyPath(Ref, Path);
    // An invalid property fails this test and goes on to GetPropValue, which is where an unknown
    // name raises.
    if (Prop.IsValid() && (Prop.Kind() == TPropertyKind::pkEnumeration || Prop.Kind() == TPropertyKind::pkSet))
        return GetEnumOrSetText(Ref, Path);
    return GetPropValue(Ref, Path);
}

void TXScript::SetRefProp(const QVariant &PropertyName, const QVariant &Value)
{
    if (QObject *Ref = FDsignImplObject->IRGetReferangeObject())
        SetPropValue(Ref, PropertyName.toString(), Value);
}

QString TXScript::GetComName()
{
    return FDsignImplObject->IRGetCommandName();
}

TPelmarkTypes TXScript::IDGetDesignType()
{
    TPelmarkTypes Types{TPelmarkType::dtNotParentBound, TPelmarkType::dtDontRotate};
    if (IsCollapsed())
        Types.Include(TPelmarkType::dtDontResize);
    return Types;
}

QString TXScript::IDGetShortInfo()
{
    return ScriptSyntaxName(FScriptLanguage);
}

bool TXScript::IDClickPropertyButton(const QString &Value)
{
    // This name must match exactly, while FileName below is accepted in any letter case.
    if (Value == QLatin1String("ScriptCode"))
        return EditScriptCode();
    // FilePath is a folder: the designer's folder dialog serves it.
    if (Value.compare(QLatin1String("FileName"), Qt::CaseInsensitive) != 0)
        return TDesignInterfaceForwarder::IDClickPropertyButton(Value);
    TDesignerServices *services = DesignerServices();
    if (!services)
        return true;
    TFileDialogRequest request;
    request.Filter = QStringLiteral(" Files (*.scr)|*.scr|All files (*.*)|*.*");
    request.FileName = ExpandProjectPath(AddTrailingBackslash(FFilePath.trimmed()) + FFileName);
    if (const std::optional<QString> chosen = services->OpenFile(request)) {
        const QFileInfo file(*chosen);
        // The chosen path is split into the two properties that Load joins again. absolutePath has
        // no closing separator below a drive root, so one is added. A cancelled dialog changes
        // neither property.
        SetFilePath(ProjectRelativeFolder(QDir::toNativeSeparators(file.absolutePath()) + QDir::separator(), FFilePath));
        SetFileName(file.fileName());
    }
    return true;
}

void TXScript::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter)
{
    if (!IsDesignerProgram() || !CurrObject)
        return;
    // The notice comes before the deletion, so the alarm links are dropped while the object still
    // exists and do not dangle.
    if (NType == TXNotificationType::ntBeforeOtherDelete) {
        if (CurrObject == AlarmError())
            SetAlarmError(nullptr);
        if (CurrObject == AlarmInfo())
            SetAlarmInfo(nullptr);
        return;
    }
    if (NType != TXNotificationType::ntAfterRename || !FAutoRefOjectRename)
        return;
    // Parameter is the old name. Only "Name." is a use of the object in a program: a bare name
    // or another letter case may be something else and stays.
    for (TFmxObject *Child : ChildList()) {
        // Renaming Gauge1 to Tank turns "Gauge1.Value" into "Tank.Value" and leaves "gauge1.Value"
        // as it is. An empty old name is skipped because the pattern would then be a lone dot,
        // matching each member access in the text.
        if (ReferencedObject(Child) == CurrObject && !Parameter.isEmpty())
            FScriptCode.replace(Parameter + QLatin1Char('.'), CurrObject->objectName() + QLatin1Char('.'),
                                Qt::CaseSensitive);
    }
}

void TXScript::IDAddOnReferangesOnObject(TFmxObject *Value)
{
    AddReferenceTreeItem(QStringLiteral("AlarmError"), AlarmError(), this, Value);
    AddReferenceTreeItem(QStringLiteral("AlarmInfo"), AlarmInfo(), this, Value);
}

void TXScript::IDResize()
{
    SetMaxWidth(Width());
    SetMaxHeight(Height());
}

void TXScript::IDSetPopUp(float PosX, float PosY)
{
    ShowChildClassesPopUp(this, PosX, PosY);
}

void TXScript::IRSetErrotAlarmIfNil(TFmxObject *Value)
{
    // Only an empty link is filled, so an alarm chosen by the user stays. An object that is not a
    // TXAlarm casts to null and leaves the link empty.
    if (!AlarmError())
        SetAlarmError(qobject_cast<TXAlarm *>(Value));
}

void TXScript::IRSetInfoAlarmIfNil(TFmxObject *Value)
{
    if (!AlarmInfo())
        SetAlarmInfo(qobject_cast<TXAlarm *>(Value));
}

void TXScript::IRAfterRun()
{
    SetVisible(false);
    Prepare();
}

bool TXScript::EditScriptCode()
{
    TDesignerServices *Services = DesignerServices();
    if (!Services)
        return true;
    TFmxObject *Scheme = nullptr;
    try {
        Scheme = GetSchemeControl(this);
    } catch (const Exception &) {
        // Outside a scheme the pickers have nothing to list; the text is still editable.
    }
    TTextEditRequest Request;
    Request.Caption = QStringLiteral("Script  Editor");
    Request.Width = 850;
    Request.Height = 600;
    Request.SyntaxEnabled = false;
    // A language added to the enumeration needs a case here and in ScriptSyntaxName; without one
    // here the request keeps its default index.
    switch (FScriptLanguage) {
    case TXScriptLanguage::slPascal: Request.SyntaxIndex = 6; break;
    case TXScriptLanguage::clCPP: Request.SyntaxIndex = 4; break;
    case TXScriptLanguage::clBasic: Request.SyntaxIndex = 5; break;
    case TXScriptLanguage::clJavaScript: Request.SyntaxIndex = 3; break;
    }
    Request.Text = FScriptCode;
    if (Scheme) {
        // The pickers are called later, from the editor, so they hold a guarded pointer: if the
        // scheme is gone by then, Base is null and they return empty text.
        const TGuardedPtr<TFmxObject> Base(Scheme);
        const QString ParentName = Parent() ? Parent()->Name() : QString();
        Request.MethodText = [Services, Base, ParentName]() -> QString {
            TObjectMethodListRequest Methods;
            Methods.FuncInlude = true;
            Methods.ProcInclude = true;
            Methods.ParameterInclude = true;
            Methods.BaseFMXObject = Base;
            Methods.ExcludeNameFilter = ParentName;
            const std::optional<TMethodPick> Pick = Base ? Services->ObjectMethodList(Methods) : std::nullopt;
            return Pick && Pick->Object ? Pick->MethodBody : QString();
        };
        Request.PropertyText = [Services, Base]() -> QString {
            TObjectPropertyListRequest Properties;
            Properties.ShowAllPropertiesBox = true;
            Properties.MethodDeepLevel = 3;
            Properties.BaseFMXObject = Base;
            const std::optional<TPropertyPick> Pick = Base ? Services->ObjectPropertyList(Properties) : std::nullopt;
            if (!Pick || !Pick->Object)
                return QString();
            // Picking Value of Gauge1 inserts "Gauge1.Value " with a closing space, ready for the
            // next word.
            return Pick->Object->Name() + QLatin1Char('.') + Pick->PropertyName + QLatin1Char(' ');
        };
    }
    // A cancelled edit returns no value and keeps the old program; a text emptied on purpose is a
    // value and is stored.
    if (const std::optional<QString> Text = Services->EditText(Request))
        SetScriptCode(*Text);
    return true;
}
