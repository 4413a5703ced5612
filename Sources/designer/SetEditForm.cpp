/*
 * Shows the members of a set as check boxes and turns the ticked ones into a bracketed string.
 * MakeSetListTreeView must run before the dialog is useful, since it builds the rows and enables
 * "Ok". OkButtonClick then reads the boxes back into ResultSetStr before it accepts, and a
 * cancelled dialog leaves that string as it was.
 */
#include "SetEditForm.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSet>
#include <QTreeWidget>
#include <QVBoxLayout>

TSetEditForm::TSetEditForm(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("SetEditForm"));
    setWindowTitle(QStringLiteral("Set Edit "));
    resize(300, 360);
    auto *Layout = new QVBoxLayout(this);
    FSetListView = new QTreeWidget(this);
    FSetListView->setObjectName(QStringLiteral("FSetListView"));
    FSetListView->setHeaderHidden(true);
    FSetListView->setRootIsDecorated(false);
    FSetListView->setUniformRowHeights(true);
    FSetListView->setStyleSheet(QStringLiteral("QTreeView::item { height: 16px; }"));
    Layout->addWidget(FSetListView, 1);
    auto *Bar = new QHBoxLayout;
    Bar->addStretch(1);
    OkButton = new QPushButton(QStringLiteral("Ok"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    CancelButton = new QPushButton(QStringLiteral("   Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    Bar->addWidget(OkButton);
    Bar->addWidget(CancelButton);
    Layout->addLayout(Bar);
    // "Ok" stays disabled until there are rows, so an unfilled dialog cannot return an empty set
    // by accident.
    OkButton->setEnabled(false);
    connect(OkButton, &QPushButton::clicked, this, &TSetEditForm::OkButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TSetEditForm::MakeSetListTreeView(const QString &DefaultSetString, const QString &RealSetString)
{
    FSetListView->setUpdatesEnabled(false);
    FSetListView->clear();
    // Whole names are kept in upper case, so the match ignores case but never takes part of a
    // name.
    QSet<QString> Held;
    for (const QString &Part : RealSetString.split(QLatin1Char(',')))
        if (const QString Name = Part.trimmed(); !Name.isEmpty())
            Held.insert(Name.toUpper());
    for (const QString &Part : DefaultSetString.split(QLatin1Char(','))) {
        const QString Name = Part.trimmed();
        // Brackets are skipped only when they stand alone between commas; one attached to a name,
        // as in "[a", stays part of it.
        if (Name.isEmpty() || Name == QLatin1String("[") || Name == QLatin1String("]"))
            continue;
        auto *Item = new QTreeWidgetItem(FSetListView, {Name});
        Item->setFlags(Item->flags() | Qt::ItemIsUserCheckable);
        Item->setCheckState(0, Held.contains(Name.toUpper()) ? Qt::Checked : Qt::Unchecked);
    }
    // Sorting also fixes the order of the result. Members "akTop,akLeft" with the value "AKTOP"
    // give the rows akLeft and akTop, with akTop ticked, and "Ok" returns "[akTop]".
    FSetListView->sortItems(0, Qt::AscendingOrder);
    FSetListView->setUpdatesEnabled(true);
    OkButton->setEnabled(FSetListView->topLevelItemCount() > 0);
}

void TSetEditForm::OkButtonClick()
{
    QStringList Checked;
    for (int i = 0; i < FSetListView->topLevelItemCount(); ++i)
        if (FSetListView->topLevelItem(i)->checkState(0) == Qt::Checked)
            Checked.append(FSetListView->topLevelItem(i)->text(0));
    // With nothing ticked the result is "[]", the empty set. It is stored before accept so that it
    // is ready when exec returns.
    ResultSetStr = QLatin1Char('[') + Checked.join(QLatin1Char(',')) + QLatin1Char(']');
    accept();
}
