#pragma once
// The graphics items a control owns: one that draws the control and holds its children's items,
// and an overlay, above the children, that draws AfterPaint. Internal to the control layer.
#include <QGraphicsItem>
#include <QGraphicsScene>

class TControl;

class TControlItem : public QGraphicsItem
{
public:
    explicit TControlItem(TControl *Control);
    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *Painter, const QStyleOptionGraphicsItem *Option, QWidget *Widget) override;
    void GeometryWillChange() { prepareGeometryChange(); }
    TControl *Control() const { return m_control; }
    bool HasOverlay = false;

private:
    TControl *m_control;
};

class TOverlayItem : public QGraphicsItem
{
public:
    TOverlayItem(TControl *Control, TControlItem *Parent);
    QRectF boundingRect() const override;
    void paint(QPainter *Painter, const QStyleOptionGraphicsItem *Option, QWidget *Widget) override;
    void GeometryWillChange() { prepareGeometryChange(); }

private:
    TControl *m_control;
};

// A scene for control trees: no item index (controls move and resize all the time and hit
// testing is ours), and on destruction it lets go of the control items instead of deleting them,
// since only a control deletes its item.
class TControlScene : public QGraphicsScene
{
    Q_OBJECT
public:
    explicit TControlScene(QObject *Parent = nullptr);
    ~TControlScene() override;
};
