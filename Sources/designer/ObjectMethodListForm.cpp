/*
 * Fills two pickers, one for published methods of the design objects under a base and one for the
 * events of a single object. An object row is made first, its member rows are added below it, and
 * the object row is deleted again if it got none. Method rows carry their name, parameter and
 * result texts, which the read-back functions turn into an object and name or a call text. The
 * include flags and default names are read during the fill, so they have to be set before
 * MakeListTreeView. GetSelectedMethodBody and SetObjectAndProperty move the selection to the
 * object row, so they yield a method once per selection.
 */
#include "ObjectMethodListForm.h"
#include "DesignInterface.h"
#include "DesignTypes.h"
#include "DesignerTreeView.h"
#include "Dispatcher.h"
#include "FmxObject.h"
#include "ObjectLookup.h"
#include "PropertyTypeName.h"
#include "PublishedMethod.h"
#include "Rtti.h"
#include "TreeViewFilter.h"
#include "XTreeViewItem.h"
#include <QBoxLayout>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// Written as 0xAARRGGBB, the layout QColor::fromRgba expects; the leading FF makes the colour
// opaque.
constexpr TAlphaColor LemonChiffon = 0xFFFFFACD;
constexpr TAlphaColor DarkRed = 0xFF8B0000;

// The designer's short spelling of variants in method signatures.
QString ShortTypeName(QMetaType Type)
{
    // Replaces the word wherever it occurs in the name, so "Variant" becomes "v" and a longer name
    // containing it is shortened as well.
    QString Name = TypeNameOf(Type);
    Name.replace(QStringLiteral("Variant"), QStringLiteral("v"));
    return Name;
}

// A method counts as a function when it returns anything but void; the include flags, icon and
// result text all follow from this.
bool IsFunction(const QMetaMethod &Method)
{
    return Method.returnType() != QMetaType::Void;
}

} // namespace

// Pairs names and types by position. A parameter declared without a name keeps its place with an
// empty one: a single unnamed variant gives "(  : v )".
QString MethodParametersText(const QMetaMethod &Method)
{
    if (Method.parameterCount() == 0)
        return {};
    const QList<QByteArray> Names = Method.parameterNames();
    QStringList Parts;
    for (int i = 0; i < Method.parameterCount(); ++i)
        Parts.append(QString::fromLatin1(Names.value(i)) + QStringLiteral(" : ")
                     + ShortTypeName(Method.parameterMetaType(i)));
    return QStringLiteral("( ") + Parts.join(QStringLiteral(" , ")) + QStringLiteral(" )");
}

// Names without types, as needed for a call text. Unnamed parameters still keep their commas, so
// two of them give "(  ,  )".
QString MethodRawParametersText(const QMetaMethod &Method)
{
    if (Method.parameterCount() == 0)
        return {};
    QStringList Parts;
    for (const QByteArray &Name : Method.parameterNames())
        Parts.append(QString::fromLatin1(Name));
    return QStringLiteral("( ") + Parts.join(QStringLiteral(" , ")) + QStringLiteral(" )");
}

// The separator is part of the result, so the text can be appended directly to the parameters and
// adds nothing for a procedure.
QString MethodResultText(const QMetaMethod &Method)
{
    return IsFunction(Method) ? QStringLiteral(" : ") + ShortTypeName(Method.returnMetaType()) : QString();
}

// --- TObjectMethosListForm ---------------------------------------------------------------------

TObjectMethosListForm::TObjectMethosListForm(QWidget *Parent)
    : TPickerForm(Parent, QStringLiteral("FObjectPropertyListFilter"), 527, 300)
{
    setWindowTitle(QStringLiteral("Object.Methods List"));
    FindEdit()->setToolTip(QStringLiteral("Filter (Press Enter)"));
    FMethodObjectComboBox = AddMemberFilterBar(QStringLiteral("Method"), QStringLiteral("Find By ( Object, Method )  Name"),
                                               [this] { FilterToText(); });
    // Object rows are level 1 and method rows lie below them, so "Ok" needs a level above 1.
    connect(Tree(), &QTreeWidget::itemSelectionChanged, this, [this] {
        OkButton()->setEnabled(TDesignerTreeView::ItemLevel(SelectedItem()) > 1);
    });
}

TObjectMethosListForm::~TObjectMethosListForm() = default;

QString &TObjectMethosListForm::RememberedFilter()
{
    static QString Filter;
    return Filter;
}

void TObjectMethosListForm::showEvent(QShowEvent *Event)
{
    TPickerForm::showEvent(Event);
    // The edit must get the remembered text before FilterToText runs, because that method copies
    // the edit back into the remembered text; in the other order the memory would be overwritten
    // by what the edit held before.
    FindEdit()->setText(RememberedFilter());
    FilterToText();
}

void TObjectMethosListForm::MakeListTreeView(TFmxObject *BaseFMXObject, const QString &)
{
    TBusyPickerCursor Busy;
    Tree()->BeginUpdate();
    Tree()->clear();
    QList<TFmxObject *> Objects;
    GetEnumObjectListFromBase(BaseFMXObject, Objects, true);
    const QString Filter = RememberedFilter().toUpper();
    for (TFmxObject *Obj : std::as_const(Objects)) {
        IDesignInterface *Design = GetDesignInterface(Obj);
        if (!Design)
            continue;
        const TPelmarkTypes Types = Design->IDGetDesignType();
        if (Types.Contains(TPelmarkType::dtDontDesign) || Types.Contains(TPelmarkType::dtDontObjectMethodList))
            continue;
        auto *Row = new TXTreeViewItem(Tree());
        Row->TagObject = Obj;
        // Set before MakeMethodRows, which compares this text with the default object name to find
        // the row to preselect.
        Row->setText(0, Obj->Name());
        TFmxObject *Parent = FindDesignParent(Obj);
        // An object without a design parent shows a lone backslash.
        SetItemExText(Row, QLatin1Char('\\') + (Parent ? Parent->Name() : QString()));
        Row->setForeground(0, QColor::fromRgba(LemonChiffon));
        Row->setIcon(0, TDesignerTreeView::ImageIcon(ClassImageIndex(Obj)));
        if (Obj->Name() == FDefaultObjectName)
            Row->setExpanded(true);
        MakeMethodRows(Row, Obj);
        Row->sortChildren(0, Qt::AscendingOrder);
        if (!Filter.isEmpty() && !Obj->Name().toUpper().contains(Filter))
            Row->setHidden(true);
        // Deleting a QTreeWidgetItem also takes it out of the tree, so objects with no method that
        // passes the flags leave no trace.
        if (Row->childCount() == 0)
            delete Row;
    }
    Tree()->EndUpdate();
    // MakeMethodRows may have selected the default method; scrolling waits until the tree is
    // complete and updates have ended.
    if (QTreeWidgetItem *Selected = SelectedItem())
        Tree()->scrollToItem(Selected);
}

void TObjectMethosListForm::MakeMethodRows(TXTreeViewItem *ObjectRow, TFmxObject *Obj)
{
    // Caught per object: a failure keeps the rows already made for this object, and the caller
    // goes on with the next one.
    try {
        const int Procedure = TDesignerTreeView::ImageIndex(QStringLiteral("Procedure"));
        const int Function = TDesignerTreeView::ImageIndex(QStringLiteral("Function"));
        for (const QMetaMethod &Method : GetPublishedMethodList(Obj->metaObject())) {
            const bool Func = IsFunction(Method);
            if (Func && !FFuncInlude)
                continue;
            // A procedure needs FProcInclude, and one with parameters needs FParameterInclude too.
            // With FProcInclude alone, "Reset()" is listed and "SetRange(a, b)" is not. Functions
            // are not subject to FParameterInclude. With all flags at their default of false the
            // tree stays empty.
            if (!Func && (!FProcInclude || (Method.parameterCount() > 0 && !FParameterInclude)))
                continue;
            auto *Row = new TXTreeViewItem(ObjectRow);
            const QString Name = QString::fromLatin1(Method.name());
            Row->setText(0, Name);
            Row->MethodName = Name;
            Row->MethodParameters = MethodParametersText(Method);
            Row->MethodRawParameters = MethodRawParametersText(Method);
            Row->MethodResult = MethodResultText(Method);
            // Holds the index of the last parameter: 1 for two parameters, -1 for none.
            Row->setData(0, Qt::UserRole, Method.parameterCount() - 1);
            SetItemExText(Row, Row->MethodParameters + Row->MethodResult);
            Row->setIcon(0, TDesignerTreeView::ImageIcon(Func ? Function : Procedure));
            // Both names must match, since several objects can have a method of the same name.
            if (Name == FDefaultMethodName && ObjectRow->text(0) == FDefaultObjectName) {
                Tree()->setCurrentItem(Row);
                Row->setSelected(true);
            }
        }
    } catch (const std::exception &E) {
        BuildMessageIn(DarkRed, QStringLiteral("Error "),
                       ExceptionClassName(E) + QStringLiteral("  ") + ExceptionText(std::current_exception()), 200, 80,
                       5000);
    }
}

// Climbs to the row without a parent. Without a selection nothing moves and the result is null.
TXTreeViewItem *TObjectMethosListForm::SelectObjectRow()
{
    QTreeWidgetItem *Item = SelectedItem();
    while (Item && Item->parent())
        Item = Item->parent();
    if (Item) {
        Tree()->setCurrentItem(Item);
        Item->setSelected(true);
    }
    return dynamic_cast<TXTreeViewItem *>(Item);
}

// Refuses a top-level row because it stands for an object. The output arguments are written only
// when the answer is true.
bool TObjectMethosListForm::SelectedMethod(TFmxObject *&ObjectValue, QString &MethodName, QString &MethodBody) const
{
    auto *Method = dynamic_cast<TXTreeViewItem *>(SelectedItem());
    if (!Method || !Method->parent())
        return false;
    QTreeWidgetItem *Top = Method;
    while (Top->parent())
        Top = Top->parent();
    auto *Object = dynamic_cast<TXTreeViewItem *>(Top);
    // May be null although the answer is true, namely when the tagged object is missing or not a
    // TFmxObject.
    ObjectValue = Object ? qobject_cast<TFmxObject *>(Object->TagObject.data()) : nullptr;
    MethodName = Method->MethodName;
    MethodBody = (Top->text(0) + QLatin1Char('.') + Method->MethodName + Method->MethodRawParameters).trimmed();
    return true;
}

QString TObjectMethosListForm::GetSelectedMethodBody()
{
    TFmxObject *Object = nullptr;
    QString Name;
    QString Body;
    if (!SelectedMethod(Object, Name, Body))
        return {};
    // Has to follow SelectedMethod: once the object row is selected there is no method to read,
    // which is also why a second call returns an empty text.
    SelectObjectRow();
    return Body;
}

void TObjectMethosListForm::SetObjectAndProperty(TFmxObject *&ObjectValue, QString &MethodName)
{
    MethodName.clear();
    // A local takes the object first, so ObjectValue keeps its old value when no method is
    // selected, whereas MethodName has already been cleared.
    TFmxObject *Object = nullptr;
    QString Body;
    if (!SelectedMethod(Object, MethodName, Body))
        return;
    SelectObjectRow();
    ObjectValue = Object;
}

void TObjectMethosListForm::FilterToText()
{
    RememberedFilter() = FindEdit()->text();
    // Filtering may hide the selected row, so "Ok" stays off until the selection changes again.
    OkButton()->setEnabled(false);
    TBusyPickerCursor Busy(crDefault);
    TreeViewFilterObjectByText(Tree(), FindEdit()->text().trimmed(), FMethodObjectComboBox->currentIndex() == 0 ? 1 : 3,
                               true);
}

// --- TObjectEventListForm ----------------------------------------------------------------------

TObjectEventListForm::TObjectEventListForm(QWidget *Parent)
    : TPickerForm(Parent, QStringLiteral("FObjectPropertyListTree"), 226, 227)
{
    setWindowTitle(QStringLiteral("Object.Event List"));
    // With one object in the tree there is nothing to filter.
    FindEdit()->hide();
    // "Ok" starts enabled and follows the selection from its first change. Accepting without an
    // event row selected gives an empty event name.
    OkButton()->setEnabled(true);
    connect(Tree(), &QTreeWidget::itemSelectionChanged, this, [this] {
        OkButton()->setEnabled(TDesignerTreeView::ItemLevel(SelectedItem()) > 1);
    });
}

TObjectEventListForm::~TObjectEventListForm() = default;

// A null object, or one without a design interface, leaves the tree empty.
void TObjectEventListForm::MakeListTreeView(TFmxObject *BaseFMXObject)
{
    Tree()->BeginUpdate();
    Tree()->clear();
    if (BaseFMXObject && HasDesignInterface(BaseFMXObject)) {
        auto *Row = new TXTreeViewItem(Tree());
        Row->TagObject = BaseFMXObject;
        Row->setText(0, BaseFMXObject->Name());
        // The user data holds the path: "Button1" on the object row and "Button1.OnClick" on the
        // row of its event OnClick.
        Row->setData(0, Qt::UserRole, BaseFMXObject->Name());
        Row->setIcon(0, TDesignerTreeView::ImageIcon(ClassImageIndex(BaseFMXObject)));
        if (Row->text(0) == FDefaultObjectName)
            Row->setExpanded(true);
        const int Image = TDesignerTreeView::ImageIndex(QStringLiteral("Event"));
        // Declared outside the try block so the handler can name the property that was being read
        // when the exception came.
        QString Current;
        try {
            for (const TRttiProperty &Prop : GetPropertyList(BaseFMXObject->metaObject())) {
                Current = Prop.Name();
                // Being an event is not enough: the type name must also start with TXLangEvent.
                if (Prop.Kind() != TPropertyKind::pkEvent
                    || !PropertyTypeName(BaseFMXObject, Prop).startsWith(QLatin1String("TXLangEvent")))
                    continue;
                auto *Event = new TXTreeViewItem(Row);
                Event->setText(0, Prop.Name());
                Event->setData(0, Qt::UserRole, BaseFMXObject->Name() + QLatin1Char('.') + Prop.Name());
                Event->setIcon(0, TDesignerTreeView::ImageIcon(Image));
                if (Prop.Name() == FDefaultEventName && Row->text(0) == FDefaultObjectName) {
                    Tree()->setCurrentItem(Event);
                    Event->setSelected(true);
                }
            }
        } catch (const std::exception &E) {
            BuildMessageIn(DarkRed, QStringLiteral("Error "),
                           ExceptionClassName(E) + QStringLiteral(" Property ") + Current
                               + QStringLiteral(",  message : ") + ExceptionText(std::current_exception()),
                           200, 80, 5000);
        }
        // An object with no matching event is removed, which leaves the tree empty.
        if (Row->childCount() == 0)
            delete Row;
    }
    Tree()->EndUpdate();
    // The filter edit is hidden, so the tree takes the keyboard focus.
    Tree()->setFocus();
}

QString TObjectEventListForm::GetSelectedEventName() const
{
    QTreeWidgetItem *Item = SelectedItem();
    return TDesignerTreeView::ItemLevel(Item) > 1 ? Item->text(0) : QString();
}
