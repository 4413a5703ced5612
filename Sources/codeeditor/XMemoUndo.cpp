/*
 * Replays recorded changes on the memo and keeps them in order. A finished change goes to
 * TXAdvUndoList::Add, which merges it into the newest step, stores it or drops it. The list's Undo
 * and Redo pick a step by FPos; the step places the caret and calls its PerformUndo or
 * PerformRedo, which edit through the memo again. FIsPerforming is set meanwhile so that Add
 * refuses whatever the replay would record.
 */
#include "XMemoUndo.h"
#include "Exception.h"
#include "XSynMemo.h"
#include <QScopedValueRollback>

TXUndo::TXUndo(int ACurX0, int ACurY0, int ACurX, int ACurY, const QString &AText)
    : FUndoCurX0(ACurX0), FUndoCurY0(ACurY0), FUndoCurX(ACurX), FUndoCurY(ACurY), FUndoText(AText)
{
}

bool TXUndo::Append(TXUndo *NewUndo)
{
    Q_UNUSED(NewUndo)
    return false;
}

bool TXUndo::AppendSameKind(TXUndo *NewUndo, bool Prepend)
{
    // The types must match exactly, so a TXNewLineUndo does not join a TXInsertCharUndo, and the
    // new step must begin where this one ends. Typing "ab" from column 3 to 5, then "c" from 5 to
    // 6, gives one step "abc" from 3 to 6.
    if (typeid(*NewUndo) != typeid(*this) || NewUndo->FUndoCurX0 != FUndoCurX || NewUndo->FUndoCurY0 != FUndoCurY)
        return false;
    FUndoText = Prepend ? NewUndo->FUndoText + FUndoText : FUndoText + NewUndo->FUndoText;
    FUndoCurX = NewUndo->FUndoCurX;
    FUndoCurY = NewUndo->FUndoCurY;
    return true;
}

void TXUndo::Undo()
{
    if (!Memo)
        return;
    Memo->SetCurY(FUndoCurY);
    Memo->SetCurX(FUndoCurX);
    PerformUndo();
    Memo->SetCurY(FUndoCurY0);
    Memo->SetCurX(FUndoCurX0);
}

void TXUndo::Redo()
{
    if (!Memo)
        return;
    Memo->SetCurY(FUndoCurY0);
    Memo->SetCurX(FUndoCurX0);
    PerformRedo();
    Memo->SetCurY(FUndoCurY);
    Memo->SetCurX(FUndoCurX);
}

void TXInsertCharUndo::PerformUndo()
{
    for (qsizetype i = FUndoText.size() - 1; i >= 0; --i) {
        const QChar c = FUndoText.at(i);
        const QString line = Memo->Lines()->Count() > Memo->CurY() ? Memo->Lines()->Get(Memo->CurY()) : QString();
        const int x = Memo->CurX();
        // A character is taken back only when it stands just before the caret; a CR needs the
        // caret at column 0, where Backspace joins the lines. A character that does not match is
        // skipped.
        if ((c == u'\r' && x == 0) || (!line.isEmpty() && x > 0 && x <= line.size() && line.at(x - 1) == c))
            Memo->BackspaceKey();
    }
}

void TXInsertCharUndo::PerformRedo()
{
    for (QChar c : FUndoText)
        if (c == u'\r')
            Memo->NewLine();
        else
            Memo->InsertChar(c);
}

namespace {
// Exchanges the character at column X of line Y with the first character of Text.
void ExchangeChar(TXSynMemo *Memo, int X, int Y, QString &Text)
{
    if (Text.isEmpty() || Y < 0 || Y >= Memo->Lines()->Count())
        return;
    QString line = Memo->Lines()->Get(Y);
    if (X < 0 || X >= line.size())
        return;
    const QChar old = line.at(X);
    line[X] = Text.at(0);
    Memo->Lines()->Put(Y, line);
    // The displaced character stays in Text, so a second call at the same column swaps it back:
    // "b" on the line and "a" in Text become "a" and "b".
    Text = QString(old);
}
} // namespace

void TXOverwriteCharUndo::PerformUndo()
{
    Memo->BlockUpdate();
    ExchangeChar(Memo, FUndoCurX, FUndoCurY, FUndoText);
    Memo->EndBlockUpdate();
}

void TXOverwriteCharUndo::PerformRedo()
{
    Memo->BlockUpdate();
    ExchangeChar(Memo, Memo->CurX(), Memo->CurY(), FUndoText);
    Memo->EndBlockUpdate();
}

bool TXDeleteCharUndo::Append(TXUndo *NewUndo)
{
    auto *other = dynamic_cast<TXDeleteCharUndo *>(NewUndo);
    if (!other || other->FIsBackspace != FIsBackspace)
        return false;
    return AppendSameKind(NewUndo, true);
}

void TXDeleteCharUndo::PerformUndo()
{
    Memo->BlockUpdate();
    for (QChar c : FUndoText) {
        // Append puts newer text in front, so deleting "a" and then "b" of "abc" forward records
        // "ba". Going back to the start each time inserts "b", then "a" before it. Backspace text
        // is already in reading order, so the caret just moves on.
        if (!FIsBackspace) {
            Memo->SetCurY(FUndoCurY0);
            Memo->SetCurX(FUndoCurX0);
        }
        if (c == u'\r')
            Memo->NewLine();
        else
            Memo->InsertChar(c);
    }
    Memo->EndBlockUpdate();
}

void TXDeleteCharUndo::PerformRedo()
{
    for (qsizetype i = 0; i < FUndoText.size(); ++i)
        if (FIsBackspace)
            Memo->BackspaceKey();
        else
            Memo->DeleteChar(-1, -1);
}

void TXDeleteLineUndo::PerformUndo()
{
    // SetSelection writes over the current selection, so that is cleared first. The added break
    // keeps the restored line apart from the text below.
    Memo->ClearSelection();
    Memo->SetSelection(FUndoText + QStringLiteral("\r\n"));
}

void TXDeleteLineUndo::PerformRedo() { Memo->DeleteLine(); }

void TXDeleteBufUndo::PerformUndo()
{
    Memo->ClearSelection();
    Memo->SetSelection(FUndoText);
    Memo->SetFocus();
    Memo->SetSelectionCorners(FUndoSelStartX, FUndoSelStartY, FUndoSelEndX, FUndoSelEndY);
    Memo->DoSelectionChange();
}

void TXDeleteBufUndo::PerformRedo()
{
    Memo->SetSelectionCorners(FUndoSelStartX, FUndoSelStartY, FUndoSelEndX, FUndoSelEndY);
    Memo->DeleteSelection();
    Memo->DoSelectionChange();
}

void TXPasteUndo::PerformUndo()
{
    Memo->SetSelectionCorners(FUndoCurX0, FUndoCurY0, FUndoCurX, FUndoCurY);
    Memo->DeleteSelection();
}

void TXPasteUndo::PerformRedo()
{
    Memo->ClearSelection();
    Memo->SetSelection(FUndoText);
}

void TXInsertOverwriteUndo::PerformUndo() { Memo->SetOverwrite(FInsertMode); }
void TXInsertOverwriteUndo::PerformRedo() { Memo->SetOverwrite(!FInsertMode); }

void TXIndenUndo::PerformUndo() { Memo->BlockIndent(FSelRowFrom, FSelRowTo, -FIndent, false); }
void TXIndenUndo::PerformRedo() { Memo->BlockIndent(FSelRowFrom, FSelRowTo, FIndent, false); }

void TXCorrecTXUndo::PerformUndo()
{
    const int y = Memo->CurY();
    if (y < 0 || y >= Memo->Lines()->Count())
        return;
    const QString line = Memo->Lines()->Get(y);
    Memo->Lines()->Put(y, FUndoText);
    FUndoText = line;
}

// --- the list

TXAdvUndoList::~TXAdvUndoList()
{
    // Clear ends in Notify, which stays silent without a memo, so no handler is called while the
    // list is being destroyed.
    FMemo = nullptr;
    Clear();
}

void TXAdvUndoList::SetLimit(int Value)
{
    if (Value == FLimit)
        return;
    if (Value < 1)
        Value = 10;
    else if (Value > 100)
        Value = 100;
    FLimit = Value;
    Clear();
}

int TXAdvUndoList::Add(TXUndo *AItem)
{
    // Typing on after an Undo is a new step: merging is only for the newest step while nothing
    // is undone, so that no edit lands in a step waiting to be redone.
    if (FIsPerforming || (!m_items.isEmpty() && FPos == 0 && m_items.first()->Append(AItem))) {
        delete AItem;
        return -1;
    }
    AItem->Memo = FMemo;
    // The steps below FPos are the redo steps. With five steps and FPos 2, index 0 is deleted
    // twice, and the new step makes four.
    while (FPos > 0) {
        Delete(0);
        --FPos;
    }
    m_items.prepend(AItem);
    if (Count() > FLimit)
        Delete(Count() - 1);
    Notify();
    return 0;
}

void TXAdvUndoList::Clear()
{
    qDeleteAll(m_items);
    m_items.clear();
    FPos = 0;
    Notify();
}

void TXAdvUndoList::Delete(int Index)
{
    if (Index < 0 || Index >= Count())
        throw EListError(QStringLiteral("Argument out of range"));
    // FPos is left alone, so a caller that removes a step below it must adjust it, as Add does.
    delete m_items.takeAt(Index);
}

void TXAdvUndoList::Undo()
{
    if (FPos >= Count())
        return;
    const bool autoIndent = FMemo ? FMemo->AutoIndent() : false;
    if (FMemo)
        FMemo->SetAutoIndent(false);
    {
        QScopedValueRollback performing(FIsPerforming, true);
        m_items.at(FPos)->Undo();
        // A linked paste at index 0 and the deletion at index 1 go in one call, taking FPos from 0
        // to 2. The bounds check covers a partner the limit has already dropped.
        if (m_items.at(FPos)->LinkedUndo() && FPos + 1 < Count()) {
            ++FPos;
            m_items.at(FPos)->Undo();
        }
        ++FPos;
    }
    if (FMemo)
        FMemo->SetAutoIndent(autoIndent);
    Notify();
}

void TXAdvUndoList::Redo()
{
    if (FPos < 1)
        return;
    const bool autoIndent = FMemo ? FMemo->AutoIndent() : false;
    if (FMemo)
        FMemo->SetAutoIndent(false);
    {
        QScopedValueRollback performing(FIsPerforming, true);
        --FPos;
        m_items.at(FPos)->Redo();
        // Redo runs the pair the other way round: first the deletion, then the paste that replaced
        // it.
        if (FPos > 0 && m_items.at(FPos - 1)->LinkedUndo()) {
            --FPos;
            m_items.at(FPos)->Redo();
        }
    }
    if (FMemo)
        FMemo->SetAutoIndent(autoIndent);
    Notify();
}

void TXAdvUndoList::Notify()
{
    if (FMemo && !FMemo->IsDestroying() && FMemo->OnUndoChange)
        FMemo->OnUndoChange(FMemo, FPos < Count(), FPos > 0);
}
