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

// Null means there is nothing to inherit from: the element has no graphic parent, or the property
// is not one of the four. For those four the parent's getter is called, and it makes the parent's
// length when that does not exist yet, so asking here can add an object to the parent.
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

// The length keeps no link to its element except these hooks. SpacingLength calls this once, right
// after making the length, so a length made any other way has no parent, no inherit flag in
// FInherits and no change report. The hooks hold a plain pointer to the element, which is sound as
// long as the length lives in one of that element's slots.
void TSVGGraphicElement::SetUpSpacingLength(TSVGStylePropertyLength *Length) const
{
    // The getters that lead here are const, while the hooks must change FInherits and report
    // changes, hence the cast.
    auto *self = const_cast<TSVGGraphicElement *>(this);
    Length->OnGetInherited = [self](TSVGStylePropertyLength *Sender, bool &Inherited) {
        Inherited = self->FInherits.Contains(Sender->StyleProperty());
    };
    Length->OnSetInherited = [self](TSVGStylePropertyLength *Sender, bool Inherited) {
        // Setting the flag to the value it already has stops here, so no change is reported for
        // it.
        if (Inherited == self->FInherits.Contains(Sender->StyleProperty()))
            return;
        if (Inherited)
            self->FInherits.Include(Sender->StyleProperty());
        else
            self->FInherits.Exclude(Sender->StyleProperty());
        // FInherits is updated first, so whatever reacts to the report already reads the new flag.
        self->PropertyChanged(self);
    };
    // The parent is looked up on each call and not stored, so a length follows its element when
    // that moves to another place in the tree.
    Length->OnGetParent = [self](TSVGStylePropertyLength *Sender, TSVGStylePropertyLength *&Parent) {
        Parent = ParentLength<TSVGStylePropertyLength>(self->GetGraphicParent(), Sender->StyleProperty());
    };
    Length->OnChange = [self](TSVGLength *) { self->Changed(self); };
    // em and ex count in the element's font size.
    Length->OnUnitFactors = [self](QObject *Sender, TSVGUnitFactors &Factors) { self->ProvideUnitFactors(Sender, Factors); };
    // Spacing percentages count against the nearest specified view box's width.
    if (Length->StyleProperty() != ipBaselineShift)
        Length->OnRange = [self](TSVGLength *, float &Min, float &Max, bool &DoRange) {
            // Without a specified view box DoRange is false and Min and Max stay untouched. With a
            // view box 200 wide the range is 0 to 200. Baseline shift gets no such hook.
            const TSVGCustomViewBox *box = self->GetNearestViewBox();
            DoRange = box && box->ViewBoxSpecified();
            if (DoRange) {
                Min = 0;
                Max = float(box->ViewBoxRect().width());
            }
        };
}

namespace {

// The length in Slot, made with its element's hooks on first use.
template <class T>
T *SpacingLength(const TSVGGraphicElement *Element, std::unique_ptr<T> &Slot, TSVGStyleProperty Property,
                 void (TSVGGraphicElement::*SetUp)(TSVGStylePropertyLength *) const)
{
    // The slot is filled from const getters, so the fields behind it have to be mutable. Later
    // calls return the same object, and its address stays the same as long as the slot is not
    // reset.
    if (!Slot) {
        Slot = std::make_unique<T>(Property);
        (Element->*SetUp)(Slot.get());
    }
    return Slot.get();
}

} // namespace

TSVGBaselineShiftLength *TSVGGraphicElement::BaselineShift() const
{
    return SpacingLength(this, FBaselineShift, ipBaselineShift, &TSVGGraphicElement::SetUpSpacingLength);
}

TSVGStylePropertyAutoLength *TSVGGraphicElement::LetterSpacing() const
{
    return SpacingLength(this, FLetterSpacing, ipLetterSpacing, &TSVGGraphicElement::SetUpSpacingLength);
}

TSVGStylePropertyAutoLength *TSVGGraphicElement::Kerning() const
{
    return SpacingLength(this, FKerning, ipKerning, &TSVGGraphicElement::SetUpSpacingLength);
}

TSVGStylePropertyAutoLength *TSVGGraphicElement::WordSpacing() const
{
    return SpacingLength(this, FWordSpacing, ipWordSpacing, &TSVGGraphicElement::SetUpSpacingLength);
}

// Finds the length that counts for this element without making one, unlike LetterSpacing, Kerning
// and WordSpacing. Any property other than kerning and word-spacing is answered with the
// letter-spacing slot.
const TSVGStylePropertyAutoLength *TSVGGraphicElement::ResolvedSpacing(TSVGStyleProperty Property) const
{
    const std::unique_ptr<TSVGStylePropertyAutoLength> &own = Property == ipKerning       ? FKerning
                                                              : Property == ipWordSpacing ? FWordSpacing
                                                                                          : FLetterSpacing;
    // A length that exists is returned even when its inherit flag is set, because its hooks can
    // reach the parent. The walk up the tree is for inheriting elements whose slot is empty: if a
    // child without a length inherits and its parent holds 2, the parent's length is the answer.
    if (own)
        return own.get();
    if (FInherits.Contains(Property))
        if (const TSVGGraphicElement *parent = GetGraphicParent())
            return parent->ResolvedSpacing(Property);
    // One per thread: asking a length may make parts of it.
    thread_local const TSVGStylePropertyAutoLength defaults(ipLetterSpacing);
    // Reached when nothing is inherited or the top of the tree has no length either. The default
    // has no hooks and is shared by all elements of the thread, so it must stay unchanged.
    return &defaults;
}

// The same walk as in ResolvedSpacing, with a default object of the baseline-shift type.
const TSVGBaselineShiftLength *TSVGGraphicElement::ResolvedBaselineShift() const
{
    if (FBaselineShift)
        return FBaselineShift.get();
    if (FInherits.Contains(ipBaselineShift))
        if (const TSVGGraphicElement *parent = GetGraphicParent())
            return parent->ResolvedBaselineShift();
    thread_local const TSVGBaselineShiftLength defaults(ipBaselineShift);
    return &defaults;
}

void TSVGGraphicElement::ClearSpacingLengths()
{
    // A length not made yet holds its cleared value already.
    for (TSVGStylePropertyLength *length : std::initializer_list<TSVGStylePropertyLength *>{
             FBaselineShift.get(), FLetterSpacing.get(), FKerning.get(), FWordSpacing.get()})
        if (length)
            length->Clear();
}

void TSVGGraphicElement::AssignSpacingLengths(const TSVGGraphicElement *Source)
{
    // Assign copies the values and the parent flags; the flags live in FInherits, copied before.
    // Two lengths neither element made yet are equal already.
    if (FBaselineShift || Source->FBaselineShift)
        BaselineShift()->Assign(Source->BaselineShift());
    if (FLetterSpacing || Source->FLetterSpacing)
        LetterSpacing()->Assign(Source->LetterSpacing());
    if (FKerning || Source->FKerning)
        Kerning()->Assign(Source->Kerning());
    if (FWordSpacing || Source->FWordSpacing)
        WordSpacing()->Assign(Source->WordSpacing());
}

// The four setters assign into the element's existing length and do not swap the object, so
// pointers handed out by the getters stay valid.
void TSVGGraphicElement::SetBaselineShift(TSVGBaselineShiftLength *Value) { BaselineShift()->Assign(Value); }
void TSVGGraphicElement::SetLetterSpacing(TSVGStylePropertyAutoLength *Value) { LetterSpacing()->Assign(Value); }
void TSVGGraphicElement::SetKerning(TSVGStylePropertyAutoLength *Value) { Kerning()->Assign(Value); }
void TSVGGraphicElement::SetWordSpacing(TSVGStylePropertyAutoLength *Value) { WordSpacing()->Assign(Value); }

void TSVGGraphicElement::ApplySpacingStyle(const TSVGStyle *aStyle)
{
    // The parsers keep the length's own inherit flag, which the hooks keep in FInherits.
    // A set without a declaration of a length leaves it as it is (not made, when not yet).
    if (const QString shift = aStyle->GetStyleProp(ipBaselineShift); !shift.isEmpty())
        ParseBaselineShift(shift, BaselineShift());
    // A spacing percentage is kept as a fraction, like every other length's.
    const auto fraction = [](const QString &Text, TSVGStylePropertyAutoLength *Length) {
        // The parser leaves 50 for "50%", and this turns it into 0.5. The text is tested as well
        // as the unit: a length that is still a percentage from an earlier declaration must not be
        // divided by 100 again when the new text is no percentage. An inherited value is left
        // alone.
        if (Text.trimmed().endsWith(u'%') && Length->IsPercent() && !Length->ParentValue())
            Length->SetParsed(Length->Raw() / 100, TSVGUnit::suPercent);
    };
    const QString letter = aStyle->GetStyleProp(ipLetterSpacing), kerning = aStyle->GetStyleProp(ipKerning),
                  word = aStyle->GetStyleProp(ipWordSpacing);
    if (!letter.isEmpty())
        fraction(letter, ParseSpacing(letter, LetterSpacing()));
    if (!kerning.isEmpty())
        fraction(kerning, ParseKerning(kerning, Kerning()));
    if (!word.isEmpty())
        fraction(word, ParseSpacing(word, WordSpacing()));
}

namespace {

QString ShiftText(const TSVGBaselineShiftLength *Shift, const QString &Format)
{
    // Percentages and lengths have a number to print; the other kinds are plain keywords from the
    // table.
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
    // The word for an automatic value differs by property, so the caller passes it: "auto" for
    // kerning, "normal" for letter and word spacing.
    return Length->Automatic() ? QString::fromLatin1(Automatic) : Length->ToString(Format, 0, 100);
}

} // namespace

void TSVGGraphicElement::SpacingToStyle(TSVGStyle *Dest) const
{
    const QString format = GetFormatStr();
    // An inherited property is left out of the set altogether, not written as "inherit". Its text
    // is still built first, and that makes the length if it was missing.
    const auto set = [&](TSVGStyleProperty P, const QString &Value) {
        if (!FInherits.Contains(P))
            Dest->SetStyleProp(P, Value);
    };
    set(ipBaselineShift, ShiftText(BaselineShift(), format));
    set(ipLetterSpacing, SpacingText(LetterSpacing(), format, "normal"));
    set(ipKerning, SpacingText(Kerning(), format, "auto"));
    set(ipWordSpacing, SpacingText(WordSpacing(), format, "normal"));
}

void TSVGGraphicElement::SaveSpacingAttributes(TXMLNode *Node)
{
    const QString format = GetFormatStr();
    // A shift of none is left out here, before WriteProperty could decide to write it because of a
    // parent.
    if (!FInherits.Contains(ipBaselineShift) && BaselineShift()->Shift() != TSVGBaselineShift::bsNone)
        WriteProperty(Node, ipBaselineShift, ShiftText(BaselineShift(), format));
    const auto spacing = [&](TSVGStyleProperty P, const TSVGStylePropertyAutoLength *Length) {
        // An automatic length that is not inherited is left out. An inherited one is passed on
        // even when automatic, so that WriteProperty can record the inheritance.
        if (!Length->Automatic() || FInherits.Contains(P))
            WriteProperty(Node, P, Length->ToString(format, 0, 100));
    };
    spacing(ipKerning, Kerning());
    spacing(ipLetterSpacing, LetterSpacing());
    spacing(ipWordSpacing, WordSpacing());
}
