#pragma once
// Small SVG documents for the engine's tests: a body wrapped in an "svg" root of a given size,
// loaded, drawn into a transparent picture (Render), and its elements found by id.
#include "SVGDocument.h"
#include "SvgRender.h"

#include <memory>

inline QString SvgText(const QString &Body, int W = 100, int H = 100, const QString &Extra = {})
{
    return QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                          "width='%1' height='%2' %3>%4</svg>")
        .arg(W)
        .arg(H)
        .arg(Extra, Body);
}

inline std::unique_ptr<TSVGDocument> LoadSvg(const QString &Body, int W = 100, int H = 100, const QString &Extra = {})
{
    auto doc = std::make_unique<TSVGDocument>();
    doc->LoadFromText(SvgText(Body, W, H, Extra));
    return doc;
}

template <class T = TSVGGraphicElement>
T *FindSvgElement(TSVGDocument &Doc, const QString &Id)
{
    TSVGElement *e = nullptr;
    Doc.AllItems().TryGetValue(Id, e);
    return qobject_cast<T *>(e);
}
