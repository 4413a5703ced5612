#include "XSvgDocument.h"

#include "CXGenericsCollections.h"
#include "CXGraphics.h"
#include "CoreRegistries.h"
#include "DesignerServices.h"
#include "Dispatcher.h"
#include "DrawingHelpers.h"
#include "LogChannel.h"
#include "PopUpMenuForm.h"
#include "ProgramMode.h"
#include "SVGDocument.h"
#include "SVGDocumentComponent.h"
#include "SVGPaint.h"
#include "Strings.h"
#include "Variants.h"
#include "XScene.h"
#include "XScheme.h"
#include "XValue.h"

#include <exception>

namespace {

constexpr double DegreesToRadians = 0.017453292519943295;

} // namespace

TXSvgDocument::TXSvgDocument(TComponent *AOwner)
    : TXFixedBase(AOwner), FDsignImplObject(std::make_unique<TDesignImplClass>(this))
{
    SetHitTest(true);
    SetEnabled(true);
    if (IsDesignerProgram()) {
        FDsignImplObject->IDGetInvisiblePePropertyes()->Add(QStringLiteral("Data"));
        FDsignImplObject->DeferIcon(this);
    }
    FSVGDocument = std::make_unique<TCXFmxSVGDocument>(this);
    SetOptions(SVGOptionsOf(SVGSceneOptions));
}

TXSvgDocument::~TXSvgDocument()
{
    // The images showing the document hear of its end while this object is still whole.
    FSVGDocument.reset();
}

void TXSvgDocument::SetData(const QString &Value)
{
    FData = Value;
    // Image files named by the picture are found beside the project.
    FSVGDocument->SVG()->SetBaseFolder(ProjectFolder());
    if (!IsLoading()) {
        FSVGDocument->Lines()->SetText(Value);
        return;
    }
    // A text that no longer parses must not cost the project its picture: it stays in Data and
    // is written back as it was read.
    try {
        FSVGDocument->Lines()->SetText(Value);
    } catch (...) {
        PostLogMessageFrom(this, Name() + QLatin1Char(':') + ExceptionText(std::current_exception()), false);
    }
}

void TXSvgDocument::SetOptions(const TSVGOptions &Value)
{
    FOptions = Value;
    FSVGDocument->SetOptions(Value);
}

void TXSvgDocument::SetDPI(int Value)
{
    FDPI = Value;
    FSVGDocument->SetDPI(Value);
}

TSVGGraphicElement *TXSvgDocument::Element(const QVariant &Name) const
{
    TSVGElement *found = FSVGDocument->SVG()->AllItems().GetItem(VarToStr(Name));
    auto *element = qobject_cast<TSVGGraphicElement *>(found);
    if (!element)
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    return element;
}

void TXSvgDocument::ElementBColor(const QVariant &Name, const QVariant &Value)
{
    const TSVGUpdateBracket bracket(FSVGDocument->SVG());
    TSVGGraphicElement *element = Element(Name);
    element->GetBrush()->SetColor(quint32(VarToInt64(Value)));
}

void TXSvgDocument::ElementRotate(const QVariant &Name, const QVariant &CenterX, const QVariant &CenterY,
                                  const QVariant &Angle)
{
    const TSVGUpdateBracket bracket(FSVGDocument->SVG());
    TSVGGraphicElement *element = Element(Name);
    const TPointF center(VarToFloat(CenterX), VarToFloat(CenterY));
    element->SetMatrix(RotateAroundPoint(center, VarToFloat(Angle) * DegreesToRadians));
}

void TXSvgDocument::ElementVisible(const QVariant &Name, const QVariant &Value)
{
    const TSVGUpdateBracket bracket(FSVGDocument->SVG());
    TSVGGraphicElement *element = Element(Name);
    element->SetVisible(VarToBool(Value));
}

void TXSvgDocument::test(const QVariant &Name, const QVariant &Value)
{
    Q_UNUSED(Value);
    TSVGGraphicElement *element = Element(Name);
    // The element's own bracket: its change reaches the document at once.
    const TSVGUpdateBracket bracket(element);
    element->GetBrush()->SetColor(0xFF008000);
}

TPelmarkTypes TXSvgDocument::IDGetDesignType()
{
    return {TPelmarkType::dtDontResize, TPelmarkType::dtDontRotate, TPelmarkType::dtValueIn};
}

bool TXSvgDocument::IDClickPropertyButton(const QString &Value)
{
    TDesignerServices *services = IsDesignerProgram() ? DesignerServices() : nullptr;
    if (!services || !Value.endsWith(QLatin1String("LoadSvg")))
        return false;
    TSvgLoaderRequest request;
    request.CaptionSuffix = QStringLiteral(": SVG Loader");
    request.OpenFilter = QStringLiteral("*.svg  files|*.svg");
    request.Text = FData;
    request.Options = QVariant::fromValue(FOptions);
    request.BaseFolder = ProjectFolder();
    const std::optional<QString> text = services->SvgLoader(request);
    if (!text)
        return true;
    // The text is kept even when it does not parse (the document is then empty): the error is
    // shown, and the project has changed either way.
    try {
        SetData(*text);
    } catch (const Exception &) {
        PostLogMessageFrom(this, Name() + QLatin1Char(':') + ExceptionText(std::current_exception()), false);
    }
    // The window holding the scheme keeps its scene in its tag.
    if (auto *scene = qobject_cast<TXScene *>(Root()->TagObject()))
        scene->SetNeedSave(true);
    return true;
}

void TXSvgDocument::IDSetPopUp(float PosX, float PosY)
{
    ShowChildClassesPopUp(this, PosX, PosY);
}

void TXSvgDocument::IRAfterRun()
{
    SetVisible(false);
}

void TXSvgDocument::AfterPaint()
{
    TXFixedBase::AfterPaint();
    if (IsDesigning() && IsDesignerProgram())
        PaintStateDot(FData.isEmpty(), Canvas());
}
