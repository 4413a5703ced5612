#pragma once
// TXRectBase: an invisible rectangle whose size its descendants decide (the caption base, the tag
// base, the report frame base), with SetHintText for showing a text of theirs as the hint.
// TXTagBase is the base of every tag-like object, TXCommTagBase that of the tags of the network
// communicators. None answers IDesignInterface or is registered by name itself.
#include "Shapes.h"

class TXRectBase : public TRectangle
{
    Q_OBJECT
public:
    explicit TXRectBase(TComponent *AOwner = nullptr);
    // The hint becomes Text and is shown.
    virtual void SetHintText(const QString &Text);
};

class TXTagBase : public TXRectBase
{
    Q_OBJECT
    Q_PROPERTY(QString Description READ Description WRITE SetDescription)
public:
    explicit TXTagBase(TComponent *AOwner = nullptr) : TXRectBase(AOwner) {}
    QString Description() const { return FDescription; }
    void SetDescription(const QString &Value) { FDescription = Value; }

private:
    QString FDescription;
};

class TXCommTagBase : public TXTagBase
{
    Q_OBJECT
public:
    explicit TXCommTagBase(TComponent *AOwner = nullptr) : TXTagBase(AOwner) {}
};
