/*
 * Gives the data dialogs shared layout helpers, a rule for which names may stand unquoted in SQL,
 * and a base class that ties a remembered size to showing and closing. A show asked for by the
 * program applies the size and then runs FormShow; done() stores the size again.
 */
#include "DataDialogSupport.h"
#include "DbConnection.h"
#include "Dispatcher.h"

#include <QShowEvent>

#include <QSplitter>
#include <QVBoxLayout>
#include <QWidget>

QVBoxLayout *BareLayout(QWidget *Widget)
{
    auto *layout = new QVBoxLayout(Widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

QSplitter *DialogSplitter(Qt::Orientation Orientation, QWidget *Parent, const char *Name)
{
    auto *splitter = new QSplitter(Orientation, Parent);
    splitter->setObjectName(QString::fromLatin1(Name));
    splitter->setChildrenCollapsible(false);
    return splitter;
}

bool IsPlainSqlName(const QString &Name)
{
    if (Name.isEmpty())
        return false;
    for (qsizetype i = 0; i < Name.size(); ++i) {
        const char16_t c = Name[i].unicode();
        const bool Letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
        const bool Digit = c >= u'0' && c <= u'9';
        // A digit is refused in first place alone: T1 passes, 1T does not. Accented letters fail
        // too, since the ranges are ASCII, and so get quoted.
        if (!Letter && !(Digit && i > 0))
            return false;
    }
    return true;
}

QString SqlName(TDbConnection &Connection, const QString &Name, bool Table)
{
    return IsPlainSqlName(Name) ? Name : Connection.QuoteIdentifier(Name, Table);
}

void TRememberedSize::Apply(QWidget *Dialog) const
{
    // A fresh FSize is -1 by -1, so the first dialog keeps its own size.
    Dialog->resize(FSize.width() > 0 ? FSize.width() : Dialog->width(),
                   FSize.height() > 0 ? FSize.height() : Dialog->height());
}

void TRememberedSize::Keep(const QWidget *Dialog)
{
    FSize = Dialog->size();
}

TDataDialog::TDataDialog(QWidget *Parent, TRememberedSize *KeptSize)
    : TMessageDialog(Parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), FKeptSize(KeptSize)
{
}

void TDataDialog::showEvent(QShowEvent *Event)
{
    TMessageDialog::showEvent(Event);
    // Spontaneous show events come from the window system, for example on restoring a minimized
    // window, and must not run FormShow again.
    if (!Event->spontaneous()) {
        if (FKeptSize)
            FKeptSize->Apply(this);
        FormShow();
    }
}

void TDataDialog::done(int Result)
{
    // accept() and reject() both arrive here, so a cancelled dialog keeps its size too.
    if (FKeptSize)
        FKeptSize->Keep(this);
    TMessageDialog::done(Result);
}

void TDataDialog::ShowError()
{
    BuildMessageIn(DialogErrorColor, QStringLiteral(" Error."), ExceptionText(std::current_exception()), 300, 120, 0);
}
