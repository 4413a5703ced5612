#pragma once
// Shared by the data-window tests: a designer host whose project folder is a temporary folder,
// SQLite files made in it, and clicks on list and tree rows.
#include "CoreRegistries.h"
#include "DbConnection.h"
#include "DesignHost.h"
#include "ModalDriver.h"
#include "WaitUntil.h"
#include "DesignInterface.h"
#include "GlobalDataModule.h"
#include "GlyphBase.h"
#include "Strings.h"
#include "XDatabase.h"

#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

struct DataWindowsTest : ::testing::Test
{
    TDesignHost Host;
    QTemporaryDir Folder;
    QString PreviousFolder = ProjectFolder();

    DataWindowsTest()
    {
        // The class pictures of the trees and lists.
        CreateGlobalDataModule();
        SetProjectFolder(Folder.path());
    }
    ~DataWindowsTest() override { SetProjectFolder(PreviousFolder); }

    // Runs the statements on the SQLite file Name of the project folder (made when missing).
    void Sql(const QString &Name, const QStringList &Statements) const
    {
        TDbConnection c;
        c.SetParams({QStringLiteral("DriverID=SQLite"), QStringLiteral("Database=") + Folder.filePath(Name)});
        c.Open();
        for (const QString &s : Statements)
            c.Execute(s);
    }
    TXDatabase *AddDatabase(const QStringList &Params)
    {
        auto *d = new TXDatabase(Host.Scheme());
        d->SetState(TComponentStateFlag::csDesigning);
        d->SetName(QStringLiteral("Database1"));
        d->SetParent(Host.Scheme());
        d->SetSize(300, 200);
        d->ConnectionParams()->SetText(Params.join(u'\n'));
        return d;
    }
    TXQuery *AddQuery(TXDatabase *Database, const QString &Sql, double Width = 240)
    {
        auto *q = new TXQuery(Host.Scheme());
        q->SetState(TComponentStateFlag::csDesigning);
        q->SetName(QStringLiteral("Query1"));
        q->SetParent(Database);
        q->SetDatabase(Database);
        q->SetSize(Width, 80);
        q->SetSQL(Sql);
        return q;
    }
};

inline void ClickRow(QListWidget *List, const QString &Text, Qt::KeyboardModifiers Mods = {})
{
    const QList<QListWidgetItem *> found = List->findItems(Text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << Text.toStdString();
    List->scrollToItem(found.first());
    // A list shown a moment ago is laid out by the event loop.
    ASSERT_TRUE(WaitUntil([&] { return List->viewport()->rect().contains(List->visualItemRect(found.first()).center()); }));
    QTest::mouseClick(List->viewport(), Qt::LeftButton, Mods, List->visualItemRect(found.first()).center());
}

inline void ClickRow(QTreeWidget *Tree, QTreeWidgetItem *Row, Qt::KeyboardModifiers Mods = {})
{
    ASSERT_NE(Row, nullptr);
    Tree->scrollToItem(Row);
    ASSERT_TRUE(WaitUntil([&] { return Tree->viewport()->rect().contains(Tree->visualItemRect(Row).center()); }));
    QTest::mouseClick(Tree->viewport(), Qt::LeftButton, Mods, Tree->visualItemRect(Row).center());
}

// The design objects among Parent's children (a container's own caption and buttons left out).
inline QList<TFmxObject *> DesignChildren(const TFmxObject *Parent)
{
    QList<TFmxObject *> children;
    for (TFmxObject *child : Parent->ChildList())
        if (HasDesignInterface(child))
            children << child;
    return children;
}

inline QStringList ListTexts(const QListWidget *List)
{
    QStringList texts;
    for (int i = 0; i < List->count(); ++i)
        texts << List->item(i)->text();
    return texts;
}
