#pragma once
// TStringEditForm: the designer's modal editor of a long text (a string list property, a label's
// value, a constant, a script, a query): a code editor with a choice of syntax colouring, "Ok"
// and "   Cancel". The caller makes it per use, sets the caption and size, may pick a colouring
// through SyntaxComboBox's index (0 "Text Syntax" ... 6 "Pascal Syntax"), passes the text with
// SetText, runs exec() and, on QDialog::Accepted, reads GetText; then it frees the dialog.
//
// Two insert buttons, MethodSelectButton ("Methods") and PropertySelectButton ("Propertyes"),
// stay hidden until a caller shows them and connects their clicks; InsertAtCaret puts a picked
// text into the current line at the caret.
//
// UI thread only.
#include <QDialog>
#include <memory>

class QComboBox;
class QPushButton;
class TForm;
class TXMemoActiveLineSettings;
class TXMemoBasicSyntax;
class TXMemoCSharpSyntax;
class TXMemoHTMLSyntax;
class TXMemoJavaSyntax;
class TXMemoPascalSyntax;
class TXMemoSQLSyntax;
class TXMemoSyntaxStyler;
class TXMemoTextSyntax;
class TXSynMemo;

class TStringEditForm : public QDialog
{
    Q_OBJECT
public:
    explicit TStringEditForm(QWidget *Parent = nullptr);
    ~TStringEditForm() override;

    // The editor's lines become the text's lines.
    void SetText(const QString &Text);
    // The lines joined by LF, none after the last one; empty when the editor has no lines.
    QString GetText() const;
    // The first line without the characters of code 20 or less; empty when there is none.
    QString GetSigleLineText() const;
    // Inserts Text into the current line at the caret; the caret moves behind it.
    void InsertAtCaret(const QString &Text);

    TXSynMemo *ScriptEditor = nullptr;
    QComboBox *SyntaxComboBox = nullptr;
    QPushButton *OkButton = nullptr;
    QPushButton *CancelButton = nullptr;
    QPushButton *MethodSelectButton = nullptr;
    QPushButton *PropertySelectButton = nullptr;

    // The stylers in the order the dialog makes them; SyntaxComboBox lists their descriptions
    // in the order text, SQL, HTML, Java, C#, Basic, Pascal.
    TXMemoSQLSyntax *SQLSyntax() const { return FSQLSyntax.get(); }
    TXMemoTextSyntax *TextSyntax() const { return FTextSyntax.get(); }
    TXMemoHTMLSyntax *HtmlSyntax() const { return FHtmlSyntax.get(); }
    TXMemoJavaSyntax *JavaSyntax() const { return FJavaSyntax.get(); }
    TXMemoCSharpSyntax *CPPSyntax() const { return FCPPSyntax.get(); }
    TXMemoBasicSyntax *BasicSyntax() const { return FBasicSyntax.get(); }
    TXMemoPascalSyntax *PascalSyntax() const { return FPascalSyntax.get(); }
    TXMemoActiveLineSettings *ActiveLineSeting() const { return FActiveLineSeting.get(); }

protected:
    void showEvent(QShowEvent *Event) override;

private:
    void SyntaxComboBoxChange(int Index);
    QList<TXMemoSyntaxStyler *> Stylers() const;

    // The editor lives on a form of ours shown inside the dialog; it goes before the dialog's
    // widgets do.
    std::unique_ptr<TForm> FEditorHost;
    std::unique_ptr<TXMemoSQLSyntax> FSQLSyntax;
    std::unique_ptr<TXMemoTextSyntax> FTextSyntax;
    std::unique_ptr<TXMemoHTMLSyntax> FHtmlSyntax;
    std::unique_ptr<TXMemoJavaSyntax> FJavaSyntax;
    std::unique_ptr<TXMemoCSharpSyntax> FCPPSyntax;
    std::unique_ptr<TXMemoBasicSyntax> FBasicSyntax;
    std::unique_ptr<TXMemoPascalSyntax> FPascalSyntax;
    std::unique_ptr<TXMemoActiveLineSettings> FActiveLineSeting;
};
