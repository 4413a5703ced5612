// The memo's line store: tab expansion, line breaks, line properties, files.
#include "MemoTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

TEST(MemoLineStore, TextEntersAsLinesWithTabsExpanded)
{
    TMemoOnForm m;
    TXMemoStrings *lines = m.Memo->Lines();
    lines->Add(QStringLiteral("a\tb"));
    EXPECT_EQ(lines->Get(0), QStringLiteral("a    b"));
    EXPECT_EQ(lines->Add(QStringLiteral("one\r\ntwo")), 2);
    lines->Add(QStringLiteral("three\nfour"));
    EXPECT_EQ(m.Lines(), (QStringList{"a    b", "one", "two", "threefour"}));
    lines->Insert(0, QStringLiteral("x\ry"));
    EXPECT_EQ(lines->Get(0), QStringLiteral("x\ry"));
    EXPECT_EQ(lines->ListLengths().List(), (TXIntList{3, 6, 3, 3, 9}));

    // The caller's object stays reachable beside the line property.
    QObject tag;
    const int i = lines->AddObject(QStringLiteral("tagged"), &tag);
    EXPECT_EQ(lines->Objects(i), &tag);
    ASSERT_NE(lines->GetLineProp(i), nullptr);
    QObject other;
    lines->SetObjects(i, &other);
    EXPECT_EQ(lines->GetLineProp(i)->FObject, &other);

    // A free-standing list is a plain list: AddStrings adds nothing, Assign copies once.
    TXMemoStrings free;
    free.AddStrings(lines);
    EXPECT_EQ(free.Count(), 0);
    free.Assign(lines);
    EXPECT_EQ(free.ToStringList(), lines->ToStringList());
    EXPECT_EQ(free.Objects(i), &other);

    TXMemoStrings empty;
    EXPECT_EQ(empty.RealCount(), 0);
    empty.Add(QString());
    EXPECT_EQ(empty.RealCount(), 1);
}

TEST(MemoLineStore, DeletingTheOnlyLineEmptiesItAndCanBeUndone)
{
    TMemoOnForm m;
    m.SetLines({"only"});
    m.Memo->SetCurX(3);
    m.Memo->Lines()->Delete(0);
    EXPECT_EQ(m.Lines(), QStringList{""});
    EXPECT_EQ(m.Memo->CurX(), 0);
    EXPECT_TRUE(m.Memo->CanUndo());
    m.Memo->Undo();
    EXPECT_EQ(m.Memo->Lines()->Get(0), QStringLiteral("only"));

    m.SetLines({"a", "b", "c"});
    m.Memo->SetCurY(2);
    m.Memo->Lines()->Delete(0);
    EXPECT_EQ(m.Lines(), (QStringList{"b", "c"}));
    EXPECT_EQ(m.Memo->CurY(), 1);
}

TEST(MemoLineStore, FilesKeepTheirEncodingAndLoseTrailingBlanks)
{
    QTemporaryDir dir;
    TMemoOnForm m;
    // UTF-16 with a byte-order mark, LF ends, no trailing blanks: saved back byte for byte.
    const QString utf16 = dir.filePath(QStringLiteral("u16.txt"));
    QByteArray original("\xFF\xFE", 2);
    for (const char *l : {"begin\n", "  x := 1;\n", "end\n"})
        for (const char *c = l; *c; ++c)
            original += QByteArray(c, 1) + QByteArray(1, '\0');
    {
        QFile f(utf16);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(original);
    }
    m.Memo->SetCurX(2);
    m.Memo->InsertChar(u'q');
    m.Memo->Lines()->LoadFromFile(utf16);
    EXPECT_EQ(m.Lines(), (QStringList{"begin", "  x := 1;", "end"}));
    EXPECT_FALSE(m.Memo->CanUndo());
    EXPECT_EQ(m.Memo->MaxLength(), 9);
    const QString copy = dir.filePath(QStringLiteral("copy.txt"));
    m.Memo->Lines()->SaveToFile(copy);
    QFile back(copy);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), original);

    // Tabs expand on loading; trailing blanks go on saving, and the list keeps the trimmed lines;
    // a stream keeps them.
    const QString plain = dir.filePath(QStringLiteral("plain.txt"));
    {
        QFile f(plain);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("a\tb  \r\nc\t\rd");
    }
    m.Memo->Lines()->LoadFromFile(plain);
    EXPECT_EQ(m.Lines(), (QStringList{"a    b  ", "c    ", "d"}));
    QBuffer stream;
    stream.open(QIODevice::WriteOnly);
    m.Memo->Lines()->SaveToStream(&stream);
    EXPECT_EQ(stream.data(), QByteArray("a    b  \nc    \nd\n"));
    m.Memo->Lines()->SaveToFile(plain);
    EXPECT_EQ(m.Lines(), (QStringList{"a    b", "c", "d"}));
    QFile saved(plain);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("a    b\nc\nd\n"));

    // A file that is not there leaves the memo as it was, and usable.
    EXPECT_ANY_THROW(m.Memo->Lines()->LoadFromFile(dir.filePath(QStringLiteral("missing.txt"))));
    EXPECT_EQ(m.Lines().size(), 3);
    m.Memo->InsertChar(u'z');
    EXPECT_EQ(m.Memo->UpdateCount(), 0);
}
