#include "PropertyEditors.h"
#include "PropertyInspector.h"
#include "DesignerServices.h"
#include "TextHelpers.h"
#include <array>

namespace {

std::array<TPropertyEditor, 8> &Editors()
{
    static std::array<TPropertyEditor, 8> Slots;
    return Slots;
}

} // namespace

void SetPropertyEditor(TPropertyEditorRow Row, TPropertyEditor Editor)
{
    Editors()[size_t(Row)] = std::move(Editor);
}

TPropertyEditor PropertyEditor(TPropertyEditorRow Row)
{
    return Editors()[size_t(Row)];
}

void WritePropertyText(const TPropertyEditRequest &Request, const QString &Text)
{
    if (auto *Edit = qobject_cast<TPropertyEdit *>(Request.PropObject)) {
        Edit->SetValueText(Text);
        return;
    }
    if (Request.SelObject && Request.Prop)
        Request.Prop.SetValue(Request.SelObject, Text);
}

void InstallDefaultPropertyEditors()
{
    SetPropertyEditor(TPropertyEditorRow::perFileName, [](const TPropertyEditRequest &Request) {
        TDesignerServices *Services = DesignerServices();
        if (!Services || !Request.SelObject)
            return false;
        const QString Current = Request.Prop.GetValue(Request.SelObject).toString();
        // The objects keep a file's folder and its name apart, as FilePath and FileName: a
        // chosen file's full name would make a folder that is a file.
        const bool Folder = Request.Prop.Name().compare(QLatin1String("FilePath"), Qt::CaseInsensitive) == 0;
        const std::optional<QString> Chosen =
            Folder ? Services->SelectFolder({QString(), QString(), ExpandProjectPath(Current)})
                   : Services->OpenFile({QString(), QString(), Current});
        if (!Chosen)
            return false;
        // A folder in the project is written relative to it, as "@" paths.
        WritePropertyText(Request, Folder ? ProjectRelativeFolder(*Chosen, Current) : *Chosen);
        return true;
    });
}
