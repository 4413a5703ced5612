// Every SVG file of the conformance suite loads under the scene's options (603) and the default
// ones (731), and loading a file twice into one document keeps one element per node. The suite
// is read where it lies (XS_SVG_SUITE overrides the place); a missing suite fails the test.
// Every file saved as text reads back as the same tree with the same resolved values.
#include "SVGDocument.h"
#include "SVGKeptElements.h"
#include "SvgSuite.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

QString SuiteFolder() { return SvgSuiteFolder(); }

// Counts the element itself and its whole subtree by recursion, so a leaf gives 1 and a root with
// two leaf children gives 3.
int CountElements(const TSVGElement *Element)
{
    int n = 1;
    for (const TSVGElement *child : Element->Items())
        n += CountElements(child);
    return n;
}

// The element's class, id and resolved presentation values, one line per element in tree order.
void Describe(const TSVGElement *Element, int Level, QStringList &Out)
{
    // Two blanks per level put the depth into the text, so an element that moves to another depth
    // shows up even when the tree order stays the same.
    QString line = QString(Level * 2, u' ') + Element->ClassName() + u' ' + Element->ID();
    // The cast gives null for an element that is not graphic; its line then holds no presentation
    // values.
    if (const auto *g = qobject_cast<const TSVGGraphicElement *>(Element)) {
        line += QStringLiteral(" displayed=%1 visibility=%2").arg(g->Displayed()).arg(g->VisibilityShown());
        // Each arg() call fills the lowest-numbered marker left, so the calls must keep the order
        // of the markers.
        line += QStringLiteral(" visible=%1 opacity=%2 fill-rule=%3 clip-rule=%4 pointer=%5 direction=%6 anchor=%7 "
                               "cursor=%8 overflow=%9")
                    .arg(g->Visible())
                    .arg(double(g->Opacity()))
                    .arg(int(g->FillRule()))
                    .arg(int(g->ClipRule()))
                    .arg(int(g->PointerEvents()))
                    .arg(int(g->Direction()))
                    .arg(int(g->TextAlign()))
                    .arg(g->Cursor())
                    .arg(g->Overflow());
        line += QStringLiteral(" filter=%1 markers=%2,%3,%4 writing=%5 rendering=%6,%7,%8 class=%9")
                    .arg(g->FilterURI(), g->MarkerStartURI(), g->MarkerMidURI(), g->MarkerEndURI())
                    .arg(int(g->WritingMode()))
                    .arg(int(g->ShapeRendering()))
                    .arg(int(g->TextRendering()))
                    .arg(int(g->ColorRendering()))
                    .arg(g->Classes()->CommaText());
    }
    // The tag tells apart placeholders that share one class name.
    if (const auto *p = qobject_cast<const TSVGPlaceholder *>(Element))
        line += u' ' + p->PlaceholderTag();
    Out.append(line);
    for (const TSVGElement *child : Element->Items())
        Describe(child, Level + 1, Out);
}

// Loads each file, saves it, loads the text into a second document and compares the two
// descriptions. Only what Describe writes is compared, so a further property needs its place there
// to be covered.
TEST(SvgSuiteLoad, EverySavedFileReadsBackTheSame)
{
    const QString tests = SuiteFolder() + u"/tests"_qs;
    ASSERT_TRUE(QFileInfo(tests).isDir()) << "the SVG suite is missing: no folder " << tests.toStdString();
    int files = 0;
    QDirIterator it(tests, {u"*.svg"_qs}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        ++files;
        // The try lies inside the loop, so a file that throws is recorded as a failure and the
        // walk goes on to the next one.
        try {
            TSVGDocument doc;
            doc.LoadFromFile(path);
            const QString text = doc.SaveToText();
            TSVGDocument again;
            again.LoadFromText(text);
            QStringList before, after;
            Describe(&doc, 0, before);
            Describe(&again, 0, after);
            // Joined into one text, a difference in the number of elements fails as well as a
            // changed value.
            EXPECT_EQ(after.join(u'\n').toStdString(), before.join(u'\n').toStdString()) << path.toStdString();
        } catch (const std::exception &e) {
            ADD_FAILURE() << path.toStdString() << ": " << e.what();
        }
    }
    // A folder that exists but holds no SVG file would otherwise pass without a single check.
    EXPECT_GT(files, 0);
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
            // A fresh document for each option set keeps the first set's tree out of the second
            // set's count.
            TSVGDocument doc;
            // The options go in before the load, which is to run under them.
            doc.SetOptions(SVGOptionsOf(options));
            try {
                doc.LoadFromFile(path);
                const int once = CountElements(&doc);
                // The second load must replace the first tree: a root with 4 elements below it
                // counts 5 both times, and would count 9 if the old children stayed.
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
