#pragma once
// The value editors behind the "..." buttons of the property grid, as the main window's
// OnPropertyEditButton opens them: a font, a string list, a bitmap or a brush (rows of the
// property's current value object) and a set or a colour (rows of the property's type). Each
// editor is made per use with the context's owner as parent, shown modally and freed; a
// cancelled editor changes nothing, except the brush designer, which edits in place.
//
// After the bitmap editor, whatever its result, every design control of the scheme is told
// ntRefreshImages and the 2D selection frame is refitted (when the edited object is a control);
// after the brush designer every design control is told ntRefreshPaths and every control of the
// scheme repaints.
//
// UI thread only.
#include "DesignTypes.h"
#include "Rtti.h"

class QWidget;
class TXScene;

struct TPropertyEditContext
{
    // The dialogs' parent (the main window).
    QWidget *Owner = nullptr;
    // The scene whose active scheme is told and repainted, and whose frame is refitted.
    TXScene *Scene = nullptr;
};

enum class TValueEditorRow { None, Font, Strings, Bitmap, Brush, Set, Color };

// The value-object row that fits PropObject (a TFont, a property declared as TStrings itself, a
// TBitmap, a TBrush), in that order; None when none fits.
TValueEditorRow ValueObjectEditorRow(QObject *PropObject, const TRttiProperty &Prop);
// Runs the value-object row's editor; false when no row fits (the caller goes on with its object
// picker).
bool EditValueObject(const TPropertyEditContext &Context, QObject *SelObject, QObject *PropObject,
                     const TRttiProperty &Prop);
// The type rows, each tested on its own: a set property of SelObject opens the set editor, a
// colour ("TAlphaColor") the colour editor; false when Prop is not of that type.
bool EditSetProperty(const TPropertyEditContext &Context, QObject *SelObject, const TRttiProperty &Prop);
bool EditColorProperty(const TPropertyEditContext &Context, QObject *SelObject, const TRttiProperty &Prop);

// Tells every control of the scene's active scheme, at any depth, that has a design interface.
void NotifyAllDesignControls(TXScene *Scene, QObject *CurrObject, TXNotificationType Type, const QString &Parameter);
