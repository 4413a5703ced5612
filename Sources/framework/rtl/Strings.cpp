/*
 * Implements string lists in two layers. TStrings builds pairs, text forms, file access and
 * assignment on the storage calls of its descendant; TStringList supplies these over one array of
 * string-and-object items and adds sorting, duplicate rules and change notices. Reading a text
 * form clears the list and calls Add for each piece, so a sorted list places and filters what
 * comes in. Changes to the items run between Changing and Changed, which stay silent while the
 * update count is above 0, so each BeginUpdate needs its EndUpdate.
 */
#include "Strings.h"
#include "AtomicFile.h"
#include "Exception.h"
#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <numeric>

// ---------------------------------------------------------------------------------------------
// TStrings

void TStrings::Error(const QString &Message) const
{
    throw EListError(Message);
}

void TStrings::CheckIndex(int Index, int Max) const
{
    // Max is the highest index allowed: Count() - 1 to reach an item, Count() to insert at the end
    // as well. For an empty list the first is -1, so every index fails.
    if (Index < 0 || Index > Max)
        Error(QStringLiteral("List index out of bounds (%1)").arg(Index));
}

void TStrings::Put(int Index, const QString &S)
{
    // The object is read before Delete removes its place, then goes back in with the new string.
    QObject *obj = GetObject(Index);
    BeginUpdate();
    Delete(Index);
    InsertObject(Index, S, obj);
    EndUpdate();
}

QObject *TStrings::GetObject(int Index) const
{
    // Storage without objects can leave this as it is; callers such as AddStrings then pass on
    // nullptr.
    Q_UNUSED(Index)
    return nullptr;
}

void TStrings::PutObject(int Index, QObject *AObject)
{
    Q_UNUSED(Index)
    Q_UNUSED(AObject)
}

void TStrings::InsertObject(int Index, const QString &S, QObject *AObject)
{
    Insert(Index, S);
    PutObject(Index, AObject);
}

void TStrings::Exchange(int Index1, int Index2)
{
    BeginUpdate();
    // Put keeps the object at its index, so strings and objects are swapped in separate steps. The
    // first pair is saved because it is overwritten before it is needed.
    const QString s = Get(Index1);
    QObject *o = GetObject(Index1);
    Put(Index1, Get(Index2));
    PutObject(Index1, GetObject(Index2));
    Put(Index2, s);
    PutObject(Index2, o);
    EndUpdate();
}

void TStrings::Move(int CurIndex, int NewIndex)
{
    if (CurIndex == NewIndex)
        return;
    BeginUpdate();
    const QString s = Get(CurIndex);
    QObject *o = GetObject(CurIndex);
    Delete(CurIndex);
    // NewIndex counts in the list after the removal: moving 0 to 2 in a, b, c leaves b, c, and
    // inserting at 2 gives b, c, a.
    InsertObject(NewIndex, s, o);
    EndUpdate();
}

int TStrings::Add(const QString &S)
{
    const int index = Count();
    Insert(index, S);
    return index;
}

int TStrings::AddObject(const QString &S, QObject *AObject)
{
    // The object goes to the index Add reports, which need not be the end of the list.
    const int index = Add(S);
    PutObject(index, AObject);
    return index;
}

int TStrings::AddPair(const QString &Name, const QString &Value)
{
    return Add(Name + m_nameValueSeparator + Value);
}

void TStrings::AddStrings(const TStrings *Strings)
{
    if (!Strings)
        return;
    BeginUpdate();
    for (int i = 0; i < Strings->Count(); ++i)
        AddObject(Strings->Get(i), Strings->GetObject(i));
    EndUpdate();
}

void TStrings::AddStrings(const QStringList &Strings)
{
    BeginUpdate();
    for (const QString &s : Strings)
        Add(s);
    EndUpdate();
}

int TStrings::CompareStrings(const QString &S1, const QString &S2) const
{
    return S1.compare(S2, Qt::CaseInsensitive);
}

int TStrings::IndexOf(const QString &S) const
{
    for (int i = 0; i < Count(); ++i)
        if (CompareStrings(Get(i), S) == 0)
            return i;
    return -1;
}

int TStrings::IndexOfName(const QString &Name) const
{
    for (int i = 0; i < Count(); ++i) {
        const QString s = Get(i);
        // The name ends at the first separator, so "a=b=c" has the name "a". A string without a
        // separator never matches, not even an empty Name.
        const qsizetype sep = s.indexOf(m_nameValueSeparator);
        if (sep >= 0 && CompareStrings(s.left(sep), Name) == 0)
            return i;
    }
    return -1;
}

int TStrings::IndexOfObject(const QObject *AObject) const
{
    // Searching for nullptr finds the first string that has no object.
    for (int i = 0; i < Count(); ++i)
        if (GetObject(i) == AObject)
            return i;
    return -1;
}

QString TStrings::Names(int Index) const
{
    const QString s = Get(Index);
    const qsizetype sep = s.indexOf(m_nameValueSeparator);
    return sep >= 0 ? s.left(sep) : QString();
}

QString TStrings::ValueFromIndex(int Index) const
{
    const QString s = Get(Index);
    const qsizetype sep = s.indexOf(m_nameValueSeparator);
    // "a=b=c" gives "b=c". An empty result does not tell "a=" from a string with no separator.
    return sep >= 0 ? s.mid(sep + 1) : QString();
}

void TStrings::SetValueFromIndex(int Index, const QString &Value)
{
    // An empty value removes the whole string, so the indexes after it drop by one.
    if (Value.isEmpty()) {
        Delete(Index);
        return;
    }
    Put(Index, Names(Index) + m_nameValueSeparator + Value);
}

QString TStrings::Values(const QString &Name) const
{
    const int i = IndexOfName(Name);
    return i >= 0 ? ValueFromIndex(i) : QString();
}

void TStrings::SetValues(const QString &Name, const QString &Value)
{
    // When several pairs share a name, the first one is changed or deleted.
    const int i = IndexOfName(Name);
    if (Value.isEmpty()) {
        if (i >= 0)
            Delete(i);
        return;
    }
    // Replacing writes Name as given: where case is ignored, setting "KEY" to 2 turns "key=1" into
    // "KEY=2".
    if (i < 0)
        Add(Name + m_nameValueSeparator + Value);
    else
        Put(i, Name + m_nameValueSeparator + Value);
}

QString TStrings::Text() const
{
    QString result;
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        result += Get(i);
        // The strings a and b give "a\nb\n", or "a\nb" without the trailing break. In the second
        // form a single empty string reads the same as an empty list.
        if (i + 1 < n || m_trailingLineBreak)
            result += m_lineBreak;
    }
    return result;
}

void TStrings::SetText(const QString &Value)
{
    BeginUpdate();
    Clear();
    qsizetype start = 0;
    const qsizetype n = Value.size();
    // CR, LF and CR LF are split in any case, so only another break needs its own comparison. An
    // empty one must be left out: it would match everywhere and keep the CR and LF cases from
    // being reached.
    const bool customBreak = !m_lineBreak.isEmpty() && m_lineBreak != QLatin1String("\n")
        && m_lineBreak != QLatin1String("\r\n") && m_lineBreak != QLatin1String("\r");
    for (qsizetype i = 0; i < n;) {
        const QChar c = Value.at(i);
        qsizetype breakLength = 0;
        if (customBreak && Value.mid(i, m_lineBreak.size()) == m_lineBreak)
            breakLength = m_lineBreak.size();
        else if (c == u'\r')
            breakLength = (i + 1 < n && Value.at(i + 1) == u'\n') ? 2 : 1;
        else if (c == u'\n')
            breakLength = 1;
        if (breakLength == 0) {
            ++i;
            continue;
        }
        // In "a\r\nb" the break at 1 has length 2, so "a" is added and the next string starts at
        // 3.
        Add(Value.mid(start, i - start));
        i += breakLength;
        start = i;
    }
    // A final break leaves start equal to n, so nothing is added here: "a\n\n" gives "a" and one
    // empty string, not two.
    if (start < n)
        Add(Value.mid(start));
    EndUpdate();
}

QString TStrings::DelimitedText() const
{
    const int n = Count();
    // Without this, a list of one empty string would be written like an empty list.
    if (n == 1 && Get(0).isEmpty())
        return QString(2, m_quoteChar);
    QString result;
    for (int i = 0; i < n; ++i) {
        QString s = Get(i);
        bool quote = false;
        for (QChar c : s) {
            if (c == m_quoteChar || c == m_delimiter || c == QChar(0)
                || (!m_strictDelimiter && c.unicode() <= ' ')) {
                quote = true;
                break;
            }
        }
        if (quote) {
            // Quotes are doubled before the outer pair is added, so that pair stays single: a"b
            // becomes "a""b".
            s.replace(m_quoteChar, QString(2, m_quoteChar));
            s = m_quoteChar + s + m_quoteChar;
        }
        if (i > 0)
            result += m_delimiter;
        result += s;
    }
    return result;
}

void TStrings::SetDelimitedText(const QString &Value)
{
    // NUL is not a blank, because it has to stop the reading loop below instead of being skipped.
    auto blank = [](QChar c) { return c.unicode() >= 1 && c.unicode() <= ' '; };
    BeginUpdate();
    Clear();
    const qsizetype n = Value.size();
    qsizetype p = 0;
    if (!m_strictDelimiter)
        while (p < n && blank(Value.at(p)))
            ++p;
    while (p < n) {
        // A NUL ends the text as it ends a C string (no field would ever move past it).
        if (Value.at(p).unicode() == 0)
            break;
        QString s;
        // A quote opens a quoted field only as its first character; in a"b it is an ordinary
        // character.
        if (Value.at(p) == m_quoteChar) {
            // A quoted field runs to its closing quote; a doubled quote stands for one.
            ++p;
            // Without a closing quote the field takes everything up to the end of the text.
            while (p < n) {
                if (Value.at(p) == m_quoteChar) {
                    if (p + 1 < n && Value.at(p + 1) == m_quoteChar) {
                        s += m_quoteChar;
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                s += Value.at(p++);
            }
        } else {
            // Without strict mode a blank ends the field too, so "a b,c" gives a, b and c; strict
            // mode gives "a b" and "c".
            const qsizetype start = p;
            while (p < n && Value.at(p) != m_delimiter
                   && (m_strictDelimiter ? Value.at(p) != QChar(0) : Value.at(p).unicode() > ' '))
                ++p;
            s = Value.mid(start, p - start);
        }
        Add(s);
        if (!m_strictDelimiter)
            while (p < n && blank(Value.at(p)))
                ++p;
        if (p < n && Value.at(p) == m_delimiter) {
            if (p + 1 == n)
                Add(QString()); // a delimiter at the very end ends an empty last field
            // Strict mode keeps blanks after a delimiter in the next field: "a, b" gives "a" and "
            // b", otherwise "a" and "b".
            do
                ++p;
            while (!m_strictDelimiter && p < n && blank(Value.at(p)));
        }
    }
    EndUpdate();
}

QString TStrings::CommaText() const
{
    // The list's own settings are switched during the call, so although it is const, it must not
    // overlap with other use of the list.
    auto *self = const_cast<TStrings *>(this);
    const QChar delimiter = m_delimiter, quote = m_quoteChar;
    const bool strict = m_strictDelimiter;
    self->m_delimiter = u',';
    self->m_quoteChar = u'"';
    self->m_strictDelimiter = false;
    const QString result = DelimitedText();
    self->m_delimiter = delimiter;
    self->m_quoteChar = quote;
    self->m_strictDelimiter = strict;
    return result;
}

void TStrings::SetCommaText(const QString &Value)
{
    const QChar delimiter = m_delimiter, quote = m_quoteChar;
    const bool strict = m_strictDelimiter;
    m_delimiter = u',';
    m_quoteChar = u'"';
    m_strictDelimiter = false;
    // Add can raise, for example on a duplicate under dupError, and the caller's delimiter, quote
    // and strict settings must come back then too.
    try {
        SetDelimitedText(Value);
    } catch (...) {
        m_delimiter = delimiter, m_quoteChar = quote, m_strictDelimiter = strict;
        throw;
    }
    m_delimiter = delimiter, m_quoteChar = quote, m_strictDelimiter = strict;
}

void TStrings::LoadFromFile(const QString &FileName)
{
    QFile file(FileName);
    // The file is opened before the list is touched, so a failed open keeps the old strings.
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, file.errorString()));
    const QByteArray data = file.readAll();
    // The byte order mark picks the encoding, and without one the data is read as UTF-8. Invalid
    // sequences become NUL characters.
    QStringDecoder decoder(QStringDecoder::encodingForData(data).value_or(QStringConverter::Utf8),
                           QStringConverter::Flag::ConvertInvalidToNull);
    SetText(decoder.decode(data));
}

void TStrings::SaveToFile(const QString &FileName) const
{
    // Written through a temporary file, so a failed save leaves the previous file whole.
    SaveFileAtomically(FileName, Text().toUtf8());
}

QStringList TStrings::ToStringList() const
{
    QStringList result;
    result.reserve(Count());
    for (int i = 0; i < Count(); ++i)
        result.append(Get(i));
    return result;
}

void TStrings::SetStringList(const QStringList &Strings)
{
    // The bracket joins the clearing and all the additions into one change notice.
    BeginUpdate();
    Clear();
    AddStrings(Strings);
    EndUpdate();
}

void TStrings::BeginUpdate()
{
    // Told while the count is still 0, so the change notices of the bracket fire.
    if (m_updateCount == 0)
        SetUpdateState(true);
    ++m_updateCount;
}

void TStrings::EndUpdate()
{
    // An EndUpdate without its BeginUpdate is ignored, so the count cannot become negative.
    if (m_updateCount == 0)
        return;
    // The count is lowered first, so SetUpdateState(false) runs at 0 and the closing notice gets
    // through.
    if (--m_updateCount == 0)
        SetUpdateState(false);
}

void TStrings::Assign(const TPersistent *Source)
{
    // The cast also gives nullptr for a null Source, so the base class handles that case as well.
    auto *source = qobject_cast<const TStrings *>(Source);
    if (!source) {
        TPersistent::Assign(Source);
        return;
    }
    // Clearing first would empty the very list that is to be copied.
    if (source == this)
        return;
    BeginUpdate();
    try {
        Clear();
        // Sorting, duplicate rule and ownership of a TStringList are not copied, so a sorted
        // target puts the strings in its own order.
        m_delimiter = source->m_delimiter;
        m_quoteChar = source->m_quoteChar;
        m_nameValueSeparator = source->m_nameValueSeparator;
        m_strictDelimiter = source->m_strictDelimiter;
        m_lineBreak = source->m_lineBreak;
        m_trailingLineBreak = source->m_trailingLineBreak;
        AddStrings(source);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

bool TStrings::Equals(const TStrings *Other) const
{
    if (!Other || Other->Count() != Count())
        return false;
    for (int i = 0; i < Count(); ++i)
        if (Get(i) != Other->Get(i))
            return false;
    return true;
}

// ---------------------------------------------------------------------------------------------
// TStringList

TStringList::~TStringList()
{
    // The handlers are dropped first, so nothing that runs while owned objects are freed can call
    // them.
    OnChange = nullptr;
    OnChanging = nullptr;
    if (m_ownsObjects)
        for (const TItem &item : m_items)
            delete item.Object;
}

QString TStringList::Get(int Index) const
{
    CheckIndex(Index, Count() - 1);
    return m_items.at(Index).String;
}

void TStringList::Put(int Index, const QString &S)
{
    CheckNotSorted();
    CheckIndex(Index, Count() - 1);
    Changing();
    // Replaces the string in place, so the object stays without the delete and insert of the base
    // class.
    m_items[Index].String = S;
    Changed();
}

QObject *TStringList::GetObject(int Index) const
{
    CheckIndex(Index, Count() - 1);
    return m_items.at(Index).Object;
}

void TStringList::PutObject(int Index, QObject *AObject)
{
    // Allowed on a sorted list, since the order depends on the strings alone.
    CheckIndex(Index, Count() - 1);
    Changing();
    m_items[Index].Object = AObject;
    Changed();
}

void TStringList::Insert(int Index, const QString &S)
{
    InsertObject(Index, S, nullptr);
}

void TStringList::InsertObject(int Index, const QString &S, QObject *AObject)
{
    CheckNotSorted();
    CheckIndex(Index, Count());
    InsertItem(Index, S, AObject);
}

// Checks neither index nor sorting. InsertObject does so beforehand, while AddObject passes the
// place found by Find and can thus add to a sorted list.
void TStringList::InsertItem(int Index, const QString &S, QObject *AObject)
{
    Changing();
    m_items.insert(Index, TItem{S, AObject});
    Changed();
}

void TStringList::Delete(int Index)
{
    CheckIndex(Index, Count() - 1);
    Changing();
    QObject *obj = m_items.at(Index).Object;
    // The item leaves the list before its object is deleted, so code run by the destructor does
    // not find a dead pointer here.
    m_items.removeAt(Index);
    if (m_ownsObjects)
        delete obj;
    Changed();
}

void TStringList::Clear()
{
    // Clearing an empty list sends no notice.
    if (m_items.isEmpty())
        return;
    Changing();
    // The items are moved out first, so the list is already empty while the objects are freed.
    const QList<TItem> old = std::exchange(m_items, {});
    if (m_ownsObjects)
        for (const TItem &item : old)
            delete item.Object;
    Changed();
}

void TStringList::Exchange(int Index1, int Index2)
{
    CheckNotSorted();
    CheckIndex(Index1, Count() - 1);
    CheckIndex(Index2, Count() - 1);
    Changing();
    m_items.swapItemsAt(Index1, Index2);
    Changed();
}

void TStringList::Move(int CurIndex, int NewIndex)
{
    CheckNotSorted();
    CheckIndex(CurIndex, Count() - 1);
    CheckIndex(NewIndex, Count() - 1);
    if (CurIndex == NewIndex)
        return;
    Changing();
    m_items.move(CurIndex, NewIndex);
    Changed();
}

int TStringList::Add(const QString &S)
{
    return AddObject(S, nullptr);
}

int TStringList::AddObject(const QString &S, QObject *AObject)
{
    int index = Count();
    if (m_sorted) {
        // Find sets index even when it returns false, and that is where the new string goes.
        if (Find(S, index)) {
            switch (m_duplicates) {
            case TDuplicates::dupIgnore:
                // The list is unchanged, and the object passed in is not stored.
                return index;
            case TDuplicates::dupError:
                Error(QStringLiteral("String list does not allow duplicates"));
                break;
            case TDuplicates::dupAccept:
                // After the equal strings already there, so equal strings keep their order.
                while (index < Count() && CompareStrings(m_items.at(index).String, S) == 0)
                    ++index;
                break;
            }
        }
    }
    InsertItem(index, S, AObject);
    return index;
}

int TStringList::IndexOf(const QString &S) const
{
    if (!m_sorted)
        return TStrings::IndexOf(S);
    int index = 0;
    return Find(S, index) ? index : -1;
}

// The list must be in CompareStrings order. For b in a, b, b, c: mid 1 matches and high becomes 0,
// mid 0 is smaller and low becomes 1, so Index is 1. For the absent bb, low moves to 2 and then 3,
// and Index is 3.
bool TStringList::Find(const QString &S, int &Index) const
{
    int low = 0, high = Count() - 1;
    bool found = false;
    while (low <= high) {
        const int mid = (low + high) / 2;
        const int c = CompareStrings(m_items.at(mid).String, S);
        if (c < 0)
            low = mid + 1;
        else {
            high = mid - 1;
            if (c == 0)
                found = true; // keep looking left for the first equal string
        }
    }
    Index = low;
    return found;
}

void TStringList::SetSorted(bool Value)
{
    if (Value == m_sorted)
        return;
    // Sorting comes before the flag is set, because CustomSort does nothing on a list marked as
    // sorted. Switching the flag off keeps the current order.
    if (Value)
        Sort();
    m_sorted = Value;
}

void TStringList::SetCaseSensitive(bool Value)
{
    if (Value == m_caseSensitive)
        return;
    m_caseSensitive = Value;
    if (m_sorted) {
        // Find relies on the order matching the comparison, so the list is sorted again under the
        // new rule; the flag is lowered because CustomSort would otherwise return at once.
        m_sorted = false;
        Sort();
        m_sorted = true;
    }
}

int TStringList::CompareStrings(const QString &S1, const QString &S2) const
{
    return S1.compare(S2, m_caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

void TStringList::Sort()
{
    CustomSort([](const TStringList *List, int a, int b) {
        return List->CompareStrings(List->m_items.at(a).String, List->m_items.at(b).String);
    });
}

void TStringList::CustomSort(const TStringListSortCompare &Compare)
{
    // A sorted list is left alone, so a custom order cannot upset the one Find needs.
    if (m_sorted || Count() < 2)
        return;
    // Sort a permutation, so that Compare sees the list unchanged while sorting.
    QList<int> order(Count());
    std::iota(order.begin(), order.end(), 0);
    // For c, a, b this gives the permutation 1, 2, 0. The items are untouched until it is
    // complete, so an exception from Compare leaves the list as it was.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return Compare(this, a, b) < 0; });
    Changing();
    QList<TItem> sorted;
    sorted.reserve(m_items.size());
    for (int i : order)
        sorted.append(m_items.at(i));
    m_items = std::move(sorted);
    Changed();
}

void TStringList::CheckNotSorted() const
{
    if (m_sorted)
        Error(QStringLiteral("Operation not allowed on sorted list"));
}

void TStringList::SetUpdateState(bool Updating)
{
    if (Updating)
        Changing();
    else
        Changed();
}

void TStringList::Changing()
{
    // Adding three strings inside a bracket tells OnChanging once and OnChange once; an empty
    // bracket tells both as well.
    if (UpdateCount() == 0 && OnChanging)
        OnChanging(this);
}

void TStringList::Changed()
{
    if (UpdateCount() == 0 && OnChange)
        OnChange(this);
}
