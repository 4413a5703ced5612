#pragma once
// Undo and redo of the code editor. Every text change the memo makes for the user is a step that
// knows the caret before and after the change and the text involved, and takes the change back
// or makes it again by driving the memo's own editing operations. TXAdvUndoList keeps the steps,
// newest at index 0, with a position between the steps that can be undone (from Pos on) and
// those that can be redone (below Pos), a limit, and a merge rule: a keystroke that continues
// the newest step (typing on, deleting on) joins it while nothing is undone.
//
// While a step runs (IsPerforming) the memo's operations record nothing and AutoIndent is off,
// since re-inserted line breaks carry their indentation in the recorded text. UI thread only.
#include <QList>
#include <QString>

class TXSynMemo;

class TXUndo
{
public:
    TXUndo(int ACurX0, int ACurY0, int ACurX, int ACurY, const QString &AText);
    virtual ~TXUndo() = default;

    TXSynMemo *Memo = nullptr;
    int UndoCurX0() const { return FUndoCurX0; }
    int UndoCurY0() const { return FUndoCurY0; }
    int UndoCurX() const { return FUndoCurX; }
    int UndoCurY() const { return FUndoCurY; }
    QString UndoText() const { return FUndoText; }
    bool LinkedUndo() const { return FLinkedUndo; }

    // True when this (newest) step absorbed NewUndo.
    virtual bool Append(TXUndo *NewUndo);
    // Caret to the end position, PerformUndo, caret to the start position.
    void Undo();
    // Caret to the start position, PerformRedo, caret to the end position.
    void Redo();

protected:
    virtual void PerformUndo() = 0;
    virtual void PerformRedo() = 0;
    bool AppendSameKind(TXUndo *NewUndo, bool Prepend);

    int FUndoCurX0, FUndoCurY0, FUndoCurX, FUndoCurY;
    QString FUndoText;
    bool FLinkedUndo = false;
};

class TXSelUndo : public TXUndo
{
public:
    using TXUndo::TXUndo;
    int FUndoSelStartX = 0, FUndoSelStartY = 0, FUndoSelEndX = 0, FUndoSelEndY = 0;
};

// Typed characters (a tab as its spaces), a line break with its indentation when UndoLineByLine
// is off (as CR followed by the indentation), the smart-tab insertion.
class TXInsertCharUndo : public TXUndo
{
public:
    using TXUndo::TXUndo;
    bool Append(TXUndo *NewUndo) override { return AppendSameKind(NewUndo, false); }

protected:
    void PerformUndo() override;
    void PerformRedo() override;
};

// A line break with its indentation when UndoLineByLine is on.
class TXNewLineUndo : public TXInsertCharUndo
{
public:
    using TXInsertCharUndo::TXInsertCharUndo;
};

// A character typed over another in overwrite mode; the text is the overwritten character.
class TXOverwriteCharUndo : public TXUndo
{
public:
    using TXUndo::TXUndo;

protected:
    void PerformUndo() override;
    void PerformRedo() override;
};

// Backspace and Delete: the removed characters, a joined line break as CR.
class TXDeleteCharUndo : public TXUndo
{
public:
    TXDeleteCharUndo(int ACurX0, int ACurY0, int ACurX, int ACurY, const QString &AText, bool IsBackspace)
        : TXUndo(ACurX0, ACurY0, ACurX, ACurY, AText), FIsBackspace(IsBackspace) {}
    bool Append(TXUndo *NewUndo) override;
    bool FIsBackspace;

protected:
    void PerformUndo() override;
    void PerformRedo() override;
};

// DeleteLine: the text of the removed line.
class TXDeleteLineUndo : public TXUndo
{
public:
    using TXUndo::TXUndo;

protected:
    void PerformUndo() override;
    void PerformRedo() override;
};

// The deleted selection, with its corners.
class TXDeleteBufUndo : public TXSelUndo
{
public:
    using TXSelUndo::TXSelUndo;

protected:
    void PerformUndo() override;
    void PerformRedo() override;
};

// Text written over the selection (paste); linked to the deletion of the selection it replaced.
class TXPasteUndo : public TXUndo
{
public:
    TXPasteUndo(int ACurX0, int ACurY0, int ACurX, int ACurY, const QString &AText, bool IsLinked)
        : TXUndo(ACurX0, ACurY0, ACurX, ACurY, AText)
    {
        FLinkedUndo = IsLinked;
    }

protected:
    void PerformUndo() override;
    void PerformRedo() override;
};

// The Insert key's toggle; FInsertMode is the overwrite state before it.
class TXInsertOverwriteUndo : public TXUndo
{
public:
    explicit TXInsertOverwriteUndo(bool AInsertMode) : TXUndo(0, 0, 0, 0, QString()), FInsertMode(AInsertMode) {}
    bool FInsertMode;

protected:
    void PerformUndo() override;
    void PerformRedo() override;
};

// A block indentation of lines SelFrom .. SelTo by Indent columns.
class TXIndenUndo : public TXUndo
{
public:
    TXIndenUndo(int SelFrom, int SelTo, int Indent)
        : TXUndo(0, 0, 0, 0, QString()), FIndent(Indent), FSelRowFrom(SelFrom), FSelRowTo(SelTo) {}
    int FIndent, FSelRowFrom, FSelRowTo;

protected:
    void PerformUndo() override;
    void PerformRedo() override;
};

// A replaced line (for callers; no editor operation makes one).
class TXCorrecTXUndo : public TXUndo
{
public:
    TXCorrecTXUndo(int LineNo, const QString &UndoLine) : TXUndo(-1, -1, -1, LineNo, UndoLine) {}

protected:
    void PerformUndo() override;
    void PerformRedo() override { PerformUndo(); }
};

class TXAdvUndoList
{
public:
    TXAdvUndoList() = default;
    ~TXAdvUndoList();
    TXAdvUndoList(const TXAdvUndoList &) = delete;
    TXAdvUndoList &operator=(const TXAdvUndoList &) = delete;

    int Count() const { return int(m_items.size()); }
    TXUndo *Items(int Index) const { return m_items.at(Index); }
    int Pos() const { return FPos; }
    TXSynMemo *Memo() const { return FMemo; }
    void SetMemo(TXSynMemo *Value) { FMemo = Value; }
    bool IsPerforming() const { return FIsPerforming; }
    void SetIsPerforming(bool Value) { FIsPerforming = Value; }
    int Limit() const { return FLimit; }
    // A new value: below 1 becomes 10, above 100 becomes 100; the history is dropped.
    void SetLimit(int Value);

    // Takes AItem: 0 when stored, -1 when it was merged into the newest step or refused (it is
    // freed then). Merging happens only while nothing is undone; a stored step drops the redo
    // steps.
    int Add(TXUndo *AItem);
    void Clear();
    // Raises EListError for an index outside the list.
    void Delete(int Index);
    void Undo();
    void Redo();

private:
    void Notify();
    QList<TXUndo *> m_items;
    int FPos = 0;
    TXSynMemo *FMemo = nullptr;
    bool FIsPerforming = false;
    int FLimit = 100;
};
