/*
 * Gives a styled control a fallback look: GetStyleObject asks the base class for a style first
 * and, when that finds none, builds one from a resource named after the control's class. A style
 * built from the resource passes through StyleResourceLoaded before it is returned, while one from
 * the base class does not. A missing or unreadable resource ends as nullptr.
 */
#include "XSynBaseControl.h"
#include "ComponentReader.h"
#include "Control.h"
#include "Exception.h"
#include <QFile>

TXSynBasecontrol::TXSynBasecontrol(TComponent *AOwner)
    : TStyledControl(AOwner),
      m_fill(std::make_unique<TBrush>(TBrushKind::None, 0xFFFFFFFF)),
      m_stroke(std::make_unique<TBrush>(TBrushKind::None, 0xFFC0C0C0))
{
}

TXSynBasecontrol::~TXSynBasecontrol() = default;

QString TXSynBasecontrol::StyleResourceName() const
{
    // metaObject() is virtual, so a derived class with its own Q_OBJECT gets its own resource
    // name.
    return QString::fromLatin1(metaObject()->className()).mid(1) + QStringLiteral("style");
}

TControl *TXSynBasecontrol::LoadStyleResource(const QString &Name)
{
    QFile file(QStringLiteral(":/codeeditor/") + Name.toLower());
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    try {
        TComponent *root = ComponentFromText(QString::fromUtf8(file.readAll()));
        if (auto *control = qobject_cast<TControl *>(root))
            return control;
        // A root of another type is freed here, since its pointer goes no further; deleting null
        // does nothing.
        delete root;
    } catch (const Exception &) {
    }
    return nullptr;
}

TControl *TXSynBasecontrol::GetStyleObject()
{
    if (TControl *style = TStyledControl::GetStyleObject())
        return style;
    TControl *style = LoadStyleResource(StyleResourceName());
    if (style)
        StyleResourceLoaded(style);
    return style;
}

void TXSynBasecontrol::ApplyStyle()
{
    TStyledControl::ApplyStyle();
    Update();
}

void TXSynBasecontrol::Paint()
{
    TStyledControl::Paint();
    TCanvas *canvas = Canvas();
    if (!canvas)
        return;
    // The background brushes are made with kind None: nothing shows.
    if (m_fill->Kind() == TBrushKind::None && m_stroke->Kind() == TBrushKind::None)
        return;
    canvas->Fill()->Assign(m_fill.get());
    canvas->FillRect(LocalRect(), AbsoluteOpacity());
}

bool PointInsideRect(const TPointF &Point, const TRectF &Rect)
{
    return Point.x() >= Rect.left() && Point.x() <= Rect.right() && Point.y() >= Rect.top() && Point.y() <= Rect.bottom();
}
