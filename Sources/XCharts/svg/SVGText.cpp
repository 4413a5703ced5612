// The text content elements: their values, the per-character look-ups, reading and writing.
// The layout and the drawing are in SVGTextLayout.cpp, text on a path in SVGTextPath.cpp.
#include "SVGText.h"

#include "CXPathData.h"
#include "NumberFormat.h"
#include "SVGDocument.h"
#include "SVGNumbers.h"
#include "SVGPaint.h"
#include "SVGPath.h"
#include "SVGViewBoxElement.h"
#include "SVGXml.h"
#include "XmlDocument.h"

namespace {

template <class T>
TSVGElement *Make(TSVGDocument *aOwner)
{
    return new T(aOwner);
}

const QString XmlNamespaceURI = QStringLiteral("http://www.w3.org/XML/1998/namespace");

// One run of characters as SVG reads it: line breaks and tabs are blanks; without preserve, a
// row of blanks is one.
QString NormalizeRun(const QString &Text, bool Preserve)
{
    // "a", CR, LF, tab, "b" becomes "a b" without preserve and "a", three blanks, "b" with it. A
    // blank at either end of the run stays; EndReading settles those, since it sees the
    // neighbouring runs.
    QString out;
    out.reserve(Text.size());
    for (const QChar c : Text) {
        const QChar b = (c == u'\n' || c == u'\r' || c == u'\t') ? QChar(u' ') : c;
        if (!Preserve && b == u' ' && out.endsWith(u' '))
            continue;
        out.append(b);
    }
    return out;
}


} // namespace

TSVGElement *SVGElementById(const TSVGDocument *Doc, const QString &Id)
{
    TSVGElement *found = nullptr;
    // A null document or an empty id skips the look-up and gives nullptr, which the callers'
    // qobject_cast passes on as nullptr.
    if (Doc && !Id.isEmpty())
        Doc->AllItems().TryGetValue(Id, found);
    return found;
}

void RegisterSVGTextClasses()
{
    using enum TSVGElementType;
    RegisterSVGElementClass(etText, &Make<TSVGText>);
    RegisterSVGElementClass(etTSpan, &Make<TSVGTextSpan>);
    RegisterSVGElementClass(etTRef, &Make<TSVGTextRef>);
    RegisterSVGElementClass(etTextPath, &Make<TSVGTextPath>);
}

// ---- TSVGCustomText ----

TSVGCustomText::TSVGCustomText(TSVGDocument *aOwner) : TSVGGraphicElement(aOwner) {}

TSVGCustomText::~TSVGCustomText() = default;

TSVGElementTypes TSVGCustomText::ChildSVGTypes() const
{
    using enum TSVGElementType;
    return {etDesc, etTitle, etMetadata};
}

void TSVGCustomText::SetText(const QString &Value)
{
    // Compared with GetText() rather than FText, because a TSVGTextRef shows the characters of
    // another element.
    if (Value == GetText())
        return;
    FText = Value;
    // A negative width is the mark for "not measured"; MeasureText then measures again.
    FTextWidth = FTextHeight = -1;
    Changed(this);
}

QString TSVGCustomText::LineText() const
{
    // The own text comes first because it holds just the characters before the first child. Later
    // runs sit in spans of their own, so walking the children in order gives the reading order.
    QString s = GetText();
    for (const TSVGElement *child : Items())
        if (const auto *t = qobject_cast<const TSVGCustomText *>(child))
            s += t->LineText();
    return s;
}

void TSVGCustomText::SetRotate(const std::vector<float> &Value)
{
    FRotate = Value;
    Changed(this);
}

void TSVGCustomText::SetXList(const TSVGLengths &Value)
{
    Value.Clone(&FX);
    Changed(this);
}

void TSVGCustomText::SetYList(const TSVGLengths &Value)
{
    Value.Clone(&FY);
    Changed(this);
}

void TSVGCustomText::SetDXList(const TSVGLengths &Value)
{
    Value.Clone(&FDX);
    Changed(this);
}

void TSVGCustomText::SetDYList(const TSVGLengths &Value)
{
    Value.Clone(&FDY);
    Changed(this);
}

std::unique_ptr<TSVGLength> TSVGCustomText::CreateXLength() const
{
    auto length = std::make_unique<TSVGLength>();
    // em and ex count in the element's font size.
    length->OnUnitFactors = [this](QObject *Sender, TSVGUnitFactors &Factors) { ProvideUnitFactors(Sender, Factors); };
    return length;
}

std::unique_ptr<TSVGLength> TSVGCustomText::CreateYLength() const { return CreateXLength(); }

QString TSVGCustomText::XStr() const { return FormatSVGLengths(FX, GetFormatStr(), u" "_qs); }
QString TSVGCustomText::YStr() const { return FormatSVGLengths(FY, GetFormatStr(), u" "_qs); }
QString TSVGCustomText::DXStr() const { return FormatSVGLengths(FDX, GetFormatStr(), u" "_qs); }
QString TSVGCustomText::DYStr() const { return FormatSVGLengths(FDY, GetFormatStr(), u" "_qs); }
QString TSVGCustomText::RotateStr() const { return FormatFloatList(FRotate, GetFormatStr(), u" "_qs); }

void TSVGCustomText::SetXStr(const QString &Value)
{
    // The entries are made by CreateXLength, so that em and ex in the parsed list count in this
    // element's font size.
    ParseLengthList(Value, FX, [this] { return CreateXLength(); }, 0, 1);
    Changed(this);
}

void TSVGCustomText::SetYStr(const QString &Value)
{
    ParseLengthList(Value, FY, [this] { return CreateYLength(); }, 0, 1);
    Changed(this);
}

void TSVGCustomText::SetDXStr(const QString &Value)
{
    ParseLengthList(Value, FDX, [this] { return CreateXLength(); }, 0, 1);
    Changed(this);
}

void TSVGCustomText::SetDYStr(const QString &Value)
{
    ParseLengthList(Value, FDY, [this] { return CreateYLength(); }, 0, 1);
    Changed(this);
}

void TSVGCustomText::SetRotateStr(const QString &Value)
{
    FRotate = ParseFloatList(Value);
    Changed(this);
}

// Asks the element's own list alone. A position handed down from an enclosing text is found by
// GetCharX, not here.
float TSVGCustomText::GetX() const { return FX.Count() > 0 ? GetCharX(0) : TSVGGraphicElement::GetX(); }
float TSVGCustomText::GetY() const { return FY.Count() > 0 ? GetCharY(0) : TSVGGraphicElement::GetY(); }

void TSVGCustomText::SetX(float Value)
{
    if (Value == GetX())
        return;
    // With a list present only its first entry moves; the positions of later characters stay.
    // Without one, a list of a single unitless length is started.
    if (FX.Count() > 0) {
        FX[0]->SetPixels(Value);
    } else {
        auto length = CreateXLength();
        length->SetAsUnit(TSVGUnit::suNone, Value);
        FX.Add(std::move(length));
    }
    Changed(this);
}

void TSVGCustomText::SetY(float Value)
{
    if (Value == GetY())
        return;
    if (FY.Count() > 0) {
        FY[0]->SetPixels(Value);
    } else {
        auto length = CreateYLength();
        length->SetAsUnit(TSVGUnit::suNone, Value);
        FY.Add(std::move(length));
    }
    Changed(this);
}

float TSVGCustomText::ListValue(const TSVGLengths &List, int i, bool Horizontal) const
{
    const TSVGLength *length = List[i];
    // Lengths other than percentages resolve themselves. A percentage needs a reference size,
    // looked for in the three steps below.
    if (!length->IsPercent())
        return length->Pixels();
    // The raw value of a percentage is used as a fraction: 0.5 in a view box 200 wide gives 100.
    // Horizontal picks width or height, so x and dx pass true, y and dy false.
    if (const TSVGCustomViewBox *box = GetNearestViewBox(); box && box->ViewBoxSpecified())
        return length->Raw() * float(Horizontal ? box->ViewBoxRect().width() : box->ViewBoxRect().height());
    // Without a specified view box, the size of the closest enclosing viewport element serves
    // instead.
    for (const TSVGElement *e = Parent(); e; e = e->Parent())
        if (const auto *viewport = qobject_cast<const TSVGCustomViewBox *>(e))
            return length->Raw() * (Horizontal ? viewport->GetWidth() : viewport->GetHeight());
    // No viewport above, as in an element outside a document tree: the bare fraction is the
    // answer.
    return length->Raw();
}

TSVGCustomText *TSVGCustomText::GetTextParent() const { return qobject_cast<TSVGCustomText *>(Parent()); }

// Reads the declared text of the element's own style instead of a resolved visibility, since the
// two ways of being invisible differ here: a hidden text still moves the characters after it.
bool TSVGCustomText::TakesPlace() { return OwnStyle().GetStyleProp(TSVGStyleProperty::ipDisplay).trimmed() != u"none"; }

TSVGText *TSVGCustomText::GetTextRoot() const
{
    const TSVGCustomText *e = this;
    // Climbs while the parent is a text element. The cast gives nullptr when the topmost one is
    // not a TSVGText, for instance a span that stands alone.
    while (TSVGCustomText *p = e->GetTextParent())
        e = p;
    return qobject_cast<TSVGText *>(const_cast<TSVGCustomText *>(e));
}

int TSVGCustomText::ParentIndex(int i) const
{
    const TSVGCustomText *p = GetTextParent();
    // AdvanceTextIndex raises both counters together, so their difference is the number of
    // characters the parent had before this element began. With the parent at 5 and this element
    // at 2, that is 3, and character 1 here is character 4 there.
    return p ? i + p->FCurrentTextIndex - FCurrentTextIndex : i;
}

float TSVGCustomText::GetCharX(int i) const
{
    // The own list wins as far as it reaches; after that the parent is asked with the index turned
    // into its count. A span with one x value thus places its first character itself and leaves
    // the second to the enclosing text. Without a value anywhere the answer is 0.
    if (i < FX.Count())
        return ListValue(FX, i, true);
    if (const TSVGCustomText *p = GetTextParent())
        return p->GetCharX(ParentIndex(i));
    return 0;
}

float TSVGCustomText::GetCharY(int i) const
{
    if (i < FY.Count())
        return ListValue(FY, i, false);
    if (const TSVGCustomText *p = GetTextParent())
        return p->GetCharY(ParentIndex(i));
    return 0;
}

float TSVGCustomText::GetCharDX(int i) const
{
    // The same climb as in GetCharX; 0 here means no shift.
    if (i < FDX.Count())
        return ListValue(FDX, i, true);
    if (const TSVGCustomText *p = GetTextParent())
        return p->GetCharDX(ParentIndex(i));
    return 0;
}

float TSVGCustomText::GetCharDY(int i) const
{
    if (i < FDY.Count())
        return ListValue(FDY, i, false);
    if (const TSVGCustomText *p = GetTextParent())
        return p->GetCharDY(ParentIndex(i));
    return 0;
}

float TSVGCustomText::GetCharRotate(int i) const
{
    // Unlike the position lists, the last angle goes on for the remaining characters: with 10 and
    // 20, character 5 turns by 20. A list of its own therefore hides the parent's completely.
    if (!FRotate.empty())
        return i < int(FRotate.size()) ? FRotate[size_t(i)] : FRotate.back();
    if (const TSVGCustomText *p = GetTextParent())
        return p->GetCharRotate(ParentIndex(i));
    return 0;
}

bool TSVGCustomText::IsCharXSpecified(int i) const
{
    // Tells a given position of 0 from the 0 that GetCharX answers when nobody gave one. It has to
    // climb through the same lists in the same order.
    if (i < FX.Count())
        return true;
    const TSVGCustomText *p = GetTextParent();
    return p && p->IsCharXSpecified(ParentIndex(i));
}

bool TSVGCustomText::IsCharYSpecified(int i) const
{
    if (i < FY.Count())
        return true;
    const TSVGCustomText *p = GetTextParent();
    return p && p->IsCharYSpecified(ParentIndex(i));
}

bool TSVGCustomText::IsCharClipped(int i) const
{
    Q_UNUSED(i);
    return false;
}

bool TSVGCustomText::UseFillText() const { return GetOptions().Contains(TSVGOption::opUseFillText); }

TPointF TSVGCustomText::GetCurrentTextPosition() const
{
    // A position set during layout comes first, then the parent's. The element's own first x and y
    // serve as the start only when it has no text parent.
    if (FCurrentTextPositionSpecified)
        return FCurrentTextPosition;
    if (const TSVGCustomText *p = GetTextParent())
        return p->GetCurrentTextPosition();
    return TPointF(FX.Count() > 0 ? ListValue(FX, 0, true) : 0, FY.Count() > 0 ? ListValue(FY, 0, false) : 0);
}

void TSVGCustomText::SetCurrentTextPosition(const TPointF &P)
{
    // The ancestors get the position too, so that the characters following a span continue where
    // the span ended.
    for (TSVGCustomText *e = this; e; e = e->GetTextParent()) {
        e->FCurrentTextPosition = P;
        e->FCurrentTextPositionSpecified = true;
    }
}

void TSVGCustomText::AdvanceTextIndex(int n)
{
    // The whole chain advances by the same amount; ParentIndex depends on that to convert indexes
    // between levels.
    for (TSVGCustomText *e = this; e; e = e->GetTextParent())
        e->FCurrentTextIndex += n;
}

TSVGTextAlign TSVGCustomText::GetTextAnchor() const
{
    const TSVGTextAlign a = TextAlign();
    // In right-to-left text the leading edge is on the other side, so the two ends change places.
    // Other alignments stay as they are.
    if (Direction() != TSVGDirection::dirRightToLeft)
        return a;
    if (a == TSVGTextAlign::staLeading)
        return TSVGTextAlign::staTrailing;
    if (a == TSVGTextAlign::staTrailing)
        return TSVGTextAlign::staLeading;
    return a;
}

TSVGWritingMode TSVGCustomText::WritingMode() const
{
    // The climb ends at the outermost text, whose writing mode applies to everything nested in it;
    // a span's own value is not consulted.
    if (const TSVGGraphicElement *p = GetTextParent())
        return p->WritingMode();
    return TSVGGraphicElement::WritingMode();
}

QString TSVGCustomText::DisplayText() const
{
    const QString text = GetText();
    switch (const_cast<TSVGCustomText *>(this)->ResolvedFont().FontVariant()) {
    case TSVGFontVariant::fvUpperCase:
        // Upper-casing can lengthen a string ("ß" becomes "SS"), so positions in the result need
        // not match those in GetText().
        return text.toUpper();
    case TSVGFontVariant::fvLowerCase:
        return text.toLower();
    case TSVGFontVariant::fvTitleCase: {
        // Everything is lowered first, then the first letter or digit after a blank is raised.
        // Punctuation neither uses up the start nor begins a new word: "(hello don't" becomes
        // "(Hello Don't".
        QString s = text.toLower();
        bool start = true;
        for (QChar &c : s) {
            if (start && c.isLetterOrNumber()) {
                c = c.toUpper();
                start = false;
            } else if (c.isSpace()) {
                start = true;
            }
        }
        return s;
    }
    default:
        return text;
    }
}

TSizeF TSVGCustomText::MeasureText()
{
    // The cached size covers the own characters alone; the children keep theirs. With UseFillText
    // the cache is passed over and the text measured at each call.
    if (FTextWidth < 0 || UseFillText()) {
        const TSVGFont &font = ResolvedFont();
        double w = 0, h = 0;
        // Converted to UTF-32 so that a character outside the basic plane, two units in a QString,
        // is measured once.
        for (const char32_t c : DisplayText().toStdU32String()) {
            const TSizeF s = MeasureChar(c, font);
            w += s.width();
            h = std::max(h, s.height());
        }
        // Rounded after summing, so that the rounding errors of single characters do not add up.
        FTextWidth = float(std::round(w));
        FTextHeight = float(std::round(h));
    }
    TSizeF size(FTextWidth, FTextHeight);
    // Laid out as one line: the widths add up, the height is that of the tallest part.
    for (TSVGElement *child : Items())
        if (auto *t = qobject_cast<TSVGCustomText *>(child)) {
            const TSizeF s = t->MeasureText();
            size.rwidth() += s.width();
            size.setHeight(std::max(size.height(), s.height()));
        }
    return size;
}

void TSVGCustomText::PropertyChanged(TSVGElement *Sender)
{
    TSVGGraphicElement::PropertyChanged(Sender);
    // The font may have changed. Resetting the width is enough, because MeasureText tests that
    // field and writes both.
    FTextWidth = -1;
}

TCXPathData *TSVGCustomText::OwnShape()
{
    if (!FShape)
        FShape = std::make_unique<TCXPathData>();
    return FShape.get();
}

TCXPathData *TSVGCustomText::GetShape()
{
    // The text's layout writes the shapes; an element alone keeps what it was given.
    TCXPathData *shape = OwnShape();
    // Outlines are joined into the shape when somebody first asks for it. The flag keeps a second
    // call from adding the same glyphs again.
    if (!FGlyphsInShape && !FGlyphs.empty()) {
        QPainterPath glyphs;
        // Outlines are kept untransformed, next to the matrix that places them, and are mapped
        // while being joined.
        for (const TGlyphPlacement &g : FGlyphs)
            glyphs.addPath(g.Char->Matrix().map(g.Outline));
        shape->AddPainterPath(glyphs);
        FGlyphsInShape = true;
    }
    return shape;
}

void TSVGCustomText::Clear()
{
    // Clearing touches many fields and the base class; the bracket holds them together as one
    // update.
    const TSVGUpdateBracket bracket(this);
    FText.clear();
    FTextWidth = FTextHeight = -1;
    FX.Clear();
    FY.Clear();
    FDX.Clear();
    FDY.Clear();
    FRotate.clear();
    TSVGGraphicElement::Clear();
}

void TSVGCustomText::Reset()
{
    TSVGGraphicElement::Reset();
    FTextWidth = FTextHeight = -1;
}

void TSVGCustomText::AssignProperties(const TSVGElement *Source)
{
    if (const auto *t = qobject_cast<const TSVGCustomText *>(Source)) {
        // Takes the shown text, not the field: when a reference is copied into another kind of
        // text element, the characters it displayed come along.
        FText = t->GetText();
        FTextWidth = t->FTextWidth;
        FTextHeight = t->FTextHeight;
        t->FX.Clone(&FX);
        t->FY.Clone(&FY);
        t->FDX.Clone(&FDX);
        t->FDY.Clone(&FDY);
        FRotate = t->FRotate;
        FPreserveSpaces = t->FPreserveSpaces;
        FAnonymous = t->FAnonymous;
    }
    TSVGGraphicElement::AssignProperties(Source);
}

// ---- reading ----

void TSVGCustomText::LoadAttributesFromXML(TXMLNode *Node)
{
    TSVGGraphicElement::LoadAttributesFromXML(Node);
    // The characters arrive later as text nodes in CreateChildFromNode, which appends to FText, so
    // leftovers of an earlier reading have to go first.
    FText.clear();
    // Asked by namespace first, then by the prefixed name for nodes where that look-up gives
    // nothing. With a value other than "preserve" and "default" the setting of the enclosing text
    // is taken over, so the parent must have read its attributes before.
    QString space = Node->AttributeNS(u"space"_qs, XmlNamespaceURI);
    if (space.isEmpty())
        space = Node->Attribute(u"xml:space"_qs);
    if (space == u"preserve")
        FPreserveSpaces = true;
    else if (space == u"default")
        FPreserveSpaces = false;
    else if (const TSVGCustomText *p = GetTextParent())
        FPreserveSpaces = p->FPreserveSpaces;
    GetXMLLengthListAttribute(Node, u"x"_qs, FX, [this] { return CreateXLength(); }, 0, 1);
    GetXMLLengthListAttribute(Node, u"y"_qs, FY, [this] { return CreateYLength(); }, 0, 1);
    GetXMLLengthListAttribute(Node, u"dx"_qs, FDX, [this] { return CreateXLength(); }, 0, 1);
    GetXMLLengthListAttribute(Node, u"dy"_qs, FDY, [this] { return CreateYLength(); }, 0, 1);
    // A missing attribute leaves FRotate as it was instead of emptying it.
    if (Node->HasAttribute(u"rotate"_qs))
        FRotate = GetXMLFloatListAttribute(Node, u"rotate"_qs);
}

int TSVGCustomText::CreateChildFromNode(TXMLNode *Node)
{
    const TNodeType type = Node->NodeType();
    if (type == TNodeType::ntText || type == TNodeType::ntCData) {
        // Adjoining text and CDATA nodes are normalized one by one, so "a " followed by " b" still
        // has two blanks here; EndReading removes the second.
        const QString run = NormalizeRun(Node->Text(), FPreserveSpaces);
        if (run.isEmpty())
            return -1;
        // Runs keep their place: only those before every child element are the own text.
        if (Count() == 0) {
            FText += run;
            return -1;
        }
        // In "a", a span "b", then "c", the "a" becomes the own text and "c" gets this unnamed
        // span behind "b". Appended to FText, it would be shown before "b".
        auto *span = new TSVGTextSpan(Document());
        AddOwnedChild(span);
        span->FAnonymous = true;
        // No attributes are read for this span, so the setting has to be handed over for
        // EndReading to see it.
        span->FPreserveSpaces = FPreserveSpaces;
        span->FText = run;
        return -1;
    }
    if (type == TNodeType::ntElement) {
        const TSVGElementType t = SVGElementTypeOfName(Node->LocalName());
        if (t == TSVGElementType::etTSpan || t == TSVGElementType::etTRef || t == TSVGElementType::etTextPath) {
            // A kind this element does not accept is dropped with its content, such as a textPath
            // inside a span. The base class does not get to see it.
            if (!ChildSVGTypes().Contains(t))
                return -1;
            return AddChildOfType(t);
        }
        // A link inside a text carries its characters as a span would; one of another
        // namespace is no SVG link and shows nothing.
        if (t == TSVGElementType::etALink) {
            const QString &space = Node->NamespaceURI();
            if (!(space.isEmpty() || space == SVGNamespaceURI) || !ChildSVGTypes().Contains(TSVGElementType::etTSpan))
                return -1;
            return AddChildOfType(TSVGElementType::etTSpan);
        }
    }
    return TSVGGraphicElement::CreateChildFromNode(Node);
}

void TSVGCustomText::EndReading(TSVGElement *Sender)
{
    // Nested elements end their reading earlier and pass by here; the outermost one handles the
    // whole tree once its runs are complete.
    if (Sender == this && !GetTextParent()) {
        // Blanks collapse across the elements of the text, which starts and ends without one.
        bool afterBlank = true;
        TSVGCustomText *last = nullptr;
        // Visits the runs in reading order and carries two things along: whether the last
        // character kept was a blank, and which element holds the last collapsible text. From "
        // Hello ", a span " big " and " world " come "Hello ", "big " and "world".
        const std::function<void(TSVGCustomText *)> walk = [&](TSVGCustomText *E) {
            // A reference's characters are another element's, already collapsed there; they
            // still end a blank before them and may end in one.
            if (const QString shown = E->FText.isEmpty() ? E->GetText() : QString(); !shown.isEmpty()) {
                afterBlank = shown.endsWith(u' ');
                last = nullptr;
            } else if (!E->FPreserveSpaces) {
                QString s;
                for (const QChar c : E->FText) {
                    // A blank after a blank goes, even when the earlier one belongs to another
                    // element. As afterBlank starts out true, leading blanks of the text go as
                    // well.
                    if (c == u' ' && afterBlank)
                        continue;
                    s.append(c);
                    afterBlank = c == u' ';
                }
                E->FText = s;
                if (!s.isEmpty())
                    last = E;
            } else if (!E->FText.isEmpty()) {
                afterBlank = E->FText.endsWith(u' ');
                // Preserved text at the end keeps its blanks, so there is nothing left to trim
                // behind it.
                last = nullptr;
            }
            for (TSVGElement *child : E->Items())
                if (auto *t = qobject_cast<TSVGCustomText *>(child))
                    walk(t);
        };
        walk(this);
        // An element that collapsed to nothing does not become last. For "a " followed by a span
        // of one blank, last is still the outer text, and its blank is the one cut.
        if (last && last->FText.endsWith(u' '))
            last->FText.chop(1);
    }
    TSVGGraphicElement::EndReading(Sender);
}

// ---- writing ----

void TSVGCustomText::SaveAttributesToXML(TXMLNode *Node)
{
    TSVGGraphicElement::SaveAttributesToXML(Node);
    // Hidden and display none share one value; in a text only display none gives up the place,
    // so it is written only where it was declared.
    if (TakesPlace())
        if (const int i = Node->AttributeIndex(u"display"_qs); i >= 0 && Node->Attribute(u"display"_qs) == u"none")
            Node->DeleteAttribute(i);
    const bool compact = UseCompactXML();
    // Shared rule for the four lists: several values are written as they are, a single one unless
    // it is zero and the XML compact.
    const auto list = [&](const QString &Name, const TSVGLengths &L, const QString &Text) {
        if (L.Count() > 1 || (L.Count() == 1 && (L[0]->Raw() != 0 || !compact)))
            SetXMLAttribute(Node, Name, Text);
    };
    list(u"x"_qs, FX, XStr());
    list(u"y"_qs, FY, YStr());
    list(u"dx"_qs, FDX, DXStr());
    list(u"dy"_qs, FDY, DYStr());
    if (FRotate.size() > 1 || (FRotate.size() == 1 && (FRotate[0] != 0 || !compact)))
        SetXMLAttribute(Node, u"rotate"_qs, RotateStr());
    const TSVGCustomText *p = GetTextParent();
    // Written where preserving begins; nested elements take it over from their text parent when
    // read.
    if (FPreserveSpaces && !(p && p->FPreserveSpaces))
        Node->SetAttributeNS(u"xml:space"_qs, XmlNamespaceURI, u"preserve"_qs);
    // The own text goes before the children's elements, where reading finds it again.
    // An empty run keeps the writer from indenting the children, which would add blanks.
    if (const QString text = GetText(); !text.isEmpty() || Count() > 0)
        Node->AppendChild(TXMLNode::Create(TNodeType::ntText, {}, text));
}

// ---- TSVGText ----

TSVGText::TSVGText(TSVGDocument *aOwner) : TSVGCustomText(aOwner) {}

// Called here, while the object is still a TSVGText: once the base destructors run, virtual calls
// no longer reach its overrides.
TSVGText::~TSVGText() { BeginDestruction(); }

TSVGElementTypes TSVGText::ChildSVGTypes() const
{
    using enum TSVGElementType;
    return {etDesc, etTitle, etMetadata, etTSpan, etTextPath, etTRef};
}

TRectF TSVGText::GetBoundsRect() const
{
    const float x = GetCharX(0), y = GetCharY(0);
    auto *self = const_cast<TSVGText *>(this);
    // No layout while the element is being read, when children may still be to come; the estimates
    // at the end answer instead.
    if (Document() && !HasState(TSVGElementStateItem::esReading)) {
        self->UpdateLayout();
        // Starts as a null rectangle, which united() ignores, so the origin does not slip into the
        // bounds.
        QRectF r;
        // Glyphs not yet joined into a shape count through FGlyphBounds, so asking for bounds does
        // not force GetShape to build the outlines. Glyphs present in both change nothing in the
        // union.
        const std::function<void(const TSVGCustomText *)> add = [&](const TSVGCustomText *E) {
            if (E->FShape && !E->FShape->IsEmpty())
                r = r.united(E->FShape->GetBounds());
            if (!E->FGlyphs.empty())
                r = r.united(E->FGlyphBounds);
            for (const TSVGElement *child : E->Items())
                if (const auto *t = qobject_cast<const TSVGCustomText *>(child))
                    add(t);
        };
        add(this);
        if (!r.isEmpty())
            return r;
    }
    const float size = float(self->ResolvedFont().Size());
    // Not measured yet: a rough box of one font size per character and 1.1 font sizes in height.
    // Four characters of size 10 at (0, 20) under a unit matrix give x 0, y 9, width 40, height
    // 11. The box stands on y because y is the baseline.
    if (FTextWidth < 0) {
        const TMatrix &m = Matrix();
        return TRectF(x, y - size * float(m.m22()) * 1.1f, float(GetText().size()) * size * float(m.m11()),
                      size * float(m.m22()) * 1.1f);
    }
    return TRectF(x, y - FTextHeight, FTextWidth, FTextHeight);
}

// ---- content children ----

TSVGTextAlign TSVGCustomTextContentChild::GetTextAnchor() const { return TextAlign(); }

void TSVGCustomTextContentChild::LoadAttributesFromXML(TXMLNode *Node)
{
    TSVGCustomText::LoadAttributesFromXML(Node);
    // Drops a transform the base class may have read: a part inside a text is placed by the layout
    // and has no matrix of its own from the markup.
    FMatrix = TMatrix();
}

TPointF TSVGCustomTextContentChild::GetGlyphOffset(TSVGCustomText *Element, char32_t aChar)
{
    // Passed up the chain with Element unchanged, so an enclosing element that overrides this can
    // place the glyphs of spans nested in it.
    if (TSVGCustomText *p = GetTextParent())
        return p->GetGlyphOffset(Element, aChar);
    return TSVGCustomText::GetGlyphOffset(Element, aChar);
}

TPointF TSVGCustomTextContentChild::AlignChunkPiece(TSVGCustomText *Element, QPainterPath &Path,
                                                    const QRectF &ChunkRect, const TPointF &ChunkOffset)
{
    // Climbs like GetGlyphOffset, so the pieces of nested spans are aligned by the enclosing text
    // and not one by one.
    if (TSVGCustomText *p = GetTextParent())
        return p->AlignChunkPiece(Element, Path, ChunkRect, ChunkOffset);
    return TSVGCustomText::AlignChunkPiece(Element, Path, ChunkRect, ChunkOffset);
}

TSVGTextSpan::~TSVGTextSpan() { BeginDestruction(); }

TSVGElementTypes TSVGTextSpan::ChildSVGTypes() const
{
    using enum TSVGElementType;
    // Without etTextPath: CreateChildFromNode consults this set and drops a path text found inside
    // a span.
    return {etDesc, etTitle, etMetadata, etTSpan, etTRef};
}

// ---- TSVGTextRef ----

TSVGTextRef::~TSVGTextRef()
{
    // Comes before SetReference, which checks esDestroying so as not to report a change from a
    // dying element. Setting the empty id takes this element off the referenced one's notification
    // list.
    BeginDestruction();
    SetReference(QString());
}

TSVGElementTypes TSVGTextRef::ChildSVGTypes() const
{
    using enum TSVGElementType;
    return {etDesc, etTitle, etMetadata};
}

QString TSVGTextRef::GetText() const
{
    // Only a TSVGText is accepted as target. With no document, an unknown id or a target of
    // another kind, the characters read from the markup are shown instead.
    if (const TSVGDocument *doc = Document(); doc && !FReference.isEmpty())
        if (const auto *text = qobject_cast<const TSVGText *>(SVGElementById(doc, FReference)))
            return text->GetText();
    return FText;
}

void TSVGTextRef::SetReference(const QString &Value)
{
    if (Value == FReference)
        return;
    TSVGDocument *doc = Document();
    // The old target has to be found while FReference still holds its id; afterwards it could no
    // longer be told to stop notifying this element.
    if (doc && !FReference.isEmpty())
        if (auto *old = qobject_cast<TSVGGraphicElement *>(SVGElementById(doc, FReference)))
            old->RemoveChangeNotification(this);
    FReference = Value;
    // Registers for changes of the new target, whose text is shown here. If the id names no
    // graphic element at this moment, nothing is registered.
    if (doc && !FReference.isEmpty() && !HasState(TSVGElementStateItem::esDestroying))
        if (auto *now = qobject_cast<TSVGGraphicElement *>(SVGElementById(doc, FReference)))
            now->ChangeNotification(this);
    if (!HasState(TSVGElementStateItem::esDestroying))
        Changed(this);
}

void TSVGTextRef::Clear()
{
    TSVGCustomText::Clear();
    FReference.clear();
}

void TSVGTextRef::AssignProperties(const TSVGElement *Source)
{
    // SetReference is used instead of a plain copy of the id, so that the notifications move to
    // the new target as well.
    if (const auto *r = qobject_cast<const TSVGTextRef *>(Source))
        SetReference(r->FReference);
    TSVGCustomText::AssignProperties(Source);
}

void TSVGTextRef::LoadAttributesFromXML(TXMLNode *Node)
{
    TSVGCustomText::LoadAttributesFromXML(Node);
    FReference = GetXMLLinkReference(Node);
}

void TSVGTextRef::SaveAttributesToXML(TXMLNode *Node)
{
    TSVGCustomText::SaveAttributesToXML(Node);
    // The reference is held as a bare id; the "#" that makes it a link within the document is put
    // back here.
    if (!FReference.isEmpty())
        Node->SetAttributeNS(u"xlink:href"_qs, XLinkNamespaceURI, u"#"_qs + FReference);
}
