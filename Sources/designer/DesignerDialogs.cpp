#include "DesignerDialogs.h"
#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QTimer>

QString QtFileFilter(const QString &Filter)
{
    const QStringList Parts = Filter.split(QLatin1Char('|'));
    QStringList Result;
    for (qsizetype i = 0; i + 1 < Parts.size(); i += 2) {
        QString Text = Parts[i].trimmed();
        const QString Patterns = QString(Parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
        if (!Text.contains(QLatin1Char('(')))
            Text += QStringLiteral(" (") + Patterns + QLatin1Char(')');
        Result << Text;
    }
    return Result.join(QStringLiteral(";;"));
}

TProjectDialogs DesignerProjectDialogs()
{
    TProjectDialogs D;
    D.SaveFileName = [](const QString &Filter, const QString &Proposed) {
        return QFileDialog::getSaveFileName(QApplication::activeWindow(), QString(), Proposed, QtFileFilter(Filter));
    };
    D.OpenFileName = [](const QString &Filter, const QString &Proposed) {
        return QFileDialog::getOpenFileName(QApplication::activeWindow(), QString(), Proposed, QtFileFilter(Filter));
    };
    D.Confirm = [](const QString &Question) {
        return QMessageBox::question(QApplication::activeWindow(), QString(), Question, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    };
    D.AskPassword = [](QString &Entry) {
        bool Ok = false;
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
