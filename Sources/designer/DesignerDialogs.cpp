/*
 * Fills a table of callbacks for the project's questions. They capture nothing and look up the
 * services and the active window at each call, so the table may be made before the services are
 * installed.
 */
#include "DesignerDialogs.h"
#include "DesignerServices.h"
#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QTimer>

TProjectDialogs DesignerProjectDialogs()
{
    TProjectDialogs D;
    // Empty when cancelled or when no services are installed.
    D.SaveFileName = [](const QString &Filter, const QString &Proposed) {
        TDesignerServices *Services = DesignerServices();
        return Services ? Services->SaveFile({QString(), Filter, Proposed}).value_or(QString()) : QString();
    };
    D.OpenFileName = [](const QString &Filter, const QString &Proposed) {
        TDesignerServices *Services = DesignerServices();
        return Services ? Services->OpenFile({QString(), Filter, Proposed}).value_or(QString()) : QString();
    };
    D.Confirm = [](const QString &Question) {
        // Only Yes gives true; closing the box counts as No.
        return QMessageBox::question(QApplication::activeWindow(), QString(), Question, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    };
    D.AskPassword = [](QString &Entry) {
        bool Ok = false;
        // Entry is overwritten even on cancel, so the caller must go by the returned flag, which
        // also tells an empty password from a cancelled box.
        Entry = QInputDialog::getText(QApplication::activeWindow(), QStringLiteral("Protect Project"),
                                      QStringLiteral("password"), QLineEdit::Password, QString(), &Ok);
        return Ok;
    };
    D.Terminate = [] {
        // After the current event: the caller finishes its own work first.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    };
    return D;
}
