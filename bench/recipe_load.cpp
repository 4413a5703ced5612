// Loading a recipe of 10,000 and of 20,000 tags, each a TXRTag on a TXValue's Value: TXRecipes'
// Load against the least a program must do with the same file: read it, split each line at its
// first "=", find the tag by its name in a QHash made beforehand and call TXRTag::SetValue with
// the value. In turns, best of 5; the values written are checked. The last line,
// ratio=<the loop's time / Load's>, is the lower of the two sizes.
#include "CoreRegistries.h"
#include "DataBench.h"
#include "ObjectText.h"
#include "RunnerLibraries.h"
#include "Variants.h"
#include "XAlarm.h"
#include "XRTag.h"
#include "XRecipes.h"
#include "XScheme.h"
#include "XValue.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

QString ProjectText(int Tags)
{
    QString text = QStringLiteral("object Scheme1: TXScheme\n  AlarmError = ErrorAlarm\n  object ErrorAlarm: TXAlarm\n  end\n");
    for (int i = 1; i <= Tags; ++i)
        text += QStringLiteral("  object V%1: TXValue\n    Value = 0\n  end\n").arg(i);
    text += QStringLiteral("  object R: TXRecipes\n    FileName = 'A.rec'\n    FilePath = '@'\n");
    for (int i = 1; i <= Tags; ++i)
        text += QStringLiteral("    object RTag%1: TXRTag\n      RefObject = V%1\n      PropertyName = 'Value'\n    end\n").arg(i);
    return text + QStringLiteral("  end\nend\n");
}

double Measure(int Tags, const QString &Folder)
{
    QString error;
    std::unique_ptr<TComponent> loaded(DfmTextToObject(ProjectText(Tags), error));
    auto *scheme = qobject_cast<TXScheme *>(loaded.get());
    if (!scheme)
        Die("project", error);
    StartSchemeRun(*scheme);
    auto *recipes = qobject_cast<TXRecipes *>(scheme->FindComponent(QStringLiteral("R")));
    std::vector<TXValue *> values;
    for (int i = 1; i <= Tags; ++i)
        values.push_back(qobject_cast<TXValue *>(scheme->FindComponent(QStringLiteral("V%1").arg(i))));
    const auto fill = [&](int Offset) {
        for (int i = 0; i < Tags; ++i)
            values[size_t(i)]->SetValue(QStringLiteral("set point %1").arg(i + Offset));
    };
    const auto check = [&](int Offset) {
        for (int i = 0; i < Tags; ++i)
            if (VarToStr(values[size_t(i)]->Value()) != QStringLiteral("set point %1").arg(i + Offset))
                Die("a value was not loaded", values[size_t(i)]->Name());
    };
    fill(1);
    recipes->Save();
    fill(0);
    const QString file = Folder + QStringLiteral("/A.rec");

    double ours = 1e30, theirs = 1e30;
    for (int round = 0; round < 5; ++round) {
        ours = std::min(ours, Seconds([&] { recipes->Load(); }));
        check(1);
        fill(0);
        QHash<QString, TXRTag *> tags;
        for (TFmxObject *child : recipes->ChildList())
            if (auto *tag = qobject_cast<TXRTag *>(child))
                tags.insert(tag->Name(), tag);
        theirs = std::min(theirs, Seconds([&] {
            QFile in(file);
            if (!in.open(QIODevice::ReadOnly))
                Die("recipe file");
            const QString text = QString::fromUtf8(in.readAll());
            for (QStringView line : QStringView(text).split(u'\n', Qt::SkipEmptyParts)) {
                const qsizetype eq = line.indexOf(u'=');
                const QStringView name = line.left(eq);
                if (TXRTag *tag = tags.value(name.left(name.indexOf(u'.')).toString()))
                    tag->SetValue(line.mid(eq + 1).toString());
            }
        }));
        check(1);
        fill(0);
    }
    // (the scheme's own lines say that it runs without a window)
    if (const QStringList errors = scheme->AlarmError()->History().filter(QStringLiteral(" R:")); !errors.isEmpty())
        Die("errors", errors.join(u'\n'));
    scheme->RunTimeCloseAll();
    const double ratio = theirs / ours;
    std::printf("%d tags: Load %.1f ms, the hash loop %.1f ms, ratio %.3f\n", Tags, ours * 1e3, theirs * 1e3, ratio);
    std::fflush(stdout);
    return ratio;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    RegisterRunnerLibraries();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    SetProjectFolder(dir.path());
    const double small = Measure(10000, dir.path());
    const double large = Measure(20000, dir.path());
    SetProjectFolder(QString());
    std::printf("ratio=%.3f\n", std::min(small, large));
    return 0;
}
