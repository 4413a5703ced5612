// A report with a QR code per row, ours against Qt's QPdfWriter: the project text below (a data
// band over 10,000 SQLite rows of names in six scripts, a cell with the name and a 48-point code
// that a script sets from the row's name), written by SavePDF in-process; QPdfWriter draws the
// same names in the same cells and each code's module picture (the code object's own picture,
// one pixel per module) in the same squares, on the same A4 pages with 1 cm margins, reading
// the rows through the same connection first (that reading is timed apart). Prints each side's
// time, file bytes, picture-stream bytes and peak resident memory (VmHWM, reset before each side),
// then ratio=<our bytes / QPdfWriter's> (lower is better).
#include "ComponentReader.h"
#include "CoreRegistries.h"
#include "DbConnection.h"
#include "Dispatcher.h"
#include "PDFLibPlatformServices.h"
#include "PeakMemory.h"
#include "RunnerLibraries.h"
#include "Bitmap.h"
#include "XAlarm.h"
#include "XReport.h"
#include "XReportBarcode2D.h"
#include "XScheme.h"
#include <QApplication>
#include <QFile>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

constexpr int kRows = 10000;

const char *const kProject = R"(object Scheme1: TXScheme
 AlarmError = Errors
 AlarmInfo = Info
 object Info: TXAlarm
 end
 object Errors: TXAlarm
 end
 object Database1: TXDatabase
  ConnectionParams = (
   'DriverID=SQLite'
   'Database=@items.sdb')
  AutoConnect = True
  object Query1: TXQuery
   SQL = 'SELECT id, name FROM items ORDER BY id'
   MaxAffectRecords = 10000
   Database = Database1
   object DbTag_name: TXDbTag
    FieldName = 'name'
   end
  end
 end
 object Report1: TXReport
  IOInfo = True
  object TReportScrollBox
   object TReportContent
    object ReportPage1: TXReportPage
     PaperWidth = 21.0
     PaperHeight = 29.7
     object DataBand1: TXReportDataBand
      Size.Height = 70.0
      Query = Query1
      object GridContent1: TXGridContent
       Size.Height = 50.0
       object Cell_name: TXReportCell
        Size.Width = 170.0
        DbTag = DbTag_name
       end
       object Code1: TXReportBarcode2D
        Position.X = 340.0
        Size.Height = 48.0
       end
      end
      object RowCmd: TXEventCommad
       EventName = 'OnBeforePrint'
       RefObject = RowScript
       RefCommand = 'Run'
      end
     end
    end
   end
  end
 end
 object RowScript: TXScript
  ScriptCode = 'begin Code1.Value := DbTag_name.Value; end.'
  object R1: TXObjectRef
   RefObject = Code1
  end
  object R2: TXObjectRef
   RefObject = DbTag_name
  end
 end
end
)";

template <typename F>
double Seconds(F &&Run)
{
    const auto start = std::chrono::steady_clock::now();
    Run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

QStringList Names()
{
    const QStringList scripts = {QStringLiteral("Plain pump (A/B)"),    QStringLiteral("Pumpe Größe Ölkühler"),
                                 QStringLiteral("Şişli pompa ığdır"),   QStringLiteral("Насос подачи №3"),
                                 QStringLiteral("Αντλία νερού"),        QStringLiteral("給水ポンプ 東京")};
    QStringList names;
    for (int i = 1; i <= kRows; ++i)
        names << scripts[i % 6] + QStringLiteral(" #%1").arg(i);
    return names;
}

std::shared_ptr<TDbConnection> Connection(const QString &File)
{
    auto c = std::make_shared<TDbConnection>();
    c->SetParams({QStringLiteral("DriverID=SQLite"), QStringLiteral("Database=") + File});
    c->Open();
    return c;
}

void FillTable(const QString &File)
{
    const auto c = Connection(File);
    c->Execute(QStringLiteral("CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT)"));
    c->StartTransaction();
    const QStringList names = Names();
    for (int i = 1; i <= kRows; ++i)
        c->ExecutePositional(QStringLiteral("INSERT INTO items VALUES (?, ?)"), {i, names[i - 1]});
    c->Commit();
}

// Sums the stream lengths of the image objects of a PDF file.
qint64 PictureBytes(const QByteArray &Pdf)
{
    qint64 total = 0;
    static const QRegularExpression image(QStringLiteral("/Subtype ?/Image"));
    for (auto it = image.globalMatch(QString::fromLatin1(Pdf)); it.hasNext();) {
        const qsizetype at = it.next().capturedStart();
        const qsizetype begin = Pdf.indexOf("stream", at);
        if (begin < 0)
            break;
        const qsizetype data = begin + (Pdf.mid(begin + 6, 2) == "\r\n" ? 8 : 7);
        const qsizetype end = Pdf.indexOf("endstream", data);
        total += end - data;
    }
    return total;
}

struct TWritten
{
    double Seconds = 0;
    qint64 Bytes = 0, Pictures = 0;
    double Peak = 0;
};

TWritten Ours(const QString &Folder)
{
    TWritten side;
    ResetPeakMemory();
    std::unique_ptr<TComponent> loaded;
    TXReport *report = nullptr;
    TXScheme *scheme = nullptr;
    side.Seconds = Seconds([&] {
        loaded.reset(ComponentFromText(QString::fromUtf8(kProject)));
        scheme = qobject_cast<TXScheme *>(loaded.get());
        scheme->RunTimePrepareAll();
        std::atomic<bool> connected{false};
        std::thread connect([&] {
            scheme->RunTimeConnectAll();
            connected = true;
            TDispatcher::NotifyWaiters();
        });
        TDispatcher::WaitServing([&] { return connected.load(); });
        connect.join();
        report = qobject_cast<TXReport *>(scheme->FindComponent(QStringLiteral("Report1")));
        report->SavePDF();
    });
    side.Peak = PeakMemoryMB();
    if (auto *errors = qobject_cast<TXAlarm *>(scheme->FindComponent(QStringLiteral("Errors"))))
        for (const QString &line : errors->History().filter(QStringLiteral("Report1:")))
            std::fprintf(stderr, "%s\n", qPrintable(line));
    scheme->RunTimeCloseAll();
    QFile file(Folder + QStringLiteral("/Xreport.pdf"));
    file.open(QIODevice::ReadOnly);
    const QByteArray pdf = file.readAll();
    side.Bytes = pdf.size();
    side.Pictures = PictureBytes(pdf);
    return side;
}

TWritten Theirs(const QString &Folder, double &ReadSeconds)
{
    TWritten side;
    const QString file = Folder + QStringLiteral("/qt.pdf");
    ResetPeakMemory();
    side.Seconds = Seconds([&] {
        TDbResult rows;
        ReadSeconds = Seconds([&] {
            rows = Connection(Folder + QStringLiteral("/items.sdb"))->Execute(QStringLiteral("SELECT id, name FROM items ORDER BY id"));
        });
        QPdfWriter writer(file);
        writer.setResolution(72);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        QPainter painter(&writer);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(8);
        painter.setFont(font);
        const double margin = 10 * 72 / 25.4, bottom = 287 * 72 / 25.4, row = 50;
        double y = margin;
        TXReportBarcode2D code;
        bool first = true;
        for (const std::vector<QVariant> &r : rows.Rows) {
            if (!first && y + row > bottom) {
                writer.newPage();
                y = margin;
            }
            first = false;
            const QString name = r[1].toString();
            painter.drawText(QRectF(margin, y, 170, 20), Qt::AlignHCenter | Qt::AlignTop, name);
            code.SetValue(name);
            painter.drawImage(QRectF(margin + 340, y, 48, 48), code.QRCodeBitmap()->Image());
            y += row;
        }
        painter.end();
    });
    side.Peak = PeakMemoryMB();
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    const QByteArray pdf = f.readAll();
    side.Bytes = pdf.size();
    side.Pictures = PictureBytes(pdf);
    return side;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    RegisterRunnerLibraries();
    QApplication app(argc, argv);
    QTemporaryDir folder;
    SetProjectFolder(folder.path());
    FillTable(folder.filePath(QStringLiteral("items.sdb")));
    double read = 0;
    const TWritten ours = Ours(folder.path());
    const TWritten theirs = Theirs(folder.path(), read);
    std::printf("%d rows, a 48-point code each\n", kRows);
    std::printf("ours:       %.2f s, %lld bytes, pictures %lld bytes, peak %.0f MB\n", ours.Seconds,
                static_cast<long long>(ours.Bytes), static_cast<long long>(ours.Pictures), ours.Peak);
    std::printf("QPdfWriter: %.2f s, %lld bytes, pictures %lld bytes, peak %.0f MB (reading the rows: %.3f s)\n",
                theirs.Seconds, static_cast<long long>(theirs.Bytes), static_cast<long long>(theirs.Pictures), theirs.Peak,
                read);
    std::printf("ratio=%.2f\n", double(ours.Bytes) / double(theirs.Bytes));
    SetProjectFolder(QString());
    UnregisterPdfLibServices();
    return 0;
}
