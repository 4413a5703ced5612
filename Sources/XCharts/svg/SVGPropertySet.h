/*
 * Holds one TSVGStyleProperties value and offers it as a whole, as text and as one Boolean per
 * property. The getters ask Has, the single setters go through Put and whole-set changes through
 * SetValue, so the same FValue stands behind every view. A write that alters the set updates
 * FValue and then runs DoChanged, which calls OnChange; a write that repeats the present state
 * does neither. The Booleans tell whether a property is in the set and say nothing about the
 * property's own value.
 */
#pragma once
// TSVGStylePropertiesSet: a set of presentation properties as an object that reports its changes
// and streams one Boolean property per member (the properties an element inherits, the ones it
// writes into its "style" attribute). Its text form is the member names joined by ", ".
#include "Persistent.h"
#include "SVGTypes.h"
#include <functional>

// The Q_PROPERTY names drop the ip prefix of the enumeration while the text form keeps it:
// setProperty("Fill", true) and FromString("ipFill") name the same member. A member added to the
// enumeration needs its own Q_PROPERTY, getter and setter here to be reachable as a property; the
// text form picks it up from the meta-enumeration by itself. No property has a NOTIFY signal, so
// changes are followed through OnChange or an override of DoChanged, not through a Qt connection.
class TSVGStylePropertiesSet : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(bool AlignmentBaseline READ AlignmentBaseline WRITE SetAlignmentBaseline)
    Q_PROPERTY(bool BaselineShift READ BaselineShift WRITE SetBaselineShift)
    Q_PROPERTY(bool Clip READ Clip WRITE SetClip)
    Q_PROPERTY(bool ClipPath READ ClipPath WRITE SetClipPath)
    Q_PROPERTY(bool ClipRule READ ClipRule WRITE SetClipRule)
    Q_PROPERTY(bool Color READ Color WRITE SetColor)
    Q_PROPERTY(bool ColorInterpolation READ ColorInterpolation WRITE SetColorInterpolation)
    Q_PROPERTY(bool ColorRendering READ ColorRendering WRITE SetColorRendering)
    Q_PROPERTY(bool Cursor READ Cursor WRITE SetCursor)
    Q_PROPERTY(bool Direction READ Direction WRITE SetDirection)
    Q_PROPERTY(bool Display READ Display WRITE SetDisplay)
    Q_PROPERTY(bool DominantBaseline READ DominantBaseline WRITE SetDominantBaseline)
    Q_PROPERTY(bool EnableBackground READ EnableBackground WRITE SetEnableBackground)
    Q_PROPERTY(bool Fill READ Fill WRITE SetFill)
    Q_PROPERTY(bool FillOpacity READ FillOpacity WRITE SetFillOpacity)
    Q_PROPERTY(bool FillRule READ FillRule WRITE SetFillRule)
    Q_PROPERTY(bool Filter READ Filter WRITE SetFilter)
    Q_PROPERTY(bool FloodColor READ FloodColor WRITE SetFloodColor)
    Q_PROPERTY(bool FloodOpacity READ FloodOpacity WRITE SetFloodOpacity)
    Q_PROPERTY(bool Font READ Font WRITE SetFont)
    Q_PROPERTY(bool FontFamily READ FontFamily WRITE SetFontFamily)
    Q_PROPERTY(bool FontSize READ FontSize WRITE SetFontSize)
    Q_PROPERTY(bool FontStyle READ FontStyle WRITE SetFontStyle)
    Q_PROPERTY(bool FontVariant READ FontVariant WRITE SetFontVariant)
    Q_PROPERTY(bool FontWeight READ FontWeight WRITE SetFontWeight)
    Q_PROPERTY(bool GlyphOrientationHorizontal READ GlyphOrientationHorizontal WRITE SetGlyphOrientationHorizontal)
    Q_PROPERTY(bool GlyphOrientationVertical READ GlyphOrientationVertical WRITE SetGlyphOrientationVertical)
    Q_PROPERTY(bool Kerning READ Kerning WRITE SetKerning)
    Q_PROPERTY(bool LetterSpacing READ LetterSpacing WRITE SetLetterSpacing)
    Q_PROPERTY(bool Marker READ Marker WRITE SetMarker)
    Q_PROPERTY(bool MarkerEnd READ MarkerEnd WRITE SetMarkerEnd)
    Q_PROPERTY(bool MarkerMid READ MarkerMid WRITE SetMarkerMid)
    Q_PROPERTY(bool MarkerStart READ MarkerStart WRITE SetMarkerStart)
    Q_PROPERTY(bool Opacity READ Opacity WRITE SetOpacity)
    Q_PROPERTY(bool Overflow READ Overflow WRITE SetOverflow)
    Q_PROPERTY(bool PointerEvents READ PointerEvents WRITE SetPointerEvents)
    Q_PROPERTY(bool ShapeRendering READ ShapeRendering WRITE SetShapeRendering)
    Q_PROPERTY(bool StopColor READ StopColor WRITE SetStopColor)
    Q_PROPERTY(bool StopOpacity READ StopOpacity WRITE SetStopOpacity)
    Q_PROPERTY(bool Stroke READ Stroke WRITE SetStroke)
    Q_PROPERTY(bool StrokeDasharray READ StrokeDasharray WRITE SetStrokeDasharray)
    Q_PROPERTY(bool StrokeDashOffset READ StrokeDashOffset WRITE SetStrokeDashOffset)
    Q_PROPERTY(bool StrokeLinecap READ StrokeLinecap WRITE SetStrokeLinecap)
    Q_PROPERTY(bool StrokeLineJoin READ StrokeLineJoin WRITE SetStrokeLineJoin)
    Q_PROPERTY(bool StrokeMiterLimit READ StrokeMiterLimit WRITE SetStrokeMiterLimit)
    Q_PROPERTY(bool StrokeOpacity READ StrokeOpacity WRITE SetStrokeOpacity)
    Q_PROPERTY(bool StrokeWidth READ StrokeWidth WRITE SetStrokeWidth)
    Q_PROPERTY(bool TextAnchor READ TextAnchor WRITE SetTextAnchor)
    Q_PROPERTY(bool TextDecoration READ TextDecoration WRITE SetTextDecoration)
    Q_PROPERTY(bool TextRendering READ TextRendering WRITE SetTextRendering)
    Q_PROPERTY(bool VectorEffect READ VectorEffect WRITE SetVectorEffect)
    Q_PROPERTY(bool Visibility READ Visibility WRITE SetVisibility)
    Q_PROPERTY(bool WordSpacing READ WordSpacing WRITE SetWordSpacing)
    Q_PROPERTY(bool WritingMode READ WritingMode WRITE SetWritingMode)
public:
    using TNotifyEvent = std::function<void(TSVGStylePropertiesSet *Sender)>;

    // Q_INVOKABLE lets QMetaObject::newInstance create the object where the class is known only at
    // run time. OnChange starts empty, so filling the set before a handler is assigned reaches no
    // handler.
    Q_INVOKABLE explicit TSVGStylePropertiesSet(QObject *Owner = nullptr) : TPersistent(Owner) {}

    // Refers to the live member, not to a snapshot: a reference kept across a setter shows the new
    // set. Copy the value to compare before and after.
    const TSVGStyleProperties &Value() const { return FValue; }
    // Replaces the whole set and notifies at most once, however many members differ. Going from
    // {ipFill, ipStroke} to {ipColor} is one notification here, where the single setters would
    // give three.
    void SetValue(const TSVGStyleProperties &Value);
    // The members named in a ", "-separated text (exact names; unknown pieces and ipNone are
    // skipped).
    void FromString(const QString &aValue);
    // Static, so a set can be written out without an object around it. An empty set gives an empty
    // text. FromString accepts the result because it trims the blank after each comma.
    static QString ToString(const TSVGStyleProperties &Set);
    QString ToString() const { return ToString(FValue); }
    // Takes over the members only: OnChange stays the target's own and fires if the set differs. A
    // null source or one of another class goes on to TPersistent::Assign.
    void Assign(const TPersistent *Source) override;

    // Holds one handler; assigning another replaces it. It runs inside the call that made the
    // change, with the new set already in Sender, but is not told which member changed or what the
    // set was before. A handler that alters the set again re-enters itself before the outer call
    // returns, and this ends only when a write changes nothing.
    TNotifyEvent OnChange;

    // Each pair from here on serves one member: the getter tests it, the setter adds or removes it
    // and leaves the others alone. SetAlignmentBaseline(true) on {ipFill} gives
    // {ipAlignmentBaseline, ipFill} and one notification; repeating the call gives none.
    bool AlignmentBaseline() const { return Has(TSVGStyleProperty::ipAlignmentBaseline); }
    void SetAlignmentBaseline(bool Value) { Put(TSVGStyleProperty::ipAlignmentBaseline, Value); }
    bool BaselineShift() const { return Has(TSVGStyleProperty::ipBaselineShift); }
    void SetBaselineShift(bool Value) { Put(TSVGStyleProperty::ipBaselineShift, Value); }
    // Clip, ClipPath and ClipRule are three separate members; adding one does not bring in the
    // others.
    bool Clip() const { return Has(TSVGStyleProperty::ipClip); }
    void SetClip(bool Value) { Put(TSVGStyleProperty::ipClip, Value); }
    bool ClipPath() const { return Has(TSVGStyleProperty::ipClipPath); }
    void SetClipPath(bool Value) { Put(TSVGStyleProperty::ipClipPath, Value); }
    bool ClipRule() const { return Has(TSVGStyleProperty::ipClipRule); }
    void SetClipRule(bool Value) { Put(TSVGStyleProperty::ipClipRule, Value); }
    bool Color() const { return Has(TSVGStyleProperty::ipColor); }
    void SetColor(bool Value) { Put(TSVGStyleProperty::ipColor, Value); }
    bool ColorInterpolation() const { return Has(TSVGStyleProperty::ipColorInterpolation); }
    void SetColorInterpolation(bool Value) { Put(TSVGStyleProperty::ipColorInterpolation, Value); }
    bool ColorRendering() const { return Has(TSVGStyleProperty::ipColorRendering); }
    void SetColorRendering(bool Value) { Put(TSVGStyleProperty::ipColorRendering, Value); }
    bool Cursor() const { return Has(TSVGStyleProperty::ipCursor); }
    void SetCursor(bool Value) { Put(TSVGStyleProperty::ipCursor, Value); }
    bool Direction() const { return Has(TSVGStyleProperty::ipDirection); }
    void SetDirection(bool Value) { Put(TSVGStyleProperty::ipDirection, Value); }
    bool Display() const { return Has(TSVGStyleProperty::ipDisplay); }
    void SetDisplay(bool Value) { Put(TSVGStyleProperty::ipDisplay, Value); }
    bool DominantBaseline() const { return Has(TSVGStyleProperty::ipDominantBaseline); }
    void SetDominantBaseline(bool Value) { Put(TSVGStyleProperty::ipDominantBaseline, Value); }
    bool EnableBackground() const { return Has(TSVGStyleProperty::ipEnableBackground); }
    void SetEnableBackground(bool Value) { Put(TSVGStyleProperty::ipEnableBackground, Value); }
    // SetFill(false) leaves ipFillOpacity and ipFillRule in the set. To drop all three with a
    // single notification, take a copy of Value(), remove them there and pass it to SetValue.
    bool Fill() const { return Has(TSVGStyleProperty::ipFill); }
    void SetFill(bool Value) { Put(TSVGStyleProperty::ipFill, Value); }
    bool FillOpacity() const { return Has(TSVGStyleProperty::ipFillOpacity); }
    void SetFillOpacity(bool Value) { Put(TSVGStyleProperty::ipFillOpacity, Value); }
    bool FillRule() const { return Has(TSVGStyleProperty::ipFillRule); }
    void SetFillRule(bool Value) { Put(TSVGStyleProperty::ipFillRule, Value); }
    bool Filter() const { return Has(TSVGStyleProperty::ipFilter); }
    void SetFilter(bool Value) { Put(TSVGStyleProperty::ipFilter, Value); }
    bool FloodColor() const { return Has(TSVGStyleProperty::ipFloodColor); }
    void SetFloodColor(bool Value) { Put(TSVGStyleProperty::ipFloodColor, Value); }
    bool FloodOpacity() const { return Has(TSVGStyleProperty::ipFloodOpacity); }
    void SetFloodOpacity(bool Value) { Put(TSVGStyleProperty::ipFloodOpacity, Value); }
    // Font counts as a member of its own: after SetFont(true) on an empty set, FontFamily() and
    // FontSize() are still false. Code that means the single font properties has to set them too.
    bool Font() const { return Has(TSVGStyleProperty::ipFont); }
    void SetFont(bool Value) { Put(TSVGStyleProperty::ipFont, Value); }
    bool FontFamily() const { return Has(TSVGStyleProperty::ipFontFamily); }
    void SetFontFamily(bool Value) { Put(TSVGStyleProperty::ipFontFamily, Value); }
    bool FontSize() const { return Has(TSVGStyleProperty::ipFontSize); }
    void SetFontSize(bool Value) { Put(TSVGStyleProperty::ipFontSize, Value); }
    bool FontStyle() const { return Has(TSVGStyleProperty::ipFontStyle); }
    void SetFontStyle(bool Value) { Put(TSVGStyleProperty::ipFontStyle, Value); }
    bool FontVariant() const { return Has(TSVGStyleProperty::ipFontVariant); }
    void SetFontVariant(bool Value) { Put(TSVGStyleProperty::ipFontVariant, Value); }
    bool FontWeight() const { return Has(TSVGStyleProperty::ipFontWeight); }
    void SetFontWeight(bool Value) { Put(TSVGStyleProperty::ipFontWeight, Value); }
    bool GlyphOrientationHorizontal() const { return Has(TSVGStyleProperty::ipGlyphOrientationHorizontal); }
    void SetGlyphOrientationHorizontal(bool Value) { Put(TSVGStyleProperty::ipGlyphOrientationHorizontal, Value); }
    bool GlyphOrientationVertical() const { return Has(TSVGStyleProperty::ipGlyphOrientationVertical); }
    void SetGlyphOrientationVertical(bool Value) { Put(TSVGStyleProperty::ipGlyphOrientationVertical, Value); }
    bool Kerning() const { return Has(TSVGStyleProperty::ipKerning); }
    void SetKerning(bool Value) { Put(TSVGStyleProperty::ipKerning, Value); }
    bool LetterSpacing() const { return Has(TSVGStyleProperty::ipLetterSpacing); }
    void SetLetterSpacing(bool Value) { Put(TSVGStyleProperty::ipLetterSpacing, Value); }
    // As with Font, Marker does not cover MarkerStart, MarkerMid and MarkerEnd: SetMarker(true) on
    // an empty set makes ToString() give "ipMarker" alone.
    bool Marker() const { return Has(TSVGStyleProperty::ipMarker); }
    void SetMarker(bool Value) { Put(TSVGStyleProperty::ipMarker, Value); }
    bool MarkerEnd() const { return Has(TSVGStyleProperty::ipMarkerEnd); }
    void SetMarkerEnd(bool Value) { Put(TSVGStyleProperty::ipMarkerEnd, Value); }
    bool MarkerMid() const { return Has(TSVGStyleProperty::ipMarkerMid); }
    void SetMarkerMid(bool Value) { Put(TSVGStyleProperty::ipMarkerMid, Value); }
    bool MarkerStart() const { return Has(TSVGStyleProperty::ipMarkerStart); }
    void SetMarkerStart(bool Value) { Put(TSVGStyleProperty::ipMarkerStart, Value); }
    // A membership flag, not the amount. A number passed to the setter converts silently to bool:
    // SetOpacity(0.5) adds the member and SetOpacity(0) removes it.
    bool Opacity() const { return Has(TSVGStyleProperty::ipOpacity); }
    void SetOpacity(bool Value) { Put(TSVGStyleProperty::ipOpacity, Value); }
    bool Overflow() const { return Has(TSVGStyleProperty::ipOverflow); }
    void SetOverflow(bool Value) { Put(TSVGStyleProperty::ipOverflow, Value); }
    bool PointerEvents() const { return Has(TSVGStyleProperty::ipPointerEvents); }
    void SetPointerEvents(bool Value) { Put(TSVGStyleProperty::ipPointerEvents, Value); }
    bool ShapeRendering() const { return Has(TSVGStyleProperty::ipShapeRendering); }
    void SetShapeRendering(bool Value) { Put(TSVGStyleProperty::ipShapeRendering, Value); }
    bool StopColor() const { return Has(TSVGStyleProperty::ipStopColor); }
    void SetStopColor(bool Value) { Put(TSVGStyleProperty::ipStopColor, Value); }
    bool StopOpacity() const { return Has(TSVGStyleProperty::ipStopOpacity); }
    void SetStopOpacity(bool Value) { Put(TSVGStyleProperty::ipStopOpacity, Value); }
    bool Stroke() const { return Has(TSVGStyleProperty::ipStroke); }
    void SetStroke(bool Value) { Put(TSVGStyleProperty::ipStroke, Value); }
    // The capitals differ between this pair and the next: Dasharray, but DashOffset. FromString
    // compares exactly, so "ipStrokeDashArray" is dropped without an error.
    bool StrokeDasharray() const { return Has(TSVGStyleProperty::ipStrokeDasharray); }
    void SetStrokeDasharray(bool Value) { Put(TSVGStyleProperty::ipStrokeDasharray, Value); }
    bool StrokeDashOffset() const { return Has(TSVGStyleProperty::ipStrokeDashOffset); }
    void SetStrokeDashOffset(bool Value) { Put(TSVGStyleProperty::ipStrokeDashOffset, Value); }
    // Linecap has a small c, LineJoin a capital J. With the wrong case, QObject::setProperty
    // creates a dynamic property and returns false, and the set stays as it was.
    bool StrokeLinecap() const { return Has(TSVGStyleProperty::ipStrokeLinecap); }
    void SetStrokeLinecap(bool Value) { Put(TSVGStyleProperty::ipStrokeLinecap, Value); }
    bool StrokeLineJoin() const { return Has(TSVGStyleProperty::ipStrokeLineJoin); }
    void SetStrokeLineJoin(bool Value) { Put(TSVGStyleProperty::ipStrokeLineJoin, Value); }
    bool StrokeMiterLimit() const { return Has(TSVGStyleProperty::ipStrokeMiterLimit); }
    void SetStrokeMiterLimit(bool Value) { Put(TSVGStyleProperty::ipStrokeMiterLimit, Value); }
    bool StrokeOpacity() const { return Has(TSVGStyleProperty::ipStrokeOpacity); }
    void SetStrokeOpacity(bool Value) { Put(TSVGStyleProperty::ipStrokeOpacity, Value); }
    // Takes a flag like SetOpacity; a width such as 2 would merely add the member.
    bool StrokeWidth() const { return Has(TSVGStyleProperty::ipStrokeWidth); }
    void SetStrokeWidth(bool Value) { Put(TSVGStyleProperty::ipStrokeWidth, Value); }
    bool TextAnchor() const { return Has(TSVGStyleProperty::ipTextAnchor); }
    void SetTextAnchor(bool Value) { Put(TSVGStyleProperty::ipTextAnchor, Value); }
    bool TextDecoration() const { return Has(TSVGStyleProperty::ipTextDecoration); }
    void SetTextDecoration(bool Value) { Put(TSVGStyleProperty::ipTextDecoration, Value); }
    bool TextRendering() const { return Has(TSVGStyleProperty::ipTextRendering); }
    void SetTextRendering(bool Value) { Put(TSVGStyleProperty::ipTextRendering, Value); }
    bool VectorEffect() const { return Has(TSVGStyleProperty::ipVectorEffect); }
    void SetVectorEffect(bool Value) { Put(TSVGStyleProperty::ipVectorEffect, Value); }
    // False means that ipVisibility is not in the set, not that an element is hidden; the same
    // holds for Display().
    bool Visibility() const { return Has(TSVGStyleProperty::ipVisibility); }
    void SetVisibility(bool Value) { Put(TSVGStyleProperty::ipVisibility, Value); }
    bool WordSpacing() const { return Has(TSVGStyleProperty::ipWordSpacing); }
    void SetWordSpacing(bool Value) { Put(TSVGStyleProperty::ipWordSpacing, Value); }
    bool WritingMode() const { return Has(TSVGStyleProperty::ipWritingMode); }
    void SetWritingMode(bool Value) { Put(TSVGStyleProperty::ipWritingMode, Value); }

protected:
    // Runs after SetValue or Put has altered the set. An override that leaves out the inherited
    // call cuts off OnChange.
    virtual void DoChanged();

private:
    // The getters' common read; it changes nothing, so a handler may call any getter without
    // re-entering itself.
    bool Has(TSVGStyleProperty P) const { return FValue.Contains(P); }
    // Compares before it writes: Put(ipFill, false) on {ipStroke} finds the member already absent
    // and returns, while Put(ipFill, true) adds it and runs DoChanged.
    void Put(TSVGStyleProperty P, bool Value);

    // Written only by SetValue and Put. A new method that writes it directly has to call DoChanged
    // itself, or listeners keep working from the old set.
    TSVGStyleProperties FValue;
};
