#pragma once
// IDesignInterface: what every object that can be placed in a scheme answers. The designer asks
// it how an object may be edited and tells it what happened to it (operations named ID...); the
// run time drives the phases of a run and moves values along links through it (IR...).
//
// How an object answers it: the class inherits IDesignInterface (usually through
// TDesignInterfaceForwarder, which hands every operation to the object's TDesignImplClass) and
// lists it with Q_INTERFACES, so that any QObject can be asked with qobject_cast:
//
//     class TXTimer : public TXFixedBase, public TDesignInterfaceForwarder
//     {
//         Q_OBJECT
//         Q_INTERFACES(IDesignInterface)
//     public:
//         TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
//         TPelmarkTypes IDGetDesignType() override { return {TPelmarkType::dtValueIn}; }
//         ...
//     };
//
//     if (IDesignInterface *d = GetDesignInterface(obj)) d->IRInitialize();
//
// The interface carries no ownership: the component owner tree decides when a design object
// goes, and holding an IDesignInterface pointer keeps nothing alive. Loops over objects skip
// every object that does not answer it.
//
// The declaration order of the 48 operations is binding (implementations are laid out by it).
#include "DesignTypes.h"
#include <QObject>
#include <QPointF>
#include <QString>
#include <QVariant>
#include <QtPlugin>

class TFmxObject;
class TImage;
class TStringList;
class TDesignImplClass;

class IDesignInterface
{
public:
    virtual ~IDesignInterface() = default;

    virtual void IDAfterChildExclude() = 0;
    virtual void IDAfterChangeParent() = 0;
    // Value is the name of a property whose extra inspector button was pressed; true = handled.
    virtual bool IDClickPropertyButton(const QString &Value) = 0;
    virtual TStringList *IDGetFastPropertyes() = 0;
    virtual TStringList *IDGetInvisiblePePropertyes() = 0;
    virtual TXClassTypes IDGetClassType() = 0;
    virtual TPelmarkTypes IDGetDesignType() = 0;
    // 0: no limit.
    virtual int IDGetMaxCountInParent() = 0;
    virtual QPointF IDGetContentTop() = 0;
    // The placement point; the object may change it before it is applied.
    virtual void IDSetPosition(float &X, float &Y, float &Z) = 0;
    // A proposed size during a design-time resize; the object may raise it.
    virtual void IDCheckSize(float &setWidth, float &setHeight) = 0;
    virtual void IDCreateLink(TFmxObject *Value) = 0;
    virtual QString IDGetShortInfo() = 0;
    virtual void IDSetPopUp(float PosX, float PosY) = 0;
    virtual void IDDoPropertyInspectorChangeProperty(const QString &FullPropertyName) = 0;
    virtual void IDDoAfterMove() = 0;
    virtual void IDDoAfterChildMove() = 0;
    virtual void IDDoAfterPaste() = 0;
    virtual void IDDRungSimpleChange() = 0;
    virtual void IDDoChildAftereDelete() = 0;
    virtual void IDDoAfterNew() = 0;
    virtual void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) = 0;
    virtual void IDResize() = 0;
    virtual void IDDoAfterSelect() = 0;
    virtual void IDDoBeforeSelect() = 0;
    virtual void IDAddOnReferangesOnObject(TFmxObject *Value) = 0;
    virtual TDesignImplClass *IDGetDesignImplementObject() = 0;
    virtual bool IDGetNeedRebuildProperty() = 0;
    virtual void IDClearNeedRebuildProperty() = 0;
    virtual TImage *IRSetIcon(TFmxObject *Value) = 0;
    virtual TImage *IRGetIcon() = 0;
    virtual void IRSetLinkToObject(TFmxObject *Value) = 0;
    virtual void IRSetReciveCount(int value) = 0;
    virtual void IRSetErrotAlarmIfNil(TFmxObject *Value) = 0;
    virtual void IRSetInfoAlarmIfNil(TFmxObject *Value) = 0;
    virtual void IRSetReferangeObject(TFmxObject *Value) = 0;
    virtual TFmxObject *IRGetReferangeObject() = 0;
    virtual void IRSetCommandObject(TFmxObject *Value) = 0;
    virtual QString IRGetCommandName() = 0;
    virtual void IRCheckSize() = 0;
    // Run phases: IRInitialize and IRAfterRun on the UI thread, IRConnect and IRAfterConnect on
    // a pool worker, IRClose when the run stops (it may come twice and must be safe to repeat).
    virtual void IRInitialize() = 0;
    virtual void IRAfterRun() = 0;
    virtual void IRAfterConnect() = 0;
    virtual void IRConnect() = 0;
    virtual void IRClose() = 0;
    // On a link object: the link value of Value changed; pass it on.
    virtual void IRRunLinkToValue(TFmxObject *Value) = 0;
    virtual void IRSetLinkToValue(const QVariant &value) = 0;
    virtual QVariant IRGetLinkToValue() = 0;
};

#define IDesignInterface_iid "{420D3E91-4433-4CBE-9767-0B494DF08354}"
Q_DECLARE_INTERFACE(IDesignInterface, IDesignInterface_iid)

// The report flags: how the output walks treat an object. An object without rfContainer is drawn
// (a cell, a barcode); a container's children are walked instead; rfAdvanceY moves the write
// position down by the object's height once its children are done (a band's content area).
enum TXReportFlag : quint8 { rfAdvanceY = 2, rfContainer = 4 };

// Answered by the report objects: pages, bands, groups and content areas answer flags, cells and
// barcodes none.
class IReportInterface
{
public:
    virtual ~IReportInterface() = default;
    // A set of TXReportFlag bits.
    virtual quint8 GetReportFlags() = 0;
    virtual void PrepareToPreview() = 0;
};

#define IReportInterface_iid "{420D3E91-4433-4CBA-9767-0B494DF08354}"
Q_DECLARE_INTERFACE(IReportInterface, IReportInterface_iid)

// The design interface of Obj; nullptr when Obj is null or does not answer it.
IDesignInterface *GetDesignInterface(const QObject *Obj);
IReportInterface *GetReportInterface(const QObject *Obj);
// Obj is not null and answers IDesignInterface.
bool HasDesignInterface(const QObject *Obj);
// The design flags of Obj, empty when it answers no design interface.
TPelmarkTypes DesignTypesOf(const QObject *Obj);
TXClassTypes ClassTypesOf(const QObject *Obj);
// Obj is the design root of a project (the scheme): it answers the interface with ctDesign.
bool IsSchemeObject(const QObject *Obj);

// Answers IDesignInterface by handing every operation to the object's TDesignImplClass (as
// IDGetDesignImplementObject returns it); an object without one gets the defaults. Design classes
// derive from it and override only what they answer themselves.
class TDesignInterfaceForwarder : public IDesignInterface
{
public:
    void IDAfterChildExclude() override;
    void IDAfterChangeParent() override;
    bool IDClickPropertyButton(const QString &Value) override;
    TStringList *IDGetFastPropertyes() override;
    TStringList *IDGetInvisiblePePropertyes() override;
    TXClassTypes IDGetClassType() override;
    TPelmarkTypes IDGetDesignType() override;
    int IDGetMaxCountInParent() override;
    QPointF IDGetContentTop() override;
    void IDSetPosition(float &X, float &Y, float &Z) override;
    void IDCheckSize(float &setWidth, float &setHeight) override;
    void IDCreateLink(TFmxObject *Value) override;
    QString IDGetShortInfo() override;
    void IDSetPopUp(float PosX, float PosY) override;
    void IDDoPropertyInspectorChangeProperty(const QString &FullPropertyName) override;
    void IDDoAfterMove() override;
    void IDDoAfterChildMove() override;
    void IDDoAfterPaste() override;
    void IDDRungSimpleChange() override;
    void IDDoChildAftereDelete() override;
    void IDDoAfterNew() override;
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override;
    void IDResize() override;
    void IDDoAfterSelect() override;
    void IDDoBeforeSelect() override;
    void IDAddOnReferangesOnObject(TFmxObject *Value) override;
    TDesignImplClass *IDGetDesignImplementObject() override { return nullptr; }
    bool IDGetNeedRebuildProperty() override;
    void IDClearNeedRebuildProperty() override;
    TImage *IRSetIcon(TFmxObject *Value) override;
    TImage *IRGetIcon() override;
    void IRSetLinkToObject(TFmxObject *Value) override;
    void IRSetReciveCount(int value) override;
    void IRSetErrotAlarmIfNil(TFmxObject *Value) override;
    void IRSetInfoAlarmIfNil(TFmxObject *Value) override;
    void IRSetReferangeObject(TFmxObject *Value) override;
    TFmxObject *IRGetReferangeObject() override;
    void IRSetCommandObject(TFmxObject *Value) override;
    QString IRGetCommandName() override;
    void IRCheckSize() override;
    void IRInitialize() override;
    void IRAfterRun() override;
    void IRAfterConnect() override;
    void IRConnect() override;
    void IRClose() override;
    void IRRunLinkToValue(TFmxObject *Value) override;
    void IRSetLinkToValue(const QVariant &value) override;
    QVariant IRGetLinkToValue() override;
};
