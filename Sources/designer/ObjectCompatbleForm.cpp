/*
 * Builds and runs a modal window that shows one class between the list of classes it can take in
 * and the list of classes it can go into. Two entry functions make the form on the stack, set the
 * class, fill the lists and block in exec() until the window closes. Both lists go through
 * FillClass, which turns an empty list into a single "<All>" row. The nesting variant hides one of
 * the two boxes and narrows the window, while the compatibility variant shows both.
 */
#include "ObjectCompatbleForm.h"
#include "CoreRegistries.h"
#include "DesignerTreeView.h"
#include "Strings.h"
#include "XScene.h"
#include "XScheme.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

constexpr int kRowHeight = 16;

// Tree may be null, which gives a box without a tree. The box has a vertical layout in either
// case, so the caller can add its own widget, as the constructor does with the class picture.
QFrame *MakeBox(const QString &ObjectName, const QString &Title, TDesignerTreeView **Tree, QWidget *Parent)
{
    auto *box = new QFrame(Parent);
    box->setObjectName(ObjectName);
    box->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(4, 4, 4, 4);
    if (!Title.isEmpty())
        layout->addWidget(new QLabel(Title, box));
    if (Tree) {
        *Tree = new TDesignerTreeView(box, kRowHeight);
        layout->addWidget(*Tree);
    }
    return box;
}

QLabel *MakeMark(const QString &ObjectName, const QString &Text, const QString &Hint, QWidget *Parent)
{
    auto *mark = new QLabel(Text, Parent);
    mark->setObjectName(ObjectName);
    mark->setToolTip(Hint);
    return mark;
}

// A platform without a class list counts as not supporting the class. The lookup is by class name.
bool InPlatformList(TXPlatform Platform, const QString &ClassName)
{
    const TStringList *list = PlatformClassList(Platform);
    return list && list->IndexOf(ClassName) >= 0;
}

} // namespace

// The window flags ask for a title bar but no close button, so the window is left through Ok, the
// dialog's Escape key or the timer. The child widgets are parented to the form or to its boxes and
// are freed with it.
TObjectCompatbleForm::TObjectCompatbleForm(QWidget *Parent)
    : QDialog(Parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("ObjectCompatbleForm"));
    setWindowTitle(QStringLiteral("Object Nested Model"));
    setModal(true);
    resize(669, 274);

    auto *main = new QVBoxLayout(this);
    auto *boxes = new QHBoxLayout;
    FChildCalloutRectangle =
        MakeBox(QStringLiteral("ChildCalloutRectangle"), QStringLiteral("Compatible Source Classes"), &FChildTreeView, this);
    FChildTreeView->setObjectName(QStringLiteral("ChildTreeView"));
    FCurrentCalloutRectangle = MakeBox(QStringLiteral("CurrentCalloutRectangle"), QString(), nullptr, this);
    FCurrentCalloutRectangle->setFixedWidth(120);
    FCurrentImage = new QLabel(FCurrentCalloutRectangle);
    FCurrentImage->setObjectName(QStringLiteral("CurrentImage"));
    FCurrentImage->setToolTip(QStringLiteral("Current Object"));
    FCurrentImage->setAlignment(Qt::AlignCenter);
    FCurrentCalloutRectangle->layout()->addWidget(FCurrentImage);
    FParentRectangle =
        MakeBox(QStringLiteral("ParentRectangle"), QStringLiteral("Compatible Target Classes"), &FParentTreeView, this);
    FParentTreeView->setObjectName(QStringLiteral("ParentTreeView"));
    // The outer boxes share the spare width equally (stretch 1 each), while the class box between
    // them stays at its fixed 120 pixels.
    boxes->addWidget(FChildCalloutRectangle, 1);
    boxes->addWidget(FCurrentCalloutRectangle);
    boxes->addWidget(FParentRectangle, 1);
    main->addLayout(boxes, 1);

    auto *bar = new QHBoxLayout;
    FSupportWin = MakeMark(QStringLiteral("SupportWin"), QStringLiteral("Win"), QStringLiteral("Support Windows"), this);
    FSupportAndroid = MakeMark(QStringLiteral("SupportAndroid"), QStringLiteral("Android"), QStringLiteral("Suport Android"), this);
    FSupportLinux = MakeMark(QStringLiteral("SupportLinux"), QStringLiteral("Linux"), QStringLiteral("Support Linux"), this);
    bar->addWidget(FSupportWin);
    bar->addWidget(FSupportAndroid);
    bar->addWidget(FSupportLinux);
    bar->addStretch(1);
    FOkButton = new QPushButton(QStringLiteral("Ok"), this);
    FOkButton->setObjectName(QStringLiteral("OkButton"));
    connect(FOkButton, &QPushButton::clicked, this, &QDialog::accept);
    bar->addWidget(FOkButton);
    main->addLayout(bar);

    FTimer1 = new QTimer(this);
    FTimer1->setObjectName(QStringLiteral("Timer1"));
    // In milliseconds. The countdown starts when the form is constructed, so the time spent
    // filling it before exec() counts too.
    FTimer1->setInterval(20000);
    connect(FTimer1, &QTimer::timeout, this, &TObjectCompatbleForm::Timer1Timer);
    FTimer1->start();
}

TObjectCompatbleForm::~TObjectCompatbleForm() = default;

// The timer repeats by default, so it is stopped before the dialog is closed. reject() makes
// exec() return Rejected where Ok gives Accepted, but both functions that run the form ignore the
// result.
void TObjectCompatbleForm::Timer1Timer()
{
    FTimer1->stop();
    reject();
}

// Sets everything that depends on the class except the two lists, which are filled separately. The
// marks are shown or hidden one by one, so a class found in no platform list shows none of them.
void TObjectCompatbleForm::SetCuttentClass(const QString &Value)
{
    const QIcon icon = TDesignerTreeView::ImageIcon(TDesignerTreeView::ImageIndex(Value));
    // A class without a picture clears the label, so no earlier picture stays behind.
    FCurrentImage->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(32, 32));
    FCurrentImage->setToolTip(Value);
    FSupportAndroid->setVisible(InPlatformList(TXPlatform::pfAndroid, Value));
    FSupportWin->setVisible(InPlatformList(TXPlatform::pfWindows, Value));
    FSupportLinux->setVisible(InPlatformList(TXPlatform::pfLinux, Value));
}

void TObjectCompatbleForm::FillChildClassList(const TStrings *Value)
{
    // A null list is treated like an empty one and so ends up as the "<All>" row.
    FillClass(FChildTreeView, Value ? Value->ToStringList() : QStringList());
}

void TObjectCompatbleForm::FillParentClassList(const TStrings *Value)
{
    FillClass(FParentTreeView, Value ? Value->ToStringList() : QStringList());
}

// Replaces all rows of the tree. A plain QTreeWidget is filled as well, only without the
// BeginUpdate and EndUpdate pair that brackets the change for a TDesignerTreeView.
void TObjectCompatbleForm::FillClass(QTreeWidget *TreeViewValue, const QStringList &ListValue)
{
    auto *designTree = qobject_cast<TDesignerTreeView *>(TreeViewValue);
    if (designTree)
        designTree->BeginUpdate();
    TreeViewValue->clear();
    const QStringList rows = ListValue.isEmpty() ? QStringList{QStringLiteral("<All>")} : ListValue;
    for (const QString &name : rows) {
        auto *item = new TDesignerTreeItem(TreeViewValue);
        item->setText(0, name);
        // A negative index means the name has no picture, as for a class without one, and the row
        // then shows text alone.
        const int index = TDesignerTreeView::ImageIndex(name);
        if (index >= 0)
            item->setIcon(0, TDesignerTreeView::ImageIcon(index));
    }
    if (designTree)
        designTree->EndUpdate();
}

// The form has no parent here. Its width is set before exec(), so it opens at the reduced size:
// from the initial 669 pixels it becomes 120 + 669 / 2 = 454.
void ShowNestingDialogWindow(const TNestingDialogRequest &Request)
{
    TObjectCompatbleForm form;
    form.setWindowTitle(Request.Caption);
    form.SetCuttentClass(Request.CurrentClass);
    TStringList classes;
    for (const QString &name : Request.Classes)
        classes.Add(name);
    // Request.Classes holds a single list, and the mode decides which side it belongs to. The box
    // for the other side is hidden without being filled.
    if (Request.Mode == TNestingDialogMode::ndParent) {
        form.ChildCalloutRectangle()->setVisible(false);
        form.FillParentClassList(&classes);
    } else {
        form.FillChildClassList(&classes);
        form.ParentRectangle()->setVisible(false);
    }
    // One list and the class box: the window keeps the class box and half its own width.
    form.resize(form.CurrentCalloutRectangle()->width() + form.width() / 2, form.height());
    form.exec();
}

// Both lists are looked up before the form is made, so the lookups do not use up its display time.
// A class for which a lookup leaves its list empty shows "<All>" on that side.
void ShowClassCompatibility(const QString &ClassName, QWidget *Parent)
{
    TStringList children, parents;
    GetAllowedChildClasses(ClassName, &children);
    GetAllowedParentClasses(ClassName, &parents);
    TObjectCompatbleForm form(Parent);
    form.setWindowTitle(QStringLiteral("(") + ClassName + QStringLiteral(")") + QStringLiteral(" Selected class ."));
    form.SetCuttentClass(ClassName);
    form.FillChildClassList(&children);
    form.FillParentClassList(&parents);
    form.exec();
}
