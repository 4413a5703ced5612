#pragma once
// TXEditBase: what the operator's text, number and date fields share, over the edit control they
// stand on (TCustomEdit or TCustomDateEdit).
//
// The field is idle or pending: a key that changes the entry makes it pending (ShowEnter), a
// commit, a cancel or a value written from outside makes it idle again, and leaving a pending
// field commits it. The commit runs the field's value links (they read Value) and then fires
// OnChangeValue; a value written from outside never does either. A field whose entry holds no
// value (the emptied number field) cancels on commit instead. While designed, the field
// swallows every key and commits nothing. UI thread only.
//
// The class is a template over the edit so that each field keeps its edit's own behaviour; the
// published properties are declared by the fields themselves, in their own order.
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "Edit.h"
#include "XLangEvent.h"
#include "GuardedPtr.h"
#include <memory>

class TPathData;
class TShape;
class TStrokeBrush;
class TBrush;
class TXAlarm;

template <class TPlatformEdit>
class TXEditBase : public TPlatformEdit, public TDesignInterfaceForwarder
{
public:
    explicit TXEditBase(TComponent *AOwner);
    ~TXEditBase() override;

    // The value as links, tags, logic and scripts see it.
    virtual QVariant Value() = 0;
    virtual void SetValue(const QVariant &AValue) = 0;
    // The commit (Enter) and the cancel (Esc).
    void Enter();
    virtual void Cancel() = 0;

    TBrush *Fill() const { return FFill; }
    void SetFill(TBrush *Value);
    TStrokeBrush *Stroke() const { return FStroke; }
    void SetStroke(TStrokeBrush *Value);
    bool FocusEffect() const { return FFocusEffect; }
    void SetFocusEffect(bool Value);
    TXLangEvent OnChangeValue() const { return FOnChangeValue.Get(); }
    void SetOnChangeValue(const TXLangEvent &Value) { FOnChangeValue.Set(Value); }
    TXAlarm *AlarmError() const { return FAlarmError; }
    void SetAlarmError(TXAlarm *Value);
    TXLangEvent OnRangeError() const { return FOnRangeError.Get(); }
    void SetOnRangeError(const TXLangEvent &Value) { FOnRangeError.Set(Value); }

    // The operator changed the entry since the last commit, cancel or value from outside.
    bool ShowEnter() const { return FShowEnter; }
    TPathData *SelectPathData() const { return FSelectPathData; }

    void KeyDown(int &Key, QChar &KeyChar, TShiftState Shift) override;
    void DoEnter() override;
    void DoExit() override;
    TRectF PaintBoundsRect() const override;

    // IDesignInterface
    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TXClassTypes IDGetClassType() override { return {TXClassType::ctComponent}; }
    void IDDoAfterNew() override;
    // Offers an event command, a value link and a property reference as new children.
    void IDSetPopUp(float PosX, float PosY) override;
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override;
    void IDAddOnReferangesOnObject(TFmxObject *Value) override;
    void IRAfterRun() override;
    void IRSetLinkToValue(const QVariant &value) override { SetValue(value); }
    QVariant IRGetLinkToValue() override { return Value(); }

protected:
    // What a key does at run time: handed to the edit, handed to it and marking the entry
    // pending, the commit, the cancel, or nothing at all.
    enum class TKeyRoute { Pass, PassAndMark, Commit, Cancel, Swallow };
    virtual TKeyRoute KeyRoute(int Key, QChar KeyChar) const = 0;
    // An entry that holds no value at all: committing it cancels instead (no links, no event).
    virtual bool EntryHoldsNothing() const { return false; }
    // The text field lets the edit see Enter and Esc before it commits or cancels.
    bool FCommitKeysToEdit = false;

    void SetShowEnter(bool Value);
    // The scheme's error alarm at the start of a run, when the field has none.
    void TakeErrorAlarmIfNil(TFmxObject *Value);
    // Step R of a bad value: the alarm when set, else Hint (may be null); then OnRangeError.
    void Report(const QString &Message, class TBlinkHint *Hint);
    // The new-object value, set through the setter by IDDoAfterNew.
    virtual QVariant NewObjectValue() const = 0;
    void ApplyStyle() override;
    void FreeStyle() override;
    void AfterPaint() override;

    TDesignImplClass *FDsignImplObject = nullptr;

private:
    TPathData *FSelectPathData;
    std::unique_ptr<TStrokeBrush> FSelectStroke;
    TXEventField FOnChangeValue;
    TXEventField FOnRangeError;
    TGuardedPtr<TShape> FBackRect;
    TBrush *FFill;
    TStrokeBrush *FStroke;
    TXAlarm *FAlarmError = nullptr;
    bool FShowEnter = false;
    bool FFocusEffect = false;
};

extern template class TXEditBase<TCustomEdit>;
extern template class TXEditBase<TCustomDateEdit>;
