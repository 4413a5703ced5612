#pragma once
// TXMemoStrings: the line store of the code editor (TXSynMemo::Lines). A string list in which
// every line may carry a line property (TXLineProp: breakpoint, bookmark, cached styling state)
// while the caller's own object for the line stays reachable through Objects[]; a parallel list
// of line lengths feeds the longest-line width; tabs become TabSize spaces when text enters.
//
// With a memo attached (the memo's own list), structural changes keep the memo's caret,
// selection, undo list and repainting consistent: Delete goes through the memo's undoable
// DeleteLine, Insert clears the selection and re-validates the caret, Clear resets the caret and
// the selection, loading clears the undo list. Without a memo (a list a dialog makes and hands
// to the memo's Lines, which copies it) it behaves as a plain string list, except that
// AddStrings adds nothing.
//
// Files: UTF-8 unless a byte-order mark says UTF-8 or UTF-16 (little or big endian); CR, LF and
// CR LF end a line; the detected encoding is kept for saving, which writes LF line ends through a
// temporary file renamed over the old one. File errors raise EFOpenError / EFCreateError.
// UI thread only.
#include "Strings.h"
#include "XStyle.h"
#include <QList>
#include <QStringConverter>
#include <map>

class QIODevice;
class TXSynMemo;

using TXIntList = QList<int>;

// The line lengths of a line store, one entry per line, with their greatest value kept at hand
// (a count per length), so that the memo's longest line costs nothing per keystroke.
class TXLineLengths
{
public:
    int Count() const { return int(m_list.size()); }
    bool IsEmpty() const { return m_list.isEmpty(); }
    int At(int Index) const { return m_list.at(Index); }
    int Last() const { return m_list.last(); }
    const TXIntList &List() const { return m_list; }
    // The greatest length; 0 when empty.
    int Max() const { return m_counts.empty() ? 0 : m_counts.rbegin()->first; }
    void Append(int Length);
    void Insert(int Index, int Length);
    void Set(int Index, int Length);
    void RemoveAt(int Index);
    void Clear();

private:
    void Count(int Length, int Delta);
    TXIntList m_list;
    std::map<int, int> m_counts;
};

enum class TLineModifiedState { lmUnmodified, lmModified, lmSaved };

// The editor's state of one line. Lives in the line's object slot; the list owns it.
class TXLineProp : public QObject
{
    Q_OBJECT
public:
    TXLineProp() = default;

    bool Expanded() const { return FExpanded; }
    void SetExpanded(bool Value) { FExpanded = Value; }
    int LastChildOfParents() const { return FLastChildOfParents; }
    // Values below 0 are ignored.
    void SetLastChildOfParents(int Value)
    {
        if (Value >= 0)
            FLastChildOfParents = Value;
    }
    bool LastChild() const { return FLastChildOfParents > 0; }
    bool HasParent() const { return FHasParent; }
    void SetHasParent(bool Value) { FHasParent = Value; }
    bool HasChildren() const { return FHasChildren; }
    void SetHasChildren(bool Value) { FHasChildren = Value; }

    // The caller's object for the line (Objects[i]); not owned.
    QObject *FObject = nullptr;
    // Error marks (start columns and lengths); kept for callers, filled by no editor operation.
    TXIntList FErrStart;
    TXIntList FErrLen;
    bool BreakPoint = false;
    bool Executable = false;
    TLineModifiedState Modified = TLineModifiedState::lmUnmodified;
    int ImageIndex = -1;
    bool Bookmark = false;
    int BookmarkIndex = 0;
    // The styling state at the start of the line, valid while CachedStyle is set.
    TXStyle Style;
    bool CachedStyle = false;
    bool Wrapped = false;

private:
    bool FExpanded = true;
    int FLastChildOfParents = 0;
    bool FHasParent = false;
    bool FHasChildren = false;
};

class TXMemoStrings : public TStringList
{
    Q_OBJECT
public:
    explicit TXMemoStrings(QObject *Owner = nullptr);
    ~TXMemoStrings() override;

    // The memo that owns the list (set by the memo); nullptr for a free-standing list.
    TXSynMemo *Memo = nullptr;

    QString Get(int Index) const override;
    QObject *GetObject(int Index) const override;
    void PutObject(int Index, QObject *AObject) override;
    void Put(int Index, const QString &S) override;
    // With a memo: tabs expanded, LF removed, the text cut into lines at every CR; answers the
    // index of the last line added.
    int Add(const QString &S) override;
    int DoAdd(const QString &S) { return Add(S); }
    // Appends S with a new line property holding AObject (no tab expansion here).
    int AddObject(const QString &S, QObject *AObject) override;
    // With a memo: appends every line of Strings with its object (no line properties) and
    // rebuilds the length list; without one: adds nothing.
    void AddStrings(const TStrings *Strings) override;
    using TStrings::AddStrings;
    // Inserts at Index, cut at every CR LF (lone CR and LF stay in the line).
    void Insert(int Index, const QString &S) override;
    void DoInsert(int Index, const QString &S);
    void Delete(int Index) override;
    void Clear() override;
    void ClearStrings();
    void Assign(const TPersistent *Source) override;

    void LoadFromFile(const QString &FileName) override;
    void LoadFromStream(QIODevice *Stream);
    // Trims the trailing blanks of every line (the list keeps the trimmed lines), then writes.
    void SaveToFile(const QString &FileName) const override;
    void SaveToFile(const QString &FileName, QStringConverter::Encoding Encoding) const;
    // Writes without trimming.
    void SaveToStream(QIODevice *Stream) const;
    // The encoding files are saved in: the one a loaded file had, UTF-8 otherwise.
    QStringConverter::Encoding Encoding() const { return m_encoding; }
    bool WriteBOM() const { return m_writeBOM; }

    // 0 for an empty text or one that is exactly CR LF; Count otherwise.
    int RealCount() const;

    // Line properties.
    TXLineProp *GetLineProp(int Index) const;
    TXLineProp *CreateLineProp(int Index);
    void SetLineObject(int Index, QObject *AObject);
    void AddLineProp(TXLineProp *Prop);
    void ClearLineProps(bool NilObjects);
    const QList<TXLineProp *> &LinesProp() const { return FLinesProp; }
    // Line lengths in UTF-16 units as stored, one entry per line.
    const TXLineLengths &ListLengths() const { return FListLengths; }
    TXLineLengths &ListLengths() { return FListLengths; }

    // Every tab of S replaced by TabSize spaces (none for a TabSize of 0 or less).
    static QString ExpandTabs(const QString &S, int TabSize);

private:
    int TabSize() const;
    void LoadText(const QByteArray &Data, bool FromFile);
    QByteArray Encode(const QStringList &Lines) const;

    bool FDeleting = false;
    QList<TXLineProp *> FLinesProp;
    TXLineLengths FListLengths;
    QStringConverter::Encoding m_encoding = QStringConverter::Utf8;
    bool m_writeBOM = false;
};
