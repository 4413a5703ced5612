/*
 * Keeps a view box as four owned lengths, and an aspect-ratio setting as three plain values with
 * their defaults. Each length reports its changes through LengthChanged to DoChanged, which marks
 * the box specified and calls OnChange. While FUpdateCount is above 0 these reports are swallowed,
 * and the EndUpdate that brings the count back to 0 sends a single one. BeginUpdate and EndUpdate
 * must therefore be paired. The aspect ratio has no such counter: its setters notify only on a
 * real change.
 */
#include "SVGViewBox.h"
#include <cmath>

// ---- TSVGViewBox ----

TSVGViewBox::TSVGViewBox(QObject *Owner)
    : TPersistent(Owner), FWidth(MakeLength()), FHeight(MakeLength()), FY(MakeLength()), FX(MakeLength())
{
}

// The box ends up specified because SetRect finishes in EndUpdate, whose DoChanged sets the flag.
// OnChange is still empty at this point, so nobody is notified.
TSVGViewBox::TSVGViewBox(const TRectF &aRect, QObject *Owner) : TSVGViewBox(Owner) { SetRect(aRect); }

TSVGViewBox::TSVGViewBox(float aLeft, float aTop, float aRight, float aBottom, QObject *Owner) : TSVGViewBox(Owner)
{
    SetRect(TRectF(QPointF(aLeft, aTop), QPointF(aRight, aBottom)));
}

TSVGViewBox::~TSVGViewBox() = default;

std::unique_ptr<TSVGLength> TSVGViewBox::MakeLength()
{
    auto length = std::make_unique<TSVGLength>();
    // The handler holds a bare this, which stays valid because the box owns the lengths and they
    // die with it.
    length->OnChange = [this](TSVGLength *Sender) { LengthChanged(Sender); };
    return length;
}

void TSVGViewBox::SetOnUnitFactors(const TSVGUnitFactorsEvent &Value)
{
    // All four lengths must get the same event, since the getter reads it back from FX alone.
    for (TSVGLength *l : {FX.get(), FY.get(), FWidth.get(), FHeight.get()})
        l->OnUnitFactors = Value;
}

// Measured from the present left edge, so set the left edge first. With Left at 10, SetRight(4)
// gives a width of 6 and Right() then returns 16.
void TSVGViewBox::SetRight(float Value) { FWidth->SetValue(std::fabs(Value - Left())); }

void TSVGViewBox::SetBottom(float Value) { FHeight->SetValue(std::fabs(Value - Top())); }

TRectF TSVGViewBox::Rect() const
{
    const double x = Left(), y = Top();
    return TRectF(QPointF(x, y), QPointF(x + FWidth->Value(), y + FHeight->Value()));
}

void TSVGViewBox::SetRect(const TRectF &Value)
{
    BeginUpdate();
    FX->SetValue(float(Value.left()));
    FY->SetValue(float(Value.top()));
    // No absolute value here, unlike SetRight: edges 10 and 4 give a width of -6, and Right()
    // still returns 4.
    FWidth->SetValue(float(Value.right() - Value.left()));
    FHeight->SetValue(float(Value.bottom() - Value.top()));
    EndUpdate();
}

void TSVGViewBox::EndUpdate()
{
    // Nested brackets stay silent until the outermost one closes, which notifies even if no length
    // changed.
    if (--FUpdateCount == 0)
        DoChanged();
}

void TSVGViewBox::DoChanged()
{
    if (FUpdateCount > 0)
        return;
    FSpecified = true;
    if (OnChange)
        OnChange(this);
}

void TSVGViewBox::LengthChanged(TSVGLength *Sender)
{
    Q_UNUSED(Sender);
    DoChanged();
}

void TSVGViewBox::Clear()
{
    BeginUpdate();
    for (TSVGLength *l : {FX.get(), FY.get(), FWidth.get(), FHeight.get()})
        l->Clear();
    EndUpdate();
    // Must follow EndUpdate, whose DoChanged has just set the flag to true.
    FSpecified = false;
}

QString TSVGViewBox::ToString(const QString &FormatStr, float Min, float Max) const
{
    return QStringList{FX->ToString(FormatStr, Min, Max), FY->ToString(FormatStr, Min, Max),
                       FWidth->ToString(FormatStr, Min, Max), FHeight->ToString(FormatStr, Min, Max)}
        .join(u' ');
}

void TSVGViewBox::Assign(const TPersistent *Source)
{
    const auto *s = qobject_cast<const TSVGViewBox *>(Source);
    if (!s) {
        TPersistent::Assign(Source);
        return;
    }
    BeginUpdate();
    FX->Assign(s->FX.get());
    FY->Assign(s->FY.get());
    FWidth->Assign(s->FWidth.get());
    FHeight->Assign(s->FHeight.get());
    EndUpdate();
}

// ---- TSVGPreserveAspectRatio ----

TSVGPreserveAspectRatio::TSVGPreserveAspectRatio(TSVGAlign aDefaultAlign, bool aDefaultDefer, bool aDefaultSlice,
                                                 QObject *Owner)
    : TPersistent(Owner), DefaultAlign(aDefaultAlign), DefaultDefer(aDefaultDefer), DefaultSlice(aDefaultSlice),
      FAlign(aDefaultAlign), FDefer(aDefaultDefer), FSlice(aDefaultSlice)
{
}

void TSVGPreserveAspectRatio::SetAlign(TSVGAlign Value)
{
    if (Value == FAlign)
        return;
    FAlign = Value;
    DoChanged();
}

void TSVGPreserveAspectRatio::SetDefer(bool Value)
{
    if (Value == FDefer)
        return;
    FDefer = Value;
    DoChanged();
}

void TSVGPreserveAspectRatio::SetSlice(bool Value)
{
    if (Value == FSlice)
        return;
    FSlice = Value;
    DoChanged();
}

void TSVGPreserveAspectRatio::Clear()
{
    // Written directly instead of through the setters, so that a reset notifies once and not up to
    // three times.
    FAlign = DefaultAlign;
    FDefer = DefaultDefer;
    FSlice = DefaultSlice;
    DoChanged();
}

QString TSVGPreserveAspectRatio::ToString(bool Compact) const
{
    QString s = SVGAlignNames[FAlign];
    if (FDefer)
        s.prepend(QStringLiteral("defer "));
    if (FSlice)
        s += QStringLiteral(" slice");
    else if (!Compact)
        s += QStringLiteral(" meet");
    return s;
}

void TSVGPreserveAspectRatio::Assign(const TPersistent *Source)
{
    const auto *s = qobject_cast<const TSVGPreserveAspectRatio *>(Source);
    if (!s) {
        TPersistent::Assign(Source);
        return;
    }
    FAlign = s->FAlign;
    FDefer = s->FDefer;
    FSlice = s->FSlice;
    // The defaults come along too, so a later Clear returns to the source's defaults.
    DefaultAlign = s->DefaultAlign;
    DefaultDefer = s->DefaultDefer;
    DefaultSlice = s->DefaultSlice;
    DoChanged();
}

void TSVGPreserveAspectRatio::DoChanged()
{
    if (OnChange)
        OnChange(this);
}
