/*
 * Builds SVG text and reference drawings for the tests, compares images pixel by pixel and
 * collects Qt's messages. A test draws the expected picture on its own thread and measures how far
 * the worker's bitmap departs from it. Messages go to one process-wide list behind a lock, because
 * Qt takes a plain function as handler and may call it from the worker's thread.
 */
#include "SvgThreadFixtures.h"

#include "SVGPaintElement.h"
#include "SVGUtils.h"

#include <cmath>

namespace {

std::mutex g_warningLock;
QStringList g_warnings;

} // namespace

QString LargePicture(int Cells)
{
    // Cells stand 20 to a row, 50 units apart: 60 cells fill three rows, and the height is 200
    // with one spare row.
    QString text = QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='1000' height='%1'>")
                       .arg((Cells / 20 + 1) * 50);
    for (int i = 0; i < Cells; ++i) {
        const int x = (i % 20) * 50, y = (i / 20) * 50;
        text += QStringLiteral("<g id='cell%1'><rect x='%2' y='%3' width='48' height='48' fill='#%4'/>"
                               "<text x='%2' y='%5' font-family='DejaVu Sans' font-size='12'>T%1</text></g>")
                    .arg(i)
                    .arg(x)
                    .arg(y)
                    .arg(QString::number(0x203040 + i * 97 % 0xA0A0A0, 16).rightJustified(6, u'0'))
                    .arg(y + 30);
    }
    return text + QStringLiteral("</svg>");
}

double DifferentShare(const QImage &A, const QImage &B)
{
    // Unequal sizes and null images count as wholly different, which also keeps the division below
    // from meeting zero pixels.
    if (A.size() != B.size() || A.isNull())
        return 1;
    const QImage a = A.convertToFormat(QImage::Format_ARGB32), b = B.convertToFormat(QImage::Format_ARGB32);
    int different = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 64 || std::abs(qGreen(p) - qGreen(q)) > 64 ||
                std::abs(qBlue(p) - qBlue(q)) > 64 || std::abs(qAlpha(p) - qAlpha(q)) > 64)
                ++different;
        }
    return double(different) / (a.width() * a.height());
}

QImage DirectPicture(const QString &Text, int Width, int Height)
{
    TSVGDocument doc;
    doc.LoadFromText(Text);
    const TRectF content = doc.GetBoundsRect(TMatrix());
    const TSizeF size = CalcWrapSize(float(Width), float(Height), float(content.width()), float(content.height()),
                                     TSVGImageWrapMode::iwFit, 1);
    TBitmap bitmap(int(std::lround(size.width())), int(std::lround(size.height())));
    PaintElementToBitmap(&bitmap, &doc, true, false);
    return bitmap.Image();
}

// The new log empties the shared list, so a log made while another lives takes that one's messages
// away.
TWarningLog::TWarningLog() : m_previous(qInstallMessageHandler(&TWarningLog::Handler))
{
    std::lock_guard lock(g_warningLock);
    g_warnings.clear();
}

TWarningLog::~TWarningLog() { qInstallMessageHandler(m_previous); }

QStringList TWarningLog::Messages() const
{
    std::lock_guard lock(g_warningLock);
    return g_warnings;
}

void TWarningLog::Handler(QtMsgType Type, const QMessageLogContext &, const QString &Message)
{
    // Everything above info is kept, critical messages included, and nothing is passed on to the
    // previous handler.
    if (Type == QtDebugMsg || Type == QtInfoMsg)
        return;
    std::lock_guard lock(g_warningLock);
    g_warnings << Message;
}
