#pragma once
// Pictures and helpers shared by the tests of the SVG worker and the threaded image control.
#include "Bitmap.h"
#include "SVGDocument.h"

#include <QImage>
#include <QStringList>
#include <QtGlobal>
#include <mutex>

// A blue square r1 on the left half and a green circle c1 on the right half of 200 x 100.
inline const QString TwoShapes = QStringLiteral(
    "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100'>"
    "<rect id='r1' x='0' y='0' width='100' height='100' fill='#0000FF'/>"
    "<circle id='c1' cx='150' cy='50' r='40' fill='#008000'/></svg>");

// Text, a gradient and a group: what the worker draws besides plain shapes.
inline const QString TextAndGradient = QStringLiteral(
    "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100'>"
    "<defs><linearGradient id='g'><stop offset='0' stop-color='#FF0000'/>"
    "<stop offset='1' stop-color='#0000FF'/></linearGradient></defs>"
    "<g id='panel'><rect id='back' x='0' y='0' width='200' height='60' fill='url(#g)'/>"
    "<text id='label' x='10' y='90' font-family='DejaVu Sans' font-size='30' fill='#000000'>Pump 7</text></g>"
    "</svg>");

// A picture large enough that loading and painting it take a while: rows of labelled cells.
QString LargePicture(int Cells);

// The share of pixels of two same-sized pictures that differ by more than 64 in a channel.
double DifferentShare(const QImage &A, const QImage &B);

// What TSVGPaintJob paints, drawn on this thread from a document loaded here.
QImage DirectPicture(const QString &Text, int Width, int Height);

// Records Qt's warnings while it lives (a QObject that Qt refused as a child, say).
class TWarningLog
{
public:
    TWarningLog();
    ~TWarningLog();
    QStringList Messages() const;

private:
    static void Handler(QtMsgType Type, const QMessageLogContext &Context, const QString &Message);
    QtMessageHandler m_previous;
};
