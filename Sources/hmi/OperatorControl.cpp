/*
 * Helpers behind the push button and the check box: one registers both classes, the others supply
 * the outline, the focus frame and the tests for Enter and the pointer. The drawing helpers keep
 * no state, so each call works from its arguments alone.
 */
#include "OperatorControl.h"
#include "Canvas.h"
#include "CoreRegistries.h"
#include "DrawingHelpers.h"
#include "KeyCodes.h"
#include "PathData.h"
#include "PathShape.h"
#include "XButtonP.h"
#include "XCheckBoxP.h"
#include "XPathSource.h"
#include <QObject>

void RegisterOperatorControlClasses()
{
    // Their design menus offer these children, in this order.
    const QStringList children{QStringLiteral("TXEventCommad"), QStringLiteral("TXLinkToValue"),
                               QStringLiteral("TXPropertyRef")};
    RegisterDesignClass<TXButtonP>({.Caption = QStringLiteral("Button"), .AllowedChildren = children});
    RegisterDesignClass<TXCheckBoxP>({.Caption = QStringLiteral("Check Box"), .AllowedChildren = children});
    RegisterCheckBoxScriptModule();
}

QString DoubleQuoted(const QString &Text)
{
    QString inner = Text;
    // Inner quotes are doubled before the outer pair is added, or that pair would be doubled too:
    // a"b becomes "a""b".
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

void ShowBorrowedOrBuiltIn(TPath *Shape, QObject *Source, const TPathData *BuiltIn)
{
    if (!Shape)
        return;
    // Outline and fill are taken separately: a source that lacks one leaves that part of Shape as
    // it was, and BuiltIn is not used then.
    if (IXPathSource *source = GetPathSource(Source)) {
        if (source->Data())
            Shape->Data()->Assign(source->Data());
        if (source->Fill())
            Shape->SetFill(source->Fill());
    } else if (BuiltIn) {
        Shape->Data()->Assign(BuiltIn);
    }
}

void PaintFocusFrame(TCanvas *Canvas, const TPathData &Outline, double Width, double Height, const TStrokeBrush *Stroke)
{
    if (!Canvas || !Stroke)
        return;
    // A copy: fitting the shape's own outline while it paints would change what it paints.
    TPathData frame;
    frame.Assign(&Outline);
    FitPathToSize(&frame, Width, Height);
    Canvas->DrawPath(frame, 0.9, Stroke);
}

TRectF FocusFrameBounds(double Width, double Height, double ScaleX)
{
    // At ScaleX 1 a 100 x 20 control gets a rectangle that starts at -2, -2 and is 104 wide and 24
    // high.
    const double grow = 2 * ScaleX;
    return TRectF(-grow, -grow, Width + 2 * grow, Height + 2 * grow);
}

bool IsEnterKey(int Key)
{
    return Key == vkReturn || Key == Qt::Key_Return || Key == Qt::Key_Enter;
}

bool PointerOver(const TControl *Control, double X, double Y)
{
    // PointInObject is asked in absolute coordinates, so the local point is converted first.
    const TPointF p = Control->LocalToAbsolute(TPointF(X, Y));
    return Control->PointInObject(p.x(), p.y());
}
