#pragma once
// The values of the viewBox and preserveAspectRatio attributes.
//
// TSVGViewBox holds four lengths (their percentages read as fractions: they get no range hook),
// knows whether it was ever given (Specified) and batches the changes of a rectangle write,
// Clear and Assign into one OnChange; setting the lengths one by one notifies once each. An
// owner that decides from the attribute's presence whether the box counts sets Specified itself.
//
// TSVGPreserveAspectRatio holds the alignment and the defer and slice flags with the defaults its
// owner chose; only values that differ from the defaults are stored. Clear and Assign always
// notify.
//
// Both belong to the thread that works on their document.
#include "SVGLength.h"
#include <QRectF>

class TSVGViewBox : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(TSVGLength *X READ X WRITE SetX)
    Q_PROPERTY(TSVGLength *Y READ Y WRITE SetY)
    Q_PROPERTY(TSVGLength *Width READ Width WRITE SetWidth)
    Q_PROPERTY(TSVGLength *Height READ Height WRITE SetHeight)
public:
    using TNotifyEvent = std::function<void(TSVGViewBox *Sender)>;

    Q_INVOKABLE explicit TSVGViewBox(QObject *Owner = nullptr);
    // Both end specified.
    explicit TSVGViewBox(const TRectF &aRect, QObject *Owner = nullptr);
    TSVGViewBox(float aLeft, float aTop, float aRight, float aBottom, QObject *Owner = nullptr);
    ~TSVGViewBox() override;

    TSVGLength *X() const { return FX.get(); }
    TSVGLength *Y() const { return FY.get(); }
    TSVGLength *Width() const { return FWidth.get(); }
    TSVGLength *Height() const { return FHeight.get(); }
    void SetX(TSVGLength *Value) { FX->Assign(Value); }
    void SetY(TSVGLength *Value) { FY->Assign(Value); }
    void SetWidth(TSVGLength *Value) { FWidth->Assign(Value); }
    void SetHeight(TSVGLength *Value) { FHeight->Assign(Value); }

    float Left() const { return FX->Value(); }
    float Top() const { return FY->Value(); }
    float Right() const { return Left() + FWidth->Value(); }
    float Bottom() const { return Top() + FHeight->Value(); }
    // The left edge moves, the width stays.
    void SetLeft(float Value) { FX->SetValue(Value); }
    void SetTop(float Value) { FY->SetValue(Value); }
    // Width := |Value - Left|.
    void SetRight(float Value);
    void SetBottom(float Value);
    TRectF Rect() const;
    // One notification; a right edge left of the left edge gives a negative width.
    void SetRect(const TRectF &Value);

    bool Specified() const { return FSpecified; }
    void SetSpecified(bool Value) { FSpecified = Value; }
    TSVGUnitFactorsEvent OnUnitFactors() const { return FX->OnUnitFactors; }
    void SetOnUnitFactors(const TSVGUnitFactorsEvent &Value);
    TSVGUnitFactors GetUnitFactors() const { return FX->GetUnitFactors(); }

    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    // The four lengths cleared, one notification, then not specified.
    virtual void Clear();
    // X Y Width Height by TSVGLength::ToString, joined by single spaces.
    virtual QString ToString(const QString &FormatStr, float Min, float Max) const;
    void Assign(const TPersistent *Source) override;

    TNotifyEvent OnChange;

protected:
    virtual void DoChanged();
    virtual void LengthChanged(TSVGLength *Sender);

private:
    std::unique_ptr<TSVGLength> MakeLength();

    std::unique_ptr<TSVGLength> FWidth;
    std::unique_ptr<TSVGLength> FHeight;
    std::unique_ptr<TSVGLength> FY;
    std::unique_ptr<TSVGLength> FX;
    bool FSpecified = false;
    int FUpdateCount = 0;
};

class TSVGPreserveAspectRatio : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(SVGTypes::TSVGAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(bool Defer READ Defer WRITE SetDefer)
    Q_PROPERTY(bool Slice READ Slice WRITE SetSlice)
public:
    using TNotifyEvent = std::function<void(TSVGPreserveAspectRatio *Sender)>;

    Q_INVOKABLE explicit TSVGPreserveAspectRatio(QObject *Owner = nullptr)
        : TSVGPreserveAspectRatio(TSVGAlign::saXMidYMid, false, false, Owner)
    {
    }
    TSVGPreserveAspectRatio(TSVGAlign aDefaultAlign, bool aDefaultDefer, bool aDefaultSlice, QObject *Owner = nullptr);

    TSVGAlign Align() const { return FAlign; }
    void SetAlign(TSVGAlign Value);
    bool Defer() const { return FDefer; }
    void SetDefer(bool Value);
    bool Slice() const { return FSlice; }
    void SetSlice(bool Value);

    TSVGAlign DefaultAlign = TSVGAlign::saXMidYMid;
    bool DefaultDefer = false;
    bool DefaultSlice = false;

    virtual void Clear();
    // "[defer ]align[ slice| meet]"; Compact leaves " meet" out.
    virtual QString ToString(bool Compact) const;
    void Assign(const TPersistent *Source) override;

    TNotifyEvent OnChange;

protected:
    virtual void DoChanged();

private:
    TSVGAlign FAlign;
    bool FDefer;
    bool FSlice;
};
