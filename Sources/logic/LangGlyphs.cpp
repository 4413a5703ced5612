/*
 * Draws the small signs between the operands of rungs and links and supplies the text each one
 * contributes to the text form. The shared base constructor builds a square element with no fill
 * or frame of its own and puts a path inside it that carries the visible sign, so a derived
 * constructor mostly just chooses size, alignment and outline. Only the link direction sign
 * changes after construction: setting its direction stores the value that the text form reads and,
 * while the glyph is visible, swaps the outline. The base destructor frees the design helper that
 * the base constructor created.
 */
#include "LangGlyphs.h"

#include "PathData.h"
#include "PathShape.h"
#include "SharedDrawing.h"

namespace {

// Outlines in a 100 x 100 box; the path shape scales them into the glyph.
const char *const kTwoWayArrow = "M0,50 L30,15 L30,38 L70,38 L70,15 L100,50 L70,85 L70,62 L30,62 L30,85 Z";
const char *const kLeftArrow = "M0,50 L40,10 L40,35 L100,35 L100,65 L40,65 L40,90 Z";
const char *const kRightArrow = "M100,50 L60,10 L60,35 L0,35 L0,65 L60,65 L60,90 Z";
const char *const kEqualBars = "M10,30 L90,30 L90,42 L10,42 Z M10,58 L90,58 L90,70 L10,70 Z";
// Two closed figures in one path: a chevron that ends at x 38 and a wave band that starts at x 45,
// which together read as "<~".
const char *const kChevronWave =
    "M0,50 L30,20 L38,28 L16,50 L38,72 L30,80 Z M45,50 C55,35 65,35 72,50 C79,65 89,65 100,50 L100,62 "
    "C89,77 79,77 72,62 C65,47 55,47 45,62 Z";
const char *const kQuestionMark =
    "M30,30 C30,10 70,10 70,30 C70,45 55,48 55,62 L45,62 C45,45 60,42 60,30 C60,20 40,20 40,30 Z "
    "M44,72 L56,72 L56,84 L44,84 Z";
const char *const kCircularArrow =
    "M50,10 C75,10 90,30 90,50 C90,75 70,90 50,90 C25,90 10,70 10,50 L22,50 C22,68 35,78 50,78 "
    "C66,78 78,66 78,50 C78,34 66,22 50,22 L50,34 L30,16 L50,0 Z";

QString OutlineOf(TXLinkDirection Direction)
{
    // The two-way case leaves the switch and shares the final return, so a value outside the three
    // directions also gets a usable outline.
    switch (Direction) {
    case TXLinkDirection::ldLeft: return QString::fromLatin1(kLeftArrow);
    case TXLinkDirection::ldRight: return QString::fromLatin1(kRightArrow);
    case TXLinkDirection::ldLeftRight: break;
    }
    return QString::fromLatin1(kTwoWayArrow);
}

// The shared "=" outline: copied as it is, not written out as text and read back.
const TPathData *SharedEqualBars()
{
    // A null result, from a missing drawing or a missing mark in it, makes the base constructor
    // fall back to the outline text, so the sign is drawn either way.
    const TSharedDrawing *shared = SharedDrawing();
    return shared ? shared->DoubleBarMark : nullptr;
}

} // namespace

TXLangGlyphBase::TXLangGlyphBase(TComponent *AOwner, double Size, bool AlignedLeft, const QString &Outline,
                                 const TPathData *SharedOutline)
    : TXLangBase(AOwner)
{
    SetSize(Size, Size);
    SetTabStop(false);
    Fill()->SetKind(TBrushKind::None);
    Stroke()->SetKind(TBrushKind::None);
    if (AlignedLeft) {
        SetAlign(TAlignLayout::Left);
        // The current sides are read first so that only left and right become 3 while top and
        // bottom keep their values.
        const TBounds::Sides m = MarginSides();
        SetMarginSides({3, m.t, 3, m.b});
    }
    FDirectionPath = new TPath(this);
    // The constructor builds this path for each glyph, so it is kept out of the project text; a
    // stored one would come back as a second path.
    FDirectionPath->SetStored(false);
    FDirectionPath->SetMarginSides({0, 2, 0, 2});
    FDirectionPath->SetParent(this);
    // In a glyph of size 18 the margins of 2 above and below leave 14, which matches this width
    // and gives the outline a square box.
    FDirectionPath->SetWidth(14);
    FDirectionPath->SetAlign(TAlignLayout::Left);
    // The path covers much of the glyph, so mouse input has to pass through it to the glyph
    // itself.
    FDirectionPath->SetHitTest(false);
    FDirectionPath->SetWrapMode(TPathWrapMode::Fit);
    FDirectionPath->Stroke()->SetThickness(1);
    FDirectionPath->Fill()->SetLinearGradient(0xFFDCDCDC, 0xFFDAA520, 1, 1, 1, 1, 0, 0);
    FDirectionPath->Stroke()->SetColor(0xFF8B4513);
    if (SharedOutline)
        FDirectionPath->Data()->Assign(SharedOutline);
    else
        FDirectionPath->Data()->SetData(Outline);
    FDsignImplObject = new TDesignImplClass(this);
}

TXLangGlyphBase::~TXLangGlyphBase()
{
    delete FDsignImplObject;
}

void TXLangGlyphBase::IRAfterRun()
{
    SetCursor(crArrow);
    if (Visible())
        SetHintText(GetPrefixString());
}

TXLangLinkDir::TXLangLinkDir(TComponent *AOwner)
    : TXLangGlyphBase(AOwner, 18, true, QString::fromLatin1(kTwoWayArrow))
{
    // The two-way sign fills the whole glyph, with the gradient running bottom to top.
    FDirectionPath->Margins()->SetTop(3);
    FDirectionPath->Margins()->SetBottom(3);
    FDirectionPath->SetAlign(TAlignLayout::Client);
    FDirectionPath->Fill()->SetLinearGradient(0xFFDCDCDC, 0xFFDAA520, 1, 1, 0, 1, 0, 0);
    SetLinkDirection(TXLinkDirection::ldLeftRight);
}

void TXLangLinkDir::SetLinkDirection(TXLinkDirection Value)
{
    // A hidden glyph set to ldRight gives " -> " in the text form at once but still holds its
    // former outline, and it needs another call while visible to redraw.
    if (Visible())
        FDirectionPath->Data()->SetData(OutlineOf(Value));
    FOPeration = Value;
}

QString TXLangLinkDir::GetPrefixString()
{
    switch (FOPeration) {
    case TXLinkDirection::ldLeft: return QStringLiteral(" <- ");
    case TXLinkDirection::ldRight: return QStringLiteral(" -> ");
    case TXLinkDirection::ldLeftRight: break;
    }
    return QStringLiteral(" <-> ");
}

TPelmarkTypes TXLangLinkDir::IDGetDesignType()
{
    return {TPelmarkType::dtDontResize,     TPelmarkType::dtDontMove,       TPelmarkType::dtDontObjectPropertyList,
            TPelmarkType::dtDontRotate,     TPelmarkType::dtDontObjectList, TPelmarkType::dtDontDelete,
            TPelmarkType::dtObjecInspectorDontMove};
}

TXLangEqualLinkDir::TXLangEqualLinkDir(TComponent *AOwner)
    : TXLangGlyphBase(AOwner, 18, true, QString::fromLatin1(kChevronWave))
{
}

TXLangEqualDir::TXLangEqualDir(TComponent *AOwner) : TXLangGlyphBase(AOwner, 18, true, QString::fromLatin1(kEqualBars), SharedEqualBars())
{
}

QString TXLangEqualDir::GetPrefixString()
{
    // The check goes by class name at the time of the call, so the answer follows the current
    // parent; without a parent the sign is " = ".
    if (Parent() && Parent()->inherits("TXLangLinkValuesEx"))
        return QStringLiteral(" <- ");
    return QStringLiteral(" = ");
}

TXLangIFDir::TXLangIFDir(TComponent *AOwner) : TXLangGlyphBase(AOwner, 20, false, QString::fromLatin1(kQuestionMark)) {}

TXLangLoopDir::TXLangLoopDir(TComponent *AOwner)
    : TXLangGlyphBase(AOwner, 20, false, QString::fromLatin1(kCircularArrow))
{
}
