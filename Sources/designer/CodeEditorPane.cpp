/*
 * Hosts a memo editor inside an embedded form and moves text in and out of it, as a list of lines
 * or as one string. The accessors use the form and editor the constructor made without checking
 * them. Each writer changes the memo's line store first and then repaints the editor.
 */
#include "CodeEditorPane.h"
#include "Form.h"
#include "XMemoSettings.h"
#include "XMemoSyntaxes.h"
#include "XSynMemo.h"

#include <QGraphicsView>
#include <QWidget>

TCodeEditorPane::TCodeEditorPane(QWidget *Parent)
{
    FHost = std::make_unique<TForm>();
    FHost->SetEmbeddedParent(Parent);
    // A widget that changes its parent is hidden until shown again.
    FHost->Handle()->show();

    FEditor = new TXSynMemo(nullptr);
    FEditor->SetParent(FHost.get());
    FEditor->SetAlign(TAlignLayout::Client);
    FEditor->SetShowRightMargin(true);
    FSQLSyntax = std::make_unique<TXMemoSQLSyntax>();
    FEditor->SetSyntaxStyles(FSQLSyntax.get());
    FActiveLineSeting = std::make_unique<TXMemoActiveLineSettings>(FEditor);
    FActiveLineSeting->SetShowActiveLineIndicator(true);
    FEditor->ActiveLineSettings()->Assign(FActiveLineSeting.get());
}

TCodeEditorPane::~TCodeEditorPane()
{
    // The settings name the editor; the editor goes with its form, before the styler.
    FActiveLineSeting.reset();
    // Deleting the form deletes the editor too, so FEditor is just cleared below. FSQLSyntax is a
    // member and is freed after this body, when the editor that uses it is gone.
    FHost.reset();
    FEditor = nullptr;
}

QWidget *TCodeEditorPane::Widget() const
{
    return FHost->Handle();
}

QWidget *TCodeEditorPane::InputWidget() const
{
    return FHost->View()->viewport();
}

QStringList TCodeEditorPane::Lines() const
{
    const TXMemoStrings *Lines = FEditor->Lines();
    QStringList Result;
    Result.reserve(Lines->Count());
    for (int i = 0; i < Lines->Count(); ++i)
        Result.append(Lines->Get(i));
    return Result;
}

void TCodeEditorPane::SetLines(const QStringList &Lines)
{
    // Line by line: a blank last line stays a line.
    TXMemoStrings *Store = FEditor->Lines();
    Store->Clear();
    for (const QString &Line : Lines)
        Store->Add(Line);
    FEditor->Repaint();
}

QString TCodeEditorPane::Text() const
{
    // An empty editor and one holding a single blank line both give an empty string; Lines() tells
    // them apart.
    return Lines().join(QLatin1Char('\n'));
}

void TCodeEditorPane::SetText(const QString &Text)
{
    FEditor->Lines()->SetText(Text);
    FEditor->Repaint();
}

void TCodeEditorPane::Clear()
{
    FEditor->Lines()->Clear();
    FEditor->Repaint();
}
