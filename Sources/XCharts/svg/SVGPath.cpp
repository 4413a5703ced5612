/*
 * Keeps the outline of a path element in an FData object and lets loading, saving, measuring and
 * drawing all work on that one object. Changes to FData come back through its OnChanged handler as
 * property changes of the element. The element relies on its base class for common attributes and
 * for the first attempt at painting, then adds the direct painting and the markers.
 */
#include "SVGPath.h"

#include "CXPathData.h"
#include "NumberFormat.h"
#include "SVGDocument.h"
#include "SVGNumbers.h"
#include "SVGPathGrammar.h"
#include "SVGXml.h"
#include "XmlDocument.h"

TSVGPath::TSVGPath(TSVGDocument *aOwner) : TSVGGraphicElement(aOwner), FData(std::make_unique<TCXPathData>())
{
    FData->OnChanged = [this](TCXPathData *) { PropertyChanged(this); };
}

TSVGPath::~TSVGPath()
{
    BeginDestruction();
    // The handler captures this, and FData outlives the destructor's body, so it is detached
    // before the members are freed.
    FData->OnChanged = nullptr;
}

TSVGElementTypes TSVGPath::ChildSVGTypes() const
{
    using enum TSVGElementType;
    return {etDesc, etTitle, etMetadata};
}

void TSVGPath::SetData(TCXPathData *Value) { FData->Assign(Value); }

double TSVGPath::PathLength() const { return FPathLength == -1 ? FData->GetLength() : FPathLength; }

double TSVGPath::LengthRatio() const
{
    // With a given length of 50 on an outline 200 long the ratio is 0.25; with none given (-1) it
    // is 1. The zero test prevents a division by zero.
    const double length = FData->GetLength();
    return length == 0 ? 0 : PathLength() / length;
}

TRectF TSVGPath::GetBoundsRect() const { return FData->GetBounds(); }

void TSVGPath::Clear()
{
    const TSVGUpdateBracket bracket(this);
    TSVGGraphicElement::Clear();
    FData->Clear();
    FPathLength = -1;
}

void TSVGPath::AssignProperties(const TSVGElement *Source)
{
    if (const auto *path = qobject_cast<const TSVGPath *>(Source))
        FData->Assign(path->FData.get());
    TSVGGraphicElement::AssignProperties(Source);
}

void TSVGPath::LoadAttributesFromXML(TXMLNode *Node)
{
    TSVGGraphicElement::LoadAttributesFromXML(Node);
    // The reader appends, so the old outline is cleared first. The outer update spans clearing,
    // reading and squeezing.
    FData->BeginUpdate();
    FData->Clear();
    ReadSVGPathData(GetXMLAttribute(Node, QStringLiteral("d")), *FData);
    // A drawing holds many paths that are read once and then only drawn.
    FData->Squeeze();
    FData->EndUpdate();
    FPathLength = ParseNumber(GetXMLAttribute(Node, QStringLiteral("pathLength")), -1);
}

void TSVGPath::SaveAttributesToXML(TXMLNode *Node)
{
    TSVGGraphicElement::SaveAttributesToXML(Node);
    if (!FData->IsEmpty()) {
        if (Document())
            FData->SetFormatStr(GetFormatStr());
        SetXMLAttribute(Node, QStringLiteral("d"), FData->Data());
    }
    if (FPathLength != -1)
        SetXMLAttribute(Node, QStringLiteral("pathLength"), FormatFloat(FData->FormatStr(), FPathLength, USFormatSettings()));
}

TCXPathData *TSVGPath::GetShape()
{
    // The outline is the data itself: a second copy per path would only cost memory.
    FShapeCacheChanged = false;
    return FData.get();
}

void TSVGPath::BakeGeometry(const TMatrix &aMatrix) { FData->ApplyMatrix(aMatrix); }

bool TSVGPath::DrawShape(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect)
{
    if (FData->IsEmpty())
        return false;
    // When the base class reports nothing painted, the outline is painted here. Markers come last
    // so that they lie on top of it.
    bool painted = TSVGGraphicElement::DrawShape(aMatrix, Canvas, aRect);
    if (!painted) {
        PaintShape(*FData, aMatrix, Canvas);
        painted = true;
    }
    DrawPathMarkers(*FData, aMatrix, Canvas, aRect);
    return painted;
}
