/*
 * Registers the UI classes and their set types, records which property values may be left out of
 * stored text, and marks which numeric properties are colours. RegisterUiClasses runs all of it,
 * with the stream tree installed last. The defaults mirror what the constructors set, so a changed
 * initial value in a class needs the same change here.
 */
#include "UiRegistration.h"
#include "Action.h"
#include "Brush.h"
#include "ColorAnimation.h"
#include "Edit.h"
#include "Effects.h"
#include "ClassRegistry.h"
#include "FmxStreamTree.h"
#include "Font.h"
#include "Image.h"
#include "ImageList.h"
#include "Label.h"
#include "Layout.h"
#include "ListBox.h"
#include "Memo.h"
#include "PathShape.h"
#include "PropertyDefaults.h"
#include "PropertyTypeName.h"
#include "ScrollBox.h"
#include "Shapes.h"
#include "Panel.h"
#include "StyleBook.h"
#include "TabControl.h"
#include "Text.h"
#include "Timer.h"
#include "TrackBar.h"

namespace {

// Only defaults that every new object of the class holds: a value left out of the text must be
// the value the reader's freshly made object already has. Brush colours and kinds, points
// (position, rotation centre, scale) and sizes differ between objects of one class, so they are
// always written.
void RegisterStoredDefaults()
{
    // Enumerations are given by name, sets as variants of their own type and Cursor as an int; a
    // new entry should take the form of its kind. Classes below repeat one of these properties
    // where their objects start with another value.
    RegisterPropertyDefaults(&TControl::staticMetaObject, {
        {"Align", QStringLiteral("None")},
        {"ClipChildren", false},
        {"Cursor", int(crDefault)},
        {"Enabled", true},
        {"Locked", false},
        {"HitTest", true},
        {"Opacity", 1.0},
        {"RotationAngle", 0.0},
        {"TabStop", true},
        {"Visible", true},
        {"Hint", QString()},
        {"ShowHint", false},
        {"CanFocus", false},
        {"TabOrder", -1},
        {"Anchors", QVariant::fromValue(DefaultAnchors)},
        {"CanParentFocus", false},
        {"ClipParent", false},
        {"DragMode", QStringLiteral("dmManual")},
        {"EnableDragHighlight", true},
    });
    RegisterPropertyDefaults(&TTouchManager::staticMetaObject, {{"InteractiveGestures", QVariant::fromValue(TInteractiveGestures())}});
    // Layouts start with HitTest off, unlike the TControl entry. A layout that takes the mouse
    // therefore has to have true written, or it would read back as false.
    RegisterPropertyDefaults(&TLayout::staticMetaObject, {{"HitTest", false}});
    RegisterPropertyDefaults(&TLabel::staticMetaObject, {{"HitTest", false}});
    RegisterPropertyDefaults(&TCustomScrollBox::staticMetaObject, {{"ClipChildren", true}});
    RegisterPropertyDefaults(&TCustomListBox::staticMetaObject, {
        {"CanFocus", true},
        {"AlternatingRowBackground", false},
        {"ListStyle", QStringLiteral("Vertical")},
        {"Sorted", false},
        {"Columns", 1},
    });
    RegisterPropertyDefaults(&TListBoxItem::staticMetaObject, {{"Selectable", true}});
    RegisterPropertyDefaults(&TCustomMemo::staticMetaObject, {{"CanFocus", true}});
    RegisterPropertyDefaults(&TMemo::staticMetaObject, {{"Text", QString()}, {"ReadOnly", false}});
    RegisterPropertyDefaults(&TCustomEdit::staticMetaObject, {{"CanFocus", true}});
    // The TTrackBar constructor turns CanFocus on, so the false entered for TControl does not fit
    // it. Its TabStop is true like TControl's and needs no entry.
    RegisterPropertyDefaults(&TTrackBar::staticMetaObject, {{"CanFocus", true}});
    RegisterPropertyDefaults(&TTabControl::staticMetaObject, {{"TabStop", false}});
    RegisterPropertyDefaults(&TTabItem::staticMetaObject, {{"TabStop", false}});
    // A side left out reads back as 0: bounds of 0, 8, 0, 8 need only Top and Bottom in the text.
    RegisterPropertyDefaults(&TBounds::staticMetaObject, {{"Left", 0.0}, {"Top", 0.0}, {"Right", 0.0}, {"Bottom", 0.0}});

    // A full set is the default here, so a rectangle with no rounded corners or no sides must have
    // its empty set written.
    RegisterPropertyDefaults(&TRectangle::staticMetaObject, {
        {"Corners", QVariant::fromValue(AllCorners)},
        {"CornerType", QStringLiteral("Round")},
        {"Sides", QVariant::fromValue(AllSides)},
        {"XRadius", 0.0},
        {"YRadius", 0.0},
    });
    RegisterPropertyDefaults(&TRoundRect::staticMetaObject, {{"Corners", QVariant::fromValue(AllCorners)}});
    // A new pie runs from 0 to -90. One with both angles at 0 can omit StartAngle but must store
    // EndAngle.
    RegisterPropertyDefaults(&TPie::staticMetaObject, {{"StartAngle", 0.0}, {"EndAngle", -90.0}});
    RegisterPropertyDefaults(&TCalloutRectangle::staticMetaObject, {
        {"CalloutWidth", 23.0},
        {"CalloutLength", 11.0},
        {"CalloutPosition", QStringLiteral("Top")},
        {"CalloutOffset", 0.0},
    });
    // WrapMode starts differently by class: Stretch for a path, Fit for an image, Tile for a brush
    // bitmap. Each therefore has its own entry.
    RegisterPropertyDefaults(&TPath::staticMetaObject, {{"WrapMode", QStringLiteral("Stretch")}});
    RegisterPropertyDefaults(&TImage::staticMetaObject, {{"WrapMode", QStringLiteral("Fit")}, {"DisableInterpolation", false}});
    // Matches the empty m_text and the false m_autoSize that a new TText starts with.
    RegisterPropertyDefaults(&TText::staticMetaObject, {{"Text", QString()}, {"AutoSize", false}});

    RegisterPropertyDefaults(&TStrokeBrush::staticMetaObject, {
        {"Thickness", 1.0},
        {"Cap", QStringLiteral("Flat")},
        {"Dash", QStringLiteral("Solid")},
        {"Join", QStringLiteral("Miter")},
    });
    RegisterPropertyDefaults(&TGradient::staticMetaObject, {{"Style", QStringLiteral("Linear")}});
    RegisterPropertyDefaults(&TBitmap::staticMetaObject, {{"PNG", QByteArray()}});
    RegisterPropertyDefaults(&TBrushBitmap::staticMetaObject, {{"WrapMode", QStringLiteral("Tile")}});
    // Family and size are taken from TFont itself, so the two cannot drift apart. Changing them
    // there also changes how existing texts read back wherever they left the value out.
    RegisterPropertyDefaults(&TFont::staticMetaObject, {
        {"Family", TFont::DefaultFamily()},
        {"Size", TFont::DefaultSize},
        {"Style", QVariant::fromValue(TFontStyles())},
    });
    // New text settings are centred both ways, so any other alignment is written out.
    RegisterPropertyDefaults(&TTextSettings::staticMetaObject, {
        {"FontColor", 0xFF000000u},
        {"HorzAlign", QStringLiteral("Center")},
        {"VertAlign", QStringLiteral("Center")},
        {"Trimming", QStringLiteral("None")},
        {"WordWrap", false},
    });
}

// Colours are 32-bit numbers in C++; the designer shows and edits them as colours.
void RegisterPropertyTypeNames()
{
    // The meta object gives only the C++ type, such as quint32 for the FontColor of TTabItem,
    // which does not tell a colour from a count. A new colour property needs its own line here, on
    // the class that declares it.
    const QString color = QStringLiteral("TAlphaColor");
    RegisterPropertyTypeName(&TBrush::staticMetaObject, "Color", color);
    RegisterPropertyTypeName(&TGradientPoint::staticMetaObject, "Color", color);
    RegisterPropertyTypeName(&TTextSettings::staticMetaObject, "FontColor", color);
    RegisterPropertyTypeName(&TCaret::staticMetaObject, "Color", color);
    RegisterPropertyTypeName(&TShadowEffect::staticMetaObject, "ShadowColor", color);
    RegisterPropertyTypeName(&TGlowEffect::staticMetaObject, "GlowColor", color);
    RegisterPropertyTypeName(&TTabItem::staticMetaObject, "FontColor", color);
    RegisterPropertyTypeName(&TColorAnimation::staticMetaObject, "StartValue", color);
    RegisterPropertyTypeName(&TColorAnimation::staticMetaObject, "StopValue", color);
}

} // namespace

void RegisterUiClasses()
{
    // These are the element types of the sets used in the defaults: corners, sides, font styles,
    // anchors and gestures. They are registered ahead of the tables that hold such sets.
    RegisterSetType<TCorner, 64>();
    RegisterSetType<TSide, 64>();
    RegisterSetType<TFontStyle, 64>();
    RegisterSetType<TAnchorKind, 64>();
    RegisterSetType<TInteractiveGesture, 64>();

    // An entry in the defaults table does not register a class: TFont, TBounds and TStrokeBrush
    // have defaults but are not registered by these calls. A new control that needs both has to be
    // added in both places.
    RegisterClasses<TFmxObject, TControl, TLayout, TRectangle, TRoundRect, TEllipse, TCircle, TPie, TArc, TLine,
                    TCalloutRectangle, TPath, TText, TLabel, TImage, TScrollBar>();
    RegisterClasses<TAction, TActionList>();
    RegisterClasses<TPanel>();
    RegisterClasses<TScrollBox, TVertScrollBox, TFramedScrollBox, TListBox, TListBoxItem, TTimer, TImageList,
                    TStyleBook, TMemo, TShadowEffect, TReflectionEffect, TGlowEffect, TInnerGlowEffect, TBlurEffect,
                    TBevelEffect>();
    RegisterClasses<TTabControl, TTabItem, TColorAnimation>();

    RegisterStoredDefaults();
    RegisterPropertyTypeNames();
    // Comes last, so classes, sets, defaults and type names are in place by the time the stream
    // tree is installed.
    InstallFmxStreamTree();
}
