/*
 * Shows the properties of one selected object as a two-column tree, name and value editor, and
 * writes edits back. Selecting an object posts a Rebuild, which deletes the rows and walks the
 * object's properties, recursing into owned sub-objects. RefreshRowValue carries values into the
 * editors; their signals come back to EditorChange, which stores the value and raises
 * OnChangePropValueEvent, while dialogs are left to OnPropertyEditButtonEvent. Three guards hold
 * this together: IsUpdating silences handlers during bulk work, a row's FLocked keeps its refresh
 * from passing for an edit, and FRowsGeneration tells a running handler that its row is gone.
 */
#include "PropertyInspector.h"
#include "Clipboard.h"
#include "Component.h"
#include "DateUtils.h"
#include "DesignInterface.h"
#include "Dispatcher.h"
#include "EnumText.h"
#include "Exception.h"
#include "LogChannel.h"
#include "NumberFormat.h"
#include "PropertyTypeName.h"
#include "SetType.h"
#include "ShowMessage.h"
#include "TextHelpers.h"
#include "TreeViewFilter.h"
#include "Variants.h"
#include "XTreeViewItem.h"
#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QScopedValueRollback>

namespace {

constexpr int kRowHeight = 21;
constexpr int kButtonWidth = 16;
// Text colours of the property names; the second marks names the object lists in
// IDGetFastPropertyes. The alpha byte matters, because the foreground is built with fromRgba.
constexpr TAlphaColor kRowColor = 0xFFFFFFFF;
constexpr TAlphaColor kQuickColor = 0xFFFFD700;
// At most four decimals and no trailing zeros: 2.50 shows as "2.5" and 3 as "3".
const char *const kFloatFormat = "0.####";
// Marks the editors whose arrow keys walk the grid.
const char *const kRowEditor = "xsRowEditor";

bool IsDateTimeType(QMetaType Type)
{
    // The Qt types have fixed ids; TDateTime is a type of the program, with an id given at run
    // time, so it is compared as a QMetaType.
    const int id = Type.id();
    return id == QMetaType::QDateTime || id == QMetaType::QDate || id == QMetaType::QTime ||
           Type == QMetaType::fromType<TDateTime>();
}

// An editor as high as the row it sits in (the tree makes a row as high as its tallest widget).
template <class W>
class TRowEditor : public W
{
public:
    using W::W;
    QSize sizeHint() const override { return {W::sizeHint().width(), kRowHeight}; }
    QSize minimumSizeHint() const override { return {W::minimumSizeHint().width(), kRowHeight}; }
};

// The kind of editor a row gets. ekNone means that the property gets no row at all.
enum class TEditorKind { ekNone, ekEdit, ekPopup, ekButtonOnly, ekSet, ekClass };

TEditorKind EditorKindOf(const TRttiProperty &Prop, const QString &TypeName)
{
    // Tested before the kind: such a property is a Boolean that its button inverts, and by kind
    // alone it would get a False/True combo box.
    if (TypeName == QLatin1String("TButtonOnly"))
        return TEditorKind::ekButtonOnly;
    switch (Prop.Kind()) {
    case TPropertyKind::pkInteger:
    case TPropertyKind::pkFloat:
    case TPropertyKind::pkString:
    case TPropertyKind::pkVariant:
        return TEditorKind::ekEdit;
    case TPropertyKind::pkBoolean:
    case TPropertyKind::pkEnumeration:
        return TEditorKind::ekPopup;
    case TPropertyKind::pkSet:
        return TEditorKind::ekSet;
    case TPropertyKind::pkPersistent:
    case TPropertyKind::pkReference:
        return TEditorKind::ekClass;
    case TPropertyKind::pkOther:
        return IsDateTimeType(Prop.Type()) ? TEditorKind::ekEdit : TEditorKind::ekNone;
    default:
        return TEditorKind::ekNone;
    }
}

// Floats and 64-bit integers as the grid shows them.
bool ShowsAsFloat(const TRttiProperty &Prop)
{
    const int id = Prop.Type().id();
    return Prop.Kind() == TPropertyKind::pkFloat || id == QMetaType::LongLong || id == QMetaType::ULongLong;
}

// The member names of a set, "[a,b]".
QString SetText(const QVariant &Value, const QMetaEnum &Enum)
{
    // An empty set gives "[]". CommitEdit hands the same notation to SetFromText, so the two must
    // agree.
    QStringList names;
    for (int ordinal : SetOrdinals(Value))
        names << EnumNameOfValue(Enum, ordinal);
    return QLatin1Char('[') + names.join(QLatin1Char(',')) + QLatin1Char(']');
}

QString DateTimeText(const QVariant &Value)
{
    return DateTimeToStr(VarToDateTime(Value));
}

QVariant DateTimeValue(const TRttiProperty &Prop, const QString &Text)
{
    // The parsed value is converted to the type the property declares: a QDate or QTime property
    // takes just its half of the wall-clock value, and TDateTime itself falls to the default.
    const TDateTime value = StrToDateTime(Text);
    switch (Prop.Type().id()) {
    case QMetaType::QDateTime: return DateTimeToQDateTime(value);
    case QMetaType::QDate: return DateTimeToWallClock(value).date();
    case QMetaType::QTime: return DateTimeToWallClock(value).time();
    default: return QVariant::fromValue(value);
    }
}

QString ComponentName(const QObject *Obj)
{
    // A component goes by its own Name, another object by its objectName. Null gives an empty
    // string, so callers can build messages and old values without a check.
    if (auto *c = qobject_cast<const TComponent *>(Obj))
        return c->Name();
    return Obj ? Obj->objectName() : QString();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TPropertyEdit

TPropertyEdit::TPropertyEdit(QWidget *Parent) : QLineEdit(Parent)
{
    setFrame(false);
    setCursor(Qt::ArrowCursor);
    // Confirmed when an edit of the engineer's ends (Enter, or the focus going elsewhere, to a
    // dialog of the row's "..." too): a row left as it was shown commits nothing, so it neither
    // rewrites the value nor marks the project changed.
    connect(this, &QLineEdit::editingFinished, this, [this] {
        if (!isReadOnly() && isModified()) {
            // Cleared before the signal, so that a second editingFinished, such as the focus loss
            // that follows Enter, does not commit the same text again.
            setModified(false);
            emit Confirmed();
        }
    });
}

QSize TPropertyEdit::sizeHint() const
{
    // Both hints are fixed to the row height, as in TRowEditor; otherwise the style's own height
    // for a line edit would decide how high the row is.
    return {QLineEdit::sizeHint().width(), kRowHeight};
}

QSize TPropertyEdit::minimumSizeHint() const
{
    return {QLineEdit::minimumSizeHint().width(), kRowHeight};
}

void TPropertyEdit::SetButton(QPushButton *Button)
{
    FButton = Button;
    if (FButton) {
        // setParent hides a widget, hence the show() below. Without a focus policy the button
        // leaves the focus in the edit when it is clicked.
        FButton->setParent(this);
        FButton->setFocusPolicy(Qt::NoFocus);
        FButton->show();
    }
    PlaceButton();
}

void TPropertyEdit::SetButtonFills(bool Value)
{
    // When the button covers the whole edit, the edit must not take the focus either, or keys
    // would change text that is hidden beneath. SetSelected respects this policy.
    FButtonFills = Value;
    setFocusPolicy(Value ? Qt::NoFocus : Qt::StrongFocus);
    PlaceButton();
}

void TPropertyEdit::SetValueText(const QString &Text)
{
    // setText clears the modified flag, so editingFinished would not report this text; the signal
    // is sent by hand. It also works on a read-only edit, which is how a set row receives its new
    // value from a dialog.
    setText(Text);
    emit Confirmed();
}

void TPropertyEdit::resizeEvent(QResizeEvent *Event)
{
    QLineEdit::resizeEvent(Event);
    PlaceButton();
}

void TPropertyEdit::PlaceButton()
{
    if (!FButton) {
        setTextMargins(0, 0, 0, 0);
        return;
    }
    // A margin of 0 suits the covered edit. Otherwise the text must stop before the button: an
    // edit 100 wide and 21 high gets its button at x 82, 16 wide and 17 high, and a right margin
    // of 18.
    if (FButtonFills) {
        FButton->setGeometry(rect());
        setTextMargins(0, 0, 0, 0);
    } else {
        // Right-aligned, 16 wide, 2 pixels from the top, the bottom and the right.
        FButton->setGeometry(width() - 2 - kButtonWidth, 2, kButtonWidth, qMax(0, height() - 4));
        setTextMargins(0, 0, kButtonWidth + 2, 0);
    }
}

// ---------------------------------------------------------------------------------------------
// TPropTreeItem

TPropTreeItem::TPropTreeItem(TZPropertyInspector *Inspector, QTreeWidgetItem *ParentRow)
    : TDesignerTreeItem(ItemType), FInspector(Inspector)
{
    // The row joins the tree at once, because setItemWidget later needs an item that already
    // belongs to the view.
    if (ParentRow)
        ParentRow->addChild(this);
    else
        Inspector->addTopLevelItem(this);
}

TPropTreeItem::~TPropTreeItem()
{
    // The view frees the editors later; from now on nothing of theirs reaches the grid.
    for (QObject *editor : {static_cast<QObject *>(EditObject.data()), static_cast<QObject *>(FChoiceButton.data()),
                            static_cast<QObject *>(FSetButton)}) {
        if (!editor)
            continue;
        // The connections capture the row as a plain pointer, so they must be cut before it dies;
        // an edit that loses the focus while it is being freed would otherwise call EditorChange
        // with a deleted row.
        QObject::disconnect(editor, nullptr, FInspector, nullptr);
        editor->removeEventFilter(FInspector);
        // An action is a sender of its own, which the disconnect of its editor does not reach.
        // This covers the action that clears a reference.
        for (QAction *action : editor->findChildren<QAction *>())
            QObject::disconnect(action, nullptr, FInspector, nullptr);
    }
}

void TPropTreeItem::RefreshRowValue()
{
    // The editor is set late in AddPropItem, so a row refreshed before that, or one that has lost
    // its editor or object, is left alone.
    if (!EditObject || !PropObject || !PropRtti)
        return;
    // Filling a combo box emits currentIndexChanged, and EditorChange would write the value
    // straight back. The guard releases the lock on each return and when GetValue raises.
    ++FLocked;
    auto unlock = qScopeGuard([this] { --FLocked; });
    const QVariant value = PropRtti.GetValue(PropObject);
    const QString typeName = FInspector->TypeName(this);

    if (auto *edit = qobject_cast<TPropertyEdit *>(EditObject.data())) {
        // A set row is complete here: its text is the member list, and OldValue is not touched.
        if (PropRtti.Kind() == TPropertyKind::pkSet) {
            edit->setText(SetText(value, PropRtti.EnumType()));
            return;
        }
        QString text;
        if (typeName == QLatin1String("TAlphaColor"))
            text = AlphaColorToString(TAlphaColor(value.toUInt()));
        else if (ShowsAsFloat(PropRtti))
            text = FormatFloat(QString::fromLatin1(kFloatFormat), value.toDouble());
        else if (IsDateTimeType(PropRtti.Type()))
            text = DateTimeText(value);
        else
            text = VarToStr(value);
        if (FChoiceButton) {
            // A value with a line break can be changed only through the button.
            const bool multiLine = text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
            edit->SetButtonFills(multiLine);
        }
        // The colour box is drawn for colour rows that have a "..." button. Since it is painted by
        // the view and not by the edit, the row's area has to be invalidated by hand.
        if (typeName == QLatin1String("TAlphaColor") && FInspector->HasButton(PropObject, PropRtti)) {
            FColorBoxColor = TAlphaColor(value.toUInt());
            FDrawColorBox = true;
            if (QTreeWidget *tree = treeWidget())
                tree->viewport()->update(FInspector->RowRect(this));
        }
        // setText also resets the modified flag, so leaving the edit afterwards commits nothing.
        // The cursor goes to the start to show the beginning of a long text.
        edit->setText(text);
        edit->setCursorPosition(0);
        OldValue = text;
        return;
    }
    if (auto *popup = qobject_cast<QComboBox *>(EditObject.data())) {
        // The items are rebuilt on each refresh, starting from no selection, so that index stays
        // -1 when no member matches the value.
        popup->clear();
        popup->setCurrentIndex(-1);
        int index = -1;
        if (PropRtti.Kind() == TPropertyKind::pkBoolean) {
            // The order is fixed: EditorChange writes the index itself as the Boolean, 0 for False
            // and 1 for True.
            popup->addItems({QStringLiteral("False"), QStringLiteral("True")});
            index = value.toBool() ? 1 : 0;
        } else {
            const QMetaEnum e = PropRtti.EnumType();
            const int current = EnumVariantValue(value);
            // Members are matched by value, not by position: with values 1, 2 and 4, a current
            // value of 4 selects index 2. When two names share a value, the later one is shown.
            for (int i = 0; i < e.keyCount(); ++i) {
                popup->addItem(QString::fromLatin1(e.key(i)));
                if (e.value(i) == current)
                    index = i;
            }
        }
        popup->setCurrentIndex(index);
        // A value that names no member still shows its text.
        popup->setPlaceholderText(popup->currentText().isEmpty() ? VarToStr(value) : QString());
        return;
    }
    if (auto *button = qobject_cast<QPushButton *>(EditObject.data())) {
        if (typeName == QLatin1String("TButtonOnly")) {
            button->setText(QStringLiteral("..."));
            return;
        }
        // "<?>" stands for a null object. A TFmxObject shows its name, any other object its type
        // in angle brackets, such as "<TFont>".
        QString text = QStringLiteral("<?>");
        if (QObject *obj = PropRtti.GetObject(PropObject)) {
            if (qobject_cast<TFmxObject *>(obj))
                text = ComponentName(obj);
            else
                text = QLatin1Char('<') + typeName + QLatin1Char('>');
        }
        button->setText(text);
    }
}

void TPropTreeItem::AfterPaint(QPainter *Painter, const QRect &RowRect) const
{
    if (!FDrawColorBox)
        return;
    // The outline contrasts with the colour: the three channels add up to at most 765, and below
    // 385 the colour counts as dark. Pure blue gives 255 and a white outline; 0xFFFFD700 gives 255
    // + 215 + 0 = 470 and a black one.
    const int sum = int(qRed(FColorBoxColor)) + qGreen(FColorBoxColor) + qBlue(FColorBoxColor);
    Painter->save();
    Painter->setRenderHint(QPainter::Antialiasing, false);
    Painter->translate(RowRect.topLeft());
    // The outline around (8,3)-(15,17), then the colour inside it, both opaque.
    Painter->setPen(QPen(sum < 385 ? Qt::white : Qt::black, 1));
    Painter->setBrush(Qt::NoBrush);
    Painter->drawRect(QRect(7, 2, 8, 15));
    Painter->fillRect(QRect(QPoint(8, 3), QPoint(14, 16)), QColor::fromRgb(FColorBoxColor | 0xFF000000u));
    Painter->restore();
}

// ---------------------------------------------------------------------------------------------
// TZPropertyInspector

// Told by the selected object when it goes, though the grid does not own it.
class TZPropertyInspector::TRemovalWatch : public TComponent
{
public:
    explicit TRemovalWatch(TZPropertyInspector *Inspector) : FInspector(Inspector) {}

    void Watch(TComponent *Value)
    {
        // The old registration is withdrawn first, so that an object no longer shown cannot empty
        // the grid when it goes.
        if (FWatched)
            RemoveFreeNotification(FWatched);
        FWatched = Value;
        if (FWatched)
            FreeNotification(FWatched);
    }

protected:
    void Notification(TComponent *AComponent, TOperation Operation) override
    {
        TComponent::Notification(AComponent, Operation);
        // Compared by address only: the object is in the middle of its destruction.
        if (Operation == TOperation::opRemove && AComponent == FWatched) {
            // Forgotten before the grid is told, so that a later Watch does not call
            // RemoveFreeNotification on an object that no longer exists.
            FWatched = nullptr;
            FInspector->SelectedObjectRemoved();
        }
    }

private:
    TZPropertyInspector *FInspector;
    TComponent *FWatched = nullptr;
};

// The header sections are fixed and the last one does not stretch, so the widths come from
// ResizeAll alone. Moving the current row drives SetSelected, which hands the focus to the row's
// editor.
TZPropertyInspector::TZPropertyInspector(QWidget *Parent)
    : TDesignerTreeView(Parent, kRowHeight), FUserButtonProperties(std::make_unique<TStringList>()),
      FInvisibleProperties(std::make_unique<TStringList>()), FRemovalWatch(std::make_unique<TRemovalWatch>(this))
{
    setColumnCount(2);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::Fixed);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *Current, QTreeWidgetItem *) { SetSelected(Current); });
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *Row, int) { RowDblClick(Row); });
    ResizeAll(ValueColumnWidth());
}

TZPropertyInspector::~TZPropertyInspector()
{
    // Rows go before the lists and the watch they use.
    BeginUpdate();
    DeleteRows();
}

TStrings *TZPropertyInspector::UserButtonProperties() const
{
    return FUserButtonProperties.get();
}

TStrings *TZPropertyInspector::InvisibleProperties() const
{
    return FInvisibleProperties.get();
}

void TZPropertyInspector::SetInvisibleProperties(TStrings *Value)
{
    // The names are copied, and null leaves the list as it is. Rows already built stay; the list
    // is read when rows are built.
    if (Value)
        FInvisibleProperties->Assign(Value);
}

void TZPropertyInspector::SetShowDetails(bool Value)
{
    FShowDetails = Value;
    RefreshPropertyImages();
}

void TZPropertyInspector::SetSplitterPercent(float Value)
{
    FSplitterPercent = Value;
    ResizeAll(ValueColumnWidth());
}

void TZPropertyInspector::SetSelectedObject(TFmxObject *Value)
{
    // Null is ignored, so this call cannot empty the grid; that happens when the watched object is
    // removed. Choosing the same object again does not rebuild.
    if (IsUpdating() || !Value || Value == FSelectedObject)
        return;
    FSelectedObject = Value;
    FRemovalWatch->Watch(Value);
    RebuildPropList();
}

void TZPropertyInspector::SetFilter(const QString &Value)
{
    if (IsUpdating())
        return;
    FFilter = Value;
    // A blank filter is applied here too, because the rows may still be filtered by the previous
    // one.
    ApplyFilter(true);
}

void TZPropertyInspector::RebuildPropList()
{
    if (IsUpdating())
        return;
    // Every call rebuilds once, after the caller returned; nothing runs for a grid that is gone.
    TDispatcher::Post(this, [this] { Rebuild(); });
}

void TZPropertyInspector::Rebuild()
{
    BeginUpdate();
    {
        // EndUpdate runs at the end of this block, also after an exception, so that the column
        // widths and the filter below are applied to a grid that is no longer updating.
        auto end = qScopeGuard([this] { EndUpdate(); });
        DeleteRows();
        // The hidden names have to be in place before BuildPropItems, which tests each property
        // against them.
        if (IDesignInterface *design = GetDesignInterface(FSelectedObject))
            if (TStringList *hidden = design->IDGetInvisiblePePropertyes())
                FInvisibleProperties->Assign(hidden);
        if (FSelectedObject)
            BuildPropItems(nullptr, FSelectedObject);
    }
    ResizeAll(ValueColumnWidth());
    // New rows are unfiltered, so a blank filter needs no pass. A rebuild passes false, so it does
    // not ask for found rows to be expanded as SetFilter does.
    if (!FFilter.trimmed().isEmpty())
        ApplyFilter(false);
}

void TZPropertyInspector::DeleteRows()
{
    // Raised before the rows die: a handler further up the call stack compares this number with
    // the one it noted, and must not touch its row once they differ.
    ++FRowsGeneration;
    clear();
}

void TZPropertyInspector::SelectedObjectRemoved()
{
    // Cleared so that a new object which happens to get the same address is not taken for the one
    // already shown. The update bracket keeps SetSelected quiet while the rows go.
    FSelectedObject = nullptr;
    BeginUpdate();
    DeleteRows();
    EndUpdate();
}

// Adds a row for each property of Obj that is inspectable and not hidden, below Parent or at the
// top level when Parent is null. AddPropItem calls back here for owned sub-objects, which gives
// the tree its depth.
void TZPropertyInspector::BuildPropItems(QTreeWidgetItem *Parent, QObject *Obj)
{
    if (!Obj)
        return;
    const int parentLevel = ItemLevel(Parent);
    QString current;
    // An exception ends the list of this object only: rows already added stay, and the message
    // names the property in hand. A nested call catches its own, so the outer list goes on.
    try {
        for (const TRttiProperty &prop : GetOwnPropertyList(Obj->metaObject())) {
            current = prop.Name();
            if (!IsInspectableProperty(prop, parentLevel))
                continue;
            if (FInvisibleProperties->IndexOf(prop.Name()) >= 0)
                continue;
            AddPropItem(Parent, Obj, prop);
        }
    } catch (...) {
        ShowMessage(QStringLiteral(" Property: ") + current + QStringLiteral(",  message : ") +
                    ExceptionText(std::current_exception()));
    }
}

void TZPropertyInspector::AddPropItem(QTreeWidgetItem *Parent, QObject *Obj, const TRttiProperty &Prop)
{
    const QString typeName = PropertyTypeName(Obj, Prop);
    const TEditorKind kind = EditorKindOf(Prop, typeName);
    // Decided before the row is created, because the row's constructor already puts it into the
    // tree.
    if (kind == TEditorKind::ekNone)
        return;

    auto *row = new TPropTreeItem(this, Parent);
    row->PropRtti = Prop;
    row->PropObject = Obj;
    row->setText(0, Prop.Name());
    auto *parentRow = dynamic_cast<TPropTreeItem *>(Parent);
    row->PropFullName = parentRow ? parentRow->PropFullName + QLatin1Char('.') + Prop.Name() : Prop.Name();
    QString imageKey = typeName;

    // Restores the selection after a rebuild. With "Width" remembered, "Name" may become current
    // first and gives way when "Width" is added; without a match "Name" stays. During a rebuild
    // SetSelected ignores these changes, so the remembered name is not overwritten.
    if (!Parent) {
        if (row->text(0) == FOldSelectLevel1PropertyName ||
            (!currentItem() && row->text(0) == QLatin1String("Name")))
            setCurrentItem(row);
    }
    QFont font = this->font();
    // Underlines the rows whose full name occurs in that of the last selected sub-row: after
    // "Font.Size" these are "Font" and "Font.Size". It is set when rows are built, so a new choice
    // shows after the next rebuild.
    font.setUnderline(!FOldSelectSubLevelPropertyFullName.isEmpty() &&
                      FOldSelectSubLevelPropertyFullName.contains(row->PropFullName));
    row->setFont(0, font);
    bool quick = false;
    if (IDesignInterface *design = GetDesignInterface(Obj))
        if (TStringList *fast = design->IDGetFastPropertyes())
            quick = fast->IndexOf(Prop.Name()) >= 0;
    row->setForeground(0, QColor::fromRgba(quick ? kQuickColor : kRowColor));

    QWidget *editor = nullptr;
    switch (kind) {
    case TEditorKind::ekEdit:
    case TEditorKind::ekSet: {
        auto *edit = new TPropertyEdit();
        connect(edit, &TPropertyEdit::Confirmed, this, [this, row] { EditorChange(row); });
        if (kind == TEditorKind::ekSet) {
            imageKey = QStringLiteral("Enumeration");
            // Typing is barred, but a dialog can still commit through SetValueText, which emits
            // Confirmed on a read-only edit as well.
            edit->setReadOnly(true);
            auto *button = new QPushButton(QStringLiteral("[.]"));
            connect(button, &QPushButton::clicked, this, [this, row] { EditButtonClick(row); });
            edit->SetButton(button);
            row->FSetButton = button;
        } else if (HasButton(Obj, Prop)) {
            auto *button = new QPushButton(QStringLiteral("..."));
            connect(button, &QPushButton::clicked, this, [this, row] { EditButtonClick(row); });
            edit->SetButton(button);
            row->FChoiceButton = button;
        }
        editor = edit;
        break;
    }
    case TEditorKind::ekPopup: {
        imageKey = QStringLiteral("Enumeration");
        auto *popup = new TRowEditor<QComboBox>();
        connect(popup, &QComboBox::currentIndexChanged, this, [this, row] { EditorChange(row); });
        editor = popup;
        break;
    }
    case TEditorKind::ekButtonOnly: {
        auto *button = new TRowEditor<QPushButton>();
        connect(button, &QPushButton::clicked, this, [this, row] { EditorChange(row); });
        editor = button;
        break;
    }
    case TEditorKind::ekClass: {
        auto *button = new TRowEditor<QPushButton>();
        connect(button, &QPushButton::clicked, this, [this, row] { EditorChange(row); });
        editor = button;
        break;
    }
    case TEditorKind::ekNone:
        break;
    }

    if (editor) {
        // An owned sub-object's button edits the object in place, so it works also when the
        // property itself cannot be replaced.
        editor->setEnabled(Prop.IsWritable() || kind == TEditorKind::ekButtonOnly ||
                           (kind == TEditorKind::ekClass && Prop.Kind() == TPropertyKind::pkPersistent));
        // The arrow keys of a row editor reach EditorKeyDown through this filter; a button-only
        // row keeps them for itself.
        if (kind != TEditorKind::ekButtonOnly) {
            editor->setProperty(kRowEditor, true);
            editor->installEventFilter(this);
        }
        // Both the pointer and the widget must be set before RefreshRowValue below, which does
        // nothing for a row without an editor.
        row->EditObject = editor;
        setItemWidget(row, 1, editor);
    }

    // The index is kept even when icons are off, so that RefreshPropertyImages can show them later
    // without working out the type again.
    row->FImageIndex = row->text(0) == QLatin1String("Name") ? ImageIndex(QStringLiteral("Name")) : ImageIndex(imageKey);
    if (row->FImageIndex < 0)
        row->FImageIndex = ImageIndex(QStringLiteral("NoType"));
    if (FShowDetails)
        row->setIcon(0, ImageIcon(row->FImageIndex));

    // The signals are already connected here; the row's lock keeps this first filling from being
    // written back to the object.
    row->RefreshRowValue();

    if (kind == TEditorKind::ekClass) {
        QObject *value = Prop.GetObject(Obj);
        // A reference points to an object owned elsewhere, so it gets a menu action and no child
        // rows. Following owned sub-objects alone keeps the recursion from running in circles
        // through objects that refer to each other.
        if (value && Prop.Kind() == TPropertyKind::pkReference) {
            auto *clear = new QAction(QStringLiteral("Clear Referange"), editor);
            connect(clear, &QAction::triggered, this, [this, row] { ClearReferenceClick(row); });
            editor->addAction(clear);
            editor->setContextMenuPolicy(Qt::ActionsContextMenu);
        } else if (value) {
            BuildPropItems(row, value);
        }
    }
}

QString TZPropertyInspector::TypeName(const TPropTreeItem *Row) const
{
    // The live object's class is preferred; without an object the class that declares the property
    // has to do.
    return PropertyTypeName(Row->PropObject ? Row->PropObject->metaObject() : Row->PropRtti.DeclaringClass(),
                            Row->PropRtti);
}

// A property gets its "..." button when the list holds its name, its class and name, or its type
// name: "Color", "TLabel.Color" or "TAlphaColor". The class is the object's actual one, so an
// entry for a base class does not cover its descendants.
bool TZPropertyInspector::HasButton(const QObject *Obj, const TRttiProperty &Prop) const
{
    if (!Obj || !Prop)
        return false;
    const QString name = Prop.Name();
    return FUserButtonProperties->IndexOf(name) >= 0 ||
           FUserButtonProperties->IndexOf(QString::fromLatin1(Obj->metaObject()->className()) + QLatin1Char('.') + name) >= 0 ||
           FUserButtonProperties->IndexOf(PropertyTypeName(Obj, Prop)) >= 0;
}

void TZPropertyInspector::RefreshPropList()
{
    if (IsUpdating())
        return;
    BeginUpdate();
    auto end = qScopeGuard([this] { EndUpdate(); });
    // The type is checked before the cast, since AllItems may return rows that are not property
    // rows. The guard ends the update even when a value cannot be read.
    for (QTreeWidgetItem *item : AllItems())
        if (item->type() == TPropTreeItem::ItemType)
            static_cast<TPropTreeItem *>(item)->RefreshRowValue();
}

void TZPropertyInspector::RefreshPropertyImages()
{
    if (IsUpdating())
        return;
    BeginUpdate();
    auto end = qScopeGuard([this] { EndUpdate(); });
    for (QTreeWidgetItem *item : AllItems())
        if (item->type() == TPropTreeItem::ItemType)
            item->setIcon(0, FShowDetails ? ImageIcon(static_cast<TPropTreeItem *>(item)->FImageIndex) : QIcon());
}

void TZPropertyInspector::ApplyFilter(bool ExpandFound)
{
    TreeViewFilterObjectByText(this, FFilter.trimmed(), 100, ExpandFound);
}

// The percentage is taken from the whole widget, the rest from the viewport. At 40 percent and 300
// wide the names get 120 and the values 180; a scroll bar 16 wide leaves the names at 120 and the
// values at 164. A percentage that is too high ends at 0, not below.
int TZPropertyInspector::ValueColumnWidth() const
{
    return qMax(0, viewport()->width() - qRound(width() * FSplitterPercent / 100.0));
}

void TZPropertyInspector::ResizeAll(int Width)
{
    header()->resizeSection(1, Width);
    header()->resizeSection(0, qMax(0, viewport()->width() - Width));
}

void TZPropertyInspector::resizeEvent(QResizeEvent *Event)
{
    TDesignerTreeView::resizeEvent(Event);
    // Skipped during an update; Rebuild sets the widths itself once its update has ended.
    if (!IsUpdating())
        ResizeAll(ValueColumnWidth());
}

QRect TZPropertyInspector::RowRect(const QTreeWidgetItem *Row) const
{
    if (!Row)
        return {};
    const QRect cell = visualItemRect(Row);
    // The left edge follows the nesting: with an indentation of 10, a level 2 row starts 10 pixels
    // into the name column when the root is decorated, and at its edge when not. The right edge is
    // the viewport's, so the area spans both columns.
    const int left = header()->sectionViewportPosition(0) + (ItemLevel(Row) - (rootIsDecorated() ? 1 : 2)) * indentation();
    return QRect(QPoint(left, cell.top()), QPoint(viewport()->width() - 1, cell.bottom()));
}

TPropTreeItem *TZPropertyInspector::FindRow(const QString &FullName) const
{
    // Compares the full dotted name, such as "Font.Size", without regard to case; null when no row
    // has it.
    for (QTreeWidgetItem *item : AllItems())
        if (item->type() == TPropTreeItem::ItemType &&
            static_cast<TPropTreeItem *>(item)->PropFullName.compare(FullName, Qt::CaseInsensitive) == 0)
            return static_cast<TPropTreeItem *>(item);
    return nullptr;
}

void TZPropertyInspector::drawRow(QPainter *Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index) const
{
    // The base class paints first, so that the colour box lies on top of the row.
    TDesignerTreeView::drawRow(Painter, Option, Index);
    QTreeWidgetItem *item = itemFromIndex(Index);
    if (item && item->type() == TPropTreeItem::ItemType)
        static_cast<const TPropTreeItem *>(item)->AfterPaint(Painter, RowRect(item));
}

void TZPropertyInspector::SetSelected(QTreeWidgetItem *Row)
{
    if (!Row || IsUpdating() || Row->type() != TPropTreeItem::ItemType)
        return;
    auto *row = static_cast<TPropTreeItem *>(Row);
    // Top-level and nested choices are remembered separately: the first is selected again by the
    // next rebuild, the second decides which rows are underlined.
    if (!row->parent())
        FOldSelectLevel1PropertyName = row->text(0);
    else
        FOldSelectSubLevelPropertyFullName = row->PropFullName;
    if (row->EditObject && row->EditObject->focusPolicy() != Qt::NoFocus)
        row->EditObject->setFocus();
}

void TZPropertyInspector::RowDblClick(QTreeWidgetItem *Row)
{
    if (!Row || Row->type() != TPropTreeItem::ItemType || !FSelectedObject)
        return;
    // Copies the full path, for example "Button1.Font.Size" for the Size row below Font.
    Clipboard::SetText(FSelectedObject->Name() + QLatin1Char('.') + static_cast<TPropTreeItem *>(Row)->PropFullName);
}

bool TZPropertyInspector::eventFilter(QObject *Watched, QEvent *Event)
{
    // A true result swallows the key. Events of objects without the row editor mark go on to the
    // base class.
    if (Event->type() == QEvent::KeyPress && Watched->property(kRowEditor).toBool())
        return EditorKeyDown(static_cast<QKeyEvent *>(Event)->key());
    return TDesignerTreeView::eventFilter(Watched, Event);
}

bool TZPropertyInspector::EditorKeyDown(int Key)
{
    QTreeWidgetItem *selected = currentItem();
    if (IsUpdating() || topLevelItemCount() == 0 || !selected)
        return false;
    switch (Key) {
    // Left and Right fold or unfold the row and still return false, so the cursor in the edit
    // moves as usual.
    case Qt::Key_Left:
        if (selected->childCount() > 0)
            selected->setExpanded(false);
        return false;
    case Qt::Key_Right:
        if (selected->childCount() > 0)
            selected->setExpanded(true);
        return false;
    // Up and Down are consumed even at the first and last row; a combo box would otherwise step to
    // another value and write it.
    case Qt::Key_Up:
        if (QTreeWidgetItem *above = itemAbove(selected))
            setCurrentItem(above);
        return true;
    case Qt::Key_Down:
        if (QTreeWidgetItem *below = itemBelow(selected))
            setCurrentItem(below);
        return true;
    default:
        return false;
    }
}

void TZPropertyInspector::EditorChange(TPropTreeItem *Row)
{
    if (IsUpdating() || !Row || Row->FLocked > 0 || !Row->EditObject)
        return;
    // Locked for the whole commit: the refresh inside CommitEdit and any signals it causes end at
    // the test above. The generation is noted because a callback may delete the rows, after which
    // even the unlock would touch freed memory.
    ++Row->FLocked;
    const quint64 generation = FRowsGeneration;
    auto unlock = qScopeGuard([this, Row, generation] {
        if (FRowsGeneration == generation)
            --Row->FLocked;
    });
    QObject *propObject = Row->PropObject;
    const TRttiProperty prop = GetRttiProperty(propObject, Row->text(0));
    if (!prop)
        return;

    // Filled for line edits alone; buttons and combo boxes report an empty new value with the
    // change event.
    QString newValue;
    QWidget *sender = Row->EditObject;
    if (qobject_cast<QPushButton *>(sender)) {
        // A class row passes its current object, by which the handler picks an editor; a
        // button-only row has none and passes null.
        QObject *value = TypeName(Row) == QLatin1String("TButtonOnly") ? nullptr : prop.GetObject(propObject);
        if (OnPropertyEditButtonEvent)
            OnPropertyEditButtonEvent(FSelectedObject, value, prop);
    } else if (auto *popup = qobject_cast<QComboBox *>(sender)) {
        const int index = popup->currentIndex();
        try {
            // An enumeration takes the member's value, not its position: in an enumeration with
            // values 1, 2 and 4, index 2 writes 4. A Boolean takes the index itself.
            const QVariant value = prop.Kind() == TPropertyKind::pkEnumeration && index >= 0
                                       ? QVariant(prop.EnumType().value(index))
                                       : QVariant(index);
            prop.SetValue(propObject, value);
        } catch (...) {
            PostLogMessageFrom(this, ComponentName(FSelectedObject) + QLatin1Char(':') + ExceptionText(std::current_exception()),
                               false);
        }
        if (OnPropertyEditButtonEvent)
            OnPropertyEditButtonEvent(FSelectedObject, nullptr, prop);
    } else if (auto *edit = qobject_cast<TPropertyEdit *>(sender)) {
        // The text is read after the commit, so the event carries the value as the object stored
        // it, not as it was typed.
        CommitEdit(Row, edit, prop);
        newValue = edit->text();
    }
    if (FRowsGeneration != generation)
        return;
    if (OnChangePropValueEvent)
        OnChangePropValueEvent(FSelectedObject, prop.Name(), Row->PropFullName, newValue, Row->OldValue);
    // Checked again, because the change handler may have rebuilt the grid.
    if (FRowsGeneration == generation)
        Row->OldValue = newValue;
}

// Converts the edit's text by the property's type and stores it. A failure is logged and not
// passed on, and the edit then shows the stored value again, so a refused text does not stay in
// the grid.
void TZPropertyInspector::CommitEdit(TPropTreeItem *Row, TPropertyEdit *Edit, const TRttiProperty &Prop)
{
    QObject *propObject = Row->PropObject;
    QString text = Edit->text();
    if (Row->text(0).toUpper() == QLatin1String("NAME"))
        text = ToIdentifier(text.trimmed());
    const QString typeName = TypeName(Row);
    const TPropertyKind kind = Prop.Kind();
    try {
        QVariant value;
        // Tested by type name ahead of the kinds, because a colour's text has its own notation and
        // is not read as a plain number.
        if (typeName == QLatin1String("TAlphaColor"))
            value = QVariant(StringToAlphaColor(text));
        else if (kind == TPropertyKind::pkFloat)
            value = QVariant(StrToFloat(text.trimmed()));
        else if (kind == TPropertyKind::pkInteger) {
            const qint64 number = StrToInt64(text.trimmed());
            // Coerce fits the number to the property's own type, and a changed result means that
            // it did not fit: 300 for a property that holds at most 255 comes back as something
            // else and is refused.
            value = Prop.Coerce(QVariant(number));
            if (value.toLongLong() != number)
                throw EConvertError(QStringLiteral("'%1' is out of range").arg(text));
        } else if (kind == TPropertyKind::pkSet)
            value = SetFromText(Prop.Type(), text);
        else if (IsDateTimeType(Prop.Type()))
            value = DateTimeValue(Prop, text);
        else
            value = QVariant(text);
        Prop.SetValue(propObject, value);
    } catch (...) {
        const QString owner = ComponentName(FSelectedObject);
        // Numeric kinds get one general message with the type's name, so the text of the exception
        // above does not reach the log for them.
        const QString message = kind == TPropertyKind::pkInteger || kind == TPropertyKind::pkFloat
                                    ? owner + QStringLiteral(": Need Number Type :") + typeName
                                    : owner + QLatin1Char(':') + ExceptionText(std::current_exception());
        PostLogMessageFrom(this, message, false);
    }
    // The stored value, whatever became of the text.
    const QString oldValue = Row->OldValue;
    // The refresh overwrites OldValue, which EditorChange still has to report, so it is put back.
    // When "10" is edited to "20", the refresh sets "20", the next line restores "10", and the
    // event reports "20" as new and "10" as old.
    Row->RefreshRowValue();
    Row->OldValue = oldValue;
}

// Passes the row's own object, a sub-object for nested rows, and the edit in place of a value. An
// editor commits through that edit: WritePropertyText calls SetValueText, and Confirmed leads to
// EditorChange. The row is therefore not locked here, or that commit would be ignored.
void TZPropertyInspector::EditButtonClick(TPropTreeItem *Row)
{
    if (IsUpdating() || !Row)
        return;
    const TRttiProperty prop = GetRttiProperty(Row->PropObject, Row->text(0));
    if (prop && OnPropertyEditButtonEvent)
        OnPropertyEditButtonEvent(Row->PropObject, Row->EditObject, prop);
    if (Row->EditObject)
        Row->EditObject->setFocus();
}

void TZPropertyInspector::ClearReferenceClick(TPropTreeItem *Row)
{
    if (!Row || !Row->PropObject)
        return;
    const TRttiProperty prop = GetRttiProperty(Row->PropObject, Row->text(0));
    if (!prop)
        return;
    // Read before the reference is cleared, since the change event reports this name as the old
    // value.
    const QString oldName = ComponentName(prop.GetObject(Row->PropObject));
    // The caption stands until the next refresh, which shows "<?>" for a null reference.
    if (auto *button = qobject_cast<QPushButton *>(Row->EditObject.data()))
        button->setText(QStringLiteral("<Clear>"));
    prop.SetValue(Row->PropObject, QVariant::fromValue<QObject *>(nullptr));
    // The project has changed: the main window marks it so through the change event.
    if (OnChangePropValueEvent)
        OnChangePropValueEvent(FSelectedObject, prop.Name(), Row->PropFullName, QString(), oldName);
}
