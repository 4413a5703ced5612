#pragma once
// TDesignImplClass: the default answer to IDesignInterface, and the design data of one object
// (quick and hidden inspector properties, the minimum size, the design-time icon, the link list).
//
// Every design object creates one in its constructor, with itself as owner, keeps it in
// FDsignImplObject, answers IDGetDesignImplementObject with it, hands the rest of the interface
// to it (TDesignInterfaceForwarder) and frees it in its destructor. It is never shared and never
// outlives its owner.
//
// Links: a value source (a tag, a timer, an operator control) calls AllLinkValueRun with itself
// after its value changed; the link objects it collected with AddAllLinkToValue then run on the
// UI thread. A link list holds each link once and holds it weakly (TXLinkList), so preparing the
// same objects again never doubles a link and a link destroyed meanwhile is skipped.
#include "DesignInterface.h"
#include "LinkList.h"
#include "UiTypes.h"
#include <QImage>
#include "GuardedPtr.h"
#include <QSizeF>
#include <functional>
#include <memory>

class TControl;

class TDesignImplClass : public IDesignInterface
{
public:
    // Raises Exception " DesigImplementClass No Owner" when AOwner is null.
    explicit TDesignImplClass(TFmxObject *AOwner);
    ~TDesignImplClass() override;
    TDesignImplClass(const TDesignImplClass &) = delete;
    TDesignImplClass &operator=(const TDesignImplClass &) = delete;

    // The defaults of IDesignInterface.
    void IDAfterChildExclude() override {}
    void IDAfterChangeParent() override {}
    bool IDClickPropertyButton(const QString &Value) override;
    // The two lists are made when first asked for; until then the names given to AddFastProperty
    // and SetInvisiblePeProperty wait in plain lists (most objects never meet an inspector).
    TStringList *IDGetFastPropertyes() override;
    TStringList *IDGetInvisiblePePropertyes() override;
    TXClassTypes IDGetClassType() override { return {TXClassType::ctComponent}; }
    TPelmarkTypes IDGetDesignType() override { return {}; }
    int IDGetMaxCountInParent() override { return 0; }
    QPointF IDGetContentTop() override { return {}; }
    void IDSetPosition(float &X, float &Y, float &Z) override {}
    // Raises a proposed size to the minimum size.
    void IDCheckSize(float &setWidth, float &setHeight) override;
    void IDCreateLink(TFmxObject *Value) override {}
    QString IDGetShortInfo() override { return {}; }
    void IDSetPopUp(float PosX, float PosY) override {}
    void IDDoPropertyInspectorChangeProperty(const QString &FullPropertyName) override {}
    void IDDoAfterMove() override {}
    void IDDoAfterChildMove() override {}
    void IDDoAfterPaste() override {}
    void IDDRungSimpleChange() override {}
    void IDDoChildAftereDelete() override {}
    void IDDoAfterNew() override {}
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override {}
    void IDResize() override {}
    void IDDoAfterSelect() override {}
    void IDDoBeforeSelect() override {}
    void IDAddOnReferangesOnObject(TFmxObject *Value) override {}
    TDesignImplClass *IDGetDesignImplementObject() override { return nullptr; }
    bool IDGetNeedRebuildProperty() override { return FNeedRebuildProprety; }
    void IDClearNeedRebuildProperty() override { FNeedRebuildProprety = false; }
    // Replaces the icon by a new 16 x 16 image at (2, 2) inside Value showing the picture of
    // Value's class (see SetDesignIconProvider), and makes Value the owner.
    TImage *IRSetIcon(TFmxObject *Value) override;
    // The icon IRSetIcon(Value) would place, deferred as one of Value's parts: made when Value
    // is first shown or when IRGetIcon asks for it. Value becomes the owner at once.
    void DeferIcon(TControl *Value);
    TImage *IRGetIcon() override;
    void IRSetLinkToObject(TFmxObject *Value) override {}
    void IRSetReciveCount(int value) override {}
    void IRSetErrotAlarmIfNil(TFmxObject *Value) override {}
    void IRSetInfoAlarmIfNil(TFmxObject *Value) override {}
    void IRSetReferangeObject(TFmxObject *Value) override;
    TFmxObject *IRGetReferangeObject() override;
    void IRSetCommandObject(TFmxObject *Value) override;
    // The command object's Name; empty when there is none.
    QString IRGetCommandName() override;
    // Raises the owner's size to the minimum size.
    void IRCheckSize() override;
    void IRInitialize() override {}
    void IRAfterRun() override {}
    void IRAfterConnect() override {}
    void IRConnect() override {}
    void IRClose() override {}
    void IRRunLinkToValue(TFmxObject *Value) override {}
    void IRSetLinkToValue(const QVariant &value) override {}
    QVariant IRGetLinkToValue() override { return {}; }

    // Hides PropertyName in the inspector (once) / shows it again; either raises the need-rebuild
    // flag only when the list changed.
    void SetInvisiblePeProperty(const QString &PropertyName);
    void SetVisiblePeProperty(const QString &PropertyName);
    // Appends PropertyName to the quick properties, as IDGetFastPropertyes()->Add would.
    void AddFastProperty(const QString &PropertyName);
    // Which link points Value shows at design time: PoIO for an object without the design
    // interface or with both dtValueIn and dtValueOut, PoI, PoO, or PoN.
    static TXPointIO GetPointIO(const QObject *Value);
    // Design-time dragging: while MouseIsDown and the left button is held, moves Sender by the
    // distance from MouseDownPos.
    void NewMousePosition(float X, float Y, TShiftState Shift, TControl *Sender);
    // Runs IRRunLinkToValue(Value) of every living link, in join order, on the UI thread; from a
    // worker thread it returns when they have run (an exception of a link reaches the caller;
    // once shutdown has begun the worker gets EThreadStopping).
    void AllLinkValueRun(TFmxObject *Value);
    // Joins the link children of Value: the link providers (dtLinkProvider) among the children of
    // the parent of Value's design child, each once.
    void AddAllLinkToValue(TControl *Value);

    QPointF MouseDownPos() const { return FMouseDownPos; }
    void SetMouseDownPos(const QPointF &Value) { FMouseDownPos = Value; }
    bool MouseIsDown() const { return FMouseIsDown; }
    void SetMouseIsDown(bool Value) { FMouseIsDown = Value; }
    TXLinkList &LinkToValueObjects() { return FLinkToValueObjects; }
    // -1 on a side: no minimum there.
    QSizeF MinSize() const { return FMinSize; }
    void SetMinSize(const QSizeF &Value) { FMinSize = Value; }
    TFmxObject *Owner() const { return FOwner; }
    IDesignInterface *OwnerInterface() const { return IOwner; }

private:
    QPointF FMouseDownPos;
    bool FMouseIsDown = false;
    bool FNeedRebuildProprety = false;
    TGuardedPtr<TFmxObject> FReferangeObject;
    TGuardedPtr<TFmxObject> FCommandObject;
    TFmxObject *FOwner = nullptr;
    IDesignInterface *IOwner = nullptr;
    TGuardedPtr<TImage> Ficon;
    bool FIconPending = true;
    // The control whose deferred icon is not made yet.
    TControl *FIconDeferredOn = nullptr;
    std::unique_ptr<TStringList> FInvisiblePePropertyes;
    std::unique_ptr<TStringList> FFastPropertyes;
    QStringList FInvisibleWaiting;
    QStringList FFastWaiting;
    TXLinkList FLinkToValueObjects;
    QSizeF FMinSize{-1, -1};
};

// The picture of a class's design-time icon (the shared image list installs it); without one,
// or for a class it does not know, icons stay empty.
void SetDesignIconProvider(std::function<QImage(const QString &ClassName)> Provider);
