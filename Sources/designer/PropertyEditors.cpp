#include "PropertyEditors.h"
#include "PropertyInspector.h"
#include "DesignerServices.h"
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
        const std::optional<QString> FileName =
            Services->OpenFile({QString(), QString(), Request.Prop.GetValue(Request.SelObject).toString()});
        if (!FileName)
            return false;
        WritePropertyText(Request, *FileName);
        return true;
    });
}
