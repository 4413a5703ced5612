#pragma once
// TCodeEditorPane: the code editor as the designer's data dialogs embed it (the connection
// editor, the query builder, the JSON wizard): a TXSynMemo filling a form of ours that is shown
// inside a Qt widget, with the right margin shown, the active-line indicator on and the SQL
// styler. The pane owns the form, the editor, the styler and the settings, and frees the editor
// before the styler it points to. UI thread only.
#include <QString>
#include <QStringList>
#include <memory>

class QWidget;
class TForm;
class TXMemoActiveLineSettings;
class TXMemoSQLSyntax;
class TXSynMemo;

class TCodeEditorPane
{
public:
    // Parent: the widget the editor's form is shown in (the caller puts Widget() in its layout).
    explicit TCodeEditorPane(QWidget *Parent);
    ~TCodeEditorPane();
    TCodeEditorPane(const TCodeEditorPane &) = delete;
    TCodeEditorPane &operator=(const TCodeEditorPane &) = delete;

    QWidget *Widget() const;
    // The widget that takes the editor's keys and mouse (its form's view).
    QWidget *InputWidget() const;
    TXSynMemo *Editor() const { return FEditor; }
    TXMemoSQLSyntax *SQLSyntax() const { return FSQLSyntax.get(); }
    TXMemoActiveLineSettings *ActiveLineSeting() const { return FActiveLineSeting.get(); }

    // The editor's lines.
    QStringList Lines() const;
    void SetLines(const QStringList &Lines);
    // The lines joined by LF, none after the last one.
    QString Text() const;
    void SetText(const QString &Text);
    // Empties the editor and repaints it.
    void Clear();

private:
    std::unique_ptr<TForm> FHost;
    TXSynMemo *FEditor = nullptr;
    std::unique_ptr<TXMemoSQLSyntax> FSQLSyntax;
    std::unique_ptr<TXMemoActiveLineSettings> FActiveLineSeting;
};
