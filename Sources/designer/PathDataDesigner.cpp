/*
 * Lets the user build the outline of a path shape from typed or pasted SVG path text, from text
 * set in a chosen font, from a library of ready shapes, or by adding segments. The state lives in
 * two places that have to agree: the text in PathDataMemo and the parsed path in FPreviewData,
 * which the preview widget draws. Most sources write the memo and then call ApplyMemo, which
 * parses it, fits the path to the two size boxes and writes the fitted text back; pasting and
 * rounding skip the fitting to keep the numbers as they are. A caller passes the text in with
 * SetText and fetches it with GetText, and the chosen font is remembered when OK is pressed.
 */
#include "PathDataDesigner.h"
#include "DrawingHelpers.h"
#include "Font.h"
#include "Strings.h"
#include "XPath.h"
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <numbers>

// The preview: the path at its own coordinates with a gradient fill and a thin stroke, and a
// dashed rectangle around its bounds.
class TPathPreview : public QWidget
{
public:
    // Data is borrowed from the dialog and has to outlive the painting. The dialog refills this
    // one object and never swaps it for another, so the pointer stays valid, but a change shows
    // only after update().
    TPathPreview(const TPathData *Data, QWidget *Parent) : QWidget(Parent), FData(Data) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter Painter(this);
        Painter.setRenderHint(QPainter::Antialiasing);
        const QPainterPath Path = FData->ToQPainterPath();
        // The gradient runs over the height of the widget, not of the path, so a low path shows
        // only part of it.
        QLinearGradient Gradient(0, 0, 0, height());
        Gradient.setColorAt(0, QColor(0xE0, 0xE0, 0xFF));
        Gradient.setColorAt(1, QColor(0x40, 0x60, 0xC0));
        Painter.setBrush(Gradient);
        Painter.setPen(QPen(Qt::black, 0.5));
        Painter.drawPath(Path);
        Painter.setBrush(Qt::NoBrush);
        Painter.setPen(QPen(Qt::gray, 1, Qt::DashLine));
        Painter.drawRect(FData->GetBounds());
    }

private:
    const TPathData *FData;
};

namespace {

constexpr int GlyphWidth = 46, GlyphHeight = 50;
constexpr int ShapeHeight = 60;
// A list entry that stands for no particular family: SelectedFont leaves the family unset for it.
const QString DefaultFont = QStringLiteral("(default)");

QString &Remembered()
{
    // One name shared by all dialogs for the program's run. It is empty until OK is pressed or
    // SetRememberedFontName is called, and showEvent then takes the first family.
    static QString Name;
    return Name;
}

// The picture of a path fitted into a W x H cell with a margin of 4 on each side.
QIcon PathIcon(const TPathData &Source, int W, int H)
{
    TPathData Data;
    // FitToRect changes the points, so it works on a copy and Source keeps its size.
    Data.Assign(&Source);
    QImage Image(W, H, QImage::Format_ARGB32_Premultiplied);
    Image.fill(Qt::transparent);
    if (!Data.IsEmpty()) {
        Data.FitToRect(TRectF(4, 4, W - 8, H - 8));
        QPainter Painter(&Image);
        Painter.setRenderHint(QPainter::Antialiasing);
        Painter.setBrush(QColor(0x40, 0x40, 0x40));
        Painter.setPen(QPen(Qt::black, 0.1));
        Painter.drawPath(Data.ToQPainterPath());
    }
    return QIcon(QPixmap::fromImage(Image));
}

TPolygon Regular(int Corners, double Radius, double Turn = -90)
{
    TPolygon Points;
    for (int i = 0; i < Corners; ++i) {
        // Corners are spread evenly around (50, 50). With y growing downwards, -90 degrees puts
        // the first one on top: for 4 corners and radius 50 the points are (50, 0), (100, 50),
        // (50, 100) and (0, 50).
        const double A = (Turn + 360.0 * i / Corners) * std::numbers::pi / 180;
        Points << QPointF(50 + Radius * std::cos(A), 50 + Radius * std::sin(A));
    }
    return Points;
}

TPolygon Star(int Spikes, double Inner)
{
    TPolygon Points;
    for (int i = 0; i < 2 * Spikes; ++i) {
        // Tips and notches alternate, so there are twice as many points as spikes, half a spike
        // apart. With 4 spikes and Inner 22, point 0 is the tip (50, 0) and point 1, at -45
        // degrees and radius 22, is about (65.6, 34.4).
        const double A = (-90 + 180.0 * i / Spikes) * std::numbers::pi / 180;
        const double R = i % 2 ? Inner : 50;
        Points << QPointF(50 + R * std::cos(A), 50 + R * std::sin(A));
    }
    return Points;
}

TPolygon Gear(int Teeth)
{
    TPolygon Points;
    for (int i = 0; i < Teeth; ++i)
        for (auto [Step, R] : {std::pair{0.0, 38.0}, {0.25, 50.0}, {0.5, 50.0}, {0.75, 38.0}}) {
            // Each tooth takes four points at quarters of its share of the circle: foot, tip, tip,
            // foot. For 12 teeth the share is 30 degrees, so tooth 0 has points at 0, 7.5, 15 and
            // 22.5 degrees with radii 38, 50, 50 and 38. The line to the next tooth's first point
            // forms the gap. That makes 48 points in all.
            const double A = (360.0 * (i + Step) / Teeth) * std::numbers::pi / 180;
            Points << QPointF(50 + R * std::cos(A), 50 + R * std::sin(A));
        }
    return Points;
}

QString Polygon(const TPolygon &Points, bool Closed = true)
{
    TPathData Data;
    Data.AddPolygon(Points, Closed);
    return Data.Data();
}

QString Polyline(std::initializer_list<QPointF> Points)
{
    // Left open, so no closing line is added and, once loaded, "Add Dot" and "Add Arc" can carry
    // on from its end.
    return Polygon(TPolygon(Points), false);
}

QString Shape(const std::function<void(TPathData &)> &Build)
{
    TPathData Data;
    // Build runs right here on a local path and only its text leaves the function, so nothing it
    // captures has to live longer.
    Build(Data);
    return Data.Data();
}

} // namespace

QStringList PathDesignerShapes()
{
    // The shapes are drawn on a grid of about 100 x 100, but only their proportions matter: the
    // icon and ApplyMemo both fit them to another size. The order here is the order in the library
    // list.
    QStringList Shapes;
    // Lines and arrows.
    Shapes << Polyline({{0, 50}, {100, 50}})
           << Polygon({{0, 35}, {60, 35}, {60, 10}, {100, 50}, {60, 90}, {60, 65}, {0, 65}})
           << Polygon({{100, 35}, {40, 35}, {40, 10}, {0, 50}, {40, 90}, {40, 65}, {100, 65}})
           << Polygon({{35, 100}, {35, 40}, {10, 40}, {50, 0}, {90, 40}, {65, 40}, {65, 100}})
           << Polygon({{35, 0}, {35, 60}, {10, 60}, {50, 100}, {90, 60}, {65, 60}, {65, 0}})
           << Polygon({{0, 50}, {25, 15}, {25, 35}, {75, 35}, {75, 15}, {100, 50}, {75, 85}, {75, 65}, {25, 65}, {25, 85}})
           << Polygon({{0, 0}, {60, 0}, {100, 50}, {60, 100}, {0, 100}, {40, 50}})
           << Polygon({{0, 0}, {70, 0}, {100, 50}, {70, 100}, {0, 100}});
    // Regular polygons, 3 to 8 corners.
    for (int Corners = 3; Corners <= 8; ++Corners)
        Shapes << Polygon(Regular(Corners, 50));
    // Stars.
    for (int Spikes : {4, 5, 6, 8})
        Shapes << Polygon(Star(Spikes, Spikes > 6 ? 38 : 22));
    // Boxes.
    Shapes << Shape([](TPathData &D) { D.AddRectangle(TRectF(0, 0, 100, 100)); })
           << Shape([](TPathData &D) { D.AddRectangle(TRectF(0, 0, 100, 60), 15, 15); })
           << Polygon({{50, 0}, {100, 50}, {50, 100}, {0, 50}})
           << Polygon({{25, 0}, {100, 0}, {75, 60}, {0, 60}})
           << Polygon({{25, 0}, {75, 0}, {100, 60}, {0, 60}})
           << Polygon({{0, 0}, {100, 100}, {0, 100}})
           << Polygon({{35, 0}, {65, 0}, {65, 35}, {100, 35}, {100, 65}, {65, 65}, {65, 100}, {35, 100}, {35, 65},
                       {0, 65}, {0, 35}, {35, 35}})
           << Polygon({{15, 0}, {50, 35}, {85, 0}, {100, 15}, {65, 50}, {100, 85}, {85, 100}, {50, 65}, {15, 100},
                       {0, 85}, {35, 50}, {0, 15}});
    // Round shapes.
    Shapes << Shape([](TPathData &D) { D.AddEllipse(TRectF(0, 0, 100, 100)); })
           << Shape([](TPathData &D) { D.AddEllipse(TRectF(0, 20, 100, 60)); })
           << Shape([](TPathData &D) {
                  D.AddArc({50, 50}, {50, 50}, 180, 180);
                  D.ClosePath();
              })
           << Shape([](TPathData &D) {
                  // Starting at the centre makes the closing line run back there, which gives a
                  // wedge. The half disc above has no such start and is closed straight across.
                  D.MoveTo({50, 50});
                  D.AddArc({50, 50}, {50, 50}, 270, 90);
                  D.ClosePath();
              })
           << Shape([](TPathData &D) {
                  D.MoveTo({50, 50});
                  D.AddArc({50, 50}, {50, 50}, 0, 270);
                  D.ClosePath();
              })
           << Shape([](TPathData &D) {
                  D.AddEllipse(TRectF(0, 0, 100, 100));
                  D.AddEllipse(TRectF(25, 25, 50, 50));
              })
           << Shape([](TPathData &D) {
                  D.AddArc({50, 50}, {50, 50}, 90, 180);
                  // The negative sweep draws the inner edge backwards, so it starts near the end
                  // of the outer arc and the two edges form a crescent instead of crossing over.
                  D.AddArc({65, 50}, {40, 45}, 270, -180);
                  D.ClosePath();
              })
           << Shape([](TPathData &D) {
                  D.MoveTo({50, 100});
                  D.CurveTo({0, 60}, {0, 40}, {50, 0});
                  D.CurveTo({100, 40}, {100, 60}, {50, 100});
                  D.ClosePath();
              })
           << Shape([](TPathData &D) {
                  D.MoveTo({50, 95});
                  // Control points may lie outside the 0 to 100 grid, as the curve is only pulled
                  // towards them and does not reach them.
                  D.CurveTo({-20, 45}, {20, -15}, {50, 20});
                  D.CurveTo({80, -15}, {120, 45}, {50, 95});
                  D.ClosePath();
              })
           << Shape([](TPathData &D) {
                  // Four curves of width 25 whose control points lie in turn at y 20 and y 80,
                  // giving a wave about y 50. For i = 1 the controls are (33, 80) and (42, 80) and
                  // the end is (50, 50). The wave stays open.
                  D.MoveTo({0, 50});
                  for (int i = 0; i < 4; ++i)
                      D.CurveTo({i * 25 + 8.0, i % 2 ? 80.0 : 20.0}, {i * 25 + 17.0, i % 2 ? 80.0 : 20.0},
                                {i * 25 + 25.0, 50});
              });
    // Plant symbols: a tank, a valve, a pipe elbow and tee, a lightning bolt, a flag, a house and a gear.
    Shapes << Shape([](TPathData &D) {
        D.MoveTo({0, 15});
        // The controls at y -5 put the top of the lid exactly on y 0: halfway along, y is (15 - 3
        // * 5 - 3 * 5 + 15) / 8 = 0. In the same way the controls at 105 bring the bottom to 100.
        D.CurveTo({0, -5}, {100, -5}, {100, 15});
        D.LineTo({100, 85});
        D.CurveTo({100, 105}, {0, 105}, {0, 85});
        D.ClosePath();
    }) << Polygon({{0, 20}, {50, 50}, {0, 80}, {0, 20}, {100, 20}, {100, 80}, {50, 50}})
           << Polygon({{0, 0}, {40, 0}, {40, 60}, {100, 60}, {100, 100}, {0, 100}})
           << Polygon({{0, 30}, {100, 30}, {100, 70}, {70, 70}, {70, 100}, {30, 100}, {30, 70}, {0, 70}})
           << Polygon({{60, 0}, {20, 55}, {45, 55}, {35, 100}, {80, 40}, {55, 40}})
           << Polygon({{0, 0}, {10, 0}, {10, 10}, {100, 30}, {10, 50}, {10, 100}, {0, 100}})
           << Polygon({{50, 0}, {100, 45}, {85, 45}, {85, 100}, {15, 100}, {15, 45}, {0, 45}})
           << Polygon(Gear(12));
    return Shapes;
}

QString RoundPathNumbers(const QString &Text)
{
    // Matches a point with at least three digits behind it and keeps two of them. The rest is cut
    // off, not rounded: 12.3456 becomes 12.34 and -7.899 becomes -7.89, while 0.5 and 1.25 stay as
    // they are.
    static const QRegularExpression LongFraction(QStringLiteral("(\\.\\d\\d)\\d+"));
    QString Result = Text;
    Result.replace(LongFraction, QStringLiteral("\\1"));
    return Result;
}

TPathDataDesigner::TPathDataDesigner(QWidget *Parent) : QDialog(Parent), FPreviewData(std::make_unique<TPathData>())
{
    setObjectName(QStringLiteral("PathDataDesigner"));
    setWindowTitle(QStringLiteral("Path Designer"));
    resize(900, 640);

    auto *Grid = new QGridLayout(this);
    // Left column: font, text, glyphs.
    auto *Left = new QVBoxLayout;
    Left->addWidget(new QLabel(QStringLiteral("Font :"), this));
    FontComboBox = new QComboBox(this);
    FontComboBox->setObjectName(QStringLiteral("FontComboBox"));
    FontComboBox->setMaxVisibleItems(12);
    // The filter gives the box its search by typing; see eventFilter.
    FontComboBox->installEventFilter(this);
    Left->addWidget(FontComboBox);
    Left->addWidget(new QLabel(QStringLiteral("Text To Path :"), this));
    auto *TextRow = new QHBoxLayout;
    Edit1 = new QLineEdit(QStringLiteral("Test"), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Image2 = new QToolButton(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setText(QStringLiteral(">"));
    TextRow->addWidget(Edit1, 1);
    TextRow->addWidget(Image2);
    Left->addLayout(TextRow);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setViewMode(QListView::IconMode);
    ListBox1->setGridSize(QSize(GlyphWidth, GlyphHeight));
    ListBox1->setIconSize(QSize(GlyphWidth - 8, GlyphHeight - 8));
    ListBox1->setMovement(QListView::Static);
    ListBox1->setResizeMode(QListView::Adjust);
    // Room for eleven glyph cells side by side plus 24 pixels: 11 * 46 + 24 = 530.
    ListBox1->setMinimumWidth(11 * GlyphWidth + 24);
    Left->addWidget(ListBox1, 1);
    Grid->addLayout(Left, 0, 0, 2, 1);

    // Middle: the preview and its size.
    auto *Middle = new QGridLayout;
    HSpinBox = new QSpinBox(this);
    HSpinBox->setObjectName(QStringLiteral("HSpinBox"));
    VSpinBox = new QSpinBox(this);
    VSpinBox->setObjectName(QStringLiteral("VSpinBox"));
    for (QSpinBox *Box : {HSpinBox, VSpinBox}) {
        // The range also limits what SetText can put in. The boxes get their values before their
        // signals are connected, because the handler uses the preview and the memo, which do not
        // exist yet.
        Box->setRange(20, 2000);
        Box->setSingleStep(10);
        Box->setValue(200);
    }
    Middle->addWidget(HSpinBox, 0, 1);
    Middle->addWidget(VSpinBox, 1, 0);
    PreviewScrollBox = new QScrollArea(this);
    PreviewScrollBox->setObjectName(QStringLiteral("PreviewScrollBox"));
    FPreviewPath = new TPathPreview(FPreviewData.get(), PreviewScrollBox);
    FPreviewPath->setObjectName(QStringLiteral("FPreviewPath"));
    // The scroll area does not resize its widget by default, so the preview keeps the size
    // ResizePreview gives it and scrolls when it is larger than the view.
    PreviewScrollBox->setWidget(FPreviewPath);
    Middle->addWidget(PreviewScrollBox, 1, 1);
    Middle->setRowStretch(1, 1);
    Middle->setColumnStretch(1, 1);
    Grid->addLayout(Middle, 0, 1);

    // Right: the shape library.
    LibBox = new QListWidget(this);
    LibBox->setObjectName(QStringLiteral("LibBox"));
    LibBox->setIconSize(QSize(ShapeHeight - 8, ShapeHeight - 8));
    LibBox->setMaximumWidth(110);
    for (const QString &Text : PathDesignerShapes()) {
        TPathData Data;
        Data.SetData(Text);
        auto *Item = new QListWidgetItem(PathIcon(Data, ShapeHeight, ShapeHeight), QString(), LibBox);
        Item->setSizeHint(QSize(ShapeHeight, ShapeHeight));
        // The row's icon is only a picture; LibBoxClick takes the path text from here.
        Item->setData(Qt::UserRole, Text);
        Item->setToolTip(Text);
    }
    Grid->addWidget(LibBox, 0, 2, 2, 1);

    // The text and the commands.
    auto *Bottom = new QVBoxLayout;
    Bottom->addWidget(new QLabel(QStringLiteral("SVG Path :"), this));
    PathDataMemo = new QPlainTextEdit(this);
    PathDataMemo->setObjectName(QStringLiteral("PathDataMemo"));
    PathDataMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    PathDataMemo->installEventFilter(this);
    Bottom->addWidget(PathDataMemo, 1);
    auto *Buttons = new QHBoxLayout;
    auto MakeButton = [this, Buttons](const QString &Name, const QString &Text) {
        auto *Button = new QPushButton(Text, this);
        Button->setObjectName(Name);
        // Otherwise Enter in Edit1 would, besides turning the text into a path, also press one of
        // the dialog's buttons.
        Button->setAutoDefault(false);
        Buttons->addWidget(Button);
        return Button;
    };
    PasteButton = MakeButton(QStringLiteral("PasteButton"), QStringLiteral("Paste"));
    ApplayButton = MakeButton(QStringLiteral("ApplayButton"), QStringLiteral("Applay"));
    // Enabled by a key press in the memo, and disabled again once the text has been applied.
    ApplayButton->setEnabled(false);
    RoundPointsButton = MakeButton(QStringLiteral("RoundPointsButton"), QStringLiteral("Round Points"));
    ClearButton = MakeButton(QStringLiteral("ClearButton"), QStringLiteral("Clear"));
    AddDotButton = MakeButton(QStringLiteral("AddDotButton"), QStringLiteral("Add Dot"));
    AddArcButton = MakeButton(QStringLiteral("AddArcButton"), QStringLiteral("Add Arc"));
    Buttons->addStretch(1);
    OkButton = MakeButton(QStringLiteral("OkButton"), QStringLiteral("OK"));
    CancelButton = MakeButton(QStringLiteral("CancelButton"), QStringLiteral("Cancel"));
    Bottom->addLayout(Buttons);
    Grid->addLayout(Bottom, 1, 1);
    Grid->setColumnStretch(1, 1);

    connect(OkButton, &QPushButton::clicked, this, [this] {
        // Only OK remembers the font. Cancel leaves the name from before.
        SetRememberedFontName(FontComboBox->currentText());
        accept();
    });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(PasteButton, &QPushButton::clicked, this, &TPathDataDesigner::PastePath);
    connect(ApplayButton, &QPushButton::clicked, this, [this] {
        ApplyMemo();
        ApplayButton->setEnabled(false);
    });
    connect(RoundPointsButton, &QPushButton::clicked, this, &TPathDataDesigner::RoundPoints);
    connect(ClearButton, &QPushButton::clicked, this, &TPathDataDesigner::ClearPath);
    connect(AddDotButton, &QPushButton::clicked, this, &TPathDataDesigner::AddDot);
    connect(AddArcButton, &QPushButton::clicked, this, &TPathDataDesigner::AddArc);
    connect(Edit1, &QLineEdit::returnPressed, this, [this] { TextToPath(Edit1->text()); });
    connect(Image2, &QToolButton::clicked, this, [this] { TextToPath(Edit1->text()); });
    connect(ListBox1, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *Item) { TextToPath(Item->data(Qt::UserRole).toString()); });
    connect(LibBox, &QListWidget::itemClicked, this, &TPathDataDesigner::LibBoxClick);
    connect(FontComboBox, &QComboBox::currentIndexChanged, this, [this] {
        // The tag is 1 only while the list is complete. Filling the box also changes its current
        // index, and that must not build the glyphs.
        if (FFontTag == 1)
            BuildGlyphGrid();
    });
    for (QSpinBox *Box : {HSpinBox, VSpinBox})
        connect(Box, &QSpinBox::valueChanged, this, [this] {
            // A new size also refits the path, so the numbers in the memo change with the boxes.
            ResizePreview();
            ApplyMemo();
        });

    // The font families, sorted, without rebuilding the glyphs for each.
    FFontTag = -1;
    TStringList Families;
    FillFontFamilies(&Families);
    QStringList Names;
    for (int i = 0; i < Families.Count(); ++i)
        Names << Families.Strings(i);
    Names.sort(Qt::CaseInsensitive);
    FontComboBox->addItems(Names);
    FFontTag = 1;
    searchText.clear();
    ResizePreview();
    UpdateButtons();
    // The glyphs take a moment: they come once the dialog is on its way.
    QTimer::singleShot(0, this, &TPathDataDesigner::BuildGlyphGrid);
}

TPathDataDesigner::~TPathDataDesigner() = default;

QString TPathDataDesigner::RememberedFontName()
{
    return Remembered();
}

void TPathDataDesigner::SetRememberedFontName(const QString &Value)
{
    Remembered() = Value;
}

void TPathDataDesigner::SetText(const QString &Value, QObject *Sender)
{
    if (auto *Path = qobject_cast<TXPath *>(Sender)) {
        // The size goes in before the text, so that the final ApplyMemo fits the new text to the
        // new size. Sizes are rounded and then held to 20 to 2000: 99.6 gives 100, and 12.3 gives
        // 20.
        HSpinBox->setValue(int(std::lround(Path->Width())));
        VSpinBox->setValue(int(std::lround(Path->Height())));
    }
    PathDataMemo->setPlainText(Value);
    ApplyMemo();
}

QString TPathDataDesigner::GetText(QObject *Sender) const
{
    if (auto *Path = qobject_cast<TXPath *>(Sender)) {
        // Despite being const, this changes Sender: a path shape takes over the size from the
        // boxes, which matches the size the text was fitted to. Any other sender, or null, is left
        // alone and just gets the text.
        Path->SetWidth(HSpinBox->value());
        Path->SetHeight(VSpinBox->value());
    }
    return PathDataMemo->toPlainText();
}

void TPathDataDesigner::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    // A remembered family that is no longer in the list leaves the current choice as it is.
    const QString Name = Remembered();
    if (Name.isEmpty()) {
        if (FontComboBox->count() > 0)
            FontComboBox->setCurrentIndex(0);
    } else if (const int Index = FontComboBox->findText(Name); Index >= 0) {
        FontComboBox->setCurrentIndex(Index);
    }
}

bool TPathDataDesigner::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == FontComboBox) {
        if (Event->type() == QEvent::FocusIn) {
            // Each visit to the box starts a new search.
            searchText.clear();
        } else if (Event->type() == QEvent::KeyPress) {
            auto *Key = static_cast<QKeyEvent *>(Event);
            const QString Typed = Key->text();
            // Arrows, Backspace and other keys without a printable character end the search and go
            // on to the combo box, so it still handles them itself.
            if (Typed.isEmpty() || !Typed.at(0).isPrint()) {
                searchText.clear();
                return false;
            }
            // Letters add up: "a" jumps to the first family beginning with "a", a following "r" to
            // the first beginning with "ar". Without a match the choice stays, and the typed text
            // is kept until the search is cleared.
            searchText += Typed;
            for (int i = 0; i < FontComboBox->count(); ++i)
                if (FontComboBox->itemText(i).startsWith(searchText, Qt::CaseInsensitive)) {
                    FontComboBox->setCurrentIndex(i);
                    break;
                }
            // Consumes the key, as the combo box's own search would otherwise move the choice a
            // second time.
            return true;
        }
    } else if (Watched == PathDataMemo && Event->type() == QEvent::KeyPress) {
        // Any key counts, even one that changes no text. The event is passed on below, so the memo
        // still receives it.
        ApplayButton->setEnabled(true);
    }
    return QDialog::eventFilter(Watched, Event);
}

QFont TPathDataDesigner::SelectedFont() const
{
    QFont Font;
    const QString Family = FontComboBox->currentText();
    if (!Family.isEmpty() && Family != DefaultFont)
        Font.setFamily(Family);
    // A fixed size is enough, because the callers have the outline fitted to a rectangle of their
    // own.
    Font.setPixelSize(int(TFont::DefaultSize * 4));
    return Font;
}

void TPathDataDesigner::BuildGlyphGrid()
{
    // Cleared before the check, so that without a font no glyphs of an earlier one remain.
    ListBox1->clear();
    if (FontComboBox->currentIndex() < 0)
        return;
    const QFont Font = SelectedFont();
    // Characters 32 to 300, both included, make 269 cells. One without an outline, such as the
    // space, gets a blank icon but can still be clicked.
    for (int Code = 32; Code <= 300; ++Code) {
        const QString Character{QChar(char16_t(Code))};
        TPathData Glyph;
        TextToPathData(&Glyph, Font, Character, TRectF(0, 0, GlyphWidth - 8, GlyphHeight - 8));
        auto *Item = new QListWidgetItem(PathIcon(Glyph, GlyphWidth - 8, GlyphHeight - 8), QString(), ListBox1);
        // The click handler passes this character to TextToPath, which replaces the current path
        // with it.
        Item->setData(Qt::UserRole, Character);
        Item->setSizeHint(QSize(GlyphWidth, GlyphHeight));
        Item->setToolTip(Character);
    }
}

void TPathDataDesigner::ResizePreview()
{
    FPreviewPath->resize(HSpinBox->value(), VSpinBox->value());
    FPreviewPath->update();
}

void TPathDataDesigner::UpdateButtons()
{
    // The path counts as closed when its last point is a close command. The check for an empty
    // path has to come first, since an empty list has no last element to read.
    const bool Closed = !FPreviewData->IsEmpty() && FPreviewData->PointList().constLast().Kind == TPathPointKind::Close;
    // Segments are added from the last point of an open figure, so both commands are blocked
    // behind a closed one.
    AddDotButton->setEnabled(!Closed);
    AddArcButton->setEnabled(!Closed);
    FPreviewPath->update();
}

void TPathDataDesigner::TextToPath(const QString &Text)
{
    // Path and memo are emptied before the font is checked, so without a font both end up empty
    // together.
    FPreviewData->Clear();
    PathDataMemo->clear();
    UpdateButtons();
    if (FontComboBox->currentIndex() < 0)
        return;
    TextToPathData(FPreviewData.get(), SelectedFont(), Text, TRectF(0, 0, HSpinBox->value(), VSpinBox->value()));
    PathDataMemo->setPlainText(FPreviewData->Data());
    ApplyMemo();
}

void TPathDataDesigner::ApplyMemo()
{
    // The text has to be parsed before the fitting, and the memo rewritten after it, so that both
    // hold the same fitted coordinates. Replacing the whole text also drops the memo's undo
    // history.
    FPreviewData->SetData(PathDataMemo->toPlainText());
    UpdateButtons();
    FPreviewData->FitToSize(HSpinBox->value(), VSpinBox->value());
    PathDataMemo->setPlainText(FPreviewData->Data());
    FPreviewPath->update();
}

void TPathDataDesigner::LibBoxClick(QListWidgetItem *Item)
{
    // A click can also take the selection off a row; that one must not load the shape.
    if (!Item || !Item->isSelected())
        return;
    PathDataMemo->setPlainText(Item->data(Qt::UserRole).toString());
    ApplyMemo();
}

void TPathDataDesigner::PastePath()
{
    const QString Text = QApplication::clipboard()->text();
    PathDataMemo->setPlainText(Text);
    // Takes the clipboard text with its own coordinates, without fitting. A later change of size
    // or "Applay" fits it to the boxes.
    FPreviewData->SetData(Text);
    UpdateButtons();
}

void TPathDataDesigner::ClearPath()
{
    FPreviewData->Clear();
    PathDataMemo->clear();
    UpdateButtons();
    // Gives "Add Dot" and "Add Arc" a point to start from: the first dot after a clear draws a
    // line from (0, 0) to (10, 10). The memo stays empty until such a segment is added.
    FPreviewData->MoveTo({0, 0});
    UpdateButtons();
}

void TPathDataDesigner::AddDot()
{
    if (!AddDotButton->isEnabled())
        return;
    // The new point lies 10 to the right of and 10 below the last one. The path is not fitted
    // again, so the points already there keep their places.
    FPreviewData->LineTo(FPreviewData->LastPoint() + TPointF(10, 10));
    PathDataMemo->setPlainText(FPreviewData->Data());
}

void TPathDataDesigner::AddArc()
{
    if (!AddArcButton->isEnabled())
        return;
    if (FPreviewData->IsEmpty()) {
        // An empty path only gets its start point on this call; the next one draws the first
        // curve.
        FPreviewData->MoveTo({0, 0});
        return;
    }
    const TPointF L = FPreviewData->LastPoint();
    // The parity of the point count picks which way the curve bends first: an odd count gives 30,
    // an even one -30.
    const double Swing = FPreviewData->Count() % 2 ? 30 : -30;
    // An S-shaped curve, 10 wide, that ends at the height where it began. From (0, 0) with a swing
    // of 30, the controls are about (3.3, 30) and (6.7, -30) and the end is (10, 0).
    FPreviewData->CurveTo({L.x() + 10.0 / 3, L.y() + Swing}, {L.x() + 20.0 / 3, L.y() - Swing}, {L.x() + 10, L.y()});
    PathDataMemo->setPlainText(FPreviewData->Data());
}

void TPathDataDesigner::RoundPoints()
{
    // Works on the text in the memo, so edits not yet applied are included. The path is not fitted
    // afterwards, because scaling could bring the long fractions back.
    const QString Text = RoundPathNumbers(PathDataMemo->toPlainText());
    PathDataMemo->setPlainText(Text);
    FPreviewData->SetData(Text);
    UpdateButtons();
}
