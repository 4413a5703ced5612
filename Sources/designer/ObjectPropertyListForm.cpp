/*
 * Fills two pickers that show the properties of design objects as a tree. Candidates chooses the
 * objects, ObjectRow makes their top-level rows, and the MakeTreePropObjectList of each form
 * recurses through object-valued properties down to FMethodDeepLevel. The property picker offers
 * plain properties and uses object properties as branches; the object picker offers the
 * sub-objects themselves. Rows carry their dotted path in FullName and their object row in
 * FItemMain, from which a selection is turned back into an object and a property name. Filters,
 * defaults and the depth are read while filling, so they must be set before MakeListTreeView.
 */
#include "ObjectPropertyListForm.h"
#include "DesignInterface.h"
#include "DesignTypes.h"
#include "Dispatcher.h"
#include "DesignerTreeView.h"
#include "FmxObject.h"
#include "ObjectLookup.h"
#include "PropertyTypeName.h"
#include "Rtti.h"
#include "Strings.h"
#include "TextHelpers.h"
#include "TreeViewFilter.h"
#include "XTreeViewItem.h"
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// In the property picker this colour marks object rows and branches, White the plain properties
// that can be picked. Both are 0xAARRGGBB.
constexpr TAlphaColor LemonChiffon = 0xFFFFFACD;
constexpr TAlphaColor White = 0xFFFFFFFF;
constexpr TAlphaColor DarkRed = 0xFF8B0000;

void SetRowColor(QTreeWidgetItem *Item, TAlphaColor Color)
{
    Item->setForeground(0, QColor::fromRgba(Color));
}

// The lists in this file are separated by ";", unlike the comma-separated class list of
// TObjectListForm.
bool InList(const QString &List, const QString &Item)
{
    return TextInDelimitedList(List, Item, QLatin1Char(';'));
}

// The candidates of both pickers: the design objects below Base (itself first) that are designed
// and listed in property lists and pass the caller's lists.
template <typename Form> QList<TFmxObject *> Candidates(TFmxObject *Base, const Form &F)
{
    QList<TFmxObject *> Objects;
    GetEnumObjectListFromBase(Base, Objects, true);
    QList<TFmxObject *> Result;
    for (TFmxObject *Obj : std::as_const(Objects)) {
        IDesignInterface *Design = GetDesignInterface(Obj);
        if (!Design)
            continue;
        const TPelmarkTypes Types = Design->IDGetDesignType();
        if (Types.Contains(TPelmarkType::dtDontDesign) || Types.Contains(TPelmarkType::dtDontObjectPropertyList))
            continue;
        // The lists are read by property name, so a form used here must declare Qt properties
        // spelled exactly like these. An unknown name yields an invalid QVariant, whose text is
        // empty, and an empty list restricts nothing.
        if (PassesComponentLists(Obj, F.property("ExcludeComponentClassNames").toString(),
                                 F.property("OnlyComponentClassNames").toString(),
                                 F.property("ExcludeComponentNames").toString(),
                                 F.property("OnlyComponentNames").toString(), F.property("OnlyIO").toString()))
            Result.append(Obj);
    }
    return Result;
}

TXTreeViewItem *ObjectRow(TDesignerTreeView *Tree, TFmxObject *Obj)
{
    auto *Item = new TXTreeViewItem(Tree);
    Item->setText(0, Obj->Name());
    SetItemExText(Item, DesignParentText(Obj));
    // The object row is its own main row. Rows below copy this pointer from their parent, so any
    // depth leads back to the object in one step.
    Item->FItemMain = Item;
    Item->ReferangeObject = Obj;
    Item->setIcon(0, TDesignerTreeView::ImageIcon(ClassImageIndex(Obj)));
    return Item;
}

// An empty filter matches every name; otherwise the name has to contain it, without regard to
// case.
bool MatchesFilter(const QString &Name, const QString &Filter)
{
    return Filter.isEmpty() || Name.toUpper().contains(Filter.toUpper());
}

void SetTreeImage(QTreeWidgetItem *Item, int Index)
{
    Item->setIcon(0, TDesignerTreeView::ImageIcon(Index));
}

} // namespace

// An empty list places no restriction. Exclusions are tested first, so an object named in both
// ExcludeNames and OnlyNames is refused.
bool PassesComponentLists(TFmxObject *Obj, const QString &ExcludeClassNames, const QString &OnlyClassNames,
                          const QString &ExcludeNames, const QString &OnlyNames, const QString &OnlyIO)
{
    const QString Name = Obj->Name();
    const QString ClassName = QString::fromLatin1(Obj->metaObject()->className());
    if (!ExcludeNames.isEmpty() && InList(ExcludeNames, Name))
        return false;
    if (!ExcludeClassNames.isEmpty() && InList(ExcludeClassNames, ClassName))
        return false;
    if (!OnlyNames.isEmpty() && !InList(OnlyNames, Name))
        return false;
    if (!OnlyClassNames.isEmpty() && !InList(OnlyClassNames, ClassName))
        return false;
    // A substring test: OnlyIO "I" accepts the directions "I" and "IO", while "IO" does not accept
    // "I".
    return OnlyIO.isEmpty() || DirectionText(Obj).contains(OnlyIO);
}

// --- TObjectPropertyListForm -------------------------------------------------------------------

TObjectPropertyListForm::TObjectPropertyListForm(QWidget *Parent)
    : TPickerForm(Parent, QStringLiteral("FObjectPropertyListFilter"), 499, 300),
      FPrpertyesCheckBox(new QCheckBox(QStringLiteral("Show All Propertyes."), this))
{
    setWindowTitle(QStringLiteral("Object.Property List"));
    FindEdit()->setToolTip(QStringLiteral("Filter (Press Enter)"));
    FindEdit()->setText(RememberedFilter());
    FMethodObjectComboBox =
        AddMemberFilterBar(QStringLiteral("Property"), QStringLiteral("Find By ( Object ot Property )  Name"),
                           [this] { FilterToText(); });
    FPrpertyesCheckBox->setObjectName(QStringLiteral("PrpertyesCheckBox"));
    // Clicking the box leaves the keyboard focus where it was.
    FPrpertyesCheckBox->setFocusPolicy(Qt::NoFocus);
    BottomBar()->addWidget(FPrpertyesCheckBox);

    connect(FPrpertyesCheckBox, &QCheckBox::toggled, this, &TObjectPropertyListForm::ShowAllChanged);
    // "Ok" only for a property row.
    connect(Tree(), &QTreeWidget::itemSelectionChanged, this, [this] {
        OkButton()->setEnabled(TDesignerTreeView::ItemLevel(SelectedItem()) > 1);
    });
}

TObjectPropertyListForm::~TObjectPropertyListForm() = default;

QString &TObjectPropertyListForm::RememberedFilter()
{
    static QString Filter;
    return Filter;
}

bool &TObjectPropertyListForm::RememberedShowAll()
{
    static bool ShowAll = false;
    return ShowAll;
}

// Keeps a second copy because ShowAllChanged empties FMethodTypeFilter while the box is checked.
// With "Integer;Double", checking gives an empty filter and unchecking brings "Integer;Double"
// back.
void TObjectPropertyListForm::SetMethodTypeFilter(const QString &Value)
{
    FMethodTypeFilter = Value;
    FRememberedTypeFilter = Value;
}

void TObjectPropertyListForm::showEvent(QShowEvent *Event)
{
    TPickerForm::showEvent(Event);
    RestoreShowAll();
}

// The test uses isHidden, which is true for a box hidden explicitly; isVisible would also be false
// merely because the dialog is not on screen yet.
void TObjectPropertyListForm::RestoreShowAll()
{
    // A caller that hides the box keeps its own type filter: the engineer could not uncheck it.
    if (FPrpertyesCheckBox->isHidden())
        return;
    // The toggled signal comes only on a change of state, so the list is refilled through
    // ShowAllChanged when the remembered state differs and left alone otherwise.
    FPrpertyesCheckBox->setChecked(RememberedShowAll());
}

void TObjectPropertyListForm::ShowAllChanged(bool Checked)
{
    RememberedShowAll() = Checked;
    // Set before the refill below, which reads it.
    FMethodTypeFilter = Checked ? QString() : FRememberedTypeFilter;
    // Before the first fill there is no base; the choice is then just recorded.
    if (FBase)
        MakeListTreeView(FBase);
}

void TObjectPropertyListForm::MakeListTreeView(TFmxObject *BaseFMXObject)
{
    TBusyPickerCursor Busy;
    // Kept so that ShowAllChanged can rebuild the list for the same base.
    FBase = BaseFMXObject;
    Tree()->BeginUpdate();
    Tree()->clear();
    const QList<TFmxObject *> Objects = Candidates(BaseFMXObject, *this);
    for (TFmxObject *Obj : Objects) {
        TXTreeViewItem *Item = ObjectRow(Tree(), Obj);
        SetRowColor(Item, LemonChiffon);
        // Must be set before the recursion: child rows copy it, and the default property is
        // recognised by it.
        Item->ItemRootName = Obj->Name();
        if (Obj->Name() == FDefaultObjectName)
            Item->setExpanded(true);
        MakeTreePropObjectList(Item, Obj, 1);
        Item->sortChildren(0, Qt::AscendingOrder);
        // The row is hidden, not dropped, so it stays available to later filtering.
        if (!MatchesFilter(Obj->Name(), RememberedFilter()))
            Item->setHidden(true);
        // No property passed the filters, so the object offers nothing to pick.
        if (Item->childCount() == 0)
            delete Item;
    }
    Tree()->EndUpdate();
    if (QTreeWidgetItem *Selected = SelectedItem())
        Tree()->scrollToItem(Selected);
}

// Adds the properties of PropRoot below ItemRoot and calls itself for object values. Level is 1
// for the object's own properties. With FMethodDeepLevel 1, an object property Font is opened and
// its plain property listed as "Font.Size", but object properties inside Font are skipped; with 0
// no object property is opened.
void TObjectPropertyListForm::MakeTreePropObjectList(TXTreeViewItem *ItemRoot, QObject *PropRoot, int Level)
{
    QString Current;
    // Each recursion level has its own handler, so a failure inside a nested value ends the
    // listing of that value and the outer loop continues.
    try {
        const QList<TRttiProperty> &Props = GetOwnPropertyList(PropRoot->metaObject());
        for (const TRttiProperty &Prop : Props) {
            Current = Prop.Name();
            if (Prop.Kind() == TPropertyKind::pkUnknown || Prop.Kind() == TPropertyKind::pkEvent)
                continue;
            if (FHideReadOnly && !Prop.IsWritable())
                continue;
            const QString FullName =
                ItemRoot->FullName.isEmpty() ? Prop.Name() : ItemRoot->FullName + QLatin1Char('.') + Prop.Name();
            const QString TypeName = PropertyTypeName(PropRoot, Prop);
            const bool IsClass = Prop.IsObject();
            if (IsClass) {
                if (FMethodDeepLevel < Level)
                    continue;
            } else {
                // A dotted default such as "Font.Size" lifts the type and quick-list filters for
                // the whole default object, so that the nested property gets a row that can be
                // preselected.
                const bool Unfiltered = FPrpertyesCheckBox->isChecked()
                    || (ItemRoot->ItemRootName == FDefaultObjectName && FDefaultPropertyName.contains(QLatin1Char('.')));
                if (!Unfiltered) {
                    if (!FMethodTypeFilter.isEmpty()) {
                        if (!InList(FMethodTypeFilter, TypeName))
                            continue;
                    } else {
                        // Without a type filter the design object's own quick list decides,
                        // compared by full path. An object that gives no such list shows all its
                        // plain properties.
                        IDesignInterface *Design =
                            GetDesignInterface(ItemRoot->FItemMain ? ItemRoot->FItemMain->ReferangeObject.data() : nullptr);
                        TStringList *Quick = Design ? Design->IDGetFastPropertyes() : nullptr;
                        if (Quick && Quick->IndexOf(FullName) < 0)
                            continue;
                    }
                }
            }
            // A type without a picture is left out altogether, object properties included.
            const int Image = TDesignerTreeView::ImageIndex(TypeName);
            if (Image < 0)
                continue;
            auto *Item = new TXTreeViewItem(ItemRoot);
            Item->setText(0, Prop.Name() + QStringLiteral(" : "));
            SetItemExText(Item, TypeName);
            SetRowColor(Item, LemonChiffon);
            SetTreeImage(Item, Image);
            Item->FItemMain = ItemRoot->FItemMain;
            Item->FullName = FullName;
            Item->FullClassName = FullName;
            Item->ItemRootName = ItemRoot->ItemRootName;
            // Compares the whole path and the object, so "Size" does not match "Font.Size" nor the
            // same property of another object.
            if (FullName == FDefaultPropertyName && Item->ItemRootName == FDefaultObjectName) {
                Tree()->setCurrentItem(Item);
                Item->setSelected(true);
            }
            if (IsClass) {
                if (QObject *Value = Prop.GetObject(PropRoot)) {
                    Item->ReferangeObject = Value;
                    // The picture of the value's actual class takes precedence over that of the
                    // declared type.
                    const int Own = TDesignerTreeView::ImageIndex(QString::fromLatin1(Value->metaObject()->className()));
                    if (Own >= 0)
                        SetTreeImage(Item, Own);
                    MakeTreePropObjectList(Item, Value, Level + 1);
                }
            }
            // Checked after the recursion. A branch without children, be it a null value or one
            // whose properties were all filtered out, is removed; a plain property is a leaf by
            // nature and turns white as a pickable row.
            if (Item->childCount() == 0) {
                if (IsClass)
                    delete Item;
                else
                    SetRowColor(Item, White);
            }
        }
    } catch (const std::exception &E) {
        BuildMessageIn(DarkRed, QStringLiteral("Error Property "),
                       QStringLiteral(" Property  message : ") + ExceptionText(std::current_exception()), 200, 80, 5000);
    }
}

TFmxObject *TObjectPropertyListForm::GetSelectedObject() const
{
    auto *Item = dynamic_cast<TXTreeViewItem *>(SelectedItem());
    // Reads the object from the main row, because ReferangeObject of a nested row refers to the
    // property's value.
    if (!Item || !Item->FItemMain)
        return nullptr;
    return qobject_cast<TFmxObject *>(Item->FItemMain->ReferangeObject.data());
}

// Gives the dotted path below the object, such as "Font.Size". An object row has no path and gives
// an empty text.
QString TObjectPropertyListForm::GetSelectedPropertyName() const
{
    auto *Item = dynamic_cast<TXTreeViewItem *>(SelectedItem());
    return Item ? Item->FullName : QString();
}

void TObjectPropertyListForm::FilterToText()
{
    RememberedFilter() = FindEdit()->text();
    // "Ok" stays off until a selection change finds a property row again.
    OkButton()->setEnabled(false);
    TBusyPickerCursor Busy(crDefault);
    TreeViewFilterObjectByText(Tree(), FindEdit()->text().trimmed(), FMethodObjectComboBox->currentIndex() == 0 ? 1 : 3,
                               true);
}

// --- TObjectObjectListForm ---------------------------------------------------------------------

TObjectObjectListForm::TObjectObjectListForm(QWidget *Parent)
    : TPickerForm(Parent, QStringLiteral("FObjectPropertyListFilter"), 499, 385)
{
    setWindowTitle(QStringLiteral("Object.Object List"));
    FindEdit()->setToolTip(QStringLiteral("Filter"));
    FindEdit()->setText(RememberedFilter());
    // "Ok" only for a sub-object of an asked-for type.
    connect(Tree(), &QTreeWidget::itemSelectionChanged, this, [this] {
        QTreeWidgetItem *Item = SelectedItem();
        // The grey text of a sub-object row is its declared type name, and that is what is looked
        // up in the type list.
        OkButton()->setEnabled(Item && InList(FMethodTypeFilter, ItemExText(Item)));
    });
}

TObjectObjectListForm::~TObjectObjectListForm() = default;

QString &TObjectObjectListForm::RememberedFilter()
{
    static QString Filter;
    return Filter;
}

void TObjectObjectListForm::MakeListTreeView(TFmxObject *BaseFMXObject)
{
    TBusyPickerCursor Busy;
    Tree()->BeginUpdate();
    Tree()->clear();
    const QList<TFmxObject *> Objects = Candidates(BaseFMXObject, *this);
    QTreeWidgetItem *ToSelect = nullptr;
    for (TFmxObject *Obj : Objects) {
        TXTreeViewItem *Item = ObjectRow(Tree(), Obj);
        MakeTreePropObjectList(Item, Obj, 1);
        Item->sortChildren(0, Qt::AscendingOrder);
        if (!MatchesFilter(Obj->Name(), RememberedFilter()))
            Item->setHidden(true);
        // Tested before ToSelect is set, so the pointer used after the fill cannot refer to a
        // deleted row.
        if (Item->childCount() == 0) {
            delete Item;
            continue;
        }
        if (Obj->Name() == FDefaultObjectName)
            ToSelect = Item;
    }
    Tree()->EndUpdate();
    if (ToSelect) {
        Tree()->setCurrentItem(ToSelect);
        ToSelect->setSelected(true);
    }
}

void TObjectObjectListForm::MakeTreePropObjectList(TXTreeViewItem *ItemRoot, QObject *PropRoot, int Level)
{
    // The limit stops the whole level: with FMethodDeepLevel 1 the direct sub-objects are listed
    // and nothing below them.
    if (FMethodDeepLevel < Level)
        return;
    QString Current;
    try {
        for (const TRttiProperty &Prop : GetOwnPropertyList(PropRoot->metaObject())) {
            Current = Prop.Name();
            if (!Prop.IsObject() || Prop.Name().compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0)
                continue;
            const QString TypeName = PropertyTypeName(PropRoot, Prop);
            auto *Item = new TXTreeViewItem(ItemRoot);
            Item->setText(0, Prop.Name() + QStringLiteral(" : "));
            int Image = TDesignerTreeView::ImageIndex(TypeName);
            // Unlike the property picker, a type without a picture keeps its row and gets the
            // "NoType" one.
            if (Image < 0)
                Image = TDesignerTreeView::ImageIndex(QStringLiteral("NoType"));
            SetTreeImage(Item, Image);
            Item->FItemMain = ItemRoot->FItemMain;
            // Two parallel paths are built, one of names and one of types: a property Fill of type
            // TBrush inside Font of type TFont gives "Font.Fill" and "TFont.TBrush". The first
            // part gets no leading dot.
            const QString Dot = ItemRoot->FullName.isEmpty() ? QString() : QStringLiteral(".");
            Item->FullName = ItemRoot->FullName + Dot + Prop.Name();
            Item->FullClassName = ItemRoot->FullClassName + Dot + TypeName;
            SetItemExText(Item, TypeName);
            if (QObject *Value = Prop.GetObject(PropRoot)) {
                // A reference to another design object is not a sub-object of this one.
                if (HasDesignInterface(Value)) {
                    // Leaving before the recursion also keeps the walk from wandering through
                    // references into other design objects.
                    delete Item;
                    continue;
                }
                Item->ReferangeObject = Value;
                const int Own = TDesignerTreeView::ImageIndex(QString::fromLatin1(Value->metaObject()->className()));
                if (Own >= 0)
                    SetTreeImage(Item, Own);
                MakeTreePropObjectList(Item, Value, Level + 1);
            }
            // A row stays if something below it was kept, as it is then part of the path, or if
            // its own type is asked for. The latter holds for a null value too.
            if (Item->childCount() == 0 && !InList(FMethodTypeFilter, TypeName))
                delete Item;
        }
    } catch (const std::exception &E) {
        BuildMessageIn(DarkRed, QStringLiteral("Error "),
                       ExceptionClassName(E) + QStringLiteral(" Property ") + Current
                           + QStringLiteral(",  message : ") + ExceptionText(std::current_exception()),
                       200, 80, 5000);
    }
}

TFmxObject *TObjectObjectListForm::GetSelectedObject() const
{
    QTreeWidgetItem *Item = SelectedItem();
    // Climbs to the object row, since ReferangeObject of the rows in between holds their
    // sub-objects.
    while (Item && Item->parent())
        Item = Item->parent();
    auto *Row = dynamic_cast<TXTreeViewItem *>(Item);
    return Row ? qobject_cast<TFmxObject *>(Row->ReferangeObject.data()) : nullptr;
}

QString TObjectObjectListForm::GetSelectedPropertyName() const
{
    auto *Item = dynamic_cast<TXTreeViewItem *>(SelectedItem());
    return Item ? Item->FullName : QString();
}

// Runs at each key release and tests object names alone. Hidden rows are also collapsed, so they
// come back closed when the filter is relaxed. "Ok" stays off until the selection changes.
void TObjectObjectListForm::FindEditKeyUp()
{
    RememberedFilter() = FindEdit()->text();
    OkButton()->setEnabled(false);
    const QString Upper = FindEdit()->text().toUpper();
    Tree()->setUpdatesEnabled(false);
    for (int i = 0; i < Tree()->topLevelItemCount(); ++i) {
        QTreeWidgetItem *Item = Tree()->topLevelItem(i);
        const bool Hide = !Upper.isEmpty() && !Item->text(0).toUpper().contains(Upper);
        if (Hide) {
            Item->setExpanded(false);
            // The iterator runs on in display order past the end of this subtree, so the loop
            // stops at the next row of level 1; Item itself is of level 1 and needs the exception.
            for (QTreeWidgetItemIterator It(Item); *It && (*It == Item || TDesignerTreeView::ItemLevel(*It) > 1); ++It)
                (*It)->setExpanded(false);
        }
        Item->setHidden(Hide);
    }
    Tree()->setUpdatesEnabled(true);
}
