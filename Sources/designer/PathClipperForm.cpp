/*
 * Edits the outline of one path shape in place: it clips the outline against the path shapes
 * nested in it, appends their figures to it, or cuts one of its own figures out. SetPath has to
 * come first, since without a path the commands do nothing and the lists stay empty. Clicking the
 * second or third tab builds its list from the path as it is at that moment; the command on that
 * tab then changes the path and builds the list again. Clipping and adding holes share
 * ChildPathsTopFirst for the order of the children and CheckState for which of them take part.
 */
#include "PathClipperForm.h"
#include "Clipping.h"
#include "DialogMessage.h"
#include "LogChannel.h"
#include "PathData.h"
#include "Position.h"
#include "XPath.h"
#include "GuardedPtr.h"
#include <QCheckBox>
#include <QHBoxLayout>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <memory>
#include <vector>

namespace {

constexpr TAlphaColor InfoColor = 0xFF006400;
constexpr TAlphaColor ErrorColor = 0xFF8B0000;
constexpr int ItemHeight = 30;

// A 30 x 30 picture of Text's outline, fitted, in grey.
QIcon PathPreview(const QString &Text)
{
    // A local copy parsed from the text, so that fitting it to the icon leaves the shape itself
    // alone. Text without any points gives a fully transparent icon.
    TPathData Data;
    Data.SetData(Text);
    QImage Image(ItemHeight, ItemHeight, QImage::Format_ARGB32_Premultiplied);
    Image.fill(Qt::transparent);
    if (!Data.IsEmpty()) {
        // The target is 26 x 26 at (2, 2), which leaves 2 pixels free on each side of the 30 x 30
        // picture.
        Data.FitToRect(TRectF(2, 2, ItemHeight - 4, ItemHeight - 4));
        QPainter Painter(&Image);
        Painter.setRenderHint(QPainter::Antialiasing);
        Painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
        Painter.drawPath(Data.ToQPainterPath());
    }
    return QIcon(QPixmap::fromImage(Image));
}

// The path shapes among Path's children, last first (the topmost first).
QList<TXPath *> ChildPathsTopFirst(TXPath *Path)
{
    // The result is a list of its own, so a caller may delete the children while walking it;
    // walking ChildList itself would break as soon as a child left it.
    QList<TXPath *> Result;
    const QList<TFmxObject *> &Children = Path->ChildList();
    for (qsizetype i = Children.size() - 1; i >= 0; --i)
        if (auto *Child = qobject_cast<TXPath *>(Children.at(i)))
            Result.append(Child);
    return Result;
}

// One polygon per figure of Data's first figure, moved by (X, Y); Data keeps only that figure.
TPathsD FirstFigure(TPathData *Data, double X, double Y)
{
    // Since the call cuts Data down, a caller that still needs the whole outline has to take its
    // text beforehand, as ClipperButtonClick does with Before and Used.
    TPathsD Paths;
    PathDataToPathsD(float(X), float(Y), Data, Paths, 1, true);
    return Paths;
}

} // namespace

TPathClipperForm::TPathClipperForm(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("PathClipperForm"));
    setWindowTitle(QStringLiteral("Path Clipper"));
    resize(360, 360);
    auto *Layout = new QVBoxLayout(this);
    TabControl = new QTabWidget(this);
    TabControl->setObjectName(QStringLiteral("TabControl"));
    Layout->addWidget(TabControl, 1);

    // "Clipper"
    auto *ClipperTab = new QWidget(TabControl);
    auto *ClipperLayout = new QVBoxLayout(ClipperTab);
    ClipperDeleteOriginalCheckBox = new QCheckBox(QStringLiteral("Delete Source"), ClipperTab);
    ClipperDeleteOriginalCheckBox->setObjectName(QStringLiteral("ClipperDeleteOriginalCheckBox"));
    ClipperDeleteOriginalCheckBox->setChecked(true);
    ClipperListBox = new QListWidget(ClipperTab);
    ClipperListBox->setObjectName(QStringLiteral("ClipperListBox"));
    // The row number is the operation code in ClipperButtonClick: 0 Union, 1 Intersect, 2 Cut
    // Bottom, 3 Cut Top. A change of order here needs the same change in Types and in the
    // comparisons there.
    for (const QString &Operation : {QStringLiteral("Union"), QStringLiteral("Intersect"), QStringLiteral("Cut Bottom"),
                                     QStringLiteral("Cut Top")}) {
        auto *Item = new QListWidgetItem(Operation, ClipperListBox);
        Item->setSizeHint(QSize(0, ItemHeight));
    }
    ClipperButton = new QPushButton(QStringLiteral("Run"), ClipperTab);
    ClipperButton->setObjectName(QStringLiteral("ClipperButton"));
    ClipperButton->setEnabled(false);
    ClipperLayout->addWidget(ClipperDeleteOriginalCheckBox);
    ClipperLayout->addWidget(ClipperListBox, 1);
    ClipperLayout->addWidget(ClipperButton);
    TabControl->addTab(ClipperTab, QStringLiteral("Clipper"));

    // "Add Holes"
    auto *HolesTab = new QWidget(TabControl);
    auto *HolesLayout = new QVBoxLayout(HolesTab);
    AddDeleteOriginalCheckBox = new QCheckBox(QStringLiteral("Delete Source"), HolesTab);
    AddDeleteOriginalCheckBox->setObjectName(QStringLiteral("AddDeleteOriginalCheckBox"));
    AddDeleteOriginalCheckBox->setChecked(true);
    CildrenPathsListBox = new QListWidget(HolesTab);
    CildrenPathsListBox->setObjectName(QStringLiteral("CildrenPathsListBox"));
    CildrenPathsListBox->setLayoutDirection(Qt::LeftToRight);
    InflateButton = new QPushButton(QStringLiteral("Run"), HolesTab);
    InflateButton->setObjectName(QStringLiteral("InflateButton"));
    HolesLayout->addWidget(AddDeleteOriginalCheckBox);
    HolesLayout->addWidget(CildrenPathsListBox, 1);
    HolesLayout->addWidget(InflateButton);
    TabControl->addTab(HolesTab, QStringLiteral("Add Holes"));

    // "Delete Hole"
    auto *DeleteTab = new QWidget(TabControl);
    auto *DeleteLayout = new QVBoxLayout(DeleteTab);
    IncludePathsListBox = new QListWidget(DeleteTab);
    IncludePathsListBox->setObjectName(QStringLiteral("IncludePathsListBox"));
    DleteSpeedButton = new QPushButton(QStringLiteral("Delete"), DeleteTab);
    DleteSpeedButton->setObjectName(QStringLiteral("DleteSpeedButton"));
    DleteSpeedButton->setEnabled(false);
    DeleteLayout->addWidget(IncludePathsListBox, 1);
    DeleteLayout->addWidget(DleteSpeedButton);
    TabControl->addTab(DeleteTab, QStringLiteral("Delete Hole"));

    auto *Bottom = new QHBoxLayout;
    Bottom->addStretch(1);
    CloseButton = new QPushButton(QStringLiteral("Close"), this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    Bottom->addWidget(CloseButton);
    Layout->addLayout(Bottom);

    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(ClipperButton, &QPushButton::clicked, this, &TPathClipperForm::ClipperButtonClick);
    connect(InflateButton, &QPushButton::clicked, this, &TPathClipperForm::InflateButtonClick);
    connect(DleteSpeedButton, &QPushButton::clicked, this, &TPathClipperForm::DleteSpeedButtonClick);
    // tabBarClicked reports clicks only, so clicking the tab that is already open refreshes its
    // list, while the setCurrentIndex in showEvent builds nothing.
    connect(TabControl, &QTabWidget::tabBarClicked, this, &TPathClipperForm::TabChanged);
    connect(ClipperListBox, &QListWidget::itemSelectionChanged, this, &TPathClipperForm::UpdateButtons);
    connect(IncludePathsListBox, &QListWidget::itemSelectionChanged, this, &TPathClipperForm::UpdateButtons);
    connect(CildrenPathsListBox, &QListWidget::itemClicked, this, &TPathClipperForm::UpdateButtons);
}

void TPathClipperForm::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    TabControl->setCurrentIndex(0);
}

void TPathClipperForm::TabChanged(int Index)
{
    if (Index == 1)
        BuildAddHolesList();
    else if (Index == 2)
        BuildDeleteHoleList();
}

void TPathClipperForm::UpdateButtons()
{
    // Both buttons follow the selection of their own list. InflateButton is left out because its
    // command takes every suitable child, whatever row is selected.
    ClipperButton->setEnabled(!ClipperListBox->selectedItems().isEmpty());
    DleteSpeedButton->setEnabled(!IncludePathsListBox->selectedItems().isEmpty());
}

void TPathClipperForm::ShowInfo(const QString &Text)
{
    BuildMessageInWidget(this, InfoColor, QStringLiteral(" Information."), Text, 200, 80, 1000);
}

bool TPathClipperForm::CheckState(TXPath *Child)
{
    // The clip and the hole command only add the child's position to its points. A turned child,
    // or one whose outline is fitted to its box, would land somewhere other than where it is seen.
    // Both conditions are tested, so one child can show two messages.
    const QString Quote = QStringLiteral("\"");
    bool Passes = true;
    if (Child->RotationAngle() != 0) {
        ShowInfo(Quote + Child->Name() + QStringLiteral(".RotationAngle") + Quote + QStringLiteral(" Need 0."));
        Passes = false;
    }
    if (Child->WrapMode() != TPathWrapMode::Original) {
        ShowInfo(Quote + Child->Name() + QStringLiteral(".WrapMode") + Quote + QStringLiteral(" Need Original."));
        Passes = false;
    }
    return Passes;
}

void TPathClipperForm::ClipperButtonClick()
{
    const QList<QListWidgetItem *> Selected = ClipperListBox->selectedItems();
    if (!FPath || Selected.isEmpty())
        return;
    // Only the first selected row counts, and its number drives every choice below.
    const int Operation = ClipperListBox->row(Selected.first());
    TPathData *Data = FPath->Data();
    // Has to be read before FirstFigure cuts the path down: it supplies the further figures for
    // Rest and the text to restore when the clip fails.
    const QString Before = Data->Data();
    const qsizetype FirstZ = Before.indexOf(QLatin1Char('Z'));
    // Everything behind the first "Z", which is the path's existing holes. They take no part in
    // the clip. Text with a single figure, or without a "Z", leaves this empty.
    const QString Rest = FirstZ >= 0 ? Before.mid(FirstZ + 1) : QString();

    const TPathsD Main = FirstFigure(Data, 0, 0);
    // Up to Cut Bottom the path is the subject and the children are the clips. Cut Top (3) swaps
    // the sides, so the same difference operation yields the child less the path.
    TPathsD Subjects, Clips;
    (Operation < 3 ? Subjects : Clips) += Main;
    // The children used, with their text as it was (cutting them to their first figure changes it).
    std::vector<std::pair<TGuardedPtr<TXPath>, QString>> Used;
    for (TXPath *Child : ChildPathsTopFirst(FPath)) {
        if (!CheckState(Child))
            continue;
        // The text is stored before the next line cuts the child to its first figure. The guarded
        // pointer lets the loops below cope with a child that has gone in the meantime.
        Used.emplace_back(Child, Child->Data()->Data());
        const TPathsD Figure = FirstFigure(Child->Data(), Child->Position()->X(), Child->Position()->Y());
        (Operation < 3 ? Clips : Subjects) += Figure;
        // Only a union takes every child; the others take the topmost.
        if (Operation > 0)
            break;
    }
    // Indexed by the row number. Both cuts are the same difference; only the swapped sides tell
    // them apart.
    static const TClipType Types[] = {TClipType::ctUnion, TClipType::ctIntersection, TClipType::ctDifference,
                                      TClipType::ctDifference};
    const std::optional<TPathsD> Solution = ClipPaths(Types[Operation], Subjects, Clips, TFillRule::frNonZero, 2);
    if (!Solution) {
        // Nothing changes: the path and the children keep what they had.
        Data->SetData(Before);
        for (const auto &[Child, Text] : Used)
            if (Child)
                Child->Data()->SetData(Text);
        BuildMessageInWidget(this, ErrorColor, QStringLiteral(" Error."),
                             QStringLiteral("\"") + FPath->Name() + QStringLiteral("\" Cliping Execute. "), 250, 80,
                             1000);
        return;
    }
    // The path passes through an empty and then a hole-less state on the way to its new text, so
    // the three changes are bracketed as one update.
    Data->BeginUpdate();
    Data->Clear();
    PathsDToPathData(*Solution, Data);
    // Puts the old holes behind the new outline. They keep their coordinates, because the path
    // itself was clipped with an offset of (0, 0).
    Data->SetData(Data->Data() + Rest);
    Data->EndUpdate();
    if (ClipperDeleteOriginalCheckBox->isChecked()) {
        // Deleting waits until the path holds its result, since a failed clip needs the children
        // to give them their text back.
        for (const auto &Entry : Used)
            delete Entry.first.data();
        PostLogMessage(QStringLiteral("ROI"));
    }
}

void TPathClipperForm::BuildAddHolesList()
{
    CildrenPathsListBox->clear();
    if (!FPath)
        return;
    int Number = 0;
    for (TFmxObject *Child : FPath->ChildList()) {
        if (!qobject_cast<TControl *>(Child))
            continue;
        // Counts every control, not just path shapes. With a path, a label and a path as children,
        // the rows are numbered 1 and 3. Children that are no controls do not count at all.
        ++Number;
        auto *ChildPath = qobject_cast<TXPath *>(Child);
        if (!ChildPath)
            continue;
        const QString Text = ChildPath->Data()->Data();
        auto *Item = new QListWidgetItem(QString::number(Number) + QStringLiteral(" : ") + ChildPath->Name());
        Item->setSizeHint(QSize(0, ItemHeight));
        // The mark only shows the state; it chooses nothing.
        Item->setCheckState(CheckState(ChildPath) ? Qt::Checked : Qt::Unchecked);
        Item->setIcon(PathPreview(Text));
        Item->setToolTip(Text);
        // The item was made without a parent; from here on the list owns it.
        CildrenPathsListBox->addItem(Item);
    }
}

void TPathClipperForm::InflateButtonClick()
{
    if (!FPath)
        return;
    const bool DeleteSource = AddDeleteOriginalCheckBox->isChecked();
    for (TXPath *Child : ChildPathsTopFirst(FPath)) {
        if (!CheckState(Child))
            continue;
        TPathData Figures;
        // The move is made on a copy, so a child that is kept does not shift. For a child at (10,
        // 20), its point (1, 2) is appended as (11, 22).
        Figures.Assign(Child->Data());
        Figures.Translate(Child->Position()->X(), Child->Position()->Y());
        FPath->Data()->AddPath(Figures);
        if (DeleteSource)
            delete Child;
    }
    if (DeleteSource)
        PostLogMessage(QStringLiteral("ROI"));
    // Deleted children leave the list. Those that stay are checked again, so their messages appear
    // once more.
    BuildAddHolesList();
}

void TPathClipperForm::BuildDeleteHoleList()
{
    IncludePathsListBox->clear();
    if (!FPath)
        return;
    // Splitting "A Z B Z" gives A, B and an empty tail. Part 0 is the outer outline and is never
    // offered for deletion, so the loop starts at 1.
    const QStringList Figures = FPath->Data()->Data().split(QLatin1Char('Z'));
    const QString First = Figures.value(0);
    for (qsizetype i = 1; i < Figures.size(); ++i) {
        const QString &Line = Figures.at(i);
        // Drops the empty tail behind the last "Z" and scraps of up to 10 characters. The row
        // numbers come from the split, so they can have gaps.
        if (Line.size() <= 10)
            continue;
        auto *Item = new QListWidgetItem(QString::number(i));
        Item->setSizeHint(QSize(0, ItemHeight));
        // Outline and hole are drawn together, so the fitting scales both alike and the icon shows
        // where the hole lies.
        Item->setIcon(PathPreview(First + QStringLiteral("Z") + Line + QStringLiteral("Z")));
        Item->setToolTip(Line);
        // The exact text to cut out later. The "Z" that the split took away is put back, so that
        // removing the figure removes its closing command too.
        Item->setData(Qt::UserRole, Line + QStringLiteral("Z"));
        IncludePathsListBox->addItem(Item);
    }
    UpdateButtons();
}

void TPathClipperForm::DleteSpeedButtonClick()
{
    const QList<QListWidgetItem *> Selected = IncludePathsListBox->selectedItems();
    if (!FPath || Selected.isEmpty())
        return;
    const QString Figure = Selected.first()->data(Qt::UserRole).toString();
    QString Text = FPath->Data()->Data();
    // The row holds text from when the list was built. If the path no longer contains it, nothing
    // is changed.
    if (!Text.contains(Figure))
        return;
    // Removes every occurrence, so figures with identical text go together.
    Text.remove(Figure);
    FPath->Data()->SetData(Text);
    // The remaining figures move up, so their numbers and previews have to be made anew.
    BuildDeleteHoleList();
}
