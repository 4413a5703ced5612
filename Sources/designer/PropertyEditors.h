#pragma once
// The value editors behind the buttons of the property grid. The main window's OnPropertyEditButton
// decides which editor fits a pressed button and does everything around it (the object's own
// handling first, the notifications and refits afterwards, the grid's refresh and the need-save
// mark); an editor only shows its dialog and writes the value. Each editor is a slot, filled at
// start-up by the designer's registration; an empty slot makes its row do nothing.
//
// The rows, in the order the main window tries them:
//   value-object rows, when the property's current value is an object (the first that fits):
//     perFont      the value is a TFont
//     perStrings   the property is declared with the type TStrings itself
//     perBitmap    the value is a TBitmap
//     perPathData  the value is a TPathData
//     perBrush     the value is a TBrush (edited in place: nothing to write back)
//   then the object picker (the designer services' ObjectList) for a reference to an object;
//   property-type rows, each tried on its own:
//     perSet       a set
//     perFileName  a property whose type name is "TFileName" (FilePath, a folder: the folder dialog)
//     perAlphaColor a property whose type name is "TAlphaColor"
// ("TButtonOnly" needs no editor: the main window inverts the Boolean.)
//
// UI thread only.
#include "Rtti.h"
#include <QString>
#include <functional>

class QObject;
class QWidget;
class TXScheme;

enum class TPropertyEditorRow { perFont, perStrings, perBitmap, perPathData, perBrush, perSet, perFileName, perAlphaColor };

struct TPropertyEditRequest
{
    // The object whose property it is (a sub-object for the grid's child rows).
    QObject *SelObject = nullptr;
    // The property's current value object for the value-object rows; for the grid's "..." and
    // "[.]" buttons the row's edit (a TPropertyEdit), through which WritePropertyText commits.
    QObject *PropObject = nullptr;
    TRttiProperty Prop;
    // The window the dialog belongs to.
    QWidget *Owner = nullptr;
    // The project's active scheme.
    TXScheme *Scheme = nullptr;
};

// Shows the editor modally; true when it was confirmed and the value written.
using TPropertyEditor = std::function<bool(const TPropertyEditRequest &Request)>;
void SetPropertyEditor(TPropertyEditorRow Row, TPropertyEditor Editor);
TPropertyEditor PropertyEditor(TPropertyEditorRow Row);

// Writes Text as the property's new value: through the row's edit when the request carries one
// (the grid then commits and reports the change as if typed), directly otherwise. A value the
// property refuses raises.
void WritePropertyText(const TPropertyEditRequest &Request, const QString &Text);

// The editors this library brings itself: perFileName (the designer services' open-file dialog,
// no filter; for a FilePath their folder dialog, starting at the folder it names, "@" expanded).
// Called by the designer's registration.
void InstallDefaultPropertyEditors();
