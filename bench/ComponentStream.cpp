// Writes and reads generated projects of 10,000 and 20,000 objects through the component text
// and prints objects per second for both, and the time ratio of the two sizes (2.0 is linear).
// The objects are nested three levels deep by a visual parent and all owned by the root, as the
// control layer does it.
#include "ClassRegistry.h"
#include "Component.h"
#include "ComponentReader.h"
#include "ComponentWriter.h"
#include "PropertyDefaults.h"
#include "StreamTree.h"
#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

class TXBenchPen : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ Color WRITE SetColor)
    Q_PROPERTY(double Thickness READ Thickness WRITE SetThickness)
public:
    using TPersistent::TPersistent;
    quint32 Color() const { return m_color; }
    void SetColor(quint32 v) { m_color = v; }
    double Thickness() const { return m_thickness; }
    void SetThickness(double v) { m_thickness = v; }

private:
    quint32 m_color = 0xFF000000;
    double m_thickness = 1;
};

// Carries two separate relations: the owner given to the constructor, and the visual parent kept
// in m_parent and m_children. The properties mix numbers, text, a nested object, a reference and a
// variant, so the stream has each kind to handle.
class TXBenchObject : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(double X READ X WRITE SetX)
    Q_PROPERTY(double Y READ Y WRITE SetY)
    Q_PROPERTY(double Width READ Width WRITE SetWidth)
    Q_PROPERTY(double Height READ Height WRITE SetHeight)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(int Delay READ Delay WRITE SetDelay)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TXBenchPen *Stroke READ Stroke WRITE SetStroke)
    Q_PROPERTY(TComponent *Link READ Link WRITE SetLink)
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue)
public:
    explicit TXBenchObject(TComponent *AOwner = nullptr) : TComponent(AOwner), m_stroke(new TXBenchPen(this)) {}
    // Unhooks the object in both directions, so parents and children can be destroyed in either
    // order. The children are not deleted here, as the visual links own nothing.
    ~TXBenchObject() override
    {
        if (m_parent)
            m_parent->m_children.removeOne(this);
        // Otherwise a child destroyed later would reach into the list of a parent that is already
        // gone.
        for (TXBenchObject *c : std::as_const(m_children))
            c->m_parent = nullptr;
    }

    double X() const { return m_x; }
    void SetX(double v) { m_x = v; }
    double Y() const { return m_y; }
    void SetY(double v) { m_y = v; }
    double Width() const { return m_w; }
    void SetWidth(double v) { m_w = v; }
    double Height() const { return m_h; }
    void SetHeight(double v) { m_h = v; }
    QString Caption() const { return m_caption; }
    void SetCaption(const QString &v) { m_caption = v; }
    int Delay() const { return m_delay; }
    void SetDelay(int v) { m_delay = v; }
    bool Visible() const { return m_visible; }
    void SetVisible(bool v) { m_visible = v; }
    TXBenchPen *Stroke() const { return m_stroke; }
    // The pen made in the constructor stays for the object's life; a given pen is only passed to
    // its Assign, and null is ignored.
    void SetStroke(TXBenchPen *v) { if (v) m_stroke->Assign(v); }
    TComponent *Link() const { return m_link; }
    void SetLink(TComponent *v) { m_link = v; }
    QVariant Value() const { return m_value; }
    void SetValue(const QVariant &v) { m_value = v; }

    // Expects a parent that is not null and an object that has none yet, because it does not take
    // the object out of an earlier parent's list.
    void SetParentObject(TXBenchObject *p)
    {
        m_parent = p;
        p->m_children.append(this);
    }
    const QList<TXBenchObject *> &Children() const { return m_children; }

private:
    double m_x = 0, m_y = 0, m_w = 100, m_h = 20;
    QString m_caption;
    int m_delay = 1000;
    bool m_visible = true;
    TXBenchPen *m_stroke;
    TComponent *m_link = nullptr;
    QVariant m_value;
    TXBenchObject *m_parent = nullptr;
    QList<TXBenchObject *> m_children;
};

class TBenchTree : public IStreamTree
{
public:
    // Answers the visual children, not the owned ones. The root owns every object, so going by
    // owner would give one flat list instead of the nesting. The cast is unchecked: each streamed
    // component must be a TXBenchObject.
    QList<TComponent *> StreamChildren(TComponent *Obj, TComponent *) const override
    {
        QList<TComponent *> result;
        for (TXBenchObject *c : static_cast<TXBenchObject *>(Obj)->Children())
            result.append(c);
        return result;
    }
    void SetStreamParent(TComponent *Child, TComponent *Parent, TComponent *) const override
    {
        static_cast<TXBenchObject *>(Child)->SetParentObject(static_cast<TXBenchObject *>(Parent));
    }
};

// A scheme of Count objects: panels of 10 groups of 10 objects, each object linked to the one
// before it.
std::unique_ptr<TComponent> MakeProject(int Count)
{
    auto root = std::make_unique<TXBenchObject>();
    root->SetName("Scheme1");
    TXBenchObject *panel = nullptr, *group = nullptr, *previous = nullptr;
    for (int i = 0; i < Count; ++i) {
        auto *o = new TXBenchObject(root.get());
        o->SetName(QStringLiteral("Object%1").arg(i + 1));
        // Object i=0 becomes a panel, 1 to 9 go straight into it, 10 becomes a group in it and 11
        // to 19 go into that group; i=100 starts the next panel. Setting group to the panel as
        // well keeps 101 to 109 out of the last group of the panel before.
        if (i % 100 == 0) {
            o->SetParentObject(static_cast<TXBenchObject *>(root.get()));
            panel = group = o;
        } else if (i % 10 == 0) {
            o->SetParentObject(panel);
            group = o;
        } else {
            o->SetParentObject(group);
        }
        o->SetX(i % 640 + 0.5);
        // The division is between integers, so Y moves in steps of one row: i=1300 gives X=20.5
        // and Y=2*24.25=48.5.
        o->SetY(i / 640 * 24.25);
        o->SetCaption(QStringLiteral("Value %1 \u00b0C").arg(i));
        o->SetDelay(100 + i % 7);
        o->Stroke()->SetColor(0xFF000000u + quint32(i));
        // Odd objects hold a double and even ones a string, so the variant changes type from
        // object to object: 3 gives 1.5, 4 gives "v4".
        o->SetValue(i % 2 ? QVariant(i * 0.5) : QVariant(QStringLiteral("v%1").arg(i)));
        // The first object has nothing to link to. Links may cross parents: i=20, a group, points
        // to i=19 inside the group before it.
        if (previous)
            o->SetLink(previous);
        previous = o;
    }
    return root;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct TRun
{
    double Write = 1e9, Read = 1e9;
};

// Builds the project once, outside the timing, then writes and reads it Repeats times. The best
// write and the best read are kept separately and may come from different rounds.
TRun Measure(int Count, int Repeats)
{
    TRun best;
    const auto project = MakeProject(Count);
    for (int r = 0; r < Repeats; ++r) {
        auto t0 = std::chrono::steady_clock::now();
        const QString text = ComponentToText(project.get());
        auto t1 = std::chrono::steady_clock::now();
        // The copy is freed when the round ends, after t2 is taken, so destroying it is not part
        // of the read time.
        std::unique_ptr<TComponent> copy(ComponentFromText(text));
        auto t2 = std::chrono::steady_clock::now();
        // All objects belong to the root, so its component count must equal Count, with the root
        // itself not counted. A short read ends the program instead of showing up as a fast one.
        if (copy->ComponentCount() != Count) {
            std::fprintf(stderr, "read %d objects of %d\n", copy->ComponentCount(), Count);
            std::exit(1);
        }
        best.Write = std::min(best.Write, Seconds(t1 - t0));
        best.Read = std::min(best.Read, Seconds(t2 - t1));
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    RegisterRtlClasses();
    RegisterClass<TXBenchObject>();
    RegisterPropertyDefault(&TComponent::staticMetaObject, "Tag", 0);
    // Matches the initial value of m_visible; change the two together. MakeProject never sets
    // Visible, so every object holds this default.
    RegisterPropertyDefault(&TXBenchObject::staticMetaObject, "Visible", true);
    const TBenchTree tree;
    // Only the address is passed, so tree has to stay alive through all the Measure calls below,
    // and this call has to come before the first of them.
    SetStreamTree(&tree);

    Measure(2000, 1); // warms up caches and the allocator
    const TRun small = Measure(10000, 3);
    const TRun large = Measure(20000, 3);
    std::printf("objects=10000 write=%.0f objects/s read=%.0f objects/s\n", 10000 / small.Write, 10000 / small.Read);
    std::printf("objects=20000 write=%.0f objects/s read=%.0f objects/s\n", 20000 / large.Write, 20000 / large.Read);
    std::printf("time ratio 20000/10000: write=%.2f read=%.2f\n", large.Write / small.Write, large.Read / small.Read);
    return 0;
}

#include "ComponentStream.moc"
