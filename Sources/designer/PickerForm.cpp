/*
 * Provides the common frame of the picker dialogs: a filter box above a tree, with Ok and Cancel
 * below. An event filter on the box, the tree and the tree's viewport turns keys and clicks into
 * calls to FindEditEnter, FindEditKeyUp and TreeClick. Ok starts disabled, and its enabled state
 * also decides whether Enter in the tree accepts the dialog. The free functions turn objects into
 * image indexes and short texts and name an exception's class, and a small guard class shows the
 * wait cursor for as long as it lives.
 */
#include "PickerForm.h"
#include "DialogMessage.h"
#include "DesignInterface.h"
#include "DesignTypes.h"
#include "DesignerTreeView.h"
#include "Environment.h"
#include "FmxObject.h"
#include "ObjectLookup.h"
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#include <typeinfo>

TPickerForm::TPickerForm(QWidget *Parent, const QString &TreeName, int ClientWidth, int ClientHeight)
    : TMessageDialog(Parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      FTree(new TDesignerTreeView(this, 16)), FFindEdit(new QLineEdit(this)),
      FOkButton(new QPushButton(QStringLiteral("Ok"), this)),
      FCancelButton(new QPushButton(QStringLiteral("   Cancel"), this)), FFilterBar(new QHBoxLayout),
      FBottomBar(new QHBoxLayout)
{
    setModal(true);
    resize(ClientWidth, ClientHeight);
    FTree->setObjectName(TreeName);
    FTree->setToolTip(QStringLiteral("Use Enter To Select"));
    // Both filters are needed: key presses reach the tree itself, while mouse events go to its
    // viewport.
    FTree->installEventFilter(this);
    FTree->viewport()->installEventFilter(this);
    FFindEdit->setObjectName(QStringLiteral("FindEdit"));
    FFindEdit->setPlaceholderText(QStringLiteral("Filter"));
    FFindEdit->installEventFilter(this);
    FOkButton->setObjectName(QStringLiteral("OkButton"));
    FOkButton->setEnabled(false);
    // With autoDefault off on both buttons, neither becomes the dialog's default button, so Enter
    // typed in the filter box cannot close the dialog through them.
    FOkButton->setAutoDefault(false);
    FCancelButton->setObjectName(QStringLiteral("CancelButton"));
    FCancelButton->setAutoDefault(false);
    connect(FOkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(FCancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(4, 4, 4, 4);
    FFilterBar->addWidget(FFindEdit, 1);
    Layout->addLayout(FFilterBar);
    Layout->addWidget(FTree, 1);
    FBottomBar->addWidget(FOkButton);
    FBottomBar->addWidget(FCancelButton);
    FBottomBar->addStretch(1);
    Layout->addLayout(FBottomBar);
}

TPickerForm::~TPickerForm() = default;

// The current item and the selection can differ in a Qt tree, for example after the selection is
// cleared. The current item therefore counts only while it is selected; otherwise the first
// selected one is returned, or null when nothing is selected. The tree keeps ownership.
QTreeWidgetItem *TPickerForm::SelectedItem() const
{
    const QList<QTreeWidgetItem *> Selected = FTree->selectedItems();
    if (Selected.isEmpty())
        return nullptr;
    QTreeWidgetItem *Current = FTree->currentItem();
    return Current && Current->isSelected() ? Current : Selected.first();
}

// Filter runs on a click of the filter button and on a change of the combo's index. Index 0 is set
// before the connection is made, so building the bar does not call it. The widgets line up in the
// order they are added here.
QComboBox *TPickerForm::AddMemberFilterBar(const QString &SecondItem, const QString &ComboHint,
                                           std::function<void()> Filter)
{
    auto *Combo = new QComboBox(this);
    Combo->setObjectName(QStringLiteral("MethodObjectComboBox"));
    Combo->addItems({QStringLiteral("Object"), SecondItem});
    Combo->setCurrentIndex(0);
    Combo->setToolTip(ComboHint);
    const auto Button = [this](const QString &Name, const QString &Hint, const QString &Text, const QString &Image) {
        auto *B = new QToolButton(this);
        B->setObjectName(Name);
        B->setToolTip(Hint);
        B->setText(Text);
        if (!Image.isEmpty())
            B->setIcon(TDesignerTreeView::ImageIcon(TDesignerTreeView::ImageIndex(Image)));
        FFilterBar->addWidget(B);
        return B;
    };
    FFilterBar->addWidget(Combo);
    auto *FilterButton = Button(QStringLiteral("FilterButton"), QStringLiteral("Filter Contain  Name"),
                                QStringLiteral("Filter"), QString());
    auto *ExpandAll = Button(QStringLiteral("mnuOIExpandAllButton"), QStringLiteral("Expand All"), QStringLiteral("+"),
                             QStringLiteral("nodeExpand"));
    auto *ColapseAll = Button(QStringLiteral("mnuPEColapseAllButton"), QStringLiteral("Colapse All"),
                              QStringLiteral("-"), QStringLiteral("nodeColapse"));
    connect(FilterButton, &QToolButton::clicked, this, Filter);
    connect(Combo, &QComboBox::currentIndexChanged, this, Filter);
    connect(ExpandAll, &QToolButton::clicked, FTree, &QTreeView::expandAll);
    connect(ColapseAll, &QToolButton::clicked, FTree, &QTreeView::collapseAll);
    return Combo;
}

// The move must precede the modal loop, which returns only when the dialog is closed. On a 1920 x
// 1040 available area at (0, 0), a 400 x 300 dialog goes to (959 - 199, 519 - 149) = (760, 370).
int TPickerForm::exec()
{
    if (QScreen *Screen = QApplication::primaryScreen())
        move(Screen->availableGeometry().center() - rect().center());
    return QDialog::exec();
}

bool TPickerForm::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() == QEvent::KeyPress) {
        const int Key = static_cast<QKeyEvent *>(Event)->key();
        const bool Enter = Key == Qt::Key_Return || Key == Qt::Key_Enter;
        // Enter in the tree is consumed even while Ok is disabled, so neither the tree nor the
        // dialog handles it further.
        if (Enter && Watched == FTree) {
            if (FOkButton->isEnabled())
                accept();
            return true;
        }
        if (Enter && Watched == FFindEdit) {
            FindEditEnter();
            return true;
        }
    } else if (Event->type() == QEvent::KeyRelease && Watched == FFindEdit) {
        // Runs after every key release in the box, when the typed character is already in its
        // text. The event is not consumed, and the release of Enter arrives here too.
        FindEditKeyUp();
    } else if (Event->type() == QEvent::MouseButtonRelease && Watched == FTree->viewport()) {
        // The press has selected the row already; the row's own click follows.
        TreeClick();
    }
    return QDialog::eventFilter(Watched, Event);
}

// Looks up the object's own class name first, then its direct base class, and goes no further up.
// Index 0 counts as no match, just like a negative one; a null object gives -1.
int ClassImageIndex(const QObject *Obj)
{
    if (!Obj)
        return -1;
    const QMetaObject *Class = Obj->metaObject();
    const int Own = TDesignerTreeView::ImageIndex(QString::fromLatin1(Class->className()));
    if (Own > 0 || !Class->superClass())
        return Own;
    return TDesignerTreeView::ImageIndex(QString::fromLatin1(Class->superClass()->className()));
}

// An object with a design parent named Panel1 gives "/Panel1"; without a parent the result is just
// "/".
QString DesignParentText(TFmxObject *Obj)
{
    TFmxObject *Parent = FindDesignParent(Obj);
    return QLatin1Char('/') + (Parent ? Parent->Name() : QString());
}

// Gives "I", "O" or "IO", with the input letter first, and an empty text when the object has no
// design interface or neither type.
QString DirectionText(TFmxObject *Obj)
{
    IDesignInterface *Design = GetDesignInterface(Obj);
    if (!Design)
        return {};
    const TPelmarkTypes Types = Design->IDGetDesignType();
    QString Text;
    if (Types.Contains(TPelmarkType::dtValueIn))
        Text += QLatin1Char('I');
    if (Types.Contains(TPelmarkType::dtValueOut))
        Text += QLatin1Char('O');
    return Text;
}

// typeid on a reference to a polymorphic class yields the actual type, so a std::runtime_error
// passed as std::exception is named as such. The demangled buffer comes from malloc and has to be
// released with free, not delete; if demangling fails, the mangled name is returned.
QString ExceptionClassName(const std::exception &E)
{
    const char *Mangled = typeid(E).name();
    int Status = 0;
    const std::unique_ptr<char, void (*)(void *)> Name(abi::__cxa_demangle(Mangled, nullptr, nullptr, &Status),
                                                      std::free);
    return QString::fromLatin1(Status == 0 && Name ? Name.get() : Mangled);
}

// The previous cursor is not read, so the caller names the one to set when the guard goes out of
// scope, which also happens on an early return or an exception.
TBusyPickerCursor::TBusyPickerCursor(TCursor Restore) : FRestore(Restore)
{
    SetPlatformCursor(crSQLWait);
}

TBusyPickerCursor::~TBusyPickerCursor()
{
    SetPlatformCursor(FRestore);
}
