/*
 * Runs one modal dialog per kind of property value and writes the accepted result back. The font,
 * string, bitmap, brush and path functions cast PropObject to the class they need, return false
 * when it is null or another class, and change that same object in place. The set and colour
 * functions start from SelObject and Prop instead, because such a value is no object of its own,
 * and write through the property. A true result means the value may have changed, false that
 * nothing was written. RegisterValueEditors hands the functions to their slots, so it has to run
 * before a slot is used.
 */
#include "PropertyValueEditors.h"
#include "Bitmap.h"
#include "BitmapDesigner.h"
#include "Brush.h"
#include "BrushDesigner.h"
#include "ColorEditor.h"
#include "ColorWidgets.h"
#include "Control.h"
#include "Font.h"
#include "PropertyInspector.h"
#include "FontEditForm.h"
#include "PathDataDesigner.h"
#include "SetEditForm.h"
#include "SetType.h"
#include "StringEditForm.h"
#include "XPath.h"
#include "Strings.h"

#include <algorithm>

bool EditFontValue(const TPropertyEditRequest &Request)
{
    auto *Font = qobject_cast<TFont *>(Request.PropObject);
    if (!Font)
        return false;
    TFontEditForm Editor(Request.Owner);
    Editor.SetCurrentFont(Font);
    if (Editor.exec() != QDialog::Accepted)
        return false;
    // Copies into the existing font instead of replacing it, so pointers to the property's font
    // object stay valid.
    Font->Assign(Editor.SampleFont());
    return true;
}

bool EditStringsValue(const TPropertyEditRequest &Request)
{
    auto *List = qobject_cast<TStrings *>(Request.PropObject);
    if (!List)
        return false;
    TStringEditForm Editor(Request.Owner);
    Editor.setWindowTitle(Request.Prop.Name() + QStringLiteral(" General String Editor."));
    Editor.SetText(List->Text());
    if (Editor.exec() != QDialog::Accepted)
        return false;
    List->SetText(Editor.GetText());
    return true;
}

bool EditBitmapValue(const TPropertyEditRequest &Request)
{
    auto *Bitmap = qobject_cast<TBitmap *>(Request.PropObject);
    if (!Bitmap)
        return false;
    TBitmapDesigner Editor(Request.Owner);
    Editor.AssignFromBitmap(Bitmap);
    if (Editor.exec() != QDialog::Accepted)
        return false;
    Editor.AssignToBitmap(Bitmap);
    return true;
}

bool EditBrushValue(const TPropertyEditRequest &Request)
{
    auto *Brush = qobject_cast<TBrush *>(Request.PropObject);
    if (!Brush)
        return false;
    TBrushDesigner Editor(Request.Owner);
    Editor.SetComponent(Request.SelObject);
    Editor.SetCurrentBrush(Brush);
    // The result of exec is ignored because the designer works on Brush itself. Returning true
    // even after a plain close makes the caller treat the brush as changed.
    Editor.exec();
    return true;
}

bool EditPathDataValue(const TPropertyEditRequest &Request)
{
    auto *Data = qobject_cast<TPathData *>(Request.PropObject);
    if (!Data)
        return false;
    // Path is null when the selected object is not a TXPath. The text is still edited then, and
    // only the exchange of the font name is left out.
    auto *Path = qobject_cast<TXPath *>(Request.SelObject);
    TPathDataDesigner Editor(Request.Owner);
    Editor.SetText(Data->Data(), Request.SelObject);
    if (Path)
        TPathDataDesigner::SetRememberedFontName(Path->LastFontName());
    if (Editor.exec() != QDialog::Accepted)
        return false;
    // The remembered name is static in the designer, shared by all its instances, so it is loaded
    // from the shape before exec and stored back only on acceptance.
    if (Path)
        Path->SetLastFontName(TPathDataDesigner::RememberedFontName());
    Data->SetData(Editor.GetText(Request.SelObject));
    return true;
}

bool EditSetValue(const TPropertyEditRequest &Request)
{
    const TRttiProperty &Prop = Request.Prop;
    if (!Request.SelObject || !Prop || !IsSetType(Prop.Type()))
        return false;
    // Every member from the lowest value to the highest.
    const QMetaEnum Members = Prop.EnumType();
    QList<QPair<int, QString>> Ordered;
    for (int i = 0; i < Members.keyCount(); ++i)
        Ordered.append({Members.value(i), QString::fromLatin1(Members.key(i))});
    // The sort is stable, so two names with the same value keep their declared order. Members
    // declared as B=2, A=0 are listed as A, B.
    std::stable_sort(Ordered.begin(), Ordered.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList Names;
    for (const auto &Member : std::as_const(Ordered))
        Names.append(Member.second);
    // The dialog takes bare names, so the brackets are cut off: "[A,B]" becomes "A,B" and "[]"
    // becomes an empty text.
    QString Current = SetToText(Prop.GetValue(Request.SelObject));
    if (Current.startsWith(QLatin1Char('[')))
        Current = Current.mid(1);
    if (Current.endsWith(QLatin1Char(']')))
        Current.chop(1);

    TSetEditForm Editor(Request.Owner);
    if (auto *Control = qobject_cast<TControl *>(Request.SelObject))
        Editor.setWindowTitle(Control->Name() + QLatin1Char('.') + Prop.Name());
    Editor.MakeSetListTreeView(Names.join(QLatin1Char(',')), Current);
    if (Editor.exec() != QDialog::Accepted)
        return false;
    WritePropertyText(Request, Editor.ResultSetStr);
    return true;
}

bool EditColorValue(const TPropertyEditRequest &Request)
{
    if (!Request.SelObject || !Request.Prop)
        return false;
    TColorEditor Editor(Request.Owner);
    // The colour is read as unsigned because a high alpha exceeds the signed range: #FF000000 is
    // 4278190080, above the int maximum of 2147483647.
    Editor.ColorPanel->SetColor(TAlphaColor(Request.Prop.GetValue(Request.SelObject).toUInt()));
    if (Editor.exec() != QDialog::Accepted)
        return false;
    // The grid's edit reads the colour's text; written directly, the property takes the number.
    if (qobject_cast<TPropertyEdit *>(Request.PropObject))
        WritePropertyText(Request, AlphaColorToString(Editor.ColorPanel->Color()));
    else
        Request.Prop.SetValue(Request.SelObject, QVariant::fromValue<quint32>(Editor.ColorPanel->Color()));
    return true;
}

void RegisterValueEditors()
{
    SetPropertyEditor(TPropertyEditorRow::perFont, EditFontValue);
    SetPropertyEditor(TPropertyEditorRow::perStrings, EditStringsValue);
    SetPropertyEditor(TPropertyEditorRow::perBitmap, EditBitmapValue);
    SetPropertyEditor(TPropertyEditorRow::perPathData, EditPathDataValue);
    SetPropertyEditor(TPropertyEditorRow::perBrush, EditBrushValue);
    SetPropertyEditor(TPropertyEditorRow::perSet, EditSetValue);
    SetPropertyEditor(TPropertyEditorRow::perAlphaColor, EditColorValue);
}
