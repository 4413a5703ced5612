// In the designer, a run window's project (a test run, a scheme call) loads a project file as a
// run; the designer's own project loads it for designing.
#include "DesignHost.h"
#include "ObjectText.h"
#include "TestMainForm.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(RunWindowLoad, OnlyTheDesignersOwnProjectLoadsAFileForDesigning)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("Pump.xPrj"));
    {
        TDesignHost Host;
        Host.AddBox({10, 10, 50, 50})->SetName(QStringLiteral("Box1"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ObjectToDfmText(Host.Scheme()).toUtf8());
    }
    for (bool runWindow : {false, true}) {
        SCOPED_TRACE(runWindow);
        TTestMainForm window;
        window.TestMainProject()->SetRunWindowProject(runWindow);
        ASSERT_TRUE(window.TestMainProject()->SchemeLoadFromFile(path));
        TXScheme *scheme = window.TestMainProject()->MainScene()->ActiveScheme();
        ASSERT_TRUE(scheme);
        EXPECT_EQ(scheme->IsDesigning(), !runWindow);
        TComponent *box = scheme->FindComponent(QStringLiteral("Box1"));
        ASSERT_TRUE(box);
        EXPECT_EQ(box->IsDesigning(), !runWindow);
    }
}

} // namespace
