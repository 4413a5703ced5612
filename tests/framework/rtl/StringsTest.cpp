/*
 * Checks how TStringList splits and joins text, sorts, reports changes and reads files, and how a
 * string list property is set by name. The tests drive a list through its setters and compare its
 * items through one helper that takes the base type, so it serves plain lists and the memo's lines
 * alike. Within a test the list keeps its contents and settings from one step to the next, so the
 * steps can't be reordered freely. The small component in front exists for the property test;
 * because it carries Q_OBJECT inside a .cpp file, the moc output has to be included at the end.
 */
#include "Component.h"
#include "Exception.h"
#include "Rtti.h"
#include "Strings.h"
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <QPointer>
#include <QTemporaryDir>

namespace {

class TXMemo : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(TStrings *Lines READ Lines WRITE SetLines)
public:
    explicit TXMemo(TComponent *AOwner = nullptr) : TComponent(AOwner), m_lines(new TStringList(this)) {}
    TStrings *Lines() const { return m_lines; }
    // Copies the lines and leaves the m_lines pointer alone, so the source list stays with its
    // owner and a pointer handed out earlier by Lines() still points at this memo's list.
    void SetLines(TStrings *v) { m_lines->Assign(v); }

private:
    TStringList *m_lines;
};

QStringList Items(const TStrings &s) { return s.ToStringList(); }

} // namespace

TEST(Strings, TextSplitsEveryLineBreakAndJoinsWithTrailingBreak)
{
    // A line break ends a line and does not open a new one: "a\nb\n" gives two items, while "\n"
    // alone gives one empty item. "\r\n" counts as a single break, so no empty item appears
    // between "a" and "b".
    const struct { const char *text; QStringList lines; } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\nb\n", {"a", "b"}},
        {"a\r\nb\rc", {"a", "b", "c"}},
        {"a\n\nb", {"a", "", "b"}},
        {"\n", {""}},
    };
    TStringList list;
    for (const auto &c : cases) {
        list.SetText(QString::fromLatin1(c.text));
        EXPECT_EQ(Items(list), c.lines) << c.text;
    }
    list.SetStringList({"x", "y"});
    EXPECT_EQ(list.Text(), "x\ny\n");
    // Both settings act on joining only: the items stay x and y, but the text loses its final
    // break and uses the new one between the items.
    list.SetTrailingLineBreak(false);
    list.SetLineBreak("\r\n");
    EXPECT_EQ(list.Text(), "x\r\ny");
}

TEST(Strings, CommaAndDelimitedTextQuoteAndSplitBothWays)
{
    // The third column is what CommaText writes back, which can differ from what was read: "  a ,
    // b  " comes back as "a,b". A single empty item is written as a pair of quotes, since an empty
    // text already stands for a list with no items.
    const struct { const char *text; QStringList items; const char *written; } cases[] = {
        {"a,b,c", {"a", "b", "c"}, "a,b,c"},
        {"a b,c", {"a", "b", "c"}, "a,b,c"},                 // blanks separate when not strict
        {"\"a b\",\"say \"\"hi\"\"\"", {"a b", "say \"hi\""}, "\"a b\",\"say \"\"hi\"\"\""},
        {"a,,b", {"a", "", "b"}, "a,,b"},
        {"a,", {"a", ""}, "a,"},
        {"  a , b  ", {"a", "b"}, "a,b"},
        {"\"\"", {""}, "\"\""},
        {"", {}, ""},
    };
    TStringList list;
    for (const auto &c : cases) {
        list.SetCommaText(QString::fromLatin1(c.text));
        EXPECT_EQ(Items(list), c.items) << c.text;
        EXPECT_EQ(list.CommaText(), QString::fromLatin1(c.written)) << c.text;
    }

    // A NUL ends the text, in either mode (the reader stood still there, adding empty fields).
    list.SetCommaText(QStringLiteral("a,b") + QChar(0) + QStringLiteral("c,d"));
    EXPECT_EQ(Items(list), (QStringList{"a", "b"}));
    // Without the NUL, a comma at the end opens an empty second field, as "a," does in the table.
    // Here the text ends at the NUL after the blank and only "a" remains.
    list.SetCommaText(QStringLiteral("a, ") + QChar(0));
    EXPECT_EQ(Items(list), (QStringList{"a"}));

    // Strict: only the delimiter separates; the settings survive CommaText.
    list.SetDelimiter(u';');
    list.SetStrictDelimiter(true);
    list.SetDelimitedText("a b;c,d; e");
    EXPECT_EQ(Items(list), (QStringList{"a b", "c,d", " e"}));
    EXPECT_EQ(list.DelimitedText(), "a b;c,d; e");
    // CommaText ignores the ';' and the strict setting. It quotes items that hold a blank or a
    // comma, so " e" keeps its leading blank when read again.
    EXPECT_EQ(list.CommaText(), "\"a b\",\"c,d\",\" e\"");
    EXPECT_EQ(list.Delimiter(), u';');
    EXPECT_TRUE(list.StrictDelimiter());
    list.SetDelimitedText(QStringLiteral("x;y") + QChar(0) + QStringLiteral(";z"));
    EXPECT_EQ(Items(list), (QStringList{"x", "y"}));
}

TEST(Strings, NameValuePairs)
{
    TStringList list;
    // Index 2 has no separator and so has neither name nor value; index 3 has a name with an empty
    // value.
    list.SetText("Host=local\nPort=502\nplain\nEmpty=\n");
    EXPECT_EQ(list.Values("port"), "502");
    EXPECT_EQ(list.Values("Missing"), "");
    EXPECT_EQ(list.Names(2), "");
    EXPECT_EQ(list.ValueFromIndex(2), "");
    EXPECT_EQ(list.Names(3), "Empty");
    EXPECT_EQ(list.IndexOfName("HOST"), 0);

    // A known name is replaced in its place, with the name found regardless of case; an unknown
    // one is appended as a new line.
    list.SetValues("Port", "503");
    list.SetValues("Unit", "255");
    EXPECT_EQ(Items(list), (QStringList{"Host=local", "Port=503", "plain", "Empty=", "Unit=255"}));
    // Setting an empty value removes the whole line. A line such as "Empty=" can still come from a
    // text, as above.
    list.SetValues("host", "");
    EXPECT_EQ(list.IndexOfName("Host"), -1);
    // The line becomes "A=b=c" and is split at the first separator, so the value keeps the second
    // one.
    list.AddPair("A", "b=c");
    EXPECT_EQ(list.Values("a"), "b=c");

    list.SetNameValueSeparator(u':');
    list.SetText("k:v");
    EXPECT_EQ(list.Values("K"), "v");
}

TEST(Strings, SortedListsFollowTheDuplicateRules)
{
    TStringList list;
    list.SetStringList({"pear", "Apple", "fig"});
    list.SetSorted(true);
    EXPECT_EQ(Items(list), (QStringList{"Apple", "fig", "pear"}));

    EXPECT_EQ(list.Add("APPLE"), 0); // dupIgnore: the one already there
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Add("banana"), 1);
    EXPECT_EQ(list.IndexOf("PEAR"), 3);
    EXPECT_EQ(list.IndexOf("kiwi"), -1);
    int at = -1;
    // When nothing is found, the index is where the text would have to go: the list is Apple,
    // banana, fig, pear, so grape belongs at 3.
    EXPECT_FALSE(list.Find("grape", at));
    EXPECT_EQ(at, 3);

    list.SetDuplicates(TDuplicates::dupError);
    EXPECT_THROW(list.Add("fig"), EListError);
    list.SetDuplicates(TDuplicates::dupAccept);
    // With duplicates accepted, the new text lands behind the equal one: fig stays at 2 and FIG
    // gets 3.
    EXPECT_EQ(list.Add("FIG"), 3);
    EXPECT_EQ(Items(list), (QStringList{"Apple", "banana", "fig", "FIG", "pear"}));

    // A sorted list chooses the positions itself, so inserting at an index or overwriting an item
    // is refused. The list has five items here, which makes index 5 one past the end.
    EXPECT_THROW(list.Insert(0, "x"), EListError);
    EXPECT_THROW(list.SetStrings(0, "x"), EListError);
    EXPECT_THROW(list.Get(5), EListError);

    // Case-sensitive lists sort by code: upper case first.
    TStringList exact;
    exact.SetCaseSensitive(true);
    exact.SetSorted(true);
    exact.AddStrings(QStringList{"b", "a", "B"});
    EXPECT_EQ(Items(exact), (QStringList{"B", "a", "b"}));
    EXPECT_EQ(exact.IndexOf("A"), -1);
    // Turning case sensitivity off has to sort the list again: index 0 held "B" before, and
    // finding "A" there shows that "a" has moved to the front.
    exact.SetCaseSensitive(false);
    EXPECT_EQ(exact.IndexOf("A"), 0);

    // An unsorted list keeps order and duplicates.
    TStringList plain;
    plain.AddStrings(QStringList{"b", "a", "b"});
    EXPECT_EQ(Items(plain), (QStringList{"b", "a", "b"}));
    // The callback gets two indexes, not two texts. Comparing b with a instead of a with b gives
    // descending order.
    plain.CustomSort([](const TStringList *l, int a, int b) { return l->Get(b).compare(l->Get(a)); });
    EXPECT_EQ(Items(plain), (QStringList{"b", "b", "a"}));
}

TEST(Strings, ChangeNoticesObjectsAndAssign)
{
    TStringList list(/*OwnsObjects*/ true);
    int changing = 0, changed = 0;
    list.OnChanging = [&](TStringList *) { ++changing; };
    list.OnChange = [&](TStringList *) { ++changed; };
    list.Add("a");
    EXPECT_EQ(changed, 1);
    // The two additions up to EndUpdate count as one change, so together with the first Add both
    // counters reach 2.
    list.BeginUpdate();
    list.Add("b");
    list.Add("c");
    list.EndUpdate();
    EXPECT_EQ(changing, 2);
    EXPECT_EQ(changed, 2);
    list.SetText("x\ny"); // one notice for the whole text
    EXPECT_EQ(changed, 3);

    // QPointer turns null when its object is destroyed, which makes the ownership visible:
    // deleting the item at 2 also frees the object the list owns.
    QPointer<QObject> owned = new QObject;
    list.AddObject("z", owned);
    EXPECT_EQ(list.IndexOfObject(owned), 2);
    list.Delete(2);
    EXPECT_TRUE(owned.isNull());

    TStringList copy;
    copy.SetDelimiter(u'|');
    list.SetDelimiter(u';');
    // Assign takes over the settings as well as the items, so the '|' set on the copy gives way to
    // ';'.
    copy.Assign(&list);
    EXPECT_TRUE(copy.Equals(&list));
    EXPECT_EQ(copy.Delimiter(), u';');
    list.Move(0, 1);
    EXPECT_EQ(Items(list), (QStringList{"y", "x"}));
    list.Exchange(0, 1);
    EXPECT_EQ(Items(list), (QStringList{"x", "y"}));
}

TEST(Strings, FilesRoundTripAndFailuresNameTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("list.txt");
    TStringList list;
    list.SetStringList({"Grüße", "line 2"});
    list.SaveToFile(path);
    TStringList back;
    back.LoadFromFile(path);
    EXPECT_EQ(Items(back), Items(list));

    QFile bom(dir.filePath("bom.txt"));
    ASSERT_TRUE(bom.open(QIODevice::WriteOnly));
    // The file starts with the UTF-8 byte order mark. The reader has to drop it, or the first item
    // would be "one" with an invisible character in front.
    bom.write("\xEF\xBB\xBFone\r\ntwo");
    // Closing writes out the buffered bytes before the list opens the same file.
    bom.close();
    back.LoadFromFile(bom.fileName());
    EXPECT_EQ(Items(back), (QStringList{"one", "two"}));

    try {
        back.LoadFromFile(dir.filePath("missing.txt"));
        FAIL();
    } catch (const EFOpenError &e) {
        EXPECT_TRUE(e.Message().contains("missing.txt"));
    }
    EXPECT_THROW(list.SaveToFile(dir.filePath("no/such/folder/x.txt")), EFCreateError);
}

TEST(Strings, AStringListPropertyTakesLinesByName)
{
    TXMemo memo;
    // The property is declared as "Lines"; the lookup ignores case. A QStringList sets the items
    // one by one, while the single string below is split at its line breaks.
    SetPropValue(&memo, "lines", QStringList{"a", "b"});
    EXPECT_EQ(Items(*memo.Lines()), (QStringList{"a", "b"}));
    SetPropValue(&memo, "Lines", QStringLiteral("x\r\ny"));
    EXPECT_EQ(Items(*memo.Lines()), (QStringList{"x", "y"}));

    TXMemo other;
    other.Lines()->SetText("copied");
    // Passing a list pointer copies its contents through the property's write method, so the two
    // memos still hold separate lists afterwards.
    SetPropValue(&memo, "Lines", QVariant::fromValue(other.Lines()));
    EXPECT_EQ(Items(*memo.Lines()), (QStringList{"copied"}));
    EXPECT_NE(memo.Lines(), other.Lines());
    EXPECT_EQ(GetRttiProperty(&memo, "Lines").Kind(), TPropertyKind::pkPersistent);
}

#include "StringsTest.moc"
