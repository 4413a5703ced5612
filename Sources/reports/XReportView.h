#pragma once
// TXReportView: a rectangle of the scene in which a report lays out its preview pages (in a scroll
// box of its own). Only pages go into it, and only into its scroll box; other design objects are
// refused. At run time it can be dragged like other movable objects.
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "Shapes.h"
#include "GuardedPtr.h"
#include <memory>

class TScrollBox;
Q_MOC_INCLUDE("Brush.h")
Q_MOC_INCLUDE("Position.h")

class TXReportView : public TRectangle, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    Q_PROPERTY(TBounds *Margins READ Margins WRITE SetMargins)
    Q_PROPERTY(TBounds *Padding READ Padding WRITE SetPadding)
    Q_PROPERTY(UiTypes::TAlignLayout Align READ Align WRITE SetAlign)
    Q_PROPERTY(double Opacity READ Opacity WRITE SetOpacity)
    Q_PROPERTY(TBrush *Fill READ Fill WRITE SetFill)
    Q_PROPERTY(TStrokeBrush *Stroke READ Stroke WRITE SetStroke)
    Q_PROPERTY(TControlSize *Size READ Size WRITE SetSize)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(bool Locked READ Locked WRITE SetLocked)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
public:
    explicit TXReportView(TComponent *AOwner = nullptr);
    ~TXReportView() override;

    TScrollBox *WorkScrollBox() const;
    // Frees the pages in the scroll box, the last first.
    void Clear();
    // The pages in the scroll box, in order.
    QList<TControl *> Pages() const;

    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject.get(); }
    TXClassTypes IDGetClassType() override { return {TXClassType::ctComponent}; }
    TPelmarkTypes IDGetDesignType() override { return {TPelmarkType::dtNotParentBound, TPelmarkType::dtDontRotate}; }
    void IDDoAfterNew() override;
    void IRAfterRun() override;

    void MouseDown(TMouseButton Button, TShiftState Shift, double X, double Y) override;
    void MouseMove(TShiftState Shift, double X, double Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, double X, double Y) override;

protected:
    void DoAddObject(TFmxObject *AObject) override;

private:
    TGuardedPtr<TScrollBox> FWorkScrollBox;
    std::unique_ptr<TDesignImplClass> FDsignImplObject;
};
