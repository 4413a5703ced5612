/*
 * Edits a brush in place: the controls write to FCurrentBrush as they change and then repaint the
 * component, so Close has nothing left to apply. SetCurrentBrush starts LoadBrush, which fills the
 * tabs from the brush with FLoading and FChanged set, so that filling them does not write back.
 * Later the colour and gradient handlers run through Guarded, which lets one of them set the other
 * controls without being answered. For gradients gradEditor holds the edited state, and
 * GradientToBrush copies it to the preview and the brush. Templates are brush objects below
 * FOwner, so SetComponent has to come before SetCurrentBrush.
 */
#include "BrushDesigner.h"
#include "Bitmap.h"
#include "BitmapDesigner.h"
#include "Brush.h"
#include "BrushObject.h"
#include "ColorWidgets.h"
#include "Control.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Used both to name new templates and to recognise them: RebuildTemplateList leaves out brush
// objects whose name does not begin with it.
const QString TemplatePrefix = QStringLiteral("TemplateBrush");
// Templates are numbered once for the whole run of the designer.
int g_templateCounter = 0;

// A box for one colour channel. The range of 0 to 255 matters to ColorOfBoxes, which shifts the
// values into place without masking them.
QSpinBox *ByteBox(const QString &Name, const QString &Hint, QWidget *Parent)
{
    auto *Box = new QSpinBox(Parent);
    Box->setObjectName(Name);
    Box->setRange(0, 255);
    Box->setToolTip(Hint);
    return Box;
}

// Puts a label and a box in each row from Row on and the hex field in the row below, across both
// columns. With Row 1 and four boxes the hex field lands in row 5, so the callers go on at row 6.
// There are four labels, so Boxes must not hold more than four.
void AddBoxes(QGridLayout *Grid, int Row, const QList<QSpinBox *> &Boxes, QLineEdit *Hex, QWidget *Parent)
{
    const QStringList Labels{QStringLiteral("R"), QStringLiteral("G"), QStringLiteral("B"), QStringLiteral("O")};
    for (int i = 0; i < Boxes.size(); ++i) {
        Grid->addWidget(new QLabel(Labels.at(i), Parent), Row + i, 0);
        Grid->addWidget(Boxes.at(i), Row + i, 1);
    }
    Grid->addWidget(Hex, Row + int(Boxes.size()), 0, 1, 2);
}

// All objects below Root in the parent tree, depth first.
void CollectBrushObjects(TFmxObject *Root, QList<TBrushObject *> &Found)
{
    for (int i = 0; i < Root->ChildrenCount(); ++i) {
        TFmxObject *Child = Root->Children(i);
        if (auto *B = qobject_cast<TBrushObject *>(Child))
            Found.append(B);
        // The search goes on below a brush object too, since it may have children of its own.
        CollectBrushObjects(Child, Found);
    }
}

} // namespace

// --- preview, points, image --------------------------------------------------------------------

TGradientPreview::TGradientPreview(QWidget *Parent)
    : QWidget(Parent), FFill(std::make_unique<TBrush>(TBrushKind::Gradient, 0xFFFFFFFF))
{
    setObjectName(QStringLiteral("GradientCircle"));
    // Handle positions are divided by Side to get gradient positions and multiplied by it to get
    // back, so the widget must keep exactly this size.
    setFixedSize(Side, Side);
}

TGradientPreview::~TGradientPreview() = default;

void TGradientPreview::SetCornerRadius(double Value)
{
    FRadius = Value;
    update();
}

void TGradientPreview::paintEvent(QPaintEvent *)
{
    QPainter P(this);
    P.setRenderHint(QPainter::Antialiasing);
    const QRectF R(0, 0, Side, Side);
    QPainterPath Shape;
    Shape.addRoundedRect(R, FRadius, FRadius);
    P.fillPath(Shape, FFill->ToQBrush(R));
    // A linear gradient gets a line between its two handles. PlacePoints and PointDragged set the
    // ends; a radial gradient has one handle and no line.
    if (FFill->Gradient()->Style() == TGradientStyle::Linear) {
        P.setPen(QPen(QColor(0x80, 0x80, 0x80), 2, Qt::DashLine));
        P.drawLine(LineFrom, LineTo);
    }
    // Saved so that the half opacity of the grid does not carry over to the outline drawn after
    // it.
    P.save();
    P.setOpacity(0.5);
    P.setPen(QPen(QColor(0x80, 0x80, 0x80), 0.5));
    for (int V = 5; V < Side; V += 5) {
        P.drawLine(QPointF(V, 0), QPointF(V, Side));
        P.drawLine(QPointF(0, V), QPointF(Side, V));
    }
    P.restore();
    P.setPen(QPen(Qt::black, 1));
    P.setBrush(Qt::NoBrush);
    P.drawPath(Shape);
}

TSelectionPointWidget::TSelectionPointWidget(const QString &Callout, QWidget *Parent)
    : QWidget(Parent), FCallout(Callout)
{
    setObjectName(Callout == QLatin1String("B") ? QStringLiteral("TPSelectionPoint")
                                                : QStringLiteral("FPSelectionPoint"));
    setFixedSize(14, 14);
}

// The handle stands for its centre, in the parent's coordinates: a 14 pixel handle at (10, 20)
// means the point (17, 27).
QPointF TSelectionPointWidget::Point() const
{
    return QPointF(x() + width() / 2.0, y() + height() / 2.0);
}

// The reverse of Point. A widget sits on whole pixels, so up to half a pixel is lost: 17.4 moves
// the handle to 10, and Point then gives 17.
void TSelectionPointWidget::SetPoint(const QPointF &Value)
{
    move(int(std::lround(Value.x() - width() / 2.0)), int(std::lround(Value.y() - height() / 2.0)));
}

void TSelectionPointWidget::paintEvent(QPaintEvent *)
{
    QPainter P(this);
    P.setRenderHint(QPainter::Antialiasing);
    P.setBrush(Qt::white);
    P.setPen(QPen(Qt::black, 1));
    // Half a pixel inwards, so that the outline's full width lies inside the widget.
    P.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    QFont F = P.font();
    F.setPixelSize(9);
    P.setFont(F);
    P.drawText(rect(), Qt::AlignCenter, FCallout);
}

void TSelectionPointWidget::mousePressEvent(QMouseEvent *Event)
{
    if (Event->button() == Qt::LeftButton)
        FGrab = Event->position();
}

void TSelectionPointWidget::mouseMoveEvent(QMouseEvent *Event)
{
    if (!(Event->buttons() & Qt::LeftButton) || !parentWidget())
        return;
    // The mouse position less the grabbed spot is the handle's new corner; half its size more is
    // the centre. Without FGrab the handle would jump to put its corner under the mouse.
    const QPointF Centre = mapToParent(Event->position() - FGrab) + QPointF(width() / 2.0, height() / 2.0);
    const QRectF Bounds = parentWidget()->rect();
    // The centre is limited and not the whole handle, so the point can reach the very edge of the
    // preview, with part of the handle cut off there.
    SetPoint(QPointF(std::clamp(Centre.x(), 0.0, Bounds.width()), std::clamp(Centre.y(), 0.0, Bounds.height())));
    // Sent after the move, because PointDragged reads the new position from the handle.
    emit Dragged();
}

void TImageView::SetImage(const QImage &Value)
{
    FImage = Value;
    update();
}

void TImageView::paintEvent(QPaintEvent *)
{
    QPainter P(this);
    PaintCheckerboard(P, rect());
    // Without a picture the bare checkerboard stays visible.
    if (FImage.isNull())
        return;
    // Fits the picture into the view with its proportions kept, enlarging a small one: 100 by 50
    // in a 300 by 300 view becomes 300 by 150 and is drawn 75 pixels down.
    const QSizeF Fitted = QSizeF(FImage.size()).scaled(size(), Qt::KeepAspectRatio);
    P.setRenderHint(QPainter::SmoothPixmapTransform);
    P.drawImage(QRectF(QPointF((width() - Fitted.width()) / 2, (height() - Fitted.height()) / 2), Fitted), FImage);
}

// --- the dialog --------------------------------------------------------------------------------

TBrushDesigner::TBrushDesigner(QWidget *Parent) : QDialog(Parent), FPreviewBitmap(std::make_unique<TBitmap>())
{
    setObjectName(QStringLiteral("BrushDesigner"));
    setWindowTitle(QStringLiteral("Brush Designer"));
    resize(460, 400);
    auto *Layout = new QVBoxLayout(this);
    BrushTabControl = new QTabWidget(this);
    BrushTabControl->setObjectName(QStringLiteral("BrushTabControl"));
    Layout->addWidget(BrushTabControl, 1);

    // The tab constants are used as tab indexes in LoadBrush and BrushTabControlChange, so the
    // order of the addTab calls has to agree with them.
    BrushTabControl->addTab(new QWidget(BrushTabControl), QStringLiteral("None"));

    auto *Solid = new QWidget(BrushTabControl);
    auto *SolidLayout = new QHBoxLayout(Solid);
    solidQuad = new TColorQuad(Solid);
    solidQuad->setObjectName(QStringLiteral("solidQuad"));
    solidPicker = new THueStrip(Solid);
    solidPicker->setObjectName(QStringLiteral("solidPicker"));
    solidColorRect = new TColorBox(Solid);
    solidColorRect->setObjectName(QStringLiteral("solidColorRect"));
    solidColorRect->setFixedSize(60, 30);
    // Strip, quad and colour box are linked in a chain. The handlers put a colour in through the
    // strip and read the resulting colour from the box.
    solidQuad->SetColorBox(solidColorRect);
    solidPicker->SetColorQuad(solidQuad);
    textSolidR = ByteBox(QStringLiteral("textSolidR"), QStringLiteral("Red"), Solid);
    textSolidG = ByteBox(QStringLiteral("textSolidG"), QStringLiteral("Green"), Solid);
    textSolidB = ByteBox(QStringLiteral("textSolidB"), QStringLiteral("Blue"), Solid);
    textSolidA = ByteBox(QStringLiteral("textSolidA"), QStringLiteral("Opacity"), Solid);
    textSolidHex = new QLineEdit(Solid);
    textSolidHex->setObjectName(QStringLiteral("textSolidHex"));
    auto *SolidGrid = new QGridLayout;
    SolidGrid->addWidget(solidColorRect, 0, 0, 1, 2);
    AddBoxes(SolidGrid, 1, {textSolidR, textSolidG, textSolidB, textSolidA}, textSolidHex, Solid);
    // Rows 0 to 5 are taken by the colour box, the four channels and the hex field; the empty row
    // 6 takes up the spare height.
    SolidGrid->setRowStretch(6, 1);
    SolidLayout->addWidget(solidQuad, 1);
    SolidLayout->addWidget(solidPicker);
    SolidLayout->addLayout(SolidGrid);
    BrushTabControl->addTab(Solid, QStringLiteral("Solid"));

    auto *Grad = new QWidget(BrushTabControl);
    auto *GradLayout = new QVBoxLayout(Grad);
    gradEditor = new TGradientEditWidget(Grad);
    gradEditor->setObjectName(QStringLiteral("gradEditor"));
    GradLayout->addWidget(gradEditor);
    auto *GradRow = new QHBoxLayout;
    gradQuad = new TColorQuad(Grad);
    gradQuad->setObjectName(QStringLiteral("gradQuad"));
    gradPicker = new THueStrip(Grad);
    gradPicker->setObjectName(QStringLiteral("gradPicker"));
    gradColorRect = new TColorBox(Grad);
    gradColorRect->setObjectName(QStringLiteral("gradColorRect"));
    gradColorRect->setFixedSize(60, 30);
    gradQuad->SetColorBox(gradColorRect);
    gradPicker->SetColorQuad(gradQuad);
    gradKind = new QComboBox(Grad);
    gradKind->setObjectName(QStringLiteral("gradKind"));
    gradKind->addItems({QStringLiteral("Linear"), QStringLiteral("Radial")});
    textGradR = ByteBox(QStringLiteral("textGradR"), QStringLiteral("Red"), Grad);
    textGradG = ByteBox(QStringLiteral("textGradG"), QStringLiteral("Green"), Grad);
    textGradB = ByteBox(QStringLiteral("textGradB"), QStringLiteral("Blue"), Grad);
    textGradA = ByteBox(QStringLiteral("textGradA"), QStringLiteral("Opacity"), Grad);
    textGradHex = new QLineEdit(Grad);
    textGradHex->setObjectName(QStringLiteral("textGradHex"));
    GradientCircle = new TGradientPreview(Grad);
    // The handles are children of the preview, so their positions are in its coordinates and
    // convert to gradient positions through Side alone.
    TPSelectionPoint = new TSelectionPointWidget(QStringLiteral("B"), GradientCircle);
    FPSelectionPoint = new TSelectionPointWidget(QStringLiteral("A"), GradientCircle);
    auto *GradGrid = new QGridLayout;
    GradGrid->addWidget(gradColorRect, 0, 0, 1, 2);
    AddBoxes(GradGrid, 1, {textGradR, textGradG, textGradB, textGradA}, textGradHex, Grad);
    GradGrid->addWidget(gradKind, 6, 0, 1, 2);
    GradGrid->addWidget(GradientCircle, 7, 0, 1, 2);
    GradRow->addWidget(gradQuad, 1);
    GradRow->addWidget(gradPicker);
    GradRow->addLayout(GradGrid);
    GradLayout->addLayout(GradRow, 1);
    BrushTabControl->addTab(Grad, QStringLiteral("Gradient"));

    auto *Bmp = new QWidget(BrushTabControl);
    auto *BmpLayout = new QVBoxLayout(Bmp);
    bitmapImage = new TImageView(Bmp);
    bitmapImage->setObjectName(QStringLiteral("bitmapImage"));
    SelectBitmapButton = new QPushButton(QStringLiteral("Select..."), Bmp);
    SelectBitmapButton->setObjectName(QStringLiteral("SelectBitmapButton"));
    SelectBitmapButton->setAutoDefault(false);
    tileModeList = new QComboBox(Bmp);
    tileModeList->setObjectName(QStringLiteral("tileModeList"));
    // The index is cast to TWrapMode and back, so these entries must stay in the order of that
    // type's values.
    tileModeList->addItems({QStringLiteral("wmTile"), QStringLiteral("wmTileOriginal"), QStringLiteral("wmTileStretch")});
    BmpLayout->addWidget(bitmapImage, 1);
    auto *BmpRow = new QHBoxLayout;
    BmpRow->addWidget(SelectBitmapButton);
    BmpRow->addWidget(tileModeList);
    BmpLayout->addLayout(BmpRow);
    BrushTabControl->addTab(Bmp, QStringLiteral("Bitmap"));

    resList = new QListWidget(BrushTabControl);
    resList->setObjectName(QStringLiteral("resList"));
    // The same size as the swatches that RebuildTemplateList paints.
    resList->setIconSize(QSize(40, 16));
    BrushTabControl->addTab(resList, QStringLiteral("Template"));

    auto *Bar = new QHBoxLayout;
    MakeTemplateButton = new QPushButton(QStringLiteral("Make Template"), this);
    MakeTemplateButton->setObjectName(QStringLiteral("MakeTemplateButton"));
    MakeTemplateButton->setAutoDefault(false);
    // Switched on while the Gradient tab is open and the component has a root to hold templates.
    MakeTemplateButton->setEnabled(false);
    CloseButton = new QPushButton(QStringLiteral("Close"), this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    CloseButton->setDefault(true);
    Bar->addWidget(MakeTemplateButton);
    Bar->addStretch(1);
    Bar->addWidget(CloseButton);
    Layout->addLayout(Bar);

    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(MakeTemplateButton, &QPushButton::clicked, this, &TBrushDesigner::MakeTemplateClick);
    connect(BrushTabControl, &QTabWidget::currentChanged, this, &TBrushDesigner::BrushTabControlChange);
    connect(solidQuad, &TColorQuad::Changed, this, &TBrushDesigner::solidQuadChange);
    for (QSpinBox *Box : {textSolidR, textSolidG, textSolidB, textSolidA})
        connect(Box, &QSpinBox::valueChanged, this, &TBrushDesigner::textSolidChange);
    // The filter takes Enter in the hex fields; otherwise it would also press the default button
    // and close the dialog.
    textSolidHex->installEventFilter(this);
    textGradHex->installEventFilter(this);
    connect(textSolidHex, &QLineEdit::editingFinished, this, &TBrushDesigner::textSolidHexChange);
    connect(gradEditor, &TGradientEditWidget::Changed, this, &TBrushDesigner::gradEditorChange);
    // While the strip is pressed, FSkip keeps gradQuadChange from writing the quad's colour into
    // the editor's current point.
    connect(gradEditor, &TGradientEditWidget::StripPressed, this, [this] { FSkip = true; });
    connect(gradEditor, &TGradientEditWidget::StripReleased, this, [this] { FSkip = false; });
    // The editor's point and the hue strip are linked: a chosen point hands its colour over.
    connect(gradEditor, &TGradientEditWidget::PointSelected, this,
            [this] { gradPicker->SetColor(gradEditor->CurrentColor()); });
    connect(gradQuad, &TColorQuad::Changed, this, &TBrushDesigner::gradQuadChange);
    for (QSpinBox *Box : {textGradR, textGradG, textGradB})
        connect(Box, &QSpinBox::valueChanged, this, &TBrushDesigner::textGradRGBChange);
    // Opacity has its own handler, because it goes through the quad's alpha and not through a
    // colour put together from the boxes.
    connect(textGradA, &QSpinBox::valueChanged, this, &TBrushDesigner::textGradAChange);
    connect(textGradHex, &QLineEdit::editingFinished, this, &TBrushDesigner::textGradHexChange);
    connect(gradKind, &QComboBox::currentIndexChanged, this, &TBrushDesigner::gradKindChange);
    connect(TPSelectionPoint, &TSelectionPointWidget::Dragged, this, &TBrushDesigner::PointDragged);
    connect(FPSelectionPoint, &TSelectionPointWidget::Dragged, this, &TBrushDesigner::PointDragged);
    connect(SelectBitmapButton, &QPushButton::clicked, this, &TBrushDesigner::SelectBitmapClick);
    connect(tileModeList, &QComboBox::currentIndexChanged, this, &TBrushDesigner::tileModeListChange);
    // Bound to a click and not to the current item, so marking an entry while the list is built
    // does not apply that template.
    connect(resList, &QListWidget::itemClicked, this, &TBrushDesigner::resListItemClick);
}

TBrushDesigner::~TBrushDesigner() = default;

// Runs Handler unless another guarded handler or a loading method holds FChanged. Setting a
// control inside a handler raises that control's own signal, and this test ends the chain there.
// The rollback restores the flag on an early return or an exception too.
template <typename F>
void TBrushDesigner::Guarded(F Handler)
{
    if (FChanged)
        return;
    QScopedValueRollback<bool> Changing(FChanged, true);
    Handler();
}

// Packs the channels as alpha, red, green, blue from the top byte down: A 255, R 16, G 32, B 48
// give 0xFF102030. ShowBoxes is the reverse.
TAlphaColor TBrushDesigner::ColorOfBoxes(const QSpinBox *R, const QSpinBox *G, const QSpinBox *B, const QSpinBox *A)
{
    return (TAlphaColor(A->value()) << 24) | (TAlphaColor(R->value()) << 16) | (TAlphaColor(G->value()) << 8)
        | TAlphaColor(B->value());
}

// Callers must hold FChanged: each setValue raises a signal, and a handler run after the first box
// would read one new channel and three old ones.
void TBrushDesigner::ShowBoxes(TAlphaColor Color, QSpinBox *R, QSpinBox *G, QSpinBox *B, QSpinBox *A)
{
    R->setValue(int((Color >> 16) & 0xFF));
    G->setValue(int((Color >> 8) & 0xFF));
    B->setValue(int(Color & 0xFF));
    A->setValue(int(Color >> 24));
}

void TBrushDesigner::SetComponent(QObject *Value)
{
    FComponent = Value;
    if (!Value)
        return;
    if (auto *Fmx = qobject_cast<TFmxObject *>(Value))
        FOwner = Fmx->Root();
    else
        FOwner = nullptr;
}

// A null Value is ignored and the former brush stays in the dialog. The pointer itself is kept, so
// later edits go straight to the caller's brush.
void TBrushDesigner::SetCurrentBrush(TBrush *Value)
{
    if (!Value)
        return;
    FCurrentBrush = Value;
    LoadBrush();
}

void TBrushDesigner::LoadBrush()
{
    // Two flags are needed: FLoading is tested by the tab and tile mode handlers, FChanged by the
    // guarded ones. Without them, showing a brush would already write to it, such as a new kind
    // when the tab is switched.
    QScopedValueRollback<bool> Loading(FLoading, true);
    QScopedValueRollback<bool> Changing(FChanged, true);
    TBrush *B = FCurrentBrush;
    // The editor comes first, since the strip, boxes and hex field below take their colour from
    // its current point.
    gradEditor->SetGradient(B->Gradient());
    gradKind->setCurrentIndex(B->Gradient()->Style() == TGradientStyle::Radial ? 1 : 0);
    gradPicker->SetColor(gradEditor->CurrentColor());
    ShowBoxes(gradEditor->CurrentColor(), textGradR, textGradG, textGradB, textGradA);
    textGradHex->setText(AlphaColorToString(gradEditor->CurrentColor()));
    // The preview has its own copy of the gradient. UpdatePreviewShape and PlacePoints read that
    // copy, so they follow the assignment.
    GradientCircle->Fill()->Gradient()->Assign(B->Gradient());
    UpdatePreviewShape();
    PlacePoints();
    solidPicker->SetColor(B->Color());
    ShowBoxes(B->Color(), textSolidR, textSolidG, textSolidB, textSolidA);
    textSolidHex->setText(AlphaColorToString(B->Color()));
    // A copy for display, which is also what SelectBitmapClick gives to the bitmap editor.
    FPreviewBitmap->Assign(B->Bitmap()->Bitmap());
    bitmapImage->SetImage(FPreviewBitmap->Image());
    tileModeList->setCurrentIndex(int(B->Bitmap()->WrapMode()));
    RebuildTemplateList();
    int Tab = tabNone;
    switch (B->Kind()) {
    case TBrushKind::None: Tab = tabNone; break;
    case TBrushKind::Solid: Tab = tabSolid; break;
    case TBrushKind::Gradient: Tab = tabGradient; break;
    case TBrushKind::Bitmap: Tab = tabBitmap; break;
    case TBrushKind::Resource: Tab = tabTemplate; break;
    }
    BrushTabControl->setCurrentIndex(Tab);
    // Set by hand, because BrushTabControlChange returns early while FLoading is set.
    MakeTemplateButton->setEnabled(Tab == tabGradient && FOwner);
}

void TBrushDesigner::RepaintComponent()
{
    // A component that is not a TControl, or is null, has nothing to repaint; the cast then gives
    // null.
    if (auto *Control = qobject_cast<TControl *>(FComponent.data()))
        Control->Repaint();
}

// The one place where the edited gradient reaches the brush from the editor. The preview is
// brought up to date even when there is no brush.
void TBrushDesigner::GradientToBrush()
{
    GradientCircle->Fill()->Gradient()->Assign(gradEditor->Gradient());
    GradientCircle->update();
    if (FCurrentBrush)
        FCurrentBrush->Gradient()->Assign(gradEditor->Gradient());
}

void TBrushDesigner::UpdatePreviewShape()
{
    const bool Radial = GradientCircle->Fill()->Gradient()->Style() == TGradientStyle::Radial;
    // A radius of half the side turns the square into a circle, which suits a radial gradient; 0
    // gives the plain square for a linear one.
    GradientCircle->SetCornerRadius(Radial ? TGradientPreview::Side / 2.0 : 0);
}

// Sets the handles from the preview's gradient, whose positions are fractions of the side: 0.5 is
// the middle. A linear gradient shows both handles, at its start and stop; a radial one shows just
// FPSelectionPoint, at the rotation centre.
void TBrushDesigner::PlacePoints()
{
    const double S = TGradientPreview::Side;
    const TGradient *G = GradientCircle->Fill()->Gradient();
    if (G->Style() == TGradientStyle::Linear) {
        TPSelectionPoint->SetPoint(G->StartPosition()->Point() * S);
        FPSelectionPoint->SetPoint(G->StopPosition()->Point() * S);
        TPSelectionPoint->show();
        FPSelectionPoint->show();
    } else {
        FPSelectionPoint->SetPoint(G->RadialTransform()->RotationCenter()->Point() * S);
        TPSelectionPoint->hide();
        FPSelectionPoint->show();
    }
    // Taken from the handles and not from the gradient, so the line meets their centres after
    // rounding to whole pixels.
    GradientCircle->LineFrom = TPSelectionPoint->Point();
    GradientCircle->LineTo = FPSelectionPoint->Point();
    GradientCircle->update();
}

void TBrushDesigner::BrushTabControlChange(int Index)
{
    if (FLoading || !FCurrentBrush)
        return;
    switch (Index) {
    case tabNone: FCurrentBrush->SetKind(TBrushKind::None); break;
    case tabSolid: FCurrentBrush->SetKind(TBrushKind::Solid); break;
    case tabGradient:
        FCurrentBrush->SetKind(TBrushKind::Gradient);
        // Besides the kind, the brush needs the gradient the tab shows; this writes the current
        // colour into the editor and copies the editor's gradient to the brush.
        gradQuadChange();
        break;
    case tabBitmap: FCurrentBrush->SetKind(TBrushKind::Bitmap); break;
    // Opening the Template tab leaves the kind alone; the brush changes when an entry is clicked.
    default: break;
    }
    RepaintComponent();
    MakeTemplateButton->setEnabled(Index == tabGradient && FOwner);
}

// --- solid -------------------------------------------------------------------------------------

void TBrushDesigner::solidQuadChange()
{
    Guarded([this] {
        if (!FCurrentBrush)
            return;
        const TAlphaColor Color = solidColorRect->Color();
        ShowBoxes(Color, textSolidR, textSolidG, textSolidB, textSolidA);
        textSolidHex->setText(AlphaColorToString(Color));
        // The quad can report a change while another tab is open. The boxes then follow it, but
        // the brush keeps its colour.
        if (BrushTabControl->currentIndex() == tabSolid) {
            FCurrentBrush->SetColor(Color);
            RepaintComponent();
        }
    });
}

void TBrushDesigner::textSolidChange()
{
    Guarded([this] {
        if (!FCurrentBrush)
            return;
        const TAlphaColor Color = ColorOfBoxes(textSolidR, textSolidG, textSolidB, textSolidA);
        FCurrentBrush->SetColor(Color);
        // Moves the strip, and with it the quad and the colour box, from which the next line reads
        // the text's colour. FChanged keeps solidQuadChange from answering.
        solidPicker->SetColor(Color);
        textSolidHex->setText(AlphaColorToString(solidColorRect->Color()));
        RepaintComponent();
    });
}

void TBrushDesigner::textSolidHexChange()
{
    Guarded([this] {
        if (!FCurrentBrush)
            return;
        TAlphaColor Color = 0;
        // Text that is not a colour is replaced by the brush's present colour, and nothing else
        // changes.
        if (!TryStringToAlphaColor(textSolidHex->text(), Color)) {
            textSolidHex->setText(AlphaColorToString(FCurrentBrush->Color()));
            return;
        }
        FCurrentBrush->SetColor(Color);
        solidPicker->SetColor(Color);
        ShowBoxes(Color, textSolidR, textSolidG, textSolidB, textSolidA);
        RepaintComponent();
    });
}

// --- gradient ----------------------------------------------------------------------------------

void TBrushDesigner::gradEditorChange()
{
    // For edits made inside the gradient editor itself: its state is already current and has just
    // to be copied on.
    Guarded([this] {
        if (!FCurrentBrush)
            return;
        GradientToBrush();
        RepaintComponent();
    });
}

void TBrushDesigner::gradQuadChange()
{
    Guarded([this] {
        if (!FCurrentBrush)
            return;
        // During a press on the strip the point's colour and the boxes are left alone, but the
        // gradient is still copied below.
        if (!FSkip) {
            const TAlphaColor Color = gradColorRect->Color();
            gradEditor->SetCurrentColor(Color);
            gradEditor->update();
            ShowBoxes(Color, textGradR, textGradG, textGradB, textGradA);
            textGradHex->setText(AlphaColorToString(Color));
        }
        GradientToBrush();
        RepaintComponent();
    });
}

void TBrushDesigner::textGradRGBChange()
{
    Guarded([this] {
        if (!FCurrentBrush)
            return;
        const TAlphaColor Color = ColorOfBoxes(textGradR, textGradG, textGradB, textGradA);
        gradEditor->SetCurrentColor(Color);
        gradEditor->UpdateGradient();
        // The strip follows the typed colour; the change this causes in the quad stops at Guarded,
        // so it does not come back as a second edit.
        gradPicker->SetColor(Color);
        GradientToBrush();
        RepaintComponent();
        textGradHex->setText(AlphaColorToString(Color));
    });
}

void TBrushDesigner::textGradAChange()
{
    Guarded([this] {
        // The quad takes opacity as a fraction, so 255 becomes 1.0 and 51 becomes 0.2. The colour
        // box then holds hue and opacity together, and the next line reads it.
        gradQuad->SetAlpha(textGradA->value() / 255.0);
        gradEditor->SetCurrentColor(gradColorRect->Color());
        gradEditor->UpdateGradient();
        if (FCurrentBrush) {
            GradientToBrush();
            RepaintComponent();
        }
        textGradHex->setText(AlphaColorToString(gradEditor->CurrentColor()));
    });
}

void TBrushDesigner::textGradHexChange()
{
    Guarded([this] {
        if (!FCurrentBrush)
            return;
        TAlphaColor Color = 0;
        if (!TryStringToAlphaColor(textGradHex->text(), Color)) {
            // The last valid colour is put back before the message appears, so the field does not
            // keep the wrong text.
            textGradHex->setText(AlphaColorToString(gradEditor->CurrentColor()));
            ShowMessageIn(QStringLiteral("Error "), QStringLiteral("Invalid Color string"), 200, 80, 5000);
            return;
        }
        gradEditor->SetCurrentColor(Color);
        gradEditor->UpdateGradient();
        gradPicker->SetColor(Color);
        ShowBoxes(Color, textGradR, textGradG, textGradB, textGradA);
        GradientToBrush();
        RepaintComponent();
    });
}

void TBrushDesigner::gradKindChange()
{
    Guarded([this] {
        if (!FCurrentBrush)
            return;
        const TGradientStyle Style = gradKind->currentIndex() == 1 ? TGradientStyle::Radial : TGradientStyle::Linear;
        // The style is set in the editor's gradient, and GradientToBrush carries it to the
        // preview. UpdatePreviewShape and PlacePoints read the style there, so they must come
        // after the copy.
        gradEditor->Gradient()->SetStyle(Style);
        gradEditor->UpdateGradient();
        GradientToBrush();
        UpdatePreviewShape();
        RepaintComponent();
        PlacePoints();
    });
}

// Turns handle positions into fractions of the side: a handle in the middle gives 0.5, and the
// limit in mouseMoveEvent keeps them within 0 to 1. The preview's gradient is changed first and
// then given to the editor. The brush is not written here; gradEditorChange does that when the
// editor reports a change.
void TBrushDesigner::PointDragged()
{
    const double S = TGradientPreview::Side;
    TGradient *G = GradientCircle->Fill()->Gradient();
    if (G->Style() == TGradientStyle::Linear) {
        G->StartPosition()->SetPoint(TPSelectionPoint->Point() / S);
        G->StopPosition()->SetPoint(FPSelectionPoint->Point() / S);
    } else {
        G->RadialTransform()->RotationCenter()->SetPoint(FPSelectionPoint->Point() / S);
    }
    GradientCircle->LineFrom = TPSelectionPoint->Point();
    GradientCircle->LineTo = FPSelectionPoint->Point();
    // The editor has to get the moved positions, or the next GradientToBrush would overwrite them
    // with its old ones.
    gradEditor->SetGradient(G);
    gradEditor->UpdateGradient();
}

// --- bitmap ------------------------------------------------------------------------------------

void TBrushDesigner::SelectBitmapClick()
{
    TBitmapDesigner Editor(this);
    // The editor works on its own copy, so Cancel leaves both the preview bitmap and the brush as
    // they were.
    Editor.AssignFromBitmap(FPreviewBitmap.get());
    if (Editor.exec() != QDialog::Accepted)
        return;
    // The result goes to the preview bitmap first, from which the brush and the view are then set.
    Editor.AssignToBitmap(FPreviewBitmap.get());
    if (FCurrentBrush)
        FCurrentBrush->Bitmap()->SetBitmap(FPreviewBitmap.get());
    RepaintComponent();
    bitmapImage->SetImage(FPreviewBitmap->Image());
}

void TBrushDesigner::tileModeListChange(int Index)
{
    // A combo box reports -1 when no entry is current, which is no wrap mode.
    if (FLoading || !FCurrentBrush || Index < 0)
        return;
    FCurrentBrush->Bitmap()->SetWrapMode(TWrapMode(Index));
    RepaintComponent();
}

// --- templates ---------------------------------------------------------------------------------

void TBrushDesigner::RebuildTemplateList()
{
    // Without an owner there is no tree to search, and the list stays as it is.
    if (!FCurrentBrush || !FOwner)
        return;
    // Keeps clear and setCurrentItem from raising the list's signals while it is being filled.
    const QSignalBlocker Block(resList);
    resList->clear();
    QList<TBrushObject *> Templates;
    CollectBrushObjects(FOwner, Templates);
    for (TBrushObject *Template : std::as_const(Templates)) {
        if (!Template->Name().startsWith(TemplatePrefix))
            continue;
        QImage Swatch(40, 16, QImage::Format_ARGB32_Premultiplied);
        Swatch.fill(Qt::transparent);
        {
            // The inner block ends the painter before the swatch is turned into an icon.
            QPainter P(&Swatch);
            // The half pixel puts the one pixel outline on whole pixels: it runs from 0.5 to 39.5
            // across and from 0.5 to 15.5 down, inside the 40 by 16 image.
            const QRectF R(0.5, 0.5, 39, 15);
            P.fillRect(R, Template->Brush()->ToQBrush(R));
            P.setPen(ToQColor(0x80FFFFFF));
            P.drawRect(R);
        }
        auto *Item = new QListWidgetItem(QIcon(QPixmap::fromImage(Swatch)), Template->StyleName(), resList);
        Item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // Stored as QObject *, the type resListItemClick asks for; a QVariant holding another
        // pointer type could read back as null.
        Item->setData(Qt::UserRole, QVariant::fromValue<QObject *>(Template));
        // Marks the template the brush is linked to, so it shows as chosen when the tab opens.
        if (FCurrentBrush->Resource() == Template)
            resList->setCurrentItem(Item);
    }
}

void TBrushDesigner::resListItemClick(QListWidgetItem *Item)
{
    // A missing item, or one whose object is no brush object, ends as null here and is ignored.
    auto *Template = qobject_cast<TBrushObject *>(Item ? Item->data(Qt::UserRole).value<QObject *>() : nullptr);
    if (!Template || !FCurrentBrush)
        return;
    FCurrentBrush->Assign(Template->Brush());
    // Link and kind are set after Assign, so nothing that Assign copies can replace them. The
    // brush gets the template's contents and a link to it, with Gradient as its kind.
    FCurrentBrush->SetResource(Template);
    FCurrentBrush->SetKind(TBrushKind::Gradient);
    {
        // The gradient tab shows the template's gradient from now on.
        QScopedValueRollback<bool> Changing(FChanged, true);
        gradEditor->SetGradient(FCurrentBrush->Gradient());
        GradientCircle->Fill()->Gradient()->Assign(FCurrentBrush->Gradient());
        gradKind->setCurrentIndex(FCurrentBrush->Gradient()->Style() == TGradientStyle::Radial ? 1 : 0);
        UpdatePreviewShape();
        PlacePoints();
    }
    RepaintComponent();
}

void TBrushDesigner::MakeTemplateClick()
{
    if (!FCurrentBrush || !FOwner)
        return;
    // Raised before use, so the first template of a run is TemplateBrush1.
    ++g_templateCounter;
    const QString Name = TemplatePrefix + QString::number(g_templateCounter);
    auto *Template = new TBrushObject(FOwner);
    Template->SetName(Name);
    Template->SetStyleName(Name);
    // CollectBrushObjects walks the parent tree, so without a parent the template would not appear
    // in the list.
    Template->SetParent(FOwner);
    Template->Brush()->Assign(FCurrentBrush);
    // Rebuilt once name, parent and brush are set, since the list filters by name and paints its
    // swatch from the brush.
    RebuildTemplateList();
    // Switching the tab runs BrushTabControlChange, which leaves the brush's kind alone and
    // switches Make Template off.
    BrushTabControl->setCurrentIndex(tabTemplate);
}

bool TBrushDesigner::eventFilter(QObject *Watched, QEvent *Event)
{
    if ((Watched == textSolidHex || Watched == textGradHex) && Event->type() == QEvent::KeyPress) {
        const int Key = static_cast<QKeyEvent *>(Event)->key();
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
            if (Watched == textSolidHex)
                textSolidHexChange();
            else
                textGradHexChange();
            // The key ends here, so neither the field nor the dialog sees it; the handler has
            // already taken the text.
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

// --- in-dialog message -------------------------------------------------------------------------

void TBrushDesigner::ShowMessageIn(const QString &Caption, const QString &Text, int Width, int Height, int TimeOut)
{
    // A new message replaces the one before it instead of lying over it.
    delete FMessage;
    auto *Panel = new QLabel(this);
    Panel->setObjectName(QStringLiteral("MessagePanel"));
    // The label shows rich text, so a "<" in the caption or text has to be escaped to appear as
    // itself. Passing both to one arg call fills them in a single pass, so a "%2" within the
    // caption is not taken for a place marker.
    Panel->setText(QStringLiteral("<b>%1</b><br>%2").arg(Caption.toHtmlEscaped(), Text.toHtmlEscaped()));
    Panel->setAlignment(Qt::AlignCenter);
    Panel->setWordWrap(true);
    Panel->setStyleSheet(QStringLiteral("background: #8B0000; color: white; border-radius: 6px;"));
    // Centred in the dialog at its present size: 200 by 80 in 460 by 400 is placed at (130, 160).
    Panel->setGeometry((width() - Width) / 2, (height() - Height) / 2, Width, Height);
    Panel->show();
    Panel->raise();
    FMessage = Panel;
    // With the panel as its context the timer is dropped if the panel is deleted first, as happens
    // when another message follows within TimeOut milliseconds.
    QTimer::singleShot(TimeOut, Panel, &QObject::deleteLater);
}
