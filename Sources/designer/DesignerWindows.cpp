#include "DesignerWindows.h"
#include <QApplication>
#include <QFileDialog>

namespace {

QWidget *DialogParent()
{
    return QApplication::activeWindow();
}

std::optional<QString> Chosen(const QString &FileName)
{
    if (FileName.isEmpty())
        return std::nullopt;
    return FileName;
}

} // namespace

QString FileDialogFilter(const QString &Filter)
{
    const QStringList Parts = Filter.split(QLatin1Char('|'));
    QStringList Filters;
    for (int i = 0; i + 1 < Parts.size(); i += 2) {
        const QString Description = Parts[i].trimmed();
        const QString Patterns = Parts[i + 1].trimmed().replace(QLatin1Char(';'), QLatin1Char(' '));
        // A description that already shows its patterns in brackets is taken as it is.
        Filters.append(Description.endsWith(QLatin1Char(')')) ? Description
                                                               : Description + QStringLiteral(" (") + Patterns
                                                                     + QLatin1Char(')'));
    }
    return Filters.join(QStringLiteral(";;"));
}

std::optional<QString> TDesignerWindows::OpenFile(const TFileDialogRequest &Request)
{
    return Chosen(QFileDialog::getOpenFileName(DialogParent(), Request.Caption, Request.FileName,
                                               FileDialogFilter(Request.Filter)));
}

std::optional<QString> TDesignerWindows::SaveFile(const TFileDialogRequest &Request)
{
    return Chosen(QFileDialog::getSaveFileName(DialogParent(), Request.Caption, Request.FileName,
                                               FileDialogFilter(Request.Filter)));
}
