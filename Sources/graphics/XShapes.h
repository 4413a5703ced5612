#pragma once
// The basic shapes of a scheme: rectangle, circle, line, ellipse, pie, arc and callout rectangle.
// Each is the framework shape of the same kind with the design-object layer on top: its design
// data and inspector rows, the look of a new object placed from the palette (IDDoAfterNew) and its
// run-start step (the arrow cursor; the arc keeps the designer's cursor). Everything they show is
// set through the shapes' published properties; they have no value of their own.
//
// The circle stays square: every change of size takes the smaller side for both. While it is
// being read from a project text the rule waits, and Loaded applies it once, so the size lines of
// a stored circle are read as they were written.
//
// UI thread only.
#include "ShapeDesign.h"
#include "Shapes.h"

class TXRectangle : public TRectangle, public TXGraphicsDesign
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
public:
    explicit TXRectangle(TComponent *AOwner = nullptr);

    TXClassTypes IDGetClassType() override { return {TXClassType::ctComponent}; }
    void IDDoAfterNew() override;
    void IRAfterRun() override;
};

class TXCircle : public TCircle, public TXGraphicsDesign
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
public:
    explicit TXCircle(TComponent *AOwner = nullptr);

    // The smaller side of Value becomes both sides.
    void SetBoundsRect(const TRectF &Value) override;
    void Loaded() override;

    TPelmarkTypes IDGetDesignType() override { return {TPelmarkType::dtProportional}; }
    void IDDoAfterNew() override;
    void IRAfterRun() override;

protected:
    void Resize() override;

private:
    void MakeSquare();
};

class TXLine : public TLine, public TXGraphicsDesign
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
public:
    explicit TXLine(TComponent *AOwner = nullptr);

    void IDDoAfterNew() override;
    void IRAfterRun() override;
};

class TXEllipse : public TEllipse, public TXGraphicsDesign
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
public:
    explicit TXEllipse(TComponent *AOwner = nullptr);

    void IDDoAfterNew() override;
    void IRAfterRun() override;
};

class TXPie : public TPie, public TXGraphicsDesign
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
public:
    explicit TXPie(TComponent *AOwner = nullptr);

    void IDDoAfterNew() override;
    void IRAfterRun() override;
};

class TXArc : public TArc, public TXGraphicsDesign
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
public:
    explicit TXArc(TComponent *AOwner = nullptr);

    void IDDoAfterNew() override;
};

// A callout rectangle that can hide itself while the scheme runs (RunVisible).
class TXCalloutRect : public TCalloutRectangle, public TXGraphicsDesign
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    Q_PROPERTY(bool RunVisible READ RunVisible WRITE SetRunVisible)
public:
    explicit TXCalloutRect(TComponent *AOwner = nullptr);

    bool RunVisible() const { return FRunVisible; }
    void SetRunVisible(bool Value) { FRunVisible = Value; }

    void IDDoAfterNew() override;
    void IRAfterRun() override;

private:
    bool FRunVisible = true;
};
