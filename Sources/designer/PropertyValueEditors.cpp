#include "PropertyValueEditors.h"
#include "Bitmap.h"
#include "BitmapDesigner.h"
#include "Brush.h"
#include "BrushDesigner.h"
#include "ColorEditor.h"
#include "ColorWidgets.h"
#include "Control.h"
#include "DesignInterface.h"
#include "Font.h"
#include "FontEditForm.h"
#include "ObjectLookup.h"
#include "PropertyTypeName.h"
#include "SelectionCursor.h"
#include "SetEditForm.h"
#include "SetType.h"
#include "StringEditForm.h"
#include "Strings.h"
#include "XScene.h"
#include "XScheme.h"

namespace {

QList<TFmxObject *> SchemeObjects(TXScene *Scene)
{
    QList<TFmxObject *> Objects;
    if (Scene && Scene->ActiveScheme())
        GetEnumObjectListFromBase(Scene->ActiveScheme(), Objects, false);
    return Objects;
}

void EditFont(QWidget *Owner, TFont *Font)
{
    TFontEditForm Editor(Owner);
    Editor.SetCurrentFont(Font);
    if (Editor.exec() == QDialog::Accepted)
        Font->Assign(Editor.SampleFont());
}

void EditStrings(QWidget *Owner, TStrings *List, const TRttiProperty &Prop)
{
    TStringEditForm Editor(Owner);
    Editor.setWindowTitle(Prop.Name() + QStringLiteral(" General String Editor."));
    Editor.SetText(List->Text());
    if (Editor.exec() == QDialog::Accepted)
        List->SetText(Editor.GetText());
}

void EditBitmap(const TPropertyEditContext &Context, QObject *SelObject, TBitmap *Bitmap)
{
    {
        TBitmapDesigner Editor(Context.Owner);
        Editor.AssignFromBitmap(Bitmap);
        if (Editor.exec() == QDialog::Accepted)
            Editor.AssignToBitmap(Bitmap);
    }
    if (!qobject_cast<TControl *>(SelObject))
        return;
    NotifyAllDesignControls(Context.Scene, SelObject, TXNotificationType::ntRefreshImages, QString());
    if (Context.Scene)
        if (IXCursorD2 *Cursor = Context.Scene->CursorD2())
            Cursor->ResizeToSlave();
}

void EditBrush(const TPropertyEditContext &Context, QObject *SelObject, TBrush *Brush)
{
    {
        TBrushDesigner Editor(Context.Owner);
        Editor.SetComponent(SelObject);
        Editor.SetCurrentBrush(Brush);
        Editor.exec();
    }
    NotifyAllDesignControls(Context.Scene, SelObject, TXNotificationType::ntRefreshPaths, QString());
    for (TFmxObject *Object : SchemeObjects(Context.Scene))
        if (auto *Control = qobject_cast<TControl *>(Object))
            Control->Repaint();
}

} // namespace

void NotifyAllDesignControls(TXScene *Scene, QObject *CurrObject, TXNotificationType Type, const QString &Parameter)
{
    for (TFmxObject *Object : SchemeObjects(Scene))
        if (qobject_cast<TControl *>(Object))
            if (IDesignInterface *Design = GetDesignInterface(Object))
                Design->IDDoNotification(CurrObject, Type, Parameter);
}

TValueEditorRow ValueObjectEditorRow(QObject *PropObject, const TRttiProperty &Prop)
{
    if (!PropObject)
        return TValueEditorRow::None;
    if (qobject_cast<TFont *>(PropObject))
        return TValueEditorRow::Font;
    if (Prop.ObjectClass() == &TStrings::staticMetaObject && qobject_cast<TStrings *>(PropObject))
        return TValueEditorRow::Strings;
    if (qobject_cast<TBitmap *>(PropObject))
        return TValueEditorRow::Bitmap;
    if (qobject_cast<TBrush *>(PropObject))
        return TValueEditorRow::Brush;
    return TValueEditorRow::None;
}

bool EditValueObject(const TPropertyEditContext &Context, QObject *SelObject, QObject *PropObject,
                     const TRttiProperty &Prop)
{
    switch (ValueObjectEditorRow(PropObject, Prop)) {
    case TValueEditorRow::Font: EditFont(Context.Owner, static_cast<TFont *>(PropObject)); return true;
    case TValueEditorRow::Strings: EditStrings(Context.Owner, static_cast<TStrings *>(PropObject), Prop); return true;
    case TValueEditorRow::Bitmap: EditBitmap(Context, SelObject, static_cast<TBitmap *>(PropObject)); return true;
    case TValueEditorRow::Brush: EditBrush(Context, SelObject, static_cast<TBrush *>(PropObject)); return true;
    default: return false;
    }
}

bool EditSetProperty(const TPropertyEditContext &Context, QObject *SelObject, const TRttiProperty &Prop)
{
    if (!SelObject || !Prop || !IsSetType(Prop.Type()))
        return false;
    const QMetaEnum Members = Prop.EnumType();
    QStringList Names;
    // Every member from the lowest value to the highest.
    QList<QPair<int, QString>> Ordered;
    for (int i = 0; i < Members.keyCount(); ++i)
        Ordered.append({Members.value(i), QString::fromLatin1(Members.key(i))});
    std::stable_sort(Ordered.begin(), Ordered.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &Member : std::as_const(Ordered))
        Names.append(Member.second);
    QString Current = SetToText(Prop.GetValue(SelObject));
    if (Current.startsWith(QLatin1Char('[')))
        Current = Current.mid(1);
    if (Current.endsWith(QLatin1Char(']')))
        Current.chop(1);

    TSetEditForm Editor(Context.Owner);
    if (auto *Control = qobject_cast<TControl *>(SelObject))
        Editor.setWindowTitle(Control->Name() + QLatin1Char('.') + Prop.Name());
    Editor.MakeSetListTreeView(Names.join(QLatin1Char(',')), Current);
    if (Editor.exec() == QDialog::Accepted)
        Prop.SetValue(SelObject, Editor.ResultSetStr);
    return true;
}

bool EditColorProperty(const TPropertyEditContext &Context, QObject *SelObject, const TRttiProperty &Prop)
{
    if (!SelObject || !Prop || PropertyTypeName(SelObject, Prop) != QLatin1String("TAlphaColor"))
        return false;
    TColorEditor Editor(Context.Owner);
    Editor.ColorPanel->SetColor(TAlphaColor(Prop.GetValue(SelObject).toUInt()));
    if (Editor.exec() == QDialog::Accepted)
        Prop.SetValue(SelObject, QVariant::fromValue<quint32>(Editor.ColorPanel->Color()));
    return true;
}
