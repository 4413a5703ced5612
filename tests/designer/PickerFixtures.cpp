/*
 * Gives the picker tests an object to pick from, ways to read a tree, and an automatic answer to
 * modal windows. TNextModal polls with a timer, which keeps firing inside the modal window's own
 * event loop; there it runs the test's action, which typically finds its row with FindRow and
 * clicks a button. It has to be created before the call that opens the window.
 */
#include "PickerFixtures.h"
#include "Strings.h"
#include <QApplication>
#include <QDialog>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

TPickScope::TPickScope(TComponent *AOwner) : TRectangle(AOwner), FDsignImplObject(new TDesignImplClass(this))
{
    FDsignImplObject->IDGetFastPropertyes()->Add(QStringLiteral("Level"));
}

TPickScope::~TPickScope()
{
    delete FDsignImplObject;
}

void TPickScope::SetRange(const QVariant &, int)
{
    ++Calls;
}

void TPickScope::Reset()
{
    ++Calls;
}

double TPickScope::Average()
{
    return FLevel;
}

QStringList VisibleRows(QTreeWidget *Tree)
{
    QStringList Rows;
    for (QTreeWidgetItemIterator It(Tree); *It; ++It) {
        bool Hidden = false;
        int Depth = 0;
        // The walk goes up to the root, so a row under a hidden parent is left out too. Depth
        // counts the row itself: a top-level row has 1 and gets no indent, its child has 2 and
        // gets two blanks.
        for (QTreeWidgetItem *Item = *It; Item; Item = Item->parent()) {
            Hidden = Hidden || Item->isHidden();
            ++Depth;
        }
        if (!Hidden)
            Rows.append(QString(2 * (Depth - 1), QLatin1Char(' ')) + (*It)->text(0));
    }
    return Rows;
}

QTreeWidgetItem *FindRow(QTreeWidget *Tree, const QString &Text)
{
    for (QTreeWidgetItemIterator It(Tree); *It; ++It)
        if ((*It)->text(0) == Text)
            return *It;
    return nullptr;
}

TNextModal::TNextModal(std::function<void(QWidget *)> Act, std::chrono::milliseconds Deadline)
    : FAct(std::move(Act)), FEnd(std::chrono::steady_clock::now() + Deadline)
{
    FTimer.setInterval(10);
    connect(&FTimer, &QTimer::timeout, this, [this] {
        QWidget *Modal = QApplication::activeModalWidget();
        // The deadline is checked just while no visible modal window exists, so it limits the wait
        // and not the action.
        if (!Modal || !Modal->isVisible()) {
            if (std::chrono::steady_clock::now() > FEnd)
                FTimer.stop();
            return;
        }
        // Stopped before the action runs, because clicks in it can process events and a further
        // tick would run the action again.
        FTimer.stop();
        FActed = true;
        FAct(Modal);
        if (auto *Dialog = qobject_cast<QDialog *>(Modal); Dialog && Dialog->isVisible())
            Dialog->reject();
    });
    FTimer.start();
}
