#pragma once
// The designer's pickers and dialogs that the scene-graphics objects open from their inspector
// buttons and design menus. The designer installs them at start-up, before any worker thread; the
// runner installs none, and without a hook the button or menu entry does nothing. UI thread only.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class TFmxObject;
class TXPath;

// The list picker: shows Rows (in order) under Caption and gives back the text of the chosen row;
// nothing when it was cancelled or no row was chosen.
using TListPicker = std::function<std::optional<QString>(const QString &Caption, const QStringList &Rows)>;
void SetListPicker(TListPicker Picker);
// Nothing without an installed picker.
std::optional<QString> PickFromList(const QString &Caption, const QStringList &Rows);

// The path dialogs, shown modally for Path under Caption; they return when closed. The clipper
// combines the path with its child paths, the transform dialog flips and moves its nodes.
using TPathDialog = std::function<void(TXPath *Path, const QString &Caption)>;
void SetPathClipperDialog(TPathDialog Dialog);
void SetPathTransformDialog(TPathDialog Dialog);
// False, and nothing shown, without an installed dialog.
bool ShowPathClipperDialog(TXPath *Path, const QString &Caption);
bool ShowPathTransformDialog(TXPath *Path, const QString &Caption);

// The property picker: the objects below Root and their properties whose type is one of the
// ";"-separated TypeFilter names, object-valued properties followed DeepLevel levels deep, the
// objects named in ExcludeComponentNames (";"-separated) left out; DefaultObjectName and
// DefaultPropertyName preselect a row. ShowAllPropertiesBox shows the picker's "Show All
// Propertyes." check box.
struct TPropertyPickRequest
{
    QString TypeFilter;
    bool ShowAllPropertiesBox = true;
    int DeepLevel = 3;
    QString ExcludeComponentNames;
    QString DefaultObjectName;
    QString DefaultPropertyName;
    TFmxObject *Root = nullptr;
};
// The chosen row: its object and the dotted path of its property ("Fill.Color").
struct TPropertyPick
{
    TFmxObject *Object = nullptr;
    QString PropertyPath;
};
// Nothing when cancelled or when no row was chosen.
using TPropertyPicker = std::function<std::optional<TPropertyPick>(const TPropertyPickRequest &Request)>;
void SetPropertyPicker(TPropertyPicker Picker);
// Nothing without an installed picker.
std::optional<TPropertyPick> PickProperty(const TPropertyPickRequest &Request);
