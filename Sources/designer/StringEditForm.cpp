/*
 * Builds a modal text editor whose code editor sits on a framework form embedded in a Qt dialog.
 * The form keeps one styler of each kind for its whole life; the combo box only switches which of
 * them the editor points to. Text goes in through SetText and comes out through GetText or
 * GetSigleLineText, and the buttons merely end the dialog without touching it. Showing the dialog
 * places the caret and the focus, so the text and the colouring should be set before that.
 */
#include "StringEditForm.h"
#include "Form.h"
#include "TextHelpers.h"
#include "XMemoSettings.h"
#include "XMemoSyntaxes.h"
#include "XSynMemo.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TStringEditForm::TStringEditForm(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("StringEditForm"));
    setWindowTitle(QStringLiteral("Color Editor"));
    // No title-bar buttons: the dialog ends by "Ok" or "   Cancel".
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(665, 277);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    FEditorHost = std::make_unique<TForm>();
    FEditorHost->SetEmbeddedParent(this);
    // A widget that changes its parent is hidden until shown again.
    FEditorHost->Handle()->show();
    layout->addWidget(FEditorHost->Handle(), 1);

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("BottomLayout"));
    bar->setFixedHeight(42);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(8, 6, 8, 6);
    SyntaxComboBox = new QComboBox(bar);
    SyntaxComboBox->setObjectName(QStringLiteral("SyntaxComboBox"));
    SyntaxComboBox->setFixedWidth(137);
    MethodSelectButton = new QPushButton(QStringLiteral("Methods"), bar);
    MethodSelectButton->setObjectName(QStringLiteral("MethodSelectButton"));
    // Qt makes push buttons in a dialog auto-default, which would let Enter press one of them; it
    // is turned off for all four buttons.
    MethodSelectButton->setAutoDefault(false);
    MethodSelectButton->hide();
    PropertySelectButton = new QPushButton(QStringLiteral("Propertyes"), bar);
    PropertySelectButton->setObjectName(QStringLiteral("PropertySelectButton"));
    PropertySelectButton->setAutoDefault(false);
    PropertySelectButton->hide();
    OkButton = new QPushButton(QStringLiteral("Ok"), bar);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    OkButton->setAutoDefault(false);
    CancelButton = new QPushButton(QStringLiteral("   Cancel"), bar);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setAutoDefault(false);
    barLayout->addWidget(SyntaxComboBox);
    barLayout->addWidget(MethodSelectButton);
    barLayout->addWidget(PropertySelectButton);
    barLayout->addStretch(1);
    barLayout->addWidget(OkButton);
    barLayout->addWidget(CancelButton);
    layout->addWidget(bar);
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // The editor: right margin shown, caret at column 1 of line 1 once it is placed.
    ScriptEditor = new TXSynMemo(nullptr);
    ScriptEditor->SetParent(FEditorHost.get());
    ScriptEditor->SetAlign(TAlignLayout::Client);
    ScriptEditor->SetShowRightMargin(true);
    ScriptEditor->SetCurX(1);
    ScriptEditor->SetCurY(1);

    // The stylers must exist before the loop below, because Stylers() hands out their bare
    // pointers and the loop reads their descriptions.
    FSQLSyntax = std::make_unique<TXMemoSQLSyntax>();
    FTextSyntax = std::make_unique<TXMemoTextSyntax>();
    FHtmlSyntax = std::make_unique<TXMemoHTMLSyntax>();
    FJavaSyntax = std::make_unique<TXMemoJavaSyntax>();
    FCPPSyntax = std::make_unique<TXMemoCSharpSyntax>();
    FBasicSyntax = std::make_unique<TXMemoBasicSyntax>();
    FPascalSyntax = std::make_unique<TXMemoPascalSyntax>();
    for (TXMemoSyntaxStyler *Styler : Stylers())
        SyntaxComboBox->addItem(Styler->Description());
    // Adding the first item makes a combo box select it. The choice is cleared before the signal
    // is connected, so no styler change is triggered here, and a caller that later picks index 0
    // still causes a real change.
    SyntaxComboBox->setCurrentIndex(-1);
    connect(SyntaxComboBox, &QComboBox::currentIndexChanged, this, &TStringEditForm::SyntaxComboBoxChange);

    FActiveLineSeting = std::make_unique<TXMemoActiveLineSettings>(ScriptEditor);
    FActiveLineSeting->SetShowActiveLineIndicator(true);
    ScriptEditor->ActiveLineSettings()->Assign(FActiveLineSeting.get());
    ScriptEditor->SetSyntaxStyles(FTextSyntax.get());
    ScriptEditor->SetCurToCurrentXY();
}

// Members are destroyed in reverse order of declaration, and FEditorHost is declared before the
// stylers, so without these resets it would go after them.
TStringEditForm::~TStringEditForm()
{
    // The settings name the editor; the editor goes with its host form, before the stylers it
    // may still point to.
    FActiveLineSeting.reset();
    FEditorHost.reset();
    ScriptEditor = nullptr;
}

// This order is also the order of the combo box, and callers choose a colouring by index, so
// moving an entry changes what their index means.
QList<TXMemoSyntaxStyler *> TStringEditForm::Stylers() const
{
    return {FTextSyntax.get(), FSQLSyntax.get(), FHtmlSyntax.get(), FJavaSyntax.get(),
            FCPPSyntax.get(),  FBasicSyntax.get(), FPascalSyntax.get()};
}

// The styler is found by its description, not by its index, so descriptions must differ: of two
// equal ones the first would win. Index -1, no choice, keeps the present colouring.
void TStringEditForm::SyntaxComboBoxChange(int Index)
{
    if (Index < 0)
        return;
    const QString Description = SyntaxComboBox->itemText(Index);
    for (TXMemoSyntaxStyler *Styler : Stylers())
        if (Styler->Description() == Description) {
            ScriptEditor->SetSyntaxStyles(Styler);
            return;
        }
}

void TStringEditForm::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    TXMemoSyntaxStyler *Styler = ScriptEditor->SyntaxStyles();
    // The four programming languages start with the caret at the top; plain text, SQL and HTML
    // keep the caret where it is. The test compares addresses, so it holds only for this form's
    // own stylers.
    if (Styler == FPascalSyntax.get() || Styler == FCPPSyntax.get() || Styler == FJavaSyntax.get()
        || Styler == FBasicSyntax.get())
        ScriptEditor->SetCursor(1, 1);
    // The focus goes to the host form's widget, so typing reaches the editor without a click.
    FEditorHost->Handle()->setFocus();
}

void TStringEditForm::SetText(const QString &Text)
{
    ScriptEditor->Lines()->SetText(Text);
}

// The lines "a", "b" and "" give "a\nb\n": a line end at the end of the result stands for an empty
// last line. No lines and a single empty line both give an empty text.
QString TStringEditForm::GetText() const
{
    const TXMemoStrings *Lines = ScriptEditor->Lines();
    if (Lines->Count() == 0)
        return QString();
    QStringList Parts;
    Parts.reserve(Lines->Count());
    for (int i = 0; i < Lines->Count(); ++i)
        Parts.append(Lines->Get(i));
    return Parts.join(QLatin1Char('\n'));
}

// Lines after the first are ignored, not joined to it.
QString TStringEditForm::GetSigleLineText() const
{
    const TXMemoStrings *Lines = ScriptEditor->Lines();
    if (Lines->Count() == 0)
        return QString();
    return StripControlChars(Lines->Get(0));
}

void TStringEditForm::InsertAtCaret(const QString &Text)
{
    // An empty text returns before the selection is cleared, so a cancelled pick leaves the editor
    // as it was.
    if (Text.isEmpty())
        return;
    ScriptEditor->ClearSelection();
    ScriptEditor->SetSelection(Text);
    ScriptEditor->SetCurToCurrentXY();
}
