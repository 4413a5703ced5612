// The line-start scan: states carried by block comments and quotes, the cache, link words.
#include "ClassRegistry.h"
#include "LiteralTokenizer.h"
#include "Strings.h"
#include "TestSupport.h"
#include "XMemoSyntaxes.h"

#include <gtest/gtest.h>
#include <QRandomGenerator>
#include <memory>

namespace {

// The static_cast checks nothing, so ClassName must name a registered syntax styler, which the
// test environment's SetUp sees to. The caller owns the styler.
std::unique_ptr<TXMemoSyntaxStyler> MakeStyler(const QString &ClassName)
{
    return std::unique_ptr<TXMemoSyntaxStyler>(static_cast<TXMemoSyntaxStyler *>(CreateComponent(ClassName)));
}

} // namespace

TEST(LineStartStyle, ACommentOverManyLinesColoursEveryLineBetweenFromAnyCachedStart)
{
    auto pascal = MakeStyler("TXMemoPascalSyntax");
    TStringList lines;
    for (int i = 0; i < 60; ++i)
        lines.Add(i == 3 ? QStringLiteral("x := 1; { opened") : i == 40 ? QStringLiteral("closed } y := 2;")
                                                                        : QStringLiteral("begin a := 'b'; end"));
    const TXLineStartContext context{pascal.get(), true, true};
    // From a cold cache, from caches made by earlier questions, and asked in any order.
    for (int start : {0, 10, 25, 39}) {
        // A new cache for each start, so the first question alone decides which states the later
        // ones can begin from.
        TMapLineStyleCache cache;
        GetLineStartStyle(context, lines, start, cache);
        // 12 and 3 are asked after 41, so states cached further down must not affect the answer
        // for an earlier line.
        for (int line : {4, 20, 39, 40, 41, 12, 3}) {
            SCOPED_TRACE(line);
            QString symbols;
            const TXStyle s = GetLineStartStyle(context, lines, line, cache, &symbols);
            EXPECT_EQ(s.isComment, line >= 4 && line <= 40);
            EXPECT_FALSE(s.isBracket);
            EXPECT_EQ(symbols, pascal->SymbolSet());
        }
        // Every 20th line passed keeps its state.
        EXPECT_TRUE(cache.Map.contains(20));
    }
    // An open quote carries too; without a styler in use nothing does.
    lines.Put(50, QStringLiteral("s := 'open"));
    TMapLineStyleCache cache;
    EXPECT_TRUE(GetLineStartStyle(context, lines, 51, cache).isBracket);
    TMapLineStyleCache none;
    EXPECT_FALSE(GetLineStartStyle({pascal.get(), false, true}, lines, 20, none).isComment);
}

TEST(LineStartStyle, ScanMatchesTheLiteralStepsOnGeneratedTexts)
{
    const QStringList pieces{"begin", "x", " ", "'", "\"", "{", "}", "(*", "*)", "//", "/*", "*/", "--", "\\",
                             "\xff", ",", "www.a.b", "http://x", ";", "(", "a'b", "ÿ'"};
    const char *classes[] = {"TXMemoPascalSyntax", "TXMemoCSharpSyntax", "TXMemoSQLSyntax", "TXMemoTextSyntax"};
    // The fixed seed makes a failing text come up again on the next run.
    QRandomGenerator random(45);
    for (const char *className : classes) {
        SCOPED_TRACE(className);
        auto styler = MakeStyler(QString::fromLatin1(className));
        for (int urlAware = 0; urlAware < 2; ++urlAware) {
            TStringList lines;
            for (int i = 0; i < 120; ++i) {
                QString line;
                // 0 to 9 pieces, so empty lines occur as well.
                const int count = int(random.bounded(10));
                for (int k = 0; k < count; ++k)
                    line += pieces.at(int(random.bounded(qsizetype(pieces.size()))));
                lines.Add(line);
            }
            const TXLineStartContext context{styler.get(), true, urlAware != 0};
            // One cache for each scan, so neither can start from a state the other has noted.
            TMapLineStyleCache a, b;
            for (int q = 0; q < 60; ++q) {
                const int line = int(random.bounded(120));
                const TXStyle linear = GetLineStartStyle(context, lines, line, a);
                const TXStyle literal = LiteralLineStartStyle(context, lines, line, b);
                ASSERT_TRUE(linear == literal) << "line " << line;
            }
        }
    }
}

TEST(LineStartStyle, LinkWordsAndTheirPieces)
{
    struct TCase
    {
        const char *Text;
        QChar Quote;
        QStringList Pieces;
    };
    const TCase cases[] = {
        {"see www.x.org, now", QChar(), {"see", " ", "www.x.org", ", ", "now"}},
        {"a\\ b c", QChar(u'\\'), {"a\\ b", " ", "c"}},
        {"", QChar(), {}},
    };
    for (const TCase &c : cases) {
        QStringList list;
        SplitWords(QString::fromUtf8(c.Text), true, c.Quote, list);
        EXPECT_EQ(list, c.Pieces) << c.Text;
    }
    QStringList whole;
    // With false for link awareness the text is not split at all.
    SplitWords(QStringLiteral("a b"), false, QChar(), whole);
    EXPECT_EQ(whole, QStringList{"a b"});

    for (const char *link : {"http://a", "MAILTO:x", "www.", "Https://b", "ftp://c", "nntp://d", "file://e"})
        EXPECT_TRUE(IsURL(QString::fromLatin1(link))) << link;
    // The prefix must be complete and stand at the very start: one slash too few or a leading
    // space is no link.
    for (const char *text : {"ww.x", "http:/", "", " www.x"})
        EXPECT_FALSE(IsURL(QString::fromLatin1(text))) << text;
}
