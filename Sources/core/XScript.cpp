#include "XScript.h"
#include "Exception.h"
#include "ProgramMode.h"
#include "Rtti.h"
#include "ScriptEngine.h"
#include "Strings.h"
#include "TextHelpers.h"
#include "XAlarm.h"
#include <QFile>
#include <QFileInfo>

const QString TXScript::DefaultCode = QStringLiteral("Begin\r\rEnd.");

namespace {

// An object reference child: it publishes the object it points to as RefObject. Found by the
// property, so the script needs no link to the reference class.
QObject *ReferencedObject(QObject *Child)
{
    const TRttiProperty Prop = GetRttiProperty(Child, QStringLiteral("RefObject"));
    if (!Prop.IsValid() || Prop.Kind() != TPropertyKind::pkReference)
        return nullptr;
    return Prop.GetValue(Child).value<QObject *>();
}

} // namespace

QString ScriptSyntaxName(TXScriptLanguage Language)
{
    switch (Language) {
    case TXScriptLanguage::clCPP: return QStringLiteral("C++Script");
    case TXScriptLanguage::clBasic: return QStringLiteral("BasicScript");
    case TXScriptLanguage::clJavaScript: return QStringLiteral("JScript");
    case TXScriptLanguage::slPascal: break;
    }
    return QStringLiteral("PascalScript");
}

TXScript::TXScript(TComponent *AOwner)
    : TXScriptBase(AOwner), FDsignImplObject(new TDesignImplClass(this)), FScript(std::make_unique<TScriptEngine>()),
      FScriptCode(DefaultCode)
{
    FScript->AddRTTI();
    SetTabStop(false);
    SetSize(240, 44);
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
    // Any run still going ends before the engine and the object go.
    FScript->Stop();
    FScript.reset();
    delete FDsignImplObject;
}

void TXScript::SetScriptCode(const QString &Value)
{
    FScriptCode = Value;
}

void TXScript::SetAlarmError(TXAlarm *Value)
{
    FAlarmError = Value;
}

void TXScript::SetAlarmInfo(TXAlarm *Value)
{
    FAlarmInfo = Value;
}

QList<QObject *> TXScript::ReferencedObjects() const
{
    QList<QObject *> Result;
    for (TFmxObject *Child : ChildList()) {
        if (QObject *Ref = ReferencedObject(Child))
            Result.append(Ref);
    }
    return Result;
}

void TXScript::Prepare()
{
    TScriptEngine &E = *FScript;
    E.Clear();
    E.SetSyntaxName(ScriptSyntaxName(FScriptLanguage));
    E.SetLines(FScriptCode);
    E.AddClass(metaObject(), QString::fromLatin1(metaObject()->className()));
    E.AddObject(Name(), this);
    for (QObject *Ref : ReferencedObjects()) {
        E.AddClass(Ref->metaObject(), QString::fromLatin1(Ref->metaObject()->className()));
        E.AddObject(Ref->objectName(), Ref);
    }
    const bool Ok = E.Compile();
    FCompileError = !Ok;
    FPrepared = true;
    if (!Ok && FIOInfo)
        ReportError(QStringLiteral(" Pos(") + E.ErrorPos() + QStringLiteral(")  ") + E.ErrorMsg());
}

void TXScript::Run()
{
    if (!FPrepared || FCompileError)
        return;
    FScript->Run();
}

void TXScript::Stop()
{
    FScript->Stop();
}

void TXScript::Load()
{
    const QString Full = ExpandProjectPath(AddTrailingBackslash(FFilePath.trimmed()) + FFileName);
    FFullFileName = Full;
    QFile File(Full);
    const bool Exists = QFileInfo(Full).isFile() && File.open(QIODevice::ReadOnly);
    if (Exists)
        FScript->SetLines(QString::fromUtf8(File.readAll()));
    if (!FIOInfo)
        return;
    if (Exists)
        ReportInfo(QStringLiteral("Load:") + Full);
    else
        ReportError(Full + QStringLiteral(" Not Exists"));
}

QVariant TXScript::GetRefProp(const QVariant &PropertyName)
{
    QObject *Ref = FDsignImplObject->IRGetReferangeObject();
    if (!Ref)
        return {};
    const QString Path = PropertyName.toString();
    const TRttiProperty Prop = ResolvePropertyPath(Ref, Path);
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
    return {TPelmarkType::dtNotParentBound, TPelmarkType::dtDontRotate};
}

QString TXScript::IDGetShortInfo()
{
    return ScriptSyntaxName(FScriptLanguage);
}

void TXScript::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter)
{
    if (!IsDesignerProgram() || !CurrObject)
        return;
    if (NType == TXNotificationType::ntBeforeOtherDelete) {
        if (CurrObject == FAlarmError)
            FAlarmError = nullptr;
        if (CurrObject == FAlarmInfo)
            FAlarmInfo = nullptr;
        return;
    }
    if (NType != TXNotificationType::ntAfterRename || !FAutoRefOjectRename)
        return;
    // Parameter is the old name. Only "Name." is a use of the object in a program: a bare name
    // or another letter case may be something else and stays.
    for (TFmxObject *Child : ChildList()) {
        if (ReferencedObject(Child) == CurrObject && !Parameter.isEmpty())
            FScriptCode.replace(Parameter + QLatin1Char('.'), CurrObject->objectName() + QLatin1Char('.'),
                                Qt::CaseSensitive);
    }
}

void TXScript::IRSetErrotAlarmIfNil(TFmxObject *Value)
{
    if (!FAlarmError)
        FAlarmError = qobject_cast<TXAlarm *>(Value);
}

void TXScript::IRSetInfoAlarmIfNil(TFmxObject *Value)
{
    if (!FAlarmInfo)
        FAlarmInfo = qobject_cast<TXAlarm *>(Value);
}

void TXScript::IRAfterRun()
{
    SetVisible(false);
    Prepare();
}

void TXScript::ReportError(const QString &Text)
{
    if (IsDesigning() || IsLoading())
        return;
    if (TXAlarm *Alarm = FAlarmError)
        Alarm->SetSystemText(Name() + QLatin1Char(':') + Text);
}

void TXScript::ReportInfo(const QString &Text)
{
    if (TXAlarm *Alarm = FAlarmInfo)
        Alarm->SetSystemText(Name() + QLatin1Char(':') + Text);
}
