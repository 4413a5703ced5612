// The styler model and the seven ready stylers: their data, copying and streaming.
#include "ClassRegistry.h"
#include "ComponentReader.h"
#include "ComponentWriter.h"
#include "Exception.h"
#include "Rtti.h"
#include "TestSupport.h"
#include "XMemoSyntaxes.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// The caller owns the new styler. ClassName must name a registered styler class, because the
// static_cast checks nothing.
std::unique_ptr<TXMemoSyntaxStyler> MakeStyler(const QString &ClassName)
{
    return std::unique_ptr<TXMemoSyntaxStyler>(static_cast<TXMemoSyntaxStyler *>(CreateComponent(ClassName)));
}

// Gives one count for each keyword style, in the order of AllStyles, and skips the other kinds.
// Comparing the list therefore checks the number of keyword styles as well as their sizes: {82, 2,
// 8} means three such styles.
QList<int> KeywordCounts(const TXMemoSyntaxStyler &S)
{
    QList<int> counts;
    for (int i = 0; i < S.AllStyles()->Count(); ++i)
        if (S.AllStyles()->Items(i)->StyleType() == TStyleType::stKeyword)
            counts.append(S.AllStyles()->Items(i)->KeyWords()->Count());
    return counts;
}

} // namespace

TEST(SyntaxStyler, BuiltInStylersCarryTheirIdentityStylesAndKeywordLists)
{
    struct TCase
    {
        const char *ClassName;
        const char *Version, *Description, *Filter, *LineComment, *Literal;
        int Styles, Regions;
        // An entry of {0} is not the same as an empty list: the text styler does have a keyword
        // style, but with no words in it.
        QList<int> Keywords;
    };
    // The rows are filled by position, so a field added to TCase has to be added at the same place
    // in each row.
    const TCase cases[] = {
        {"TXMemoPascalSyntax", "2.0", "Pascal Syntax", "Pascal Files (*.pas,*.dpr,*.dpk,*.inc)|*.pas;*.dpr;*.dpk;*.inc",
         "//", "", 5, 11, {95}},
        {"TXMemoBasicSyntax", "1.0", "Basic Syntax", "Basic Files (*.bas)|*.bas", "'", "", 4, 0, {101}},
        {"TXMemoCSharpSyntax", "1.0", "CPP Syntax", "C# files|*.cs", "//", "\\", 6, 4, {82, 2, 8}},
        {"TXMemoJavaSyntax", "1.0", "Java Syntax", "Java files|*.jar", "//", "\\", 4, 0, {68}},
        {"TXMemoSQLSyntax", "1.0", "SQL Syntax", "SQL files|*.sql", "--", "\\", 4, 0, {58}},
        {"TXMemoTextSyntax", "1.0", "Text Syntax", "Text files|*.sql", "", "\\", 4, 0, {0}},
        {"TXMemoHTMLSyntax", "1.0", "Html Syntax", "Html files|*.jar", "//", "\\", 8, 0, {68, 49}},
    };
    for (const TCase &c : cases) {
        // Puts the class name into the message of every check that fails in this round of the
        // loop.
        SCOPED_TRACE(c.ClassName);
        auto s = MakeStyler(QString::fromLatin1(c.ClassName));
        // Version is read by name through the Qt property system, unlike the other values, which
        // have getters on the base class.
        EXPECT_EQ(s->property("Version").toString(), QString::fromLatin1(c.Version));
        EXPECT_EQ(s->Description(), QString::fromLatin1(c.Description));
        EXPECT_EQ(s->Filter(), QString::fromLatin1(c.Filter));
        EXPECT_EQ(s->LineComment(), QString::fromLatin1(c.LineComment));
        EXPECT_EQ(s->Literal(), QString::fromLatin1(c.Literal));
        EXPECT_EQ(s->AllStyles()->Count(), c.Styles);
        EXPECT_EQ(s->RegionDefinitions()->Count(), c.Regions);
        EXPECT_EQ(KeywordCounts(*s), c.Keywords);
        // These colours and the escape character are the same for all seven stylers, so they are
        // not columns of the table.
        EXPECT_EQ(s->CommentStyle()->TextColor(), 0xFF000080u);
        EXPECT_EQ(s->NumberStyle()->TextColor(), 0xFFFF00FFu);
        EXPECT_EQ(s->EscapeChar(), QString(QChar(0xFF)));
        // Every symbol set ends with CR and LF.
        EXPECT_TRUE(s->SymbolSet().endsWith(QStringLiteral("\r\n")));
    }

    auto html = MakeStyler("TXMemoHTMLSyntax");
    auto java = MakeStyler("TXMemoJavaSyntax");
    // Equal counts of 68 would not prove equal words, so the two lists are compared in full.
    EXPECT_EQ(html->AllStyles()->Items(0)->KeyWords()->ToStringList(),
              java->AllStyles()->Items(0)->KeyWords()->ToStringList());
    auto sql = MakeStyler("TXMemoSQLSyntax");
    // The trailing blanks are part of the stored keyword; trimming the list would change the data
    // this test holds fixed.
    EXPECT_TRUE(sql->AllStyles()->Items(0)->KeyWords()->ToStringList().contains(QStringLiteral("JOIN   ")));
    auto pascal = MakeStyler("TXMemoPascalSyntax");
    // Index 4 is the last of the five Pascal styles and index 10 below the last of its eleven
    // regions, so these checks also fix the order at the end of both lists.
    EXPECT_EQ(pascal->AllStyles()->Items(4)->CommentLeft(), QStringLiteral("(*"));
    EXPECT_EQ(pascal->AllStyles()->Items(1)->DisplayName(), QStringLiteral("Simple Quote"));
    EXPECT_EQ(pascal->RegionDefinitions()->Items(10)->RegionEnd(), QStringLiteral("{$endregion"));
    EXPECT_EQ(pascal->HighlightStyle()->BkColor(), 0xFF008000u);
}

TEST(SyntaxStyler, PublishedPropertiesFollowTheStyler)
{
    // Lists the property names in the order GetOwnPropertyList gives them, which is why the first
    // name can be checked too.
    auto names = [](const char *ClassName) {
        QStringList list;
        for (const TRttiProperty &p : GetOwnPropertyList(FindClass(QString::fromLatin1(ClassName))))
            list += p.Name();
        return list;
    };
    const QStringList pascal = names("TXMemoPascalSyntax");
    EXPECT_EQ(pascal.first(), QStringLiteral("Version"));
    EXPECT_TRUE(pascal.contains(QStringLiteral("HighlightStyle")));
    EXPECT_TRUE(pascal.contains(QStringLiteral("URLStyle")));
    // The region definitions exist in the Pascal styler, with eleven entries, but are not in its
    // property list, while the C# styler lists them and leaves out two style properties that
    // Pascal has.
    EXPECT_FALSE(pascal.contains(QStringLiteral("RegionDefinitions")));
    const QStringList csharp = names("TXMemoCSharpSyntax");
    EXPECT_TRUE(csharp.contains(QStringLiteral("RegionDefinitions")));
    EXPECT_FALSE(csharp.contains(QStringLiteral("URLStyle")));
    EXPECT_FALSE(csharp.contains(QStringLiteral("HighlightStyle")));
    // The base class lists no properties, so each styler class decides for itself which ones it
    // shows.
    EXPECT_TRUE(GetOwnPropertyList(&TXMemoSyntaxStyler::staticMetaObject).isEmpty());
}

TEST(SyntaxStyler, AssignCopiesAllButRegionsAndVersionIntoOwnObjects)
{
    auto target = MakeStyler("TXMemoCSharpSyntax");
    {
        // The source lives only in this block. Whatever the target still shared with it would be
        // gone when the checks below run.
        auto source = MakeStyler("TXMemoPascalSyntax");
        source->HighlightStyle()->SetTextColor(0xFF123456);
        target->Assign(source.get());
        // These changes come after Assign and must not reach the target: it keeps 0xFF123456 and
        // all 95 keywords although the source's list is now empty.
        source->HighlightStyle()->SetTextColor(0xFF654321);
        source->AllStyles()->Items(0)->KeyWords()->Clear();
    }
    EXPECT_EQ(target->Description(), QStringLiteral("Pascal Syntax"));
    EXPECT_EQ(target->MultiCommentLeft(), QStringLiteral("{"));
    // The five Pascal styles replace the six of the C# styler; they are not added to them.
    EXPECT_EQ(target->AllStyles()->Count(), 5);
    EXPECT_EQ(target->AllStyles()->Items(0)->KeyWords()->Count(), 95);
    EXPECT_EQ(target->HighlightStyle()->TextColor(), 0xFF123456u);
    // Regions and version remain those of the C# styler: 4 rather than 11, and 1.0 rather than
    // 2.0.
    EXPECT_EQ(target->RegionDefinitions()->Count(), 4);
    EXPECT_EQ(target->property("Version").toString(), QStringLiteral("1.0"));

    // A foreign source changes nothing.
    TXCharStyle foreign;
    // A styler ignores a source of another class without an exception, whereas a region definition
    // throws, as the next test shows.
    target->Assign(&foreign);
    EXPECT_EQ(target->Description(), QStringLiteral("Pascal Syntax"));
}

TEST(SyntaxStyler, RegionDefinitionsTrimAndAssignKeepsShowComments)
{
    TXRegionDefinitions regions;
    TXRegionDefinition *a = regions.Add();
    a->SetRegionStart(QStringLiteral("  begin  "));
    a->SetRegionType(TRegionType::rtIgnore);
    // The blanks are already gone when the value is read back, so region starts are compared and
    // copied in trimmed form.
    EXPECT_EQ(a->RegionStart(), QStringLiteral("begin"));
    TXRegionDefinition *b = regions.Add();
    b->SetShowComments(true);
    b->Assign(a);
    EXPECT_EQ(b->RegionStart(), QStringLiteral("begin"));
    EXPECT_EQ(b->RegionType(), TRegionType::rtIgnore);
    // Assign takes over the start text and the type, but ShowComments stays as b had it.
    EXPECT_TRUE(b->ShowComments());
    TXCharStyle other;
    EXPECT_THROW(b->Assign(&other), Exception);
}

TEST(SyntaxStyler, ElementStylesTellWordBoundariesAndTheirModification)
{
    TXElementStyles styles;
    EXPECT_FALSE(styles.Modified());
    TXElementStyle *quote = styles.Add();
    quote->SetStyleType(TStyleType::stBracket);
    quote->SetBracketStart(u'\'');
    quote->SetBracketEnd(u'\'');
    TXElementStyle *symbols = styles.Add();
    symbols->SetStyleType(TStyleType::stSymbol);
    // The blank is a symbol of this set as well, next to the semicolon.
    symbols->SetSymbols(QStringLiteral(" ;"));
    // A boundary is found from the styles themselves: the quote through the bracket style's
    // characters, the semicolon through the symbol set.
    EXPECT_TRUE(styles.IsWordBoundary(u'\''));
    EXPECT_TRUE(styles.IsWordBoundary(u';'));
    EXPECT_FALSE(styles.IsWordBoundary(u'x'));
    // Adding items and setting their properties does not count as a modification; of the steps
    // here only Delete does.
    EXPECT_FALSE(styles.Modified());
    // An element style without a name shows its class name instead.
    EXPECT_EQ(styles.Items(1)->DisplayName(), QStringLiteral("TXElementStyle"));
    styles.Delete(1);
    EXPECT_TRUE(styles.Modified());
}

TEST(SyntaxStyler, CommentSearchTakesTheEarliestOpener)
{
    auto pascal = MakeStyler("TXMemoPascalSyntax");
    int len = 0;
    // Positions count from 1, leaving 0 for "not found". In "a (* b { c" the parenthesis is the
    // third character, and len receives the length of the opener, 2 for "(*" and 1 for "{".
    EXPECT_EQ(pascal->FindCommentStart(QStringLiteral("a (* b { c"), len), 3);
    EXPECT_EQ(len, 2);
    EXPECT_EQ(pascal->FindCommentStart(QStringLiteral("a { b (* c"), len), 3);
    EXPECT_EQ(len, 1);
    // The search for the end also takes the earliest closer of either kind; it is not told which
    // opener began the comment.
    EXPECT_EQ(pascal->FindCommentEnd(QStringLiteral("x *) y }"), len), 3);
    EXPECT_EQ(len, 2);
    EXPECT_EQ(pascal->FindCommentStart(QStringLiteral("none"), len), 0);
    EXPECT_TRUE(pascal->HasMultiLineComments());
    EXPECT_FALSE(MakeStyler("TXMemoTextSyntax")->HasMultiLineComments());
}

TEST(SyntaxStyler, StreamingKeepsStoredElementStylesOrTheConstructorsOnes)
{
    auto pascal = MakeStyler("TXMemoPascalSyntax");
    pascal->SetName(QStringLiteral("Styler1"));
    // Deleting from the highest index down keeps the lower indices valid, and leaves the keyword
    // style at 0 and the quote style at 1.
    pascal->AllStyles()->Delete(4);
    pascal->AllStyles()->Delete(3);
    pascal->AllStyles()->Delete(2);
    pascal->AllStyles()->Items(1)->SetFontColor(0xFF112233);
    pascal->CommentStyle()->SetTextColor(0xFFABCDEF);
    const QString text = ComponentToText(pascal.get());
    EXPECT_TRUE(text.contains(QStringLiteral("AllStyles = <"))) << text.toStdString();
    // Version belongs to the class, not to the stored settings, so it is never read back from a
    // text.
    EXPECT_FALSE(text.contains(QStringLiteral("Version"))) << text.toStdString();

    std::unique_ptr<TComponent> back(ComponentFromText(text));
    auto *read = qobject_cast<TXMemoPascalSyntax *>(back.get());
    ASSERT_NE(read, nullptr);
    // The constructor has already made five styles when the text is read. A count of 2 shows that
    // the stored ones replace them; appending would give 7.
    ASSERT_EQ(read->AllStyles()->Count(), 2);
    EXPECT_EQ(read->AllStyles()->Items(0)->KeyWords()->Count(), 95);
    EXPECT_EQ(read->AllStyles()->Items(1)->FontColor(), 0xFF112233u);
    EXPECT_EQ(read->AllStyles()->Items(1)->BracketStart(), QChar(u'\''));
    // The bold font and the quote character were not touched above, so they show that the
    // unchanged values of a stored style survive as well.
    EXPECT_EQ(read->AllStyles()->Items(0)->Font()->Style(), TFontStyles{TFontStyle::fsBold});
    EXPECT_EQ(read->CommentStyle()->TextColor(), 0xFFABCDEFu);
    EXPECT_EQ(read->HintParameter()->HintCharStart(), QChar(u'('));

    // A text without AllStyles keeps what the constructor made.
    std::unique_ptr<TComponent> bare(ComponentFromText(QStringLiteral("object S: TXMemoPascalSyntax\n  LineComment = '--'\nend\n")));
    auto *s = qobject_cast<TXMemoPascalSyntax *>(bare.get());
    ASSERT_NE(s, nullptr);
    // With no stored list there is nothing to replace the constructor's five styles, while the
    // LineComment that is in the text does take effect.
    EXPECT_EQ(s->AllStyles()->Count(), 5);
    EXPECT_EQ(s->LineComment(), QStringLiteral("--"));
}
