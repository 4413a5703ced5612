// A CSV table of 100,000 rows (ID;NAME;V;NOTE with a field-name line, every tenth NOTE holding a
// ";", a double quote and an umlaut): TXCsvTable's Load and Save against Python's csv module
// reading the file into a list and writing those rows, timed inside Python, in turns, best of 5.
// Our Save writes a temporary file, syncs it and renames it over the old one, so Python's does
// the same (os.fsync, os.replace); our Save is also shown in its parts: the text made, the bytes
// written, the file synced (the latter two measured apart on the file Save wrote). The last line,
// ratio=<Python's time / ours>, is the lower of the two.
#include "CoreRegistries.h"
#include "DataBench.h"
#include "ObjectText.h"
#include "RunnerLibraries.h"
#include "XAlarm.h"
#include "XCsvTable.h"
#include "XScheme.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

constexpr int kRows = 100000;
constexpr int kRounds = 5;

// Python's side: reads the file into a list of rows, then writes them to a new file beside it,
// synced and renamed over it; prints both times and the rows read.
const char *const kPeer = R"(import csv, os, sys, time
path, target = sys.argv[1], sys.argv[2]
start = time.perf_counter()
with open(path, newline='', encoding='utf-8') as f:
    rows = list(csv.reader(f, delimiter=';'))
load = time.perf_counter() - start
start = time.perf_counter()
temporary = target + '.tmp'
with open(temporary, 'w', newline='', encoding='utf-8') as f:
    csv.writer(f, delimiter=';', lineterminator='\n').writerows(rows)
    f.flush()
    os.fsync(f.fileno())
os.replace(temporary, target)
save = time.perf_counter() - start
print('%.6f %.6f %d' % (load, save, len(rows) - 1))
)";

QByteArray TableText()
{
    QByteArray text = "ID;NAME;V;NOTE\n";
    for (int i = 1; i <= kRows; ++i) {
        text += QByteArray::number(i) + ";pump " + QByteArray::number(i % 977) + ';' + QByteArray::number(i * 0.25) + ';';
        text += i % 10 == 0 ? QByteArray("\"valve; \"\"open\"\" \xC3\xA4\"") : QByteArray("steady");
        text += '\n';
    }
    return text;
}

const char *const kProject = R"(object Scheme1: TXScheme
  AlarmError = ErrorAlarm
  object ErrorAlarm: TXAlarm
  end
  object Csv: TXCsvTable
    FileName = 'table.csv'
    FilePath = '@'
    WithFieldName = True
    Delimiter = ';'
    object TagId: TXDbTag
      FieldName = 'ID'
    end
    object TagName: TXDbTag
      FieldName = 'NAME'
    end
    object TagV: TXDbTag
      FieldName = 'V'
    end
    object TagNote: TXDbTag
      FieldName = 'NOTE'
    end
  end
end
)";

// Writing Bytes to a new file, and syncing it.
std::pair<double, double> WriteAndSync(const QString &File, const QByteArray &Bytes)
{
    const int fd = ::open(QFile::encodeName(File).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        Die("open", File);
    const double written = Seconds([&] {
        if (::write(fd, Bytes.constData(), size_t(Bytes.size())) != Bytes.size())
            Die("write", File);
    });
    const double synced = Seconds([&] { ::fsync(fd); });
    ::close(fd);
    ::unlink(QFile::encodeName(File).constData());
    return {written, synced};
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    RegisterRunnerLibraries();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    SetProjectFolder(dir.path());
    const QString file = dir.filePath(QStringLiteral("table.csv"));
    const QString source = dir.filePath(QStringLiteral("source.csv"));
    const QString peerFile = dir.filePath(QStringLiteral("peer.py"));
    const QByteArray text = TableText();
    WriteFile(source, text);
    WriteFile(peerFile, kPeer);
    QString error;
    std::unique_ptr<TComponent> loaded(DfmTextToObject(QString::fromUtf8(kProject), error));
    auto *scheme = qobject_cast<TXScheme *>(loaded.get());
    if (!scheme)
        Die("project", error);
    auto *table = qobject_cast<TXCsvTable *>(scheme->FindComponent(QStringLiteral("Csv")));
    StartSchemeRun(*scheme);

    double oursLoad = 1e30, oursSave = 1e30, theirsLoad = 1e30, theirsSave = 1e30;
    double written = 1e30, synced = 1e30;
    int rowsOurs = 0, rowsTheirs = 0;
    for (int round = 0; round < kRounds; ++round) {
        QFile::remove(file);
        QFile::copy(source, file);
        oursLoad = std::min(oursLoad, Seconds([&] { table->Load(); }));
        rowsOurs = table->RecordCount().toInt();
        oursSave = std::min(oursSave, Seconds([&] { table->Save(); }));
        QFile saved(file);
        if (!saved.open(QIODevice::ReadOnly))
            Die("saved file");
        const QByteArray bytes = saved.readAll();
        if (round == 0 && bytes != text)
            Die("the saved file differs from the loaded one");
        const auto [w, s] = WriteAndSync(dir.filePath(QStringLiteral("apart.csv")), bytes);
        written = std::min(written, w);
        synced = std::min(synced, s);

        const QStringList figures = RunPython({peerFile, source, dir.filePath(QStringLiteral("python.csv"))}, 3);
        theirsLoad = std::min(theirsLoad, figures[0].toDouble());
        theirsSave = std::min(theirsSave, figures[1].toDouble());
        rowsTheirs = figures[2].toInt();
    }
    // (the scheme's own lines say that it runs without a window)
    if (const QStringList errors = scheme->AlarmError()->History().filter(QStringLiteral(" Csv:")); !errors.isEmpty())
        Die("errors", errors.join(u'\n'));
    scheme->RunTimeCloseAll();
    SetProjectFolder(QString());
    const double load = theirsLoad / oursLoad, save = theirsSave / oursSave;
    std::printf("%d rows (Python %d), %lld bytes\n", rowsOurs, rowsTheirs, static_cast<long long>(text.size()));
    std::printf("Load: table %.1f ms, Python csv %.1f ms, ratio %.3f\n", oursLoad * 1e3, theirsLoad * 1e3, load);
    std::printf("Save: table %.1f ms (made %.1f, written %.1f, synced %.1f), Python csv %.1f ms, ratio %.3f\n",
                oursSave * 1e3, std::max(0.0, oursSave - written - synced) * 1e3, written * 1e3, synced * 1e3,
                theirsSave * 1e3, save);
    std::printf("ratio=%.3f\n", std::min(load, save));
    return 0;
}
