#include "SVGViewBoxElement.h"

#include "BinaryStream.h"
#include "CXPathData.h"
#include "Filer.h"
#include "NumberFormat.h"
#include "SVGNumbers.h"
#include "SVGViewBox.h"
#include "SVGXml.h"
#include "XmlDocument.h"

TSVGCustomViewBox::TSVGCustomViewBox(TSVGDocument *aOwner) : TSVGCustomGroup(aOwner) { FOverflow = false; }

void TSVGCustomViewBox::SetViewBox(const TRectF &Value)
{
    if (FViewBoxSpecified && Value == FViewBox)
        return;
    FViewBox = Value;
    FViewBoxSpecified = true;
    ValueChanged();
}

void TSVGCustomViewBox::Clear()
{
    const TSVGUpdateBracket bracket(this);
    TSVGCustomGroup::Clear();
    FViewBox = TRectF();
    FViewBoxSpecified = false;
    FOverflow = false;
}

void TSVGCustomViewBox::AssignProperties(const TSVGElement *Source)
{
    if (const auto *box = qobject_cast<const TSVGCustomViewBox *>(Source)) {
        FViewBox = box->FViewBox;
        FViewBoxSpecified = true;
    }
    TSVGCustomGroup::AssignProperties(Source);
}

void TSVGCustomViewBox::LoadAttributesFromXML(TXMLNode *Node)
{
    TSVGCustomGroup::LoadAttributesFromXML(Node);
    FViewBox = TRectF(GetX(), GetY(), GetWidth(), GetHeight());
    const QString text = GetXMLAttribute(Node, QStringLiteral("viewBox"));
    FViewBoxSpecified = !text.isEmpty();
    if (FViewBoxSpecified) {
        TSVGViewBox box(FViewBox);
        ParseViewBox(text, &box);
        FViewBox = box.Rect();
    }
}

void TSVGSymbol::LoadAttributesFromXML(TXMLNode *Node)
{
    TSVGCustomViewBox::LoadAttributesFromXML(Node);
    SetX(float(FViewBox.x()));
    SetY(float(FViewBox.y()));
    SetWidth(float(FViewBox.width()));
    SetHeight(float(FViewBox.height()));
}

bool TSVGCustomViewBox::ShouldSaveStyleProperty(TSVGStyleProperty Property, const QString &Value) const
{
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
    for (const qreal v : {FViewBox.x(), FViewBox.y(), FViewBox.width(), FViewBox.height()})
        numbers.append(FormatFloat(format, double(v), USFormatSettings()));
    SetXMLAttribute(Node, QStringLiteral("viewBox"), numbers.join(u' '));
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
    Filer->DefineProperty(
        QStringLiteral("ViewBoxSpecified"),
        [this](TReader &Reader) {
            const bool specified = Reader.ReadBoolean();
            if (!specified)
                FViewBox = TRectF(GetX(), GetY(), GetWidth(), GetHeight());
            FViewBoxSpecified = specified;
        },
        [this](TWriter &Writer) { Writer.WriteBoolean(FViewBoxSpecified); }, true);
}
