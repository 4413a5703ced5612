// The text spacing lengths of a graphic element (baseline-shift, letter-spacing, kerning,
// word-spacing): made with hooks that resolve their inheritance against the element's inherit
// set and its parent's lengths, read from declarations, copied, written back.
#include "CXPathData.h"
#include "NumberFormat.h"
#include "SVGDocument.h"
#include "SVGGraphicElement.h"
#include "SVGLength.h"
#include "SVGPropertyParsers.h"
#include "SVGStyle.h"
#include "SVGViewBoxElement.h"

using enum TSVGStyleProperty;

namespace {

template <class T>
T *ParentLength(const TSVGGraphicElement *Parent, TSVGStyleProperty Property)
{
    if (!Parent)
        return nullptr;
    switch (Property) {
    case ipBaselineShift:
        return qobject_cast<T *>(Parent->BaselineShift());
    case ipLetterSpacing:
        return qobject_cast<T *>(Parent->LetterSpacing());
    case ipKerning:
        return qobject_cast<T *>(Parent->Kerning());
    case ipWordSpacing:
        return qobject_cast<T *>(Parent->WordSpacing());
    default:
        return nullptr;
    }
}

} // namespace

void TSVGGraphicElement::CreateSpacingLengths()
{
    FBaselineShift = std::make_unique<TSVGBaselineShiftLength>(ipBaselineShift);
    FLetterSpacing = std::make_unique<TSVGStylePropertyAutoLength>(ipLetterSpacing);
    FKerning = std::make_unique<TSVGStylePropertyAutoLength>(ipKerning);
    FWordSpacing = std::make_unique<TSVGStylePropertyAutoLength>(ipWordSpacing);
    for (TSVGStylePropertyLength *length : std::initializer_list<TSVGStylePropertyLength *>{
             FBaselineShift.get(), FLetterSpacing.get(), FKerning.get(), FWordSpacing.get()}) {
        length->OnGetInherited = [this](TSVGStylePropertyLength *Sender, bool &Inherited) {
            Inherited = FInherits.Contains(Sender->StyleProperty());
        };
        length->OnSetInherited = [this](TSVGStylePropertyLength *Sender, bool Inherited) {
            if (Inherited == FInherits.Contains(Sender->StyleProperty()))
                return;
            if (Inherited)
                FInherits.Include(Sender->StyleProperty());
            else
                FInherits.Exclude(Sender->StyleProperty());
            PropertyChanged(this);
        };
        length->OnGetParent = [this](TSVGStylePropertyLength *Sender, TSVGStylePropertyLength *&Parent) {
            Parent = ParentLength<TSVGStylePropertyLength>(GetGraphicParent(), Sender->StyleProperty());
        };
        length->OnChange = [this](TSVGLength *) { Changed(this); };
        // em and ex count in the element's font size.
        length->OnUnitFactors = [this](QObject *Sender, TSVGUnitFactors &Factors) { ProvideUnitFactors(Sender, Factors); };
    }
    // Spacing percentages count against the nearest specified view box's width.
    for (TSVGStylePropertyLength *length :
         std::initializer_list<TSVGStylePropertyLength *>{FLetterSpacing.get(), FKerning.get(), FWordSpacing.get()})
        length->OnRange = [this](TSVGLength *, float &Min, float &Max, bool &DoRange) {
            const TSVGCustomViewBox *box = GetNearestViewBox();
            DoRange = box && box->ViewBoxSpecified();
            if (DoRange) {
                Min = 0;
                Max = float(box->ViewBoxRect().width());
            }
        };
}

void TSVGGraphicElement::ClearSpacingLengths()
{
    FBaselineShift->Clear();
    FLetterSpacing->Clear();
    FKerning->Clear();
    FWordSpacing->Clear();
}

void TSVGGraphicElement::AssignSpacingLengths(const TSVGGraphicElement *Source)
{
    // Assign copies the values and the parent flags; the flags live in FInherits, copied before.
    FBaselineShift->Assign(Source->FBaselineShift.get());
    FLetterSpacing->Assign(Source->FLetterSpacing.get());
    FKerning->Assign(Source->FKerning.get());
    FWordSpacing->Assign(Source->FWordSpacing.get());
}

void TSVGGraphicElement::SetBaselineShift(TSVGBaselineShiftLength *Value) { FBaselineShift->Assign(Value); }
void TSVGGraphicElement::SetLetterSpacing(TSVGStylePropertyAutoLength *Value) { FLetterSpacing->Assign(Value); }
void TSVGGraphicElement::SetKerning(TSVGStylePropertyAutoLength *Value) { FKerning->Assign(Value); }
void TSVGGraphicElement::SetWordSpacing(TSVGStylePropertyAutoLength *Value) { FWordSpacing->Assign(Value); }

void TSVGGraphicElement::ApplySpacingStyle(const TSVGStyle *aStyle)
{
    // The parsers keep the length's own inherit flag, which the hooks keep in FInherits.
    ParseBaselineShift(aStyle->GetStyleProp(ipBaselineShift), FBaselineShift.get());
    // A spacing percentage is kept as a fraction, like every other length's.
    const auto fraction = [](const QString &Text, TSVGStylePropertyAutoLength *Length) {
        if (Text.trimmed().endsWith(u'%') && Length->IsPercent() && !Length->ParentValue())
            Length->SetParsed(Length->Raw() / 100, TSVGUnit::suPercent);
    };
    const QString letter = aStyle->GetStyleProp(ipLetterSpacing), kerning = aStyle->GetStyleProp(ipKerning),
                  word = aStyle->GetStyleProp(ipWordSpacing);
    fraction(letter, ParseSpacing(letter, FLetterSpacing.get()));
    fraction(kerning, ParseKerning(kerning, FKerning.get()));
    fraction(word, ParseSpacing(word, FWordSpacing.get()));
}

namespace {

QString ShiftText(const TSVGBaselineShiftLength *Shift, const QString &Format)
{
    switch (Shift->Shift()) {
    case TSVGBaselineShift::bsPercentage:
    case TSVGBaselineShift::bsLength:
        return Shift->ToString(Format, 0, 100);
    default:
        return QString(SVGBaselineShifts[Shift->Shift()]);
    }
}

QString SpacingText(const TSVGStylePropertyAutoLength *Length, const QString &Format, const char *Automatic)
{
    return Length->Automatic() ? QString::fromLatin1(Automatic) : Length->ToString(Format, 0, 100);
}

} // namespace

void TSVGGraphicElement::SpacingToStyle(TSVGStyle *Dest) const
{
    const QString format = GetFormatStr();
    const auto set = [&](TSVGStyleProperty P, const QString &Value) {
        if (!FInherits.Contains(P))
            Dest->SetStyleProp(P, Value);
    };
    set(ipBaselineShift, ShiftText(FBaselineShift.get(), format));
    set(ipLetterSpacing, SpacingText(FLetterSpacing.get(), format, "normal"));
    set(ipKerning, SpacingText(FKerning.get(), format, "auto"));
    set(ipWordSpacing, SpacingText(FWordSpacing.get(), format, "normal"));
}

void TSVGGraphicElement::SaveSpacingAttributes(TXMLNode *Node)
{
    const QString format = GetFormatStr();
    if (!FInherits.Contains(ipBaselineShift) && FBaselineShift->Shift() != TSVGBaselineShift::bsNone)
        WriteProperty(Node, ipBaselineShift, ShiftText(FBaselineShift.get(), format));
    const auto spacing = [&](TSVGStyleProperty P, const TSVGStylePropertyAutoLength *Length) {
        if (!Length->Automatic() || FInherits.Contains(P))
            WriteProperty(Node, P, Length->ToString(format, 0, 100));
    };
    spacing(ipKerning, FKerning.get());
    spacing(ipLetterSpacing, FLetterSpacing.get());
    spacing(ipWordSpacing, FWordSpacing.get());
}
