#pragma once
// TXLangMetRef: calls a published method of an object by name (ToObject, MethodName). Its child
// brackets are the arguments, evaluated left to right before the call; a function's result
// becomes ResultValue. The method is looked up at run start, with the name's exact letter case.
//
// Threads: a method of an object that lives on the UI thread is called there through the
// dispatcher (a control may only be touched on the UI thread); the arguments are evaluated on
// the calling thread.
#include "LangBase.h"
#include <QList>
#include <QMetaMethod>
#include "GuardedPtr.h"

class TGlyphBase;
class TText;
class TXLangBracket;
class TXLangPropRef;

class TXLangMetRef : public TXLangBase
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TFmxObject *ToObject READ ToObject WRITE SetToObject)
    Q_PROPERTY(QString MethodName READ MethodName WRITE SetMethodName)
public:
    explicit TXLangMetRef(TComponent *AOwner = nullptr);
    ~TXLangMetRef() override;

    TFmxObject *ToObject() const { return FToObject; }
    void SetToObject(TFmxObject *Value);
    QString MethodName() const { return FMethodName; }
    void SetMethodName(const QString &Value);

    // Looks MethodName up (exact case) among the published methods of ToObject's class, its own
    // first; keeps the previous method when none is found.
    bool FindMethod();
    bool HasMethod() const { return FMethod.isValid(); }
    bool MethodIsFunction() const;
    int MethodParameterCount() const { return FMethod.isValid() ? FMethod.parameterCount() : 0; }
    // Calls the method with the results of the argument brackets. Raises "\"name\" Method Not
    // Defined " without an object or method, "<method> Parameters Count Different" when the
    // brackets do not match the parameters, and whatever the call raised.
    void CalcMethod();

    QString GetPrefixString() override;
    QString GetSufixString() override { return {}; }

    TPelmarkTypes IDGetDesignType() override;
    void IDAfterChangeParent() override;
    void IDDoAfterPaste() override { IDAfterChangeParent(); }
    void IDDoAfterMove() override { ChildIsChangePos(); }
    void IDDoAfterNew() override { RecalcWidthBack(); }
    void IDDRungSimpleChange() override { SetToObject(FToObject); }
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override;
    // Run start: finds the method and collects the argument brackets.
    void IRInitialize() override;
    void IRAfterRun() override;

    // The picker button: a published method of an object of the scheme (only functions inside a
    // bracket, where a value is needed); then the method is found, a Method Call rung rebuilds
    // its result reference and the argument brackets follow the parameters. Nothing without the
    // designer's services or when cancelled.
    void SelectMethod();
    // After a method was chosen: one argument bracket per parameter (extra ones from the end are
    // freed, missing ones added with a property reference each).
    void MatchParamBrackets();
    TGlyphBase *PickerButton() const { return FiconButton; }

private:
    QList<TGuardedPtr<TXLangBracket>> ParamBrackeds;
    TGuardedPtr<TXLangPropRef> FResultPropRef;
    QMetaMethod FMethod;
    TGuardedPtr<TFmxObject> FToObject;
    QString FMethodName;
    TText *FObjMethodLabel = nullptr;
    TText *FObjNameLabel = nullptr;
    TGlyphBase *FiconButton = nullptr;
};
