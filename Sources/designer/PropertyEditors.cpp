#include "PropertyEditors.h"
#include "PropertyInspector.h"
#include <QFileDialog>
#include <array>

namespace {

std::array<TPropertyEditor, 8> &Editors()
{
    static std::array<TPropertyEditor, 8> Slots;
    return Slots;
}

TPropertyObjectPicker &ObjectPicker()
{
    static TPropertyObjectPicker Picker;
    return Picker;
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

void SetPropertyObjectPicker(TPropertyObjectPicker Picker)
{
    ObjectPicker() = std::move(Picker);
}

TPropertyObjectPicker PropertyObjectPicker()
{
    return ObjectPicker();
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
        const QString FileName = QFileDialog::getOpenFileName(Request.Owner);
        if (FileName.isEmpty())
            return false;
        WritePropertyText(Request, FileName);
        return true;
    });
}
