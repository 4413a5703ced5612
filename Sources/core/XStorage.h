#pragma once
// Storage boxes: a collapsible box in which the engineer keeps design objects that need no place
// of their own on the operator's screen (scripts, timers, logic blocks, value links). The objects
// dropped into a box live in its inner scroll box (the work box), so a full box scrolls. At run
// time a box is hidden unless RunVisible is set, and an operator can drag a visible one.
//
// TXBaseStorageContiner is the box with its header (toggle-size button and caption) and the
// collapse/expand behaviour, including the move out of the home parent onto the scheme while
// expanded. TStorageScrollBox is the work box; TXStorage the design object on the palette.
// UI thread only.
#include "DesignImplClass.h"
#include "ScrollBox.h"
#include "ContainerParts.h"
#include "Shapes.h"

class TLabelBase;
class TPosition;

class TStorageScrollBox : public TScrollBox
{
    Q_OBJECT
public:
    explicit TStorageScrollBox(TComponent *AOwner = nullptr);
};

class TXBaseStorageContiner : public TRectangle
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(bool RunVisible READ RunVisible WRITE SetRunVisible)
    Q_PROPERTY(bool OpenInScheme READ OpenInScheme WRITE SetOpenInScheme)
    Q_PROPERTY(TFmxObject *HomeParent READ HomeParent WRITE SetHomeParent)
    Q_PROPERTY(TPosition *HomePosition READ HomePosition WRITE SetHomePosition)
    Q_PROPERTY(TPosition *SchemePosition READ SchemePosition WRITE SetSchemePosition)
    Q_PROPERTY(double MaxWidth READ MaxWidth WRITE SetMaxWidth)
    Q_PROPERTY(double MaxHeight READ MaxHeight WRITE SetMaxHeight)
public:
    static constexpr double HeaderHeight = 22;

    explicit TXBaseStorageContiner(TComponent *AOwner = nullptr);
    ~TXBaseStorageContiner() override;

    QString Text() const { return FText; }
    void SetText(const QString &Value);
    bool RunVisible() const { return FRunVisible; }
    // In the designer, the boxes directly inside the work box follow.
    void SetRunVisible(bool Value);
    bool OpenInScheme() const { return FOpenInScheme; }
    // Switching it on remembers the current position as the home position.
    void SetOpenInScheme(bool Value);
    TFmxObject *HomeParent() const { return FHomeParent; }
    void SetHomeParent(TFmxObject *Value);
    TPosition *HomePosition() const { return FHomePosition; }
    void SetHomePosition(TPosition *Value);
    TPosition *SchemePosition() const { return FSchemePosition; }
    void SetSchemePosition(TPosition *Value);
    double MaxWidth() const { return FMaxWidth; }
    void SetMaxWidth(double Value);
    double MaxHeight() const { return FMaxHeight; }
    void SetMaxHeight(double Value);

    bool IsCollapsed() const;
    virtual void Collapse();
    virtual void Expand();
    Q_INVOKABLE void ToggleSize();

    // Where the design objects dropped into the box live; nullptr until one is added.
    TStorageScrollBox *WorkBox() const { return FWorkScrollBar; }
    TLabelBase *CaptionLabel() const { return FCaption; }
    THeaderButton *ResizeButton() const { return FResizeButton; }
    // The caption shows Text, or the Name while the box is designed or loading.
    void RefreshCaption();

    void Loaded() override;
    void SetName(const QString &Value) override;
    TRectF PaintBoundsRect() const override;

protected:
    void DoAddObject(TFmxObject *AObject) override;
    void DoRemoveObject(TFmxObject *AObject) override;
    void ParentChanged() override;
    void Resize() override;

private:
    QString FText;
    bool FRunVisible = false;
    bool FOpenInScheme = false;
    TFmxObject *FHomeParent = nullptr;
    TPosition *FHomePosition;
    TPosition *FSchemePosition;
    double FMaxWidth = 400;
    double FMaxHeight = 300;
    TRectangle *FButtonContent;
    THeaderButton *FResizeButton;
    TLabelBase *FCaption;
    TStorageScrollBox *FWorkScrollBar = nullptr;
};

class TXStorage : public TXBaseStorageContiner, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(bool RunVisible READ RunVisible WRITE SetRunVisible)
    Q_PROPERTY(bool OpenInScheme READ OpenInScheme WRITE SetOpenInScheme)
    Q_PROPERTY(TFmxObject *HomeParent READ HomeParent WRITE SetHomeParent)
    Q_PROPERTY(TPosition *HomePosition READ HomePosition WRITE SetHomePosition)
    Q_PROPERTY(TPosition *SchemePosition READ SchemePosition WRITE SetSchemePosition)
    Q_PROPERTY(double MaxWidth READ MaxWidth WRITE SetMaxWidth)
    Q_PROPERTY(double MaxHeight READ MaxHeight WRITE SetMaxHeight)
    Q_PROPERTY(TBrush *Fill READ Fill WRITE SetFill)
    Q_PROPERTY(TStrokeBrush *Stroke READ Stroke WRITE SetStroke)
    Q_PROPERTY(TControlSize *Size READ Size WRITE SetSize)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(bool Locked READ Locked WRITE SetLocked)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
    explicit TXStorage(TComponent *AOwner = nullptr);
    ~TXStorage() override;

    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TXClassTypes IDGetClassType() override { return {TXClassType::ctComponent}; }
    TPelmarkTypes IDGetDesignType() override;
    QPointF IDGetContentTop() override { return {0, HeaderHeight}; }
    void IDResize() override;
    void IDSetPopUp(float PosX, float PosY) override;
    void IDDoAfterNew() override;
    void IDAfterChangeParent() override;
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override;
    void IRAfterRun() override;

protected:
    void MouseDown(TMouseButton Button, TShiftState Shift, double X, double Y) override;
    void MouseMove(TShiftState Shift, double X, double Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, double X, double Y) override;

private:
    TDesignImplClass *FDsignImplObject;
};

void RegisterStorageClasses();
