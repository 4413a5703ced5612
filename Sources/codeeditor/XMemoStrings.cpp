/*
 * Stores the editor's lines in a string list and keeps two side records next to it: the line
 * properties, which sit in the object slots and are owned through FLinesProp, and the line
 * lengths. Text comes in through Add, Insert, Put, Assign or LoadText, and with a memo attached
 * those paths also adjust the memo's caret, selection or refresh state. Code that calls the
 * TStringList base directly bypasses the side records, so it has to bring them up to date itself.
 * Saving runs the other way, from the lines through Encode to a byte array that is then written
 * out.
 */
#include "XMemoStrings.h"
#include "AtomicFile.h"
#include "Exception.h"
#include "XSynMemo.h"
#include <QFile>
#include <QIODevice>
#include <QScopedValueRollback>

namespace {

// The text's lines: CR, LF and CR LF end a line; a break at the very end adds no empty line.
QStringList SplitLines(const QString &Text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = Text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = Text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        // For "a\r\nb\n" this appends "a" and then "b"; start then equals n, so no third line
        // follows. An empty line between two breaks is kept as an empty string.
        lines.append(Text.mid(start, i - start));
        // Steps over the LF of a CR LF pair, which would otherwise count as a second break and add
        // an empty line.
        if (c == u'\r' && i + 1 < n && Text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(Text.mid(start));
    return lines;
}

QString TrimRightControl(const QString &S)
{
    qsizetype e = S.size();
    // Removes everything up to U+0020, so tabs and control characters go as well as spaces: "ab
    // \t" becomes "ab", and a line of blanks becomes empty.
    while (e > 0 && S.at(e - 1).unicode() <= 32)
        --e;
    return S.left(e);
}

} // namespace

// Keeps how many lines have each length. Lengths 5, 9 and 9 are held as 5:1 and 9:2; removing one
// 9 leaves Max at 9, removing the second erases the entry and Max drops to 5.
void TXLineLengths::Count(int Length, int Delta)
{
    auto it = m_counts.find(Length);
    if (it == m_counts.end()) {
        if (Delta > 0)
            m_counts.emplace(Length, Delta);
        return;
    }
    it->second += Delta;
    // An entry must go once its count reaches zero, because Max reads the last key of the map
    // without looking at its count.
    if (it->second <= 0)
        m_counts.erase(it);
}

void TXLineLengths::Append(int Length)
{
    m_list.append(Length);
    Count(Length, 1);
}

void TXLineLengths::Insert(int Index, int Length)
{
    m_list.insert(std::clamp<qsizetype>(Index, 0, m_list.size()), Length);
    Count(Length, 1);
}

void TXLineLengths::Set(int Index, int Length)
{
    // The old length has to be uncounted before it is overwritten, since afterwards nothing tells
    // which entry to lower. Index must be valid.
    Count(m_list.at(Index), -1);
    m_list[Index] = Length;
    Count(Length, 1);
}

void TXLineLengths::RemoveAt(int Index)
{
    Count(m_list.at(Index), -1);
    m_list.removeAt(Index);
}

void TXLineLengths::Clear()
{
    m_list.clear();
    m_counts.clear();
}

TXMemoStrings::TXMemoStrings(QObject *Owner) : TStringList(Owner)
{
    // A line break is LF in files and in Text.
    SetLineBreak(QStringLiteral("\n"));
}

TXMemoStrings::~TXMemoStrings()
{
    // The properties are created without a QObject parent, so they are deleted here. The slots
    // need no clearing because the list itself is going away.
    ClearLineProps(false);
}

QString TXMemoStrings::ExpandTabs(const QString &S, int TabSize)
{
    if (!S.contains(u'\t'))
        return S;
    QString out;
    out.reserve(S.size() + 8);
    // A tab has a fixed width and does not align to a column: with a TabSize of 4, "ab\tc" gets
    // four spaces, not two.
    const QString spaces(std::max(TabSize, 0), u' ');
    for (QChar c : S)
        if (c == u'\t')
            out += spaces;
        else
            out += c;
    return out;
}

int TXMemoStrings::TabSize() const { return Memo ? Memo->TabSize() : 4; }

QString TXMemoStrings::Get(int Index) const { return TStringList::Get(Index); }

QObject *TXMemoStrings::GetObject(int Index) const
{
    if (Index < 0 || Index >= Count())
        return nullptr;
    // A slot holds either a line property, which wraps the caller's object, or the caller's object
    // itself. Callers see their own object in both cases.
    QObject *slot = TStringList::GetObject(Index);
    if (auto *prop = qobject_cast<TXLineProp *>(slot))
        return prop->FObject;
    return slot;
}

void TXMemoStrings::PutObject(int Index, QObject *AObject)
{
    if (Index < 0 || Index >= Count())
        return;
    // An existing property stays in its slot and only the object inside it changes; overwriting
    // the slot would cut the line off from its breakpoint, bookmark and styling state.
    if (auto *prop = qobject_cast<TXLineProp *>(TStringList::GetObject(Index)))
        prop->FObject = AObject;
    else
        TStringList::PutObject(Index, AObject);
}

void TXMemoStrings::Put(int Index, const QString &S)
{
    if (!Memo) {
        TStringList::Put(Index, S);
        return;
    }
    CheckIndex(Index, Count() - 1);
    Memo->LinesEdited(Index + 1);
    const QString expanded = ExpandTabs(S, TabSize());
    // The length recorded is that of the expanded text, which is what gets stored. If the length
    // list is shorter than the line list, the length is appended instead.
    if (Index < FListLengths.Count())
        FListLengths.Set(Index, int(expanded.size()));
    else
        FListLengths.Append(int(expanded.size()));
    TStringList::Put(Index, expanded);
    if (Index < Memo->TopLine())
        Memo->FbackupTopLine = -1;
}

int TXMemoStrings::Add(const QString &S)
{
    if (!Memo)
        return AddObject(S, nullptr);
    QString text = ExpandTabs(S, TabSize());
    // With LF gone, CR is the only separator left, so "a\r\nb" becomes the lines "a" and "b",
    // while "a\nb" joins into the single line "ab".
    text.remove(u'\n');
    int last = -1;
    qsizetype start = 0;
    BeginUpdate();
    for (qsizetype cr = text.indexOf(u'\r'); cr >= 0; cr = text.indexOf(u'\r', start)) {
        last = AddObject(text.mid(start, cr - start), nullptr);
        start = cr + 1;
    }
    last = AddObject(text.mid(start), nullptr);
    EndUpdate();
    return last;
}

int TXMemoStrings::AddObject(const QString &S, QObject *AObject)
{
    auto *prop = new TXLineProp;
    prop->FObject = AObject;
    // The slot only points to the property; this list owns it, and ClearLineProps deletes it from
    // here.
    FLinesProp.append(prop);
    FListLengths.Append(int(S.size()));
    return TStringList::AddObject(S, prop);
}

void TXMemoStrings::AddStrings(const TStrings *Strings)
{
    if (!Memo || !Strings)
        return;
    Memo->BlockUpdate();
    BeginUpdate();
    // When Strings is itself a TXMemoStrings, GetObject hands out the caller's object and not the
    // wrapping property, so two lists never share a property that one of them would delete.
    for (int i = 0; i < Strings->Count(); ++i)
        TStringList::InsertObject(Count(), Strings->Get(i), Strings->GetObject(i));
    EndUpdate();
    // The lines went in through the base class, past the length list, so the lengths are rebuilt
    // from the stored text.
    FListLengths.Clear();
    for (int i = 0; i < Count(); ++i)
        FListLengths.Append(int(Get(i).size()));
    Memo->EndBlockUpdate();
}

void TXMemoStrings::DoInsert(int Index, const QString &S)
{
    if (!Memo) {
        FListLengths.Insert(Index, int(S.size()));
        TStringList::Insert(Index, S);
        return;
    }
    const QString expanded = ExpandTabs(S, TabSize());
    if (Index < Memo->TopLine())
        Memo->FbackupTopLine = -1;
    Memo->LinesEdited(Index);
    FListLengths.Insert(Index, int(expanded.size()));
    TStringList::Insert(Index, expanded);
}

void TXMemoStrings::Insert(int Index, const QString &S)
{
    CheckIndex(Index, Count());
    BeginUpdate();
    if (Memo)
        Memo->ClearSelection();
    QString rest = S;
    // Inserting "x\r\ny" at 2 puts "x" at 2 and "y" at 3. The remainder is inserted even when
    // empty, so text ending in CR LF adds an empty line after it.
    for (qsizetype at = rest.indexOf(QLatin1StringView("\r\n")); at >= 0; at = rest.indexOf(QLatin1StringView("\r\n"))) {
        DoInsert(Index, rest.left(at));
        rest.remove(0, at + 2);
        ++Index;
    }
    DoInsert(Index, rest);
    if (Memo) {
        Memo->SetCurX(Memo->CurX());
        Memo->SetCurY(Memo->CurY());
    }
    EndUpdate();
}

void TXMemoStrings::Delete(int Index)
{
    if (Index < 0 || Index >= Count())
        return;
    // With a memo the first call is handed to its DeleteLine so that the deletion can be undone.
    // FDeleting, or the memo's own FInternalDelete, sends a nested call to the plain removal
    // below; without that the two would call each other endlessly.
    if (!FDeleting && Memo && !Memo->FInternalDelete) {
        if (Index < Memo->TopLine())
            Memo->FbackupTopLine = -1;
        // The rollback object resets the flag on every way out, including an exception from the
        // memo.
        QScopedValueRollback deleting(FDeleting, true);
        const int curX = Memo->FCurX, curY = Memo->FCurY, n = Count();
        Memo->SetCurY(Index);
        Memo->DeleteLine();
        Memo->FCurX = n == 1 ? 0 : curX;
        Memo->FCurY = Index < curY ? curY - 1 : curY;
        return;
    }
    if (Memo)
        Memo->LinesEdited(Index);
    if (Index < FListLengths.Count())
        FListLengths.RemoveAt(Index);
    TStringList::Delete(Index);
}

void TXMemoStrings::Clear()
{
    if (Memo) {
        Memo->BlockUpdate();
        Memo->FSelStartX = Memo->FSelStartY = Memo->FSelEndX = Memo->FSelEndY = 0;
        Memo->FCurY = 0;
        Memo->FCurX = 0;
        Memo->EndBlockUpdate();
        Memo->InvalidateAllLineStyles();
    }
    // Properties are deleted and the slots set to null while the lines still exist, so the base
    // Clear meets no pointer to a deleted object.
    ClearLineProps(true);
    FListLengths.Clear();
    TStringList::Clear();
}

void TXMemoStrings::ClearStrings()
{
    // Here the lines go first, so no slot is left that could point to a deleted property and
    // ClearLineProps need not null them.
    TStringList::Clear();
    FListLengths.Clear();
    ClearLineProps(false);
}

void TXMemoStrings::Assign(const TPersistent *Source)
{
    auto *source = qobject_cast<const TStrings *>(Source);
    if (!source || source == this) {
        TStringList::Assign(Source);
        return;
    }
    if (!Memo) {
        BeginUpdate();
        TStringList::Assign(Source);
        for (int i = 0; i < source->Count(); ++i)
            TStringList::InsertObject(Count(), source->Get(i), source->GetObject(i));
        FListLengths.Clear();
        for (int i = 0; i < Count(); ++i)
            FListLengths.Append(int(Get(i).size()));
        EndUpdate();
        return;
    }
    Memo->Clear();
    Memo->FbackupTopLine = -1;
    Memo->SetLines(const_cast<TStrings *>(source));
    FListLengths.Clear();
    for (int i = 0; i < source->Count(); ++i)
        FListLengths.Append(int(source->Get(i).size()));
    Memo->UpdateMaxLength();
}

int TXMemoStrings::RealCount() const
{
    const QString text = Text();
    return text.isEmpty() || text == QLatin1StringView("\r\n") ? 0 : Count();
}

// --- line properties

TXLineProp *TXMemoStrings::GetLineProp(int Index) const
{
    if (Index < 0 || Index >= Count())
        return nullptr;
    // Gives nullptr both for an index out of range and for a line that has no property yet.
    return qobject_cast<TXLineProp *>(TStringList::GetObject(Index));
}

// Call this only for a line without a property. The slot is read raw, so a property already there
// would be wrapped as if it were the caller's object.
TXLineProp *TXMemoStrings::CreateLineProp(int Index)
{
    // Read first: a line that does not exist raises before anything is made.
    QObject *lineObject = TStringList::GetObject(Index);
    auto *prop = new TXLineProp;
    prop->FObject = lineObject;
    TStringList::PutObject(Index, prop);
    FLinesProp.append(prop);
    return prop;
}

void TXMemoStrings::SetLineObject(int Index, QObject *AObject)
{
    if (Index < 0 || Index >= Count())
        return;
    // Replaces the slot itself, unlike PutObject. A property that was there is no longer found for
    // the line but stays in FLinesProp until the properties are cleared.
    TStringList::PutObject(Index, AObject);
}

void TXMemoStrings::AddLineProp(TXLineProp *Prop) { FLinesProp.append(Prop); }

void TXMemoStrings::ClearLineProps(bool NilObjects)
{
    // With NilObjects false the slots keep their now dangling pointers, so the caller must already
    // have emptied the list or be about to destroy it.
    qDeleteAll(FLinesProp);
    FLinesProp.clear();
    if (NilObjects)
        for (int i = 0; i < Count(); ++i)
            TStringList::PutObject(i, nullptr);
}

// --- files

void TXMemoStrings::LoadText(const QByteArray &Data, bool FromFile)
{
    // The encoding: a byte-order mark says UTF-8 or UTF-16; UTF-8 otherwise.
    m_encoding = QStringConverter::Utf8;
    m_writeBOM = false;
    if (std::optional<QStringConverter::Encoding> e = QStringConverter::encodingForData(Data);
        e && Data.size() >= 2
        && (Data.startsWith("\xEF\xBB\xBF") || Data.startsWith("\xFF\xFE") || Data.startsWith("\xFE\xFF"))) {
        m_encoding = *e;
        m_writeBOM = true;
    }
    // The decoder drops a leading byte-order mark, so it does not end up in the first line, and
    // turns invalid input into null characters instead of failing.
    QStringDecoder decoder(m_encoding, QStringConverter::Flag::ConvertInvalidToNull);
    const QStringList lines = SplitLines(decoder.decode(Data));

    if (!Memo) {
        BeginUpdate();
        Clear();
        for (const QString &l : lines)
            Add(l);
        EndUpdate();
        return;
    }
    TXSynMemo *memo = Memo;
    memo->BlockUpdate();
    // The memo's refresh flag and change handler come back on every path.
    struct TRestore
    {
        TXSynMemo *M;
        ~TRestore()
        {
            // Runs when restore goes out of scope, after the caret and FMaxLength have been set;
            // ending the update block comes last, once the flag and the handler are back.
            M->FLetRefresh = true;
            M->SetLinesHandler(true);
            M->EndBlockUpdate();
        }
    } restore{memo};
    memo->ClearSelection();
    memo->ClearUndoRedo();
    memo->SetCurX(0);
    memo->SetCurY(0);
    memo->FLetRefresh = false;
    memo->SetLinesHandler(false);

    BeginUpdate();
    Clear();
    int longest = 0;
    for (const QString &l : lines) {
        Add(l);
        // The lines hold no CR or LF after SplitLines, so each Add appends exactly one entry and
        // Last is its length with tabs expanded.
        longest = std::max(longest, FListLengths.IsEmpty() ? 0 : FListLengths.Last());
    }
    EndUpdate();
    memo->FbackupTopLine = -1;
    memo->SetCurX(0);
    memo->SetCurY(0);
    memo->FMaxLength = longest;
    if (FromFile) {
        memo->FSetMaxLength = false;
        memo->FSetMaxLength = true;
    }
}

void TXMemoStrings::LoadFromFile(const QString &FileName)
{
    QFile file(FileName);
    // Raised before LoadText is reached, so a file that cannot be opened leaves the present text
    // as it is.
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, file.errorString()));
    LoadText(file.readAll(), true);
    if (Memo)
        Memo->UpdateScrollBars();
}

void TXMemoStrings::LoadFromStream(QIODevice *Stream)
{
    if (Stream)
        LoadText(Stream->readAll(), false);
}

QByteArray TXMemoStrings::Encode(const QStringList &Lines) const
{
    QStringEncoder encoder(m_encoding, m_writeBOM ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    QString text;
    for (const QString &l : Lines) {
        text += l;
        // The last line gets an LF too: "a" and "b" give "a\nb\n", which SplitLines reads back as
        // the same two lines.
        text += u'\n';
    }
    return encoder.encode(text);
}

void TXMemoStrings::SaveToFile(const QString &FileName) const
{
    // The trimmed lines stay in the list.
    auto *self = const_cast<TXMemoStrings *>(this);
    self->BeginUpdate();
    for (int i = 0; i < Count(); ++i) {
        const QString trimmed = TrimRightControl(Get(i));
        // Put reports an edit to the memo, so lines that trimming leaves unchanged are skipped.
        if (trimmed != Get(i))
            self->Put(i, trimmed);
    }
    self->EndUpdate();
    SaveToFile(FileName, m_encoding);
    if (Memo)
        Memo->UpdateMemo();
}

void TXMemoStrings::SaveToFile(const QString &FileName, QStringConverter::Encoding Encoding) const
{
    QStringList lines;
    for (int i = 0; i < Count(); ++i)
        lines.append(TrimRightControl(Get(i)));
    auto *self = const_cast<TXMemoStrings *>(this);
    const QStringConverter::Encoding kept = m_encoding;
    // Encode reads the encoding from the member, so it is swapped for this one call and then put
    // back. The byte-order mark setting is not swapped and stays as the last load left it.
    self->m_encoding = Encoding;
    const QByteArray data = Encode(lines);
    self->m_encoding = kept;
    try {
        SaveFileAtomically(FileName, data);
    } catch (const Exception &e) {
        // Callers can catch one type for a failed save; the original message is passed on.
        throw EFCreateError(e.Message());
    }
}

void TXMemoStrings::SaveToStream(QIODevice *Stream) const
{
    if (!Stream)
        return;
    QStringList lines;
    for (int i = 0; i < Count(); ++i)
        lines.append(Get(i));
    Stream->write(Encode(lines));
    if (Memo)
        Memo->UpdateMemo();
}
