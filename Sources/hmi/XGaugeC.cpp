#include "XGaugeC.h"
#include "BlinkHint.h"
#include "Canvas.h"
#include "DrawingHelpers.h"
#include "GaugeValue.h"
#include "NumberFormat.h"
#include "PathData.h"
#include "Strings.h"
#include "XAlarm.h"
#include <QBuffer>
#include <QDataStream>
#include <QHash>
#include <QPaintEngine>
#include <QtMath>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include "ReferenceTree.h"

namespace {

std::atomic<bool> g_dialPictures{true};

// The pictures of dials and caps, shared by the gauges that show the same one: by what a picture
// is drawn from (the Qt brushes, pens and font the gauge's own convert to, its size, scale and
// pixel phase, its scale's settings), so gauges of one look at one size hold one picture. A
// picture lives while a gauge holds it.
class TGaugePictures
{
public:
    static TGaugePictures &Instance()
    {
        static TGaugePictures pictures;
        return pictures;
    }

    // The picture drawn from Key; Make draws it where none is held.
    template <class F>
    std::shared_ptr<const QImage> Get(const QByteArray &Key, const F &Make, bool &Made)
    {
        std::lock_guard lock(m_lock);
        Made = false;
        if (std::shared_ptr<const QImage> held = m_pictures.value(Key).lock())
            return held;
        auto made = std::make_shared<const QImage>(Make());
        Made = true;
        // Pictures no gauge holds any more are forgotten as the table grows.
        if (m_pictures.size() >= m_sweepAt) {
            for (auto i = m_pictures.begin(); i != m_pictures.end();)
                i = i.value().expired() ? m_pictures.erase(i) : std::next(i);
            m_sweepAt = std::max<qsizetype>(64, 2 * m_pictures.size());
        }
        m_pictures.insert(Key, made);
        return made;
    }

private:
    std::mutex m_lock;
    QHash<QByteArray, std::weak_ptr<const QImage>> m_pictures;
    qsizetype m_sweepAt = 64;
};

// The needle's brushes never change: one set for all gauges, converted to Qt's once a size.
struct TNeedleBrushes
{
    TNeedleBrushes()
    {
        Fill.Gradient()->SetColor(0xFFFF0000);
        Fill.Gradient()->SetColor1(0xFFFFFFFF);
        Stroke.SetThickness(1);
    }
    TBrush Fill{TBrushKind::Gradient, 0xFFFF0000};
    TBrush Shade{TBrushKind::Solid, 0xFF971313};
    TStrokeBrush Stroke{TBrushKind::Solid, 0xFF7C0505};
};

const TNeedleBrushes &NeedleBrushes()
{
    static const TNeedleBrushes brushes;
    return brushes;
}

QPointF OnCircle(const QPointF &C, double Radius, double Degrees)
{
    const double t = qDegreesToRadians(Degrees);
    return {C.x() + Radius * std::cos(t), C.y() + Radius * std::sin(t)};
}

} // namespace

TXGaugeC::TXGaugeC(TComponent *AOwner)
    : TCircle(AOwner), TGaugeValue(this), FFont(new TFont(this)), FDsignImplObject(nullptr),
      FCenterFill(new TBrush(TBrushKind::Solid, 0xFFFFFFFF, this)),
      FCenterStroke(new TStrokeBrush(TBrushKind::Solid, 0xFF000000, this))
{
    SetTabStop(false);
    Stroke()->SetThickness(1);

    FDsignImplObject = new TDesignImplClass(this);
    FDsignImplObject->SetMinSize({40, 40});
    FDsignImplObject->AddFastProperty(QStringLiteral("Value"));
    FDsignImplObject->AddFastProperty(QStringLiteral("ValueMax"));
    FDsignImplObject->AddFastProperty(QStringLiteral("ValueMin"));
    FDsignImplObject->SetInvisiblePeProperty(QStringLiteral("Resource"));
    FDsignImplObject->IDClearNeedRebuildProperty();

    FCenterStroke->SetThickness(1);
    FCenterFill->SetOnChanged([this] {
        ++FCapRevision;
        Repaint();
    });
    FCenterStroke->SetOnChanged([this] {
        ++FCapRevision;
        Repaint();
    });
    FFont->SetOnChanged([this] { LookChanged(); });
}

void TXGaugeC::LookChanged()
{
    ++FLookRevision;
    Repaint();
}

void TXGaugeC::FillChanged()
{
    ++FLookRevision;
    TCircle::FillChanged();
}

void TXGaugeC::StrokeChanged()
{
    ++FLookRevision;
    TCircle::StrokeChanged();
}

void TXGaugeC::SetValuesColor(TAlphaColor Value)
{
    FValuesColor = Value;
    Repaint();
}

void TXGaugeC::SetFontSizeAuto(bool Value)
{
    FFontSizeAuto = Value;
    Repaint();
}

TXGaugeC::~TXGaugeC()
{
    delete FDsignImplObject;
    FDsignImplObject = nullptr;
}

void TXGaugeC::SetValue(const QVariant &AValue)
{
    if (OfferValue(AValue) != TGaugeOffer::Taken)
        return;
    Resize();
    Repaint();
}

void TXGaugeC::SetValueMax(double Value)
{
    if (MoveLimit(true, Value))
        Repaint();
}

void TXGaugeC::SetValueMin(double Value)
{
    if (MoveLimit(false, Value))
        Repaint();
}

void TXGaugeC::SetFromAngle(float Value)
{
    FFromAngle = Value;
    Repaint();
}

void TXGaugeC::SetToAngle(float Value)
{
    FToAngle = Value;
    Repaint();
}

void TXGaugeC::SetNoOfDivisions(int Value)
{
    FNoOfDivisions = Value;
    Repaint();
}

void TXGaugeC::SetNoOfSubDivisions(int Value)
{
    FNoOfSubDivisions = Value;
    Repaint();
}

void TXGaugeC::SetValueUnit(const QString &Value)
{
    FValueUnit = Value;
    Repaint();
}

void TXGaugeC::SetScaleVisible(bool Value)
{
    FScaleVisible = Value;
    Repaint();
}

void TXGaugeC::SetValuesVisible(bool Value)
{
    FValuesVisible = Value;
    Repaint();
}

void TXGaugeC::SetValueAround(bool Value)
{
    FValueAround = Value;
    Repaint();
}

void TXGaugeC::SetCenterFill(TBrush *Value)
{
    FCenterFill->Assign(Value);
    Repaint();
}

void TXGaugeC::SetCenterStroke(TStrokeBrush *Value)
{
    FCenterStroke->Assign(Value);
    Repaint();
}

double TXGaugeC::NeedleAngle() const
{
    const double span = FValueMax - FValueMin;
    if (span == 0 || !std::isfinite(span))
        return FFromAngle;
    const double p = 100 * (FValue - FValueMin) / span;
    const double d = (double(FToAngle) - FFromAngle) * p / 100 + FFromAngle;
    return std::isfinite(d) ? d : double(FFromAngle);
}

void TXGaugeC::SetBoundsRect(const TRectF &Value)
{
    TRectF r = Value;
    if (r.width() > r.height())
        r.setWidth(r.height());
    if (r.height() > r.width())
        r.setHeight(r.width());
    TCircle::SetBoundsRect(r);
}

void TXGaugeC::Resize()
{
    TCircle::Resize();
    if (FDsignImplObject)
        FDsignImplObject->IRCheckSize();
}

TPelmarkTypes TXGaugeC::IDGetDesignType()
{
    return {TPelmarkType::dtProportional, TPelmarkType::dtValueIn};
}

QString TXGaugeC::IDGetShortInfo()
{
    return RangeInfo();
}

void TXGaugeC::IDDoAfterNew()
{
    SetSize(180, 180);
    FValuesColor = 0xFF000000;
    FValuesVisible = true;
    FValueMax = 100;
    FValueMin = 0;
    FValue = 0;
    FFromAngle = 135;
    FToAngle = 405;
    FNoOfDivisions = 10;
    FNoOfSubDivisions = 3;
    SetValue(0);
    FValueUnit = QStringLiteral("mA");
    Stroke()->SetThickness(2);
    Fill()->SetLinearGradient(0xFFFFFFFF, 0xFF4682B4, 1, 1, 1, 1, 0, 0);
    FCenterFill->SetLinearGradient(0xFF808080, 0xFF000000, 1, 1, 0, 0, 1, 1);
    Stroke()->SetColor(0x60000000);
    Repaint();
}

void TXGaugeC::IDSetPopUp(float PosX, float PosY)
{
    ShowChildClassesPopUp(this, PosX, PosY);
}

void TXGaugeC::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter)
{
    ForgetDeletedAlarm(CurrObject, NType);
    TDesignInterfaceForwarder::IDDoNotification(CurrObject, NType, Parameter);
}

void TXGaugeC::IDAddOnReferangesOnObject(TFmxObject *Value)
{
    AddReferenceTreeItem(QStringLiteral("AlarmError"), AlarmError(), this, Value);
}

void TXGaugeC::IRSetErrotAlarmIfNil(TFmxObject *Value)
{
    SetErrorAlarmIfNil(Value);
}

void TXGaugeC::IRAfterRun()
{
    SetCursor(crArrow);
}

void TXGaugeC::Paint()
{
    TCanvas *canvas = Canvas();
    if (!canvas)
        return;
    const double W = Width();
    const QPointF C(W / 2, Height() / 2);
    if (!PaintFromPictures(*canvas, C, W)) {
        PaintDial(*canvas);
        PaintNeedle(*canvas, C, W);
        PaintCenterCap(*canvas, C, W);
    }
    if (IsDesigning())
        PaintIOMarkers(TDesignImplClass::GetPointIO(this), canvas);
}

void TXGaugeC::PaintDial(TCanvas &Canvas)
{
    const TRectF circle = EllipseRect();
    Canvas.FillEllipse(circle, AbsoluteOpacity(), Fill());
    Canvas.DrawEllipse(circle, AbsoluteOpacity(), Stroke());
    const auto saved = Canvas.SaveState();
    Canvas.Font()->Assign(FFont);
    const double W = Width();
    const QPointF C(W / 2, Height() / 2);
    if (FScaleVisible)
        PaintScale(Canvas, C, W);
    if (!FValueUnit.trimmed().isEmpty()) {
        Canvas.Fill()->SetKind(TBrushKind::Solid);
        Canvas.Fill()->SetColor(FValuesColor | 0xFF000000u);
        Canvas.FillText(TRectF(0, 0.6 * Height(), W, 0.4 * Height()), FValueUnit, false, AbsoluteOpacity());
    }
    Canvas.RestoreState(*saved);
}

void TXGaugeC::SetDialPictures(bool Enabled)
{
    g_dialPictures = Enabled;
}

// Most of a gauge's paint is the dial and the cap, which do not move with the value: each is drawn
// once into a picture at the device's resolution and pixel phase, and each paint blits the dial,
// draws the needle and blits the cap, so a screen of many gauges fed at a high rate draws little
// more than their needles. Drawn over a transparent picture and blitted with source-over, the
// result is the one of drawing them in place.
bool TXGaugeC::PaintFromPictures(TCanvas &Canvas, const QPointF &C, double W)
{
    QPainter *painter = Canvas.Painter();
    if (!g_dialPictures.load(std::memory_order_relaxed) || !painter || !painter->paintEngine() ||
        painter->paintEngine()->type() != QPaintEngine::Raster || painter->opacity() != 1 ||
        painter->compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    const QTransform device = painter->deviceTransform();
    if (device.type() > QTransform::TxScale || device.m11() <= 0 || device.m22() <= 0)
        return false;
    constexpr int Margin = 2; // antialiased edges reach past the bounds
    const double H = Height();
    const double sx = device.m11(), sy = device.m22();
    const double ix = std::floor(device.dx()), iy = std::floor(device.dy());
    const int w = int(std::ceil(W * sx + 1)) + 2 * Margin, h = int(std::ceil(H * sy + 1)) + 2 * Margin;
    if (w <= 0 || h <= 0 || qint64(w) * h > 4096 * 4096)
        return false;
    // Phases kept to 1/256 of a pixel: closer ones draw alike.
    TDialKey key{int(std::lround(W * 256)), int(std::lround(H * 256)), sx, sy,
                 std::round((device.dx() - ix) * 256) / 256, std::round((device.dy() - iy) * 256) / 256,
                 AbsoluteOpacity(), FValueMin, FValueMax, FFromAngle, FToAngle, FNoOfDivisions,
                 FNoOfSubDivisions, FValueUnit, FScaleVisible, FValuesVisible, FValueAround, FFontSizeAuto,
                 FValuesColor, FLookRevision};
    // The cap's picture covers the cap only: from Corner, in whole device pixels.
    const double capSide = W / 5 + 2;
    const QPointF corner(C.x() - capSide / 2, C.y() - capSide / 2);
    const double cx = std::floor(device.dx() + sx * corner.x()), cy = std::floor(device.dy() + sy * corner.y());
    const int cw = int(std::ceil(capSide * sx + 1)) + 2 * Margin, ch = int(std::ceil(capSide * sy + 1)) + 2 * Margin;
    // What a picture is drawn from besides Key: the Qt forms of the brushes, pens and font.
    const auto lookOf = [](const TDialKey &Key, const auto &...Parts) {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << Key.Width << Key.Height << Key.ScaleX << Key.ScaleY << Key.PhaseX << Key.PhaseY << Key.Opacity
            << Key.ValueMin << Key.ValueMax << Key.FromAngle << Key.ToAngle << Key.Divisions << Key.SubDivisions
            << Key.Unit << Key.ScaleVisible << Key.ValuesVisible << Key.ValueAround << Key.FontSizeAuto
            << Key.ValuesColor;
        (out << ... << Parts);
        return bytes;
    };
    auto make = [](std::shared_ptr<const QImage> &Picture, TDialKey &Made, const TDialKey &Key, const QByteArray &Look,
                   int Width, int Height, const QTransform &Place, auto &&Draw) {
        bool made = false;
        Picture = TGaugePictures::Instance().Get(Look, [&] {
            QImage image(Width, Height, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter picture(&image);
            picture.setTransform(Place);
            TCanvas canvas(&picture);
            Draw(canvas);
            picture.end();
            return image;
        }, made);
        Made = Key;
        return made;
    };
    if (!FDial || key != FDialKey) {
        const TRectF circle = EllipseRect();
        const QTransform place(sx, 0, 0, sy, device.dx() - ix + Margin, device.dy() - iy + Margin);
        if (make(FDial, FDialKey, key, lookOf(key, Fill()->ToQBrush(circle), Stroke()->ToQPen(circle), FFont->ToQFont()),
                 w, h, place, [this](TCanvas &On) { PaintDial(On); }))
            ++FDialPictures;
    }
    // The cap depends only on its brushes and where it lies on the device.
    TDialKey capKey;
    capKey.Width = key.Width;
    capKey.Height = key.Height;
    capKey.ScaleX = key.ScaleX;
    capKey.ScaleY = key.ScaleY;
    capKey.PhaseX = key.PhaseX;
    capKey.PhaseY = key.PhaseY;
    capKey.Opacity = key.Opacity;
    capKey.Look = FCapRevision;
    if (!FCap || capKey != FCapKey) {
        const TRectF cap(C.x() - W / 10, C.y() - W / 10, W / 5, W / 5);
        const QTransform place = QTransform::fromTranslate(-corner.x(), -corner.y()) *
                                 QTransform(sx, 0, 0, sy, device.dx() + sx * corner.x() - cx + Margin,
                                            device.dy() + sy * corner.y() - cy + Margin);
        if (make(FCap, FCapKey, capKey,
                 lookOf(capKey, QByteArrayLiteral("cap"), FCenterFill->ToQBrush(cap), FCenterStroke->ToQPen(cap)), cw, ch,
                 place, [this, &C, W](TCanvas &On) { PaintCenterCap(On, C, W); }))
            ++FCapPictures;
    }

    // Blitted in device pixels: the world transform undoes the device's own scaling (none but a
    // high-density screen's).
    const QTransform world = painter->worldTransform();
    const QTransform pixels = device.inverted() * world;
    const QPointF at(ix - Margin, iy - Margin);
    painter->setWorldTransform(pixels);
    painter->drawImage(at, *FDial);
    painter->setWorldTransform(world);
    PaintNeedle(Canvas, C, W);
    // The canvas leaves the painter at the opacity of its last drawing.
    painter->setOpacity(1);
    painter->setWorldTransform(pixels);
    painter->drawImage(QPointF(cx - Margin, cy - Margin), *FCap);
    painter->setWorldTransform(world);
    return true;
}

void TXGaugeC::PaintScale(TCanvas &Canvas, const QPointF &C, double W)
{
    const double op = AbsoluteOpacity();
    const double x = W - 5;
    const double a = x * 0.01;
    const double b = x / 2 - 2 * a;
    Canvas.Stroke()->SetKind(TBrushKind::Solid);
    if (FFontSizeAuto)
        Canvas.Font()->SetSize(b * 0.15);

    // An empty or absurd scale draws nothing: zero divisions, and more ticks than a dial shows.
    const int divisions = FNoOfDivisions;
    const int subs = std::max(FNoOfSubDivisions, 0);
    if (divisions <= 0 || qint64(divisions) * std::max(subs, 1) > MaxGaugeScaleTicks)
        return;

    const double th = Canvas.TextHeight(QStringLiteral("1"));
    const double lw = std::max(Canvas.TextWidth(GaugeLabelText(FValueMax)), Canvas.TextWidth(GaugeLabelText(FValueMin)));
    const double sweep = double(FToAngle) - FFromAngle;
    // Without sub-divisions the main ticks still spread over the arc.
    const double s = subs > 0 ? sweep / (double(divisions) * subs) : sweep / divisions;
    const double dv = (FValueMax - FValueMin) / divisions;
    double t = FFromAngle;
    double v = FValueMin;

    for (int i = 0; i <= divisions; ++i) {
        Canvas.Stroke()->SetColor(0xFF00000A);
        Canvas.Stroke()->SetThickness(1.5 * a);
        Canvas.DrawLine(OnCircle(C, b, t), OnCircle(C, b - 3 * a, t), 0.6 * op);

        if (FValuesVisible && std::isfinite(v)) {
            const QPointF lc = OnCircle(C, b - th, t);
            const TRectF r(lc.x() - lw / 2, lc.y() - th / 2, lw, th);
            const QString text = GaugeLabelText(v);
            Canvas.Fill()->SetKind(TBrushKind::Solid);
            Canvas.Fill()->SetColor(FValuesColor);
            Canvas.FillText(r.translated(a / 2, a / 2), text, false, 0.2 * op);
            Canvas.FillText(r, text, false, op);
            if (FValueAround)
                Canvas.DrawRect(r, 10, 10, AllCorners, 0.2 * op, TCornerType::Round, Stroke());
        }
        v += dv;

        if (i < divisions) {
            Canvas.Stroke()->SetThickness(0.8 * a);
            Canvas.Stroke()->SetColor(0xFF00000A);
            if (subs == 0)
                t += s;
            for (int k = 0; k < subs; ++k) {
                t += s;
                Canvas.DrawLine(OnCircle(C, b, t), OnCircle(C, b - 2 * a, t), 0.4 * op);
            }
        }
    }
}

void TXGaugeC::PaintNeedle(TCanvas &Canvas, const QPointF &C, double W)
{
    const double op = AbsoluteOpacity();
    const double L = W / 2 - 0.1 * W;
    const double r = 0.1 * W;
    const double d = NeedleAngle();
    const double dr = qDegreesToRadians(d);
    const QPointF tip = OnCircle(C, L, d);
    const QPointF side = OnCircle(C, r, d + 15);
    // The last point sits a hair off the tip, so the tip is a short edge.
    const TPolygon needle{tip, side, C, OnCircle(C, r, d - 15), QPointF(C.x() + L * std::cos(dr), C.y() + L * std::sin(dr - 0.008))};

    const TNeedleBrushes &brushes = NeedleBrushes();
    Canvas.FillPolygon(needle, op, &brushes.Fill);
    Canvas.DrawPolygon(needle, 0.2 * op, &brushes.Stroke);

    // One side darker, so the needle reads as a ridge.
    const TPolygon half{tip, side, C};
    Canvas.FillPolygon(half, op, &brushes.Shade);
    Canvas.DrawPolygon(half, 0.2 * op, &brushes.Stroke);
}

void TXGaugeC::PaintCenterCap(TCanvas &Canvas, const QPointF &C, double W)
{
    const double op = AbsoluteOpacity();
    TBrush fill;
    fill.Assign(FCenterFill);
    if (fill.Kind() == TBrushKind::Gradient)
        fill.Gradient()->SetStyle(TGradientStyle::Linear);
    const double outer = W / 5;
    Canvas.FillEllipse(TRectF(C.x() - outer / 2, C.y() - outer / 2, outer, outer), op, &fill);
    Canvas.DrawEllipse(TRectF(C.x() - outer / 2, C.y() - outer / 2, outer, outer), op, FCenterStroke);

    const TGradientPoints *points = FCenterFill->Gradient()->Points();
    if (points && points->Count() > 1) {
        // The inner disc with the gradient reversed looks pressed in.
        TBrush inner;
        inner.Assign(&fill);
        inner.Gradient()->SetColor(points->Points(1)->Color());
        inner.Gradient()->SetColor1(points->Points(0)->Color());
        const double d = W / 7;
        Canvas.FillEllipse(TRectF(C.x() - d / 2, C.y() - d / 2, d, d), op, &inner);
    }
}
