// Every SVG file of the conformance suite loads under the scene's options (603) and the default
// ones (731), and loading a file twice into one document keeps one element per node. The suite
// is read where it lies (XS_SVG_SUITE overrides the place); a missing suite fails the test.
#include "SVGDocument.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

QString SuiteFolder()
{
    const QByteArray env = qgetenv("XS_SVG_SUITE");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    // Beside the project: ../shared/svg-suite from the source root, or from a folder above it
    // for a checkout that lies deeper (a work tree).
    QDir dir(QStringLiteral(XS_SOURCE_ROOT));
    for (int up = 0; up < 3; ++up) {
        const QString candidate = QDir::cleanPath(dir.absoluteFilePath(u"../shared/svg-suite"_qs));
        if (QFileInfo(candidate).isDir())
            return candidate;
        if (!dir.cdUp())
            break;
    }
    return QDir::cleanPath(QStringLiteral(XS_SOURCE_ROOT "/../shared/svg-suite"));
}

int CountElements(const TSVGElement *Element)
{
    int n = 1;
    for (const TSVGElement *child : Element->Items())
        n += CountElements(child);
    return n;
}

TEST(SvgSuiteLoad, EveryFileLoadsUnderBothOptionSets)
{
    const QString tests = SuiteFolder() + u"/tests"_qs;
    ASSERT_TRUE(QFileInfo(tests).isDir()) << "the SVG suite is missing: no folder " << tests.toStdString()
                                           << " (set XS_SVG_SUITE to the suite's folder)";
    int files = 0;
    QDirIterator it(tests, {u"*.svg"_qs}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        ++files;
        for (quint32 options : {SVGSceneOptions, SVGDefaultOptions}) {
            TSVGDocument doc;
            doc.SetOptions(SVGOptionsOf(options));
            try {
                doc.LoadFromFile(path);
                const int once = CountElements(&doc);
                doc.LoadFromFile(path);
                EXPECT_EQ(CountElements(&doc), once) << path.toStdString();
            } catch (const std::exception &e) {
                ADD_FAILURE() << path.toStdString() << " under " << options << ": " << e.what();
            }
        }
    }
    EXPECT_GT(files, 0) << "no SVG files under " << tests.toStdString();
}

} // namespace
