/*
 * Gives an element its own viewport: content is scaled and moved from the view box into a
 * rectangle, clipped there, and the settings are read and written as XML and as a binary stream.
 * Drawing and matrix accumulation both take ViewportRect, pass it to GetViewMatrix and, with a
 * specified box, go on to CalcViewBoxTransform. FViewBox and FViewBoxSpecified are the shared
 * state. GetBoundsRect may rewrite both although it is const, so the rectangle has to be computed
 * before the view matrix reads them.
 */
#include "SVGViewBoxElement.h"

#include "BinaryStream.h"
#include "CXPathData.h"
#include "Filer.h"
#include "NumberFormat.h"
#include "SVGNumbers.h"
#include "SVGPropertyParsers.h"
#include "SVGViewBox.h"
#include "SVGXml.h"
#include "Canvas.h"
#include "XmlDocument.h"

#include <QScopeGuard>

TSVGCustomViewBox::TSVGCustomViewBox(TSVGDocument *aOwner)
    : TSVGCustomGroup(aOwner), FAspectRatio(std::make_unique<TSVGPreserveAspectRatio>())
{
    FKind |= KindViewBox;
    // Hidden overflow is the starting state of a viewport; ApplyViewportClip clips only while this
    // is false.
    FOverflow = false;
    FAspectRatio->OnChange = [this](TSVGPreserveAspectRatio *) { ValueChanged(); };
}

TSVGCustomViewBox::~TSVGCustomViewBox() = default;

void TSVGCustomViewBox::SetAspectRatio(TSVGPreserveAspectRatio *Value) { FAspectRatio->Assign(Value); }

// Works out the scales first, because the offsets depend on the scaled size of the box. Alignments
// at the left or top edge, and none, leave TX or TY as the caller set them.
void TSVGCustomViewBox::CalcViewBoxTransform(const TRectF &aRect, const TSVGPreserveAspectRatio *Ratio, float &TX,
                                             float &TY, float &SX, float &SY) const
{
    using enum TSVGAlign;
    const float w = float(FViewBox.width());
    const float h = float(FViewBox.height());
    SX = w > 0 ? float(aRect.width()) / w : 1;
    SY = h > 0 ? float(aRect.height()) / h : 1;
    const TSVGAlign align = Ratio->Align();
    if (align != saNone) {
        // Meet takes the smaller scale so the whole box fits; slice takes the larger so the
        // rectangle is covered. A 100 by 50 box in a 200 by 200 rectangle has scales 2 and 4: meet
        // uses 2, slice uses 4.
        const float s = Ratio->Slice() ? std::max(SX, SY) : std::min(SX, SY);
        SX = SY = s;
    }
    switch (align) {
    case saXMidYMin:
    case saXMidYMid:
    case saXMidYMax:
        // Centres the scaled box. For that 100 by 50 box in a 200 by 200 rectangle at 0, slice
        // gives 100 - 100 * 4 / 2 = -100, so 100 units overhang on either side.
        TX = float(aRect.left() + (aRect.width() / 2 - w * SX / 2));
        break;
    case saXMaxYMin:
    case saXMaxYMid:
    case saXMaxYMax:
        TX = float(aRect.right() - w * SX);
        break;
    default:
        break;
    }
    switch (align) {
    case saXMinYMid:
    case saXMidYMid:
    case saXMaxYMid:
        TY = float(aRect.top() + (aRect.height() / 2 - h * SY / 2));
        break;
    case saXMinYMax:
    case saXMidYMax:
    case saXMaxYMax:
        TY = float(aRect.bottom() - h * SY);
        break;
    default:
        break;
    }
}

TMatrix TSVGCustomViewBox::GetViewMatrix(const TMatrix &OldTransformation, const TRectF &aRect) const
{
    if (!FViewBoxSpecified && FAspectRatio->Align() == TSVGAlign::saNone)
        return TMatrix::fromScale(OldTransformation.m11(), OldTransformation.m22())
               * TMatrix::fromTranslate(aRect.left(), aRect.top());
    float tx = float(aRect.left()), ty = float(aRect.top()), sx = 1, sy = 1;
    if (FViewBoxSpecified)
        CalcViewBoxTransform(aRect, FAspectRatio.get(), tx, ty, sx, sy);
    // The left factor applies first: the box corner goes to the origin, is scaled, then placed. A
    // box at 10,10 of 100 by 50, centred with meet in 0,0,200,200, has scale 2 and offsets 0 and
    // 50, so point 10,10 lands on 0,50. Without a specified box the scale stays 1 and only the two
    // moves remain.
    return TMatrix::fromTranslate(-FViewBox.left(), -FViewBox.top()) * TMatrix::fromScale(sx, sy)
           * TMatrix::fromTranslate(tx, ty);
}

TRectF TSVGCustomViewBox::GetBoundsRect() const
{
    if (FViewBoxSpecified && !Owner())
        return FViewBox;
    TRectF r(GetX(), GetY(), GetWidth(), GetHeight());
    // An element without area measures its content instead. Storing that result in FViewBox makes
    // GetViewMatrix subtract the same corner that it adds from the rectangle, so the moves cancel
    // and the content stays in place.
    if (r.width() <= 0 || r.height() <= 0) {
        r = TSVGCustomGroup::GetBoundsRect();
        // The content's bounds stand in for the view box without counting as one.
        auto *self = const_cast<TSVGCustomViewBox *>(this);
        self->FViewBox = r;
        self->FViewBoxSpecified = false;
    }
    return r;
}

bool TSVGSymbol::IsRenderable() const
{
    return qobject_cast<const TSVGUse *>(Parent()) && TSVGCustomViewBox::IsRenderable();
}

TRectF TSVGCustomViewBox::ViewportRect() const
{
    if (Owner() || !FViewBoxSpecified)
        return GetBoundsRect();
    return FViewBox;
}

void TSVGCustomViewBox::Draw(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect)
{
    if (!IsRendered())
        return;
    // Saved before clipping, because ApplyViewportClip leaves its clip on the canvas; the guard
    // then restores it on every way out.
    const std::unique_ptr<TCanvasSaveState> state = Canvas->SaveState();
    const auto restore = qScopeGuard([&] { Canvas->RestoreState(*state); });
    // The element's own transform places the viewport: the clip follows it, and the view box
    // maps into the viewport before it. The drawing road puts the own transform in front of what
    // it is given, so the view matrix reaches it conjugated.
    const TMatrix placed = FMatrix * aMatrix;
    ApplyViewportClip(placed, Canvas, aRect);
    const TMatrix view = GetViewMatrix(ViewportRect());
    bool invertible = true;
    // The base puts the own matrix M in front of what it gets, so it is handed inverse(M) * view *
    // M * aMatrix, which leaves view * M * aMatrix. A matrix that cannot be inverted, such as a
    // scale of 0, falls back to view * aMatrix.
    const TMatrix inverse = Matrix().isIdentity() ? TMatrix() : Matrix().inverted(&invertible);
    TSVGCustomGroup::Draw(invertible ? inverse * view * placed : view * aMatrix, Canvas, aRect);
}

void TSVGCustomViewBox::GetAccumulatedMatrix(TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect)
{
    // Ancestors go first, so their matrices and clips are in place before this element adds its
    // own. They are added even when this element is not rendered.
    if (TSVGGraphicElement *parent = GetGraphicParent())
        parent->GetAccumulatedMatrix(aMatrix, Canvas, aRect);
    if (!IsRendered())
        return;
    aMatrix = FMatrix * aMatrix;
    ApplyViewportClip(aMatrix, Canvas, aRect);
    aMatrix = GetViewMatrix(ViewportRect()) * aMatrix;
    UpdateShape(aMatrix, Canvas, aRect);
}

void TSVGCustomViewBox::ApplyViewportClip(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect)
{
    Q_UNUSED(aRect);
    if (Overflow() || !GetOptions().Contains(TSVGOption::opUseClipping))
        return;
    const TRectF r = GetClipRect();
    // An empty clip rectangle means no clipping, not that everything is clipped away.
    if (r.isEmpty())
        return;
    // The matrix is changed only to place the clip rectangle and is put back at once; the clip
    // itself remains.
    const TMatrix saved = Canvas->Matrix();
    const auto back = qScopeGuard([&] { Canvas->SetMatrix(saved); });
    Canvas->SetMatrix(aMatrix * saved);
    Canvas->IntersectClipRect(r);
}

void TSVGCustomViewBox::SetViewBox(const TRectF &Value)
{
    // An equal box still goes through when it was not specified: FViewBox may hold the element's
    // own rectangle or its content's bounds, and marking it specified changes how it is used.
    if (FViewBoxSpecified && Value == FViewBox)
        return;
    FViewBox = Value;
    FViewBoxSpecified = true;
    ValueChanged();
}

void TSVGCustomViewBox::Clear()
{
    // The bracket spans the whole reset, since clearing the aspect ratio calls ValueChanged before
    // the overflow is put back.
    const TSVGUpdateBracket bracket(this);
    TSVGCustomGroup::Clear();
    FViewBox = TRectF();
    FViewBoxSpecified = false;
    FAspectRatio->Clear();
    FOverflow = false;
}

void TSVGCustomViewBox::AssignProperties(const TSVGElement *Source)
{
    if (const auto *box = qobject_cast<const TSVGCustomViewBox *>(Source)) {
        FViewBox = box->FViewBox;
        FViewBoxSpecified = true;
        FAspectRatio->Assign(box->FAspectRatio.get());
    }
    TSVGCustomGroup::AssignProperties(Source);
}

void TSVGCustomViewBox::LoadAttributesFromXML(TXMLNode *Node)
{
    TSVGCustomGroup::LoadAttributesFromXML(Node);
    // Taken after the base has read its attributes. This rectangle also seeds the temporary box
    // below, so a length the parser leaves alone keeps the element's own value.
    FViewBox = TRectF(GetX(), GetY(), GetWidth(), GetHeight());
    const QString text = GetXMLAttribute(Node, QStringLiteral("viewBox"));
    FViewBoxSpecified = !text.isEmpty();
    if (FViewBoxSpecified) {
        TSVGViewBox box(FViewBox);
        ParseViewBox(text, &box);
        FViewBox = box.Rect();
        // A box without area shows nothing to scale: it does not count.
        FViewBoxSpecified = FViewBox.width() > 0 && FViewBox.height() > 0;
    }
    ParsePreserveAspectRatio(GetXMLAttribute(Node, QStringLiteral("preserveAspectRatio")), FAspectRatio.get());
}

void TSVGSymbol::LoadAttributesFromXML(TXMLNode *Node)
{
    TSVGCustomViewBox::LoadAttributesFromXML(Node);
    // A symbol has no transform of its own.
    FMatrix = TMatrix();
    // Copying the box into the geometry makes viewport and view box equal: a box of 0 0 24 24
    // gives a 24 by 24 viewport and scale 1 until another size is set. The base must have filled
    // FViewBox before this.
    SetX(float(FViewBox.x()));
    SetY(float(FViewBox.y()));
    SetWidth(float(FViewBox.width()));
    SetHeight(float(FViewBox.height()));
}

bool TSVGCustomViewBox::ShouldSaveStyleProperty(TSVGStyleProperty Property, const QString &Value) const
{
    // A viewport starts out hidden, so that value can be left out; any other must be written or it
    // would be lost on reload.
    if (Property == TSVGStyleProperty::ipOverflow)
        return Value != u"hidden";
    return TSVGCustomGroup::ShouldSaveStyleProperty(Property, Value);
}

void TSVGCustomViewBox::SaveAttributesToXML(TXMLNode *Node)
{
    TSVGCustomGroup::SaveAttributesToXML(Node);
    if (!FViewBoxSpecified)
        return;
    const QString format = GetFormatStr();
    QStringList numbers;
    // US settings keep the decimal separator a point whatever the locale; a comma would read as a
    // separator between numbers.
    for (const qreal v : {FViewBox.x(), FViewBox.y(), FViewBox.width(), FViewBox.height()})
        numbers.append(FormatFloat(format, double(v), USFormatSettings()));
    SetXMLAttribute(Node, QStringLiteral("viewBox"), numbers.join(u' '));
    const TSVGPreserveAspectRatio *r = FAspectRatio.get();
    if (r->Align() != r->DefaultAlign || r->Defer() != r->DefaultDefer || r->Slice() != r->DefaultSlice)
        SetXMLAttribute(Node, QStringLiteral("preserveAspectRatio"),
                        r->ToString(GetOptions().Contains(TSVGOption::opCompactXML)));
}

void TSVGSymbol::SaveAttributesToXML(TXMLNode *Node)
{
    TSVGCustomViewBox::SaveAttributesToXML(Node);
    SaveGeometryToXML(Node);
}

void TSVGCustomViewBox::DefineProperties(TFiler *Filer)
{
    TSVGCustomGroup::DefineProperties(Filer);
    Filer->DefineProperty(
        QStringLiteral("ViewBox"),
        [this](TReader &Reader) {
            Reader.ReadListBegin();
            // Count and order must match the writer below: x, y, width, height. The last two are
            // sizes, not edges.
            float v[4];
            for (float &f : v)
                f = float(Reader.ReadFloat());
            Reader.ReadListEnd();
            FViewBox = TRectF(v[0], v[1], v[2], v[3]);
            FViewBoxSpecified = true;
        },
        [this](TWriter &Writer) {
            Writer.WriteListBegin();
            for (const qreal v : {FViewBox.x(), FViewBox.y(), FViewBox.width(), FViewBox.height()})
                Writer.WriteSingle(float(v));
            Writer.WriteListEnd();
        },
        FViewBoxSpecified);
    // Stored even when false, while "ViewBox" is stored only when specified. It is defined after
    // "ViewBox", so when read in that order it has the last word on the flag.
    Filer->DefineProperty(
        QStringLiteral("ViewBoxSpecified"),
        [this](TReader &Reader) {
            const bool specified = Reader.ReadBoolean();
            // Falls back to the element's own rectangle, as loading from XML does when there is no
            // view box.
            if (!specified)
                FViewBox = TRectF(GetX(), GetY(), GetWidth(), GetHeight());
            FViewBoxSpecified = specified;
        },
        [this](TWriter &Writer) { Writer.WriteBoolean(FViewBoxSpecified); }, true);
}
