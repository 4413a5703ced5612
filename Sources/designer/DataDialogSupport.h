#pragma once
// What the designer's data dialogs (the connection editor, the query builder and the JSON wizard)
// share. UI thread only.
#include "DialogMessage.h"
#include <QSize>
#include <QString>

class QSplitter;
class QVBoxLayout;
class QWidget;
class TDbConnection;

// A vertical layout of Widget without margins or spacing.
QVBoxLayout *BareLayout(QWidget *Widget);
// A splitter named Name whose parts cannot be collapsed away.
QSplitter *DialogSplitter(Qt::Orientation Orientation, QWidget *Parent, const char *Name);

// A table or field name as the dialogs write it into SQL: a plain identifier (a letter or "_",
// then letters, digits or "_") as the database lists it, any other name quoted by the
// connection's driver, so that no listed name can change what a statement does.
bool IsPlainSqlName(const QString &Name);
QString SqlName(TDbConnection &Connection, const QString &Name, bool Table);

// A dialog's size kept for the program's run: taken when a dialog closes, given to the next one
// of its kind when it is made (width and height each only when greater than 0).
class TRememberedSize
{
public:
    void Apply(QWidget *Dialog) const;
    void Keep(const QWidget *Dialog);

private:
    QSize FSize;
};

// The base of the data dialogs: FormShow runs when the dialog is shown, the size kept for the
// dialog's kind (when one is given) is applied at creation and taken when it closes, and
// ShowError shows the exception being handled inside the dialog in the error colour.
class TDataDialog : public TMessageDialog
{
    Q_OBJECT
public:
    TDataDialog(QWidget *Parent, TRememberedSize *KeptSize);
    virtual void FormShow() = 0;

protected:
    void showEvent(QShowEvent *Event) override;
    void done(int Result) override;
    // Only inside a catch block.
    void ShowError();

private:
    TRememberedSize *FKeptSize;
};
