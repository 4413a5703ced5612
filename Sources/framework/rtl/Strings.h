#pragma once
// TStrings: a list of strings, each with an optional object, with the text forms the system uses:
// Text (one string per line), CommaText and DelimitedText (quoted fields), and name=value pairs
// (Names, Values, ValueFromIndex). TStrings leaves the storage to its descendants (a memo's lines,
// a list box's items); TStringList is the plain list, optionally sorted, with duplicate rules.
//
// A TStrings published as a property is an owned sub-object (written as "( 'line' 'line' )");
// setting it copies the given list's strings into the owned one (Assign).
//
// Not thread-safe: a list belongs to the thread that uses it.
#include "Persistent.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

enum class TDuplicates { dupIgnore, dupAccept, dupError };

class TStrings : public TPersistent
{
    Q_OBJECT
public:
    explicit TStrings(QObject *Owner = nullptr) : TPersistent(Owner) {}

    // Storage, supplied by descendants.
    virtual int Count() const = 0;
    virtual QString Get(int Index) const = 0;
    virtual void Put(int Index, const QString &S);
    virtual QObject *GetObject(int Index) const;
    virtual void PutObject(int Index, QObject *AObject);
    virtual void Insert(int Index, const QString &S) = 0;
    virtual void InsertObject(int Index, const QString &S, QObject *AObject);
    virtual void Delete(int Index) = 0;
    virtual void Clear() = 0;
    virtual void Exchange(int Index1, int Index2);
    virtual void Move(int CurIndex, int NewIndex);

    QString Strings(int Index) const { return Get(Index); }
    void SetStrings(int Index, const QString &S) { Put(Index, S); }
    QString operator[](int Index) const { return Get(Index); }
    QObject *Objects(int Index) const { return GetObject(Index); }
    void SetObjects(int Index, QObject *AObject) { PutObject(Index, AObject); }
    bool IsEmpty() const { return Count() == 0; }

    // Adds at the end (a sorted list puts it in its place); returns the index.
    virtual int Add(const QString &S);
    virtual int AddObject(const QString &S, QObject *AObject);
    int AddPair(const QString &Name, const QString &Value);
    virtual void AddStrings(const TStrings *Strings);
    void AddStrings(const QStringList &Strings);
    void Append(const QString &S) { Add(S); }

    // Positions; -1 when absent. Strings are compared as CompareStrings does.
    virtual int IndexOf(const QString &S) const;
    int IndexOfName(const QString &Name) const;
    int IndexOfObject(const QObject *AObject) const;

    // Name=value pairs. Names(i) is empty when string i has no separator.
    QString Names(int Index) const;
    QString ValueFromIndex(int Index) const;
    void SetValueFromIndex(int Index, const QString &Value);
    QString Values(const QString &Name) const;
    // Sets the value of Name, adding a pair when there is none; an empty Value deletes the pair.
    void SetValues(const QString &Name, const QString &Value);

    // The strings joined by LineBreak, each followed by it (when TrailingLineBreak). Setting it
    // splits at CR LF, LF or CR; a line break at the very end gives no extra empty string.
    QString Text() const;
    virtual void SetText(const QString &Value);
    // Fields separated by Delimiter; a field that holds blanks, control characters, the quote
    // or the delimiter is quoted with QuoteChar (quotes doubled). Without StrictDelimiter,
    // blanks separate fields as well when reading and force quotes when writing.
    QString DelimitedText() const;
    void SetDelimitedText(const QString &Value);
    // DelimitedText with "," and '"', not strict.
    QString CommaText() const;
    void SetCommaText(const QString &Value);

    QChar Delimiter() const { return m_delimiter; }
    void SetDelimiter(QChar Value) { m_delimiter = Value; }
    QChar QuoteChar() const { return m_quoteChar; }
    void SetQuoteChar(QChar Value) { m_quoteChar = Value; }
    bool StrictDelimiter() const { return m_strictDelimiter; }
    void SetStrictDelimiter(bool Value) { m_strictDelimiter = Value; }
    QChar NameValueSeparator() const { return m_nameValueSeparator; }
    void SetNameValueSeparator(QChar Value) { m_nameValueSeparator = Value; }
    QString LineBreak() const { return m_lineBreak; }
    void SetLineBreak(const QString &Value) { m_lineBreak = Value; }
    bool TrailingLineBreak() const { return m_trailingLineBreak; }
    void SetTrailingLineBreak(bool Value) { m_trailingLineBreak = Value; }

    // Loads UTF-8 text (a byte order mark selects UTF-8 or UTF-16); saves UTF-8 without one.
    // Raise EFOpenError / EFCreateError with the file name.
    // Virtual: a host that holds a TStrings reaches the list's own loading and saving.
    virtual void LoadFromFile(const QString &FileName);
    virtual void SaveToFile(const QString &FileName) const;

    QStringList ToStringList() const;
    void SetStringList(const QStringList &Strings);

    // Changes inside an update bracket are told once, at the last EndUpdate.
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return m_updateCount; }

    // Copies Source's strings, objects and text settings when Source is a TStrings.
    void Assign(const TPersistent *Source) override;
    bool Equals(const TStrings *Other) const;

    // The comparison used by IndexOf, IndexOfName and sorting (case-insensitive here).
    virtual int CompareStrings(const QString &S1, const QString &S2) const;

protected:
    // Told at the first BeginUpdate (true) and the last EndUpdate (false).
    virtual void SetUpdateState(bool Updating) { Q_UNUSED(Updating) }
    [[noreturn]] void Error(const QString &Message) const;
    void CheckIndex(int Index, int Max) const;

private:
    QChar m_delimiter = u',';
    QChar m_quoteChar = u'"';
    QChar m_nameValueSeparator = u'=';
    bool m_strictDelimiter = false;
    QString m_lineBreak = QStringLiteral("\n");
    bool m_trailingLineBreak = true;
    int m_updateCount = 0;
};

class TStringList : public TStrings
{
    Q_OBJECT
public:
    explicit TStringList(QObject *Owner = nullptr) : TStrings(Owner) {}
    explicit TStringList(bool OwnsObjects, QObject *Owner = nullptr) : TStrings(Owner), m_ownsObjects(OwnsObjects) {}
    ~TStringList() override;

    int Count() const override { return int(m_items.size()); }
    QString Get(int Index) const override;
    void Put(int Index, const QString &S) override;
    QObject *GetObject(int Index) const override;
    void PutObject(int Index, QObject *AObject) override;
    void Insert(int Index, const QString &S) override;
    void InsertObject(int Index, const QString &S, QObject *AObject) override;
    void Delete(int Index) override;
    void Clear() override;
    void Exchange(int Index1, int Index2) override;
    void Move(int CurIndex, int NewIndex) override;

    // On a sorted list Add finds the place and applies Duplicates: dupIgnore returns the index
    // of the string already there, dupError raises EListError "String list does not allow
    // duplicates", dupAccept adds it. Insert, Put, Exchange and Move raise EListError
    // "Operation not allowed on sorted list" on a sorted list.
    int Add(const QString &S) override;
    int AddObject(const QString &S, QObject *AObject) override;
    int IndexOf(const QString &S) const override;
    // Binary search of a sorted list: true when found; Index is the position found or the one
    // where S would go (the first of equal strings).
    bool Find(const QString &S, int &Index) const;

    bool Sorted() const { return m_sorted; }
    void SetSorted(bool Value);
    TDuplicates Duplicates() const { return m_duplicates; }
    void SetDuplicates(TDuplicates Value) { m_duplicates = Value; }
    bool CaseSensitive() const { return m_caseSensitive; }
    void SetCaseSensitive(bool Value);
    // Objects are freed with their strings.
    bool OwnsObjects() const { return m_ownsObjects; }
    void SetOwnsObjects(bool Value) { m_ownsObjects = Value; }

    void Sort();
    // Sorts with Compare(List, Index1, Index2) < 0 meaning "string Index1 goes first"; equal
    // strings keep their order.
    using TStringListSortCompare = std::function<int(const TStringList *List, int Index1, int Index2)>;
    void CustomSort(const TStringListSortCompare &Compare);

    int CompareStrings(const QString &S1, const QString &S2) const override;

    // Told before and after every change (once per update bracket).
    std::function<void(TStringList *Sender)> OnChanging;
    std::function<void(TStringList *Sender)> OnChange;

protected:
    void SetUpdateState(bool Updating) override;
    virtual void Changing();
    virtual void Changed();

private:
    struct TItem
    {
        QString String;
        QObject *Object = nullptr;
    };
    void InsertItem(int Index, const QString &S, QObject *AObject);
    void CheckNotSorted() const;

    QList<TItem> m_items;
    bool m_sorted = false;
    bool m_caseSensitive = false;
    bool m_ownsObjects = false;
    TDuplicates m_duplicates = TDuplicates::dupIgnore;
};
