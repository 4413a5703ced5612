#pragma once
// TXPoint: the round node point of an editable path (the path creates one per node and rebuilds
// its outline when one moves). TXTest: a plain icon object that counts as a serial-kind partner.
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "PathData.h"
#include "Shapes.h"
#include "XFixedBase.h"

class TXPoint : public TShape, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(TBrush *Fill READ Fill WRITE SetFill)
    Q_PROPERTY(TStrokeBrush *Stroke READ Stroke WRITE SetStroke)
    Q_PROPERTY(double Opacity READ Opacity WRITE SetOpacity)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
public:
    explicit TXPoint(TComponent *AOwner = nullptr);
    ~TXPoint() override;

    bool UserDefined() const { return FUserDefined; }
    void SetUserDefined(bool Value) { FUserDefined = Value; }
    TPathPointKind PointKind() const { return FPointKind; }
    void SetPointKind(TPathPointKind Value) { FPointKind = Value; }

    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TPelmarkTypes IDGetDesignType() override;
    void IDDoAfterMove() override;
    void IDDoAfterNew() override;
    void IRAfterRun() override;

protected:
    void Paint() override;

private:
    TDesignImplClass *FDsignImplObject;
    TPathPointKind FPointKind = TPathPointKind::MoveTo;
    bool FUserDefined = true;
};

class TXTest : public TXFixedBase, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
    explicit TXTest(TComponent *AOwner = nullptr);
    ~TXTest() override;

    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TXClassTypes IDGetClassType() override { return {TXClassType::ctSerial}; }
    TPelmarkTypes IDGetDesignType() override { return {TPelmarkType::dtDontResize, TPelmarkType::dtDontRotate}; }
    QString IDGetShortInfo() override { return {}; }
    void IDDoAfterNew() override;
    void IRAfterRun() override { SetVisible(false); }
    void IDSetPopUp(float, float) override {}
    void IDAddOnReferangesOnObject(TFmxObject *) override {}
    void IRSetErrotAlarmIfNil(TFmxObject *) override {}
    void IRSetInfoAlarmIfNil(TFmxObject *) override {}
    void IRInitialize() override {}

private:
    TDesignImplClass *FDsignImplObject;
};
