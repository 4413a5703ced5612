#pragma once
// References of the rung language. A property reference names one property of one object
// (ToObject, PropertyName): the operand that reads a value and the target that receives a rung's
// result. The name "Value" (any case) is the object's link value, read and written through its
// design interface. An object reference names a sub-object by a dotted path.
//
// Threads: reads happen on the evaluating thread, except that an object living on the UI thread
// is read there through the dispatcher; writes always run on the UI thread, and the writer waits.
#include "LangBase.h"
#include "ObservedProperty.h"
#include "Rtti.h"
#include <QPointer>
#include "GuardedPtr.h"
#include <QStringList>
#include <functional>

class TGlyphBase;
class TText;

class TXLangPropRef : public TXLangBase, public IXObservedProperty
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface IXObservedProperty)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TFmxObject *ToObject READ ToObject WRITE SetToObject)
    Q_PROPERTY(QString PropertyName READ PropertyName WRITE SetPropertyName)
    Q_PROPERTY(TXPropObserver PropObserver READ PropObserver WRITE SetPropObserver)
public:
    enum class TXPropObserver { oNoObserve, oObserve };
    Q_ENUM(TXPropObserver)

    explicit TXLangPropRef(TComponent *AOwner = nullptr);
    ~TXLangPropRef() override;

    TFmxObject *ToObject() const { return FToObject; }
    void SetToObject(TFmxObject *Value);
    QString PropertyName() const { return FPropertyName; }
    void SetPropertyName(const QString &Value);
    TXPropObserver PropObserver() const { return FPropObserver; }
    void SetPropObserver(TXPropObserver Value);

    // The value; the empty string when the reference does not resolve.
    QVariant GetValue() override;
    // Writes on the UI thread and returns when it is done; raises what the write raised.
    void SetValue(const QVariant &Value) override;
    // Whether the text of the value changed since the last call (the first call says yes).
    bool CheckChange() override;
    // The extended link this reference starts when it is observed.
    void SetParentLangLinkEx(TFmxObject *Value);
    TFmxObject *ParentLangLinkEx() const { return FParentLangLinkEx; }
    TFmxObject *ObservedLinkBlock() override { return FParentLangLinkEx; }
    QString GetPrefixString() override;
    void UpdateObjectLabel();
    void UpdatePropertyLabel();
    // The picker button: inside a value link the objects the link may reach, elsewhere a
    // property of an object of the scheme (a writable one unless the reference is an operand in
    // a bracket). Nothing without the designer's services.
    void SelectProperty();

    TPelmarkTypes IDGetDesignType() override;
    QString IDGetShortInfo() override;
    void IDAfterChangeParent() override;
    void IDDoAfterPaste() override { IDAfterChangeParent(); }
    void IDDoAfterMove() override { ChildIsChangePos(); }
    void IDDoAfterNew() override { RecalcWidthBack(); }
    void IDDRungSimpleChange() override { UpdateObjectLabel(); }
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override;
    void IDDoBeforeSelect() override;
    // Run start: resolves the property path once.
    void IRInitialize() override;
    void IRAfterRun() override;

    TText *ObjNameLabel() const { return FObjNameLabel; }
    TGlyphBase *PickerButton() const { return FiconButton; }
    TText *ObjPropertyLabel() const { return FObjPropertyLabel; }

protected:
    void AfterPaint() override;

private:
    QString FOldValue;
    bool FPropertyNameIsValue = false;
    QPointer<QObject> FFindObject;
    TRttiProperty FFindProp;
    TGuardedPtr<TFmxObject> FToObject;
    IDesignInterface *IToObject = nullptr;
    TGuardedPtr<TFmxObject> FParentLangLinkEx;
    QString FPropertyName;
    TText *FObjPropertyLabel = nullptr;
    TText *FObjNameLabel = nullptr;
    TGlyphBase *FiconButton = nullptr;
    bool FOnlyValue = false;
    TXPropObserver FPropObserver = TXPropObserver::oNoObserve;
};

class TXLangObjRef : public TXLangBase
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TFmxObject *ToObject READ ToObject WRITE SetToObject)
    Q_PROPERTY(QString PropertyName READ PropertyName WRITE SetPropertyName)
public:
    explicit TXLangObjRef(TComponent *AOwner = nullptr);
    ~TXLangObjRef() override;

    TFmxObject *ToObject() const { return FToObject; }
    void SetToObject(TFmxObject *Value);
    QString PropertyName() const { return FPropertyName; }
    void SetPropertyName(const QString &Value);

    // The sub-object found at run start.
    QObject *GetFindObject() const { return FFindObject; }
    void FindSubObject();
    // The picker button: a picture, brush or stroke held by an object of the scheme.
    void SelectSubObject();
    void SetParentLangLinkEx(TFmxObject *Value) { FParentLangLinkEx = Value; }
    QString GetPrefixString() override;

    TPelmarkTypes IDGetDesignType() override;
    QString IDGetShortInfo() override;
    void IDAfterChangeParent() override;
    void IDDoAfterPaste() override { IDAfterChangeParent(); }
    void IDDoAfterMove() override { ChildIsChangePos(); }
    void IDDoAfterNew() override { RecalcWidthBack(); }
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override;
    void IRInitialize() override { FindSubObject(); }
    void IRAfterRun() override;
    TGlyphBase *PickerButton() const { return FiconButton; }

private:
    QPointer<QObject> FFindObject;
    TGuardedPtr<TFmxObject> FToObject;
    TGuardedPtr<TFmxObject> FParentLangLinkEx;
    QString FPropertyName;
    TText *FObjPropertyLabel = nullptr;
    TText *FObjNameLabel = nullptr;
    TGlyphBase *FiconButton = nullptr;
};

// The two labels every reference shows: the object's name (black) and the member (green).
TText *CreateReferenceLabel(TXLangBase *Reference, TAlphaColor Color, double X);
// The picker button at a reference's left, in the designer only (null in the runner): the picture
// of the reference's class, HintLines as its hint, Click on a click; it stops taking clicks when
// a run starts (StopReferenceButton).
TGlyphBase *CreateReferenceButton(TXLangBase *Reference, const QStringList &HintLines, std::function<void()> Click);
void StopReferenceButton(TGlyphBase *Button);
