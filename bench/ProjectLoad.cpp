// Loads and prepares generated projects of 10,000, 20,000 and 100,000 objects in a run window
// (object text read, scheme placed in the scene, prepare phase) and prints objects per second for
// both steps and for closing the window, which frees the scheme (an argument runs that one size
// only). The last line is the time ratio of load+prepare at 20,000 and 10,000 objects (2.0 is
// linear).
//
// The project is mixed like a plant's: two alarm strips aligned at the top of the scheme, then
// cells of a Modbus device holding tags (each tag linked to a gauge or a caption), the gauges and
// captions themselves, a value, and a logic block whose rung adds two tags into that value.
//
// Then it sets the same objects up through the property-by-name layer alone (class registry,
// names, parents and each line's typed value set by its property path, references and Loaded as
// the reader does them) and prints both rates at 100,000 objects with their time ratio: the
// reader costs what the objects and their properties cost, not more.
//
// Before the last line it times files that cannot load (an unknown class near the top of 3,000
// and 6,000 labels, objects nested 10,000 deep): each must fail after a read or two, not one per
// line.
#include "ClassRegistry.h"
#include "ComponentReader.h"
#include "Rtti.h"
#include "StreamTree.h"
#include "TextParser.h"
#include "CoreRegistration.h"
#include "FieldDeviceRegistration.h"
#include "GeneratedProjects.h"
#include "GlobalDataModule.h"
#include "HmiRegistration.h"
#include "LogicRegistration.h"
#include "ProgramMode.h"
#include "TestMainForm.h"
#include "UiRegistration.h"
#include "XProject.h"
#include "XScene.h"
#include "XScheme.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace {

constexpr int TagsPerCell = 8;

class TProjectText
{
public:
    explicit TProjectText(int Count) : m_count(Count)
    {
        m_text = QStringLiteral("object Bench: TXScheme\n  Size.Width = 6000.0\n  Size.Height = 6000.0\n"
                                "  AlarmError = ErrorAlarm\n  AlarmInfo = InfoAlarm\n");
        Object(1, QStringLiteral("InfoAlarm"), QStringLiteral("TXAlarm"), {QStringLiteral("Align = Top"), QStringLiteral("Size.Height = 30.0")});
        End(1);
        Object(1, QStringLiteral("ErrorAlarm"), QStringLiteral("TXAlarm"), {QStringLiteral("Align = Top"), QStringLiteral("Size.Height = 30.0")});
        End(1);
        for (int Cell = 0; m_made < m_count; ++Cell)
            AddCell(Cell);
        m_text += QStringLiteral("end\n");
    }
    const QString &Text() const { return m_text; }

private:
    bool Room() const { return m_made < m_count; }

    void Object(int Depth, const QString &Name, const QString &Class, const QStringList &Lines)
    {
        const QString Indent(Depth * 2, QLatin1Char(' '));
        m_text += Indent + QStringLiteral("object ") + Name + QStringLiteral(": ") + Class + QLatin1Char('\n');
        for (const QString &Line : Lines)
            m_text += Indent + QStringLiteral("  ") + Line + QLatin1Char('\n');
        ++m_made;
    }
    void End(int Depth) { m_text += QString(Depth * 2, QLatin1Char(' ')) + QStringLiteral("end\n"); }

    static QStringList At(double X, double Y, QStringList More)
    {
        More.prepend(QStringLiteral("Position.Y = %1").arg(Y, 0, 'f', 1));
        More.prepend(QStringLiteral("Position.X = %1").arg(X, 0, 'f', 1));
        return More;
    }

    void AddCell(int Cell)
    {
        // Cells sit on a grid of 300 x 220 boxes.
        const double X = Cell % 20 * 300.0, Y = 60 + Cell / 20 % 27 * 220.0;
        const QString C = QString::number(Cell);
        auto Target = [&](int Tag) {
            return (Tag % 2 ? QStringLiteral("Caption") : QStringLiteral("Gauge")) + C + QLatin1Char('_') + QString::number(Tag / 2);
        };
        if (!Room())
            return;
        Object(1, QStringLiteral("Device") + C, QStringLiteral("TXModBusTCPClient"),
               At(X, Y, {QStringLiteral("Size.Width = 200.0"), QStringLiteral("Size.Height = 60.0"),
                          QStringLiteral("DeviceIp = '127.0.0.1'"), QStringLiteral("DevicePort = 1502"),
                          QStringLiteral("AutoStart = False")}));
        for (int Tag = 0; Tag < TagsPerCell && Room(); ++Tag) {
            Object(2, QStringLiteral("Tag%1_%2").arg(C).arg(Tag), QStringLiteral("TXPlcMTag"),
                   {QStringLiteral("Position.X = %1").arg(10 + Tag * 22), QStringLiteral("Position.Y = 30.0"),
                    QStringLiteral("ReadType = rtAlways"), QStringLiteral("RegFunction = fnHoldingReg"),
                    QStringLiteral("RegType = tgUint16"), QStringLiteral("RegAddress = '%1'").arg(Tag)});
            if (Room()) {
                Object(3, QStringLiteral("Link%1_%2").arg(C).arg(Tag), QStringLiteral("TXLinkToValue"),
                       {QStringLiteral("ToObject = ") + Target(Tag)});
                End(3);
            }
            End(2);
        }
        End(1);
        for (int Tag = 0; Tag < TagsPerCell && Room(); ++Tag) {
            const double TX = X + Tag / 2 * 70, TY = Y + 70 + Tag % 2 * 70;
            if (Tag % 2)
                Object(1, Target(Tag), QStringLiteral("TXLabel"),
                       At(TX, TY, {QStringLiteral("Size.Width = 60.0"), QStringLiteral("Size.Height = 20.0"),
                                   QStringLiteral("Value = 'Tag %1'").arg(Tag)}));
            else
                Object(1, Target(Tag), QStringLiteral("TXGaugeC"),
                       At(TX, TY, {QStringLiteral("Size.Width = 60.0"), QStringLiteral("Size.Height = 60.0"),
                                   QStringLiteral("ValueMax = 1000.0"), QStringLiteral("ValueMin = 0.0"),
                                   QStringLiteral("Value = 0.0")}));
            End(1);
        }
        if (!Room())
            return;
        Object(1, QStringLiteral("Sum") + C, QStringLiteral("TXValue"), At(X + 210, Y, {QStringLiteral("Value = 0")}));
        End(1);
        if (!Room())
            return;
        // Sum := Tag_0 + Tag_1
        Object(1, QStringLiteral("Block") + C, QStringLiteral("TXLangRungBlock"),
               At(X + 210, Y + 30, {QStringLiteral("Size.Width = 80.0"), QStringLiteral("Size.Height = 30.0")}));
        if (Room()) {
            Object(2, QStringLiteral("Rung") + C, QStringLiteral("TXLangRungEx"), {});
            const QStringList Parts[] = {
                {QStringLiteral("TXLangPropRef"), QStringLiteral("LangBaseTypes = [lbResultRef]"), QStringLiteral("ToObject = Sum") + C,
                 QStringLiteral("PropertyName = 'Value'")},
                {QStringLiteral("TXLangEqualDir")},
            };
            int Part = 0;
            for (const QStringList &P : Parts)
                if (Room()) {
                    Object(3, QStringLiteral("Part%1_%2").arg(C).arg(Part++), P.first(), P.mid(1));
                    End(3);
                }
            if (Room()) {
                Object(3, QStringLiteral("Bracket") + C, QStringLiteral("TXLangBracket"), {QStringLiteral("LangBaseTypes = [lbMainBracked]")});
                const QStringList Inner[] = {
                    {QStringLiteral("TXLangPropRef"), QStringLiteral("ToObject = Tag%1_0").arg(C), QStringLiteral("PropertyName = 'Value'")},
                    {QStringLiteral("TXLangOperator"), QStringLiteral("MathOperation = moPlus")},
                    {QStringLiteral("TXLangPropRef"), QStringLiteral("ToObject = Tag%1_1").arg(C), QStringLiteral("PropertyName = 'Value'")},
                };
                for (const QStringList &P : Inner)
                    if (Room()) {
                        Object(4, QStringLiteral("Part%1_%2").arg(C).arg(Part++), P.first(), P.mid(1));
                        End(4);
                    }
                End(3);
            }
            End(2);
        }
        End(1);
    }

    int m_count;
    int m_made = 1; // the scheme
    QString m_text;
};

struct TTimes
{
    double Load = 0, Prepare = 0;
    double LoadCpu = 0; // processor time of the loading thread: steadier than the clock on a busy machine
    double Free = 0;    // closing the window, which frees the scheme
    double Total() const { return Load + Prepare; }
};

double Since(std::chrono::steady_clock::time_point Start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

TTimes LoadAndPrepare(int Count)
{
    const QString Text = TProjectText(Count).Text();
    auto Owned = std::make_unique<TTestMainForm>();
    TTestMainForm &Window = *Owned;
    TTimes Times;
    auto Start = std::chrono::steady_clock::now();
    const double CpuStart = ThreadCpuSeconds();
    Window.TestMainProject()->SchemeLoadFromText(Text);
    Times.LoadCpu = ThreadCpuSeconds() - CpuStart;
    Times.Load = Since(Start);
    TXScheme *Scheme = Window.TestMainProject()->MainScene()->ActiveScheme();
    // Every object but the scheme is one of its components.
    if (!Scheme || Scheme->ComponentCount() != Count - 1) {
        std::fprintf(stderr, "the project of %d objects did not load (%d components)\n", Count,
                     Scheme ? Scheme->ComponentCount() : -1);
        std::exit(1);
    }
    Start = std::chrono::steady_clock::now();
    Scheme->RunTimePrepareAll();
    Times.Prepare = Since(Start);
    Scheme->RunTimeCloseAll();
    // What a running window's event loop would have done by now (the scene polishes new items
    // there), so that freeing the project costs what it costs after a run.
    QCoreApplication::sendPostedEvents();
    Start = std::chrono::steady_clock::now();
    Owned.reset();
    Times.Free = Since(Start);
    return Times;
}

// One object of the text with its lines' paths and the typed values a reader gave them.
struct TByNameObject
{
    QString ClassName, Name;
    int Parent = -1; // index of the enclosing object; -1 for the root
    QList<QPair<QString, QVariant>> Values;
    QList<QPair<QString, QString>> References; // path, name of the object referred to
};

void Flatten(const TTextObject &Text, TComponent *Read, TComponent *Root, int Parent, QList<TByNameObject> &Out)
{
    TByNameObject Entry{Text.ClassName, Text.Name, Parent, {}, {}};
    for (const TTextProperty &Line : Text.Properties) {
        const QVariant Value = GetPropValue(Read, Line.Name);
        if (Line.Value.Kind == TTextValueKind::Ident && ResolvePropertyPath(Read, Line.Name).IsObject())
            Entry.References.append({Line.Name, Line.Value.Text});
        else
            Entry.Values.append({Line.Name, Value});
    }
    const int Index = int(Out.size());
    Out.append(Entry);
    for (const TTextObject &Child : Text.Children)
        Flatten(Child, Root->FindComponent(Child.Name), Root, Index, Out);
}

// Seconds to read Text, and to set the same objects up through the property-by-name layer.
std::pair<double, double> ReaderAgainstByName(const QString &Text)
{
    auto Start = std::chrono::steady_clock::now();
    std::unique_ptr<TComponent> Read(ComponentFromText(Text, TReadOptions{}));
    const double Reader = Since(Start);

    const TTextObject Tree = TextParser::Parse(Text);
    QList<TByNameObject> Objects;
    Flatten(Tree, Read.get(), Read.get(), -1, Objects);

    Start = std::chrono::steady_clock::now();
    QList<TComponent *> Made;
    Made.reserve(Objects.size());
    std::unique_ptr<TComponent> Root;
    for (const TByNameObject &O : Objects) {
        TComponent *C = CreateComponent(O.ClassName, Root.get());
        C->SetState(TComponentStateFlag::csLoading);
        if (!Root)
            Root.reset(C);
        C->SetName(O.Name);
        if (O.Parent >= 0)
            StreamTree()->SetStreamParent(C, Made[O.Parent], Root.get());
        for (const auto &[Path, Value] : O.Values)
            SetPropValue(C, Path, Value);
        Made.append(C);
    }
    for (int i = 0; i < Objects.size(); ++i)
        for (const auto &[Path, Name] : Objects[i].References) {
            QObject *Owner = nullptr;
            const TRttiProperty Property = ResolvePropertyPath(Made[i], Path, &Owner);
            void *Target = Root->FindComponent(Name);
            Property.SetValue(Owner, QVariant(Property.Type(), &Target));
        }
    for (TComponent *C : Made)
        C->Loaded();
    const double ByName = Since(Start);
    if (Root->ComponentCount() != Read->ComponentCount()) {
        std::fprintf(stderr, "the objects set up by name are not the objects read\n");
        std::exit(1);
    }
    return {Reader, ByName};
}

QString DeeplyNested(int Depth)
{
    QString Text = QStringLiteral("object Plant: TXScheme\n");
    for (int i = 1; i <= Depth; ++i)
        Text += QStringLiteral("object A%1: TXAlarm\n").arg(i);
    for (int i = 0; i <= Depth; ++i)
        Text += QStringLiteral("end\n");
    return Text;
}

// Seconds a load of Text from a file takes; it must fail and keep the scheme before it.
double FailedLoad(const QString &Text, const char *What)
{
    QTemporaryDir Dir;
    const QString File = Dir.filePath(QStringLiteral("broken.xPrj"));
    QFile Out(File);
    if (!Out.open(QIODevice::WriteOnly) || Out.write(Text.toUtf8()) < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(File));
        std::exit(1);
    }
    Out.close();
    TTestMainForm Window;
    Window.TestMainProject()->SchemeLoadFromText(TProjectText(10).Text());
    TXScheme *Before = Window.TestMainProject()->MainScene()->ActiveScheme();
    const auto Start = std::chrono::steady_clock::now();
    const bool Loaded = Window.TestMainProject()->SchemeLoadFromFile(File);
    const double Seconds = Since(Start);
    if (Loaded || Window.TestMainProject()->MainScene()->ActiveScheme() != Before) {
        std::fprintf(stderr, "the %s loaded or replaced the scheme\n", What);
        std::exit(1);
    }
    return Seconds;
}

void Print(int Count, const TTimes &T)
{
    std::printf("objects=%d load=%.0f objects/s (processor time %.0f objects/s) prepare=%.0f objects/s\n", Count,
                Count / T.Load, Count / T.LoadCpu, Count / T.Prepare);
    std::printf("objects=%d free=%.0f objects/s\n", Count, Count / T.Free);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    SetProgramMode(TProgramMode::pmRunner);
    RegisterRtlClasses();
    RegisterUiClasses();
    RegisterCoreClasses();
    RegisterFieldDeviceClasses();
    RegisterHmiClasses();
    RegisterLogicClasses();
    QApplication App(argc, argv);
    CreateGlobalDataModule();
    if (argc > 1) {
        // One size only, for profiling.
        const int Count = std::max(2, std::atoi(argv[1]));
        Print(Count, LoadAndPrepare(Count));
        FreeGlobalDataModule();
        return 0;
    }
    LoadAndPrepare(1000); // warm-up
    const TTimes Small = LoadAndPrepare(10000);
    Print(10000, Small);
    const TTimes Medium = LoadAndPrepare(20000);
    Print(20000, Medium);
    const TTimes Large = LoadAndPrepare(100000);
    Print(100000, Large);
    std::printf("time ratio 100000/10000: load=%.2f prepare=%.2f load+prepare=%.2f\n", Large.Load / Small.Load,
                Large.Prepare / Small.Prepare, Large.Total() / Small.Total());
    std::printf("time ratio 20000/10000: load=%.2f prepare=%.2f\n", Medium.Load / Small.Load, Medium.Prepare / Small.Prepare);
    std::printf("time ratio 100000/10000: free=%.2f\n", Large.Free / Small.Free);
    const auto [Reader, ByName] = ReaderAgainstByName(TProjectText(100000).Text());
    std::printf("objects=100000 reader=%.0f objects/s property-by-name layer=%.0f objects/s (time ratio reader/by-name=%.2f)\n",
                100000 / Reader, 100000 / ByName, Reader / ByName);
    const int Lines3000 = int(LabelsProject(3000, true).count(QLatin1Char('\n')));
    const double Labels3000 = FailedLoad(LabelsProject(3000, true), "project with an unknown class");
    const double Labels6000 = FailedLoad(LabelsProject(6000, true), "project with an unknown class");
    const double Nested = FailedLoad(DeeplyNested(10000), "deeply nested project");
    std::printf("failed load, unknown class near the top of 3000 labels (%d lines): %.3f s\n", Lines3000, Labels3000);
    std::printf("failed load, unknown class near the top of 6000 labels: %.3f s (time ratio 6000/3000=%.2f)\n",
                Labels6000, Labels6000 / Labels3000);
    std::printf("failed load, objects nested 10000 deep: %.3f s\n", Nested);
    std::printf("ratio=%.2f\n", Medium.Total() / Small.Total());
    FreeGlobalDataModule();
    return 0;
}
