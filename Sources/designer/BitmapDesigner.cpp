/*
 * Edits a working copy of a picture: shows it zoomed, loads, crops, resizes, clears and saves it,
 * and hands the result back on request. The zoom lives in the trackScale slider alone: SetZoom
 * moves it, and its change signal runs trackScaleChange, which fits the preview, a crop selection
 * and the label to the new value. Import, Clear and Resize change FBitmap at once, while a crop
 * selection stays a rectangle over the preview until AssignToBitmap cuts it out. The resize panel
 * keeps its boxes and slider in step under FSizing, and the button bar is off while the panel is
 * open.
 */
#include "BitmapDesigner.h"
#include "Bitmap.h"
#include "ColorWidgets.h"

#include <QEventLoop>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

const QString ScaleText = QStringLiteral("Scale:");
// The crop button's caption tells its state: this text without a selection, CropFullText while one
// lies over the preview.
const QString CropText = QStringLiteral("Crop");
const QString CropFullText = QStringLiteral("CropFull");

QPushButton *MakeButton(const QString &Text, const QString &Name, QWidget *Parent)
{
    auto *Button = new QPushButton(Text, Parent);
    Button->setObjectName(Name);
    // A push button in a QDialog is auto-default unless told otherwise, so Enter would press
    // whichever button has the focus. With this off, Enter goes to the OK button that the
    // constructor makes the default.
    Button->setAutoDefault(false);
    return Button;
}

} // namespace

// --- preview and crop selection ----------------------------------------------------------------

TBitmapPreview::TBitmapPreview(TBitmapDesigner *Designer, QWidget *Parent) : QWidget(Parent), FDesigner(Designer)
{
    setObjectName(QStringLiteral("Preview"));
}

// Draws the whole picture from the widget's own corner. UpdatePreviewSize gives the widget the
// same size, picture times zoom, and the scroll area moves it, so no scroll offset enters here.
void TBitmapPreview::paintEvent(QPaintEvent *)
{
    const TBitmap *Bitmap = FDesigner->WorkingBitmap();
    const double Z = FDesigner->Zoom();
    const QRectF Target(0, 0, Bitmap->Width() * Z, Bitmap->Height() * Z);
    if (Target.isEmpty())
        return;
    QPainter P(this);
    PaintCheckerboard(P, Target);
    // Zoomed in, every picture pixel shows as a block; zoomed out, it is smoothed.
    P.setRenderHint(QPainter::SmoothPixmapTransform, Z <= 1);
    P.drawImage(Target, Bitmap->Image());
}

TCropSelection::TCropSelection(QWidget *Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("CropRect"));
    setMouseTracking(true);
}

void TCropSelection::paintEvent(QPaintEvent *)
{
    QPainter P(this);
    // drawRect with a one pixel pen reaches one pixel beyond the rectangle's width and height;
    // without this cut the right and bottom edges would fall outside the widget.
    const QRect R = rect().adjusted(0, 0, -1, -1);
    // A white frame under black dashes stays visible on dark and on light pictures.
    P.setPen(QPen(Qt::white, 1));
    P.drawRect(R);
    P.setPen(QPen(Qt::black, 1, Qt::DashLine));
    P.drawRect(R);
    P.setBrush(Qt::white);
    P.setPen(Qt::black);
    // A grip is an 8 pixel square centred on its corner and cut to the widget, so its inner part
    // is what shows: at the top left, (-4, -4, 8, 8) becomes (0, 0, 4, 4).
    for (const QPoint &C : {R.topLeft(), R.topRight(), R.bottomLeft(), R.bottomRight()})
        P.drawRect(QRect(C - QPoint(GripSize, GripSize), QSize(2 * GripSize, 2 * GripSize))
                       .intersected(R.adjusted(0, 0, 1, 1)));
}

void TCropSelection::mousePressEvent(QMouseEvent *Event)
{
    if (Event->button() != Qt::LeftButton)
        return;
    const QPoint P = Event->position().toPoint();
    const QRect R = rect();
    const int G = 2 * GripSize;
    // The grips react in the outer 8 pixels: in a selection 100 wide, x below 8 is left and x from
    // 92 on is right. In a very small selection both can hold, and the first match in the chain
    // below wins.
    const bool Left = P.x() < G, Right = P.x() >= R.width() - G, Top = P.y() < G, Bottom = P.y() >= R.height() - G;
    FGrip = Top && Left ? 0 : Top && Right ? 1 : Bottom && Left ? 2 : Bottom && Right ? 3 : 4;
    // Kept in the parent's coordinates, because the widget itself moves during the drag and its
    // own coordinates move with it.
    FPressPos = mapToParent(P);
    FPressGeometry = geometry();
}

void TCropSelection::mouseMoveEvent(QMouseEvent *Event)
{
    // Mouse tracking delivers moves without a pressed button too; FGrip is -1 between drags, so
    // these do nothing.
    if (FGrip < 0 || !(Event->buttons() & Qt::LeftButton))
        return;
    const QPoint D = mapToParent(Event->position().toPoint()) - FPressPos;
    const QRect Bounds = parentWidget()->rect();
    // Each move starts again from the geometry at the press and adds the whole distance, so cuts
    // and refused moves along the way do not add up.
    QRect R = FPressGeometry;
    switch (FGrip) {
    case 0: R.setTopLeft(R.topLeft() + D); break;
    case 1: R.setTopRight(R.topRight() + D); break;
    case 2: R.setBottomLeft(R.bottomLeft() + D); break;
    case 3: R.setBottomRight(R.bottomRight() + D); break;
    default:
        R.translate(D);
        // A moved selection keeps its size and stops at the parent's edges: 100 wide in a parent
        // of 400, its left stays within 0 to 300. The inner max keeps the upper bound from going
        // below 0, which std::clamp does not allow.
        R.moveLeft(std::clamp(R.left(), 0, std::max(0, Bounds.width() - R.width())));
        R.moveTop(std::clamp(R.top(), 0, std::max(0, Bounds.height() - R.height())));
        break;
    }
    // A corner dragged past the opposite one gives a negative width or height; normalized swaps
    // the edges back before the part outside the parent is cut off.
    R = R.normalized().intersected(Bounds);
    // A size below the minimum is not applied: the selection keeps its last good geometry until
    // the mouse comes back.
    if (R.width() >= FMinSize && R.height() >= FMinSize)
        setGeometry(R);
}

void TCropSelection::mouseReleaseEvent(QMouseEvent *)
{
    FGrip = -1;
}

// --- the dialog --------------------------------------------------------------------------------

TBitmapDesigner::TBitmapDesigner(QWidget *Parent) : QDialog(Parent), FBitmap(std::make_unique<TBitmap>())
{
    setObjectName(QStringLiteral("BitmapDesigner"));
    setWindowTitle(QStringLiteral("Bitmap Editor"));
    resize(640, 480);

    auto *Layout = new QVBoxLayout(this);
    ButtonBar = new QWidget(this);
    ButtonBar->setObjectName(QStringLiteral("ButtonLayout"));
    auto *Bar = new QHBoxLayout(ButtonBar);
    Bar->setContentsMargins(0, 0, 0, 0);
    ImportButton = MakeButton(QStringLiteral("Import"), QStringLiteral("ImportButton"), ButtonBar);
    ExportButton = MakeButton(QStringLiteral("Export"), QStringLiteral("ExportButton"), ButtonBar);
    // The tools that work on a picture share this parent, so that ClearClick and the loading
    // methods switch them off and on together.
    editControl = new QWidget(ButtonBar);
    editControl->setObjectName(QStringLiteral("editControl"));
    auto *Edit = new QHBoxLayout(editControl);
    Edit->setContentsMargins(0, 0, 0, 0);
    FitButton = MakeButton(QStringLiteral("Fit"), QStringLiteral("FitButton"), editControl);
    OneToOneButton = MakeButton(QStringLiteral("1:1"), QStringLiteral("OneToOneButton"), editControl);
    ResizeButton = MakeButton(QStringLiteral("Resize"), QStringLiteral("ResizeButton"), editControl);
    ClearButton = MakeButton(QStringLiteral("Clear"), QStringLiteral("ClearButton"), editControl);
    CropButton = MakeButton(CropText, QStringLiteral("CropButton"), editControl);
    labelScale = new QLabel(ScaleText + QStringLiteral(" 100%"), editControl);
    labelScale->setObjectName(QStringLiteral("labelScale"));
    labelScale->setMinimumWidth(80);
    trackScale = new QSlider(Qt::Horizontal, editControl);
    trackScale->setObjectName(QStringLiteral("trackScale"));
    // Hundredths of the zoom: 0.1 to 10.
    trackScale->setRange(10, 1000);
    // Set before the signal is connected, so trackScaleChange does not run for it; the label's "
    // 100%" and FOldScale's 1 are the matching starting values.
    trackScale->setValue(100);
    trackScale->installEventFilter(this);
    for (QWidget *W : {static_cast<QWidget *>(FitButton), static_cast<QWidget *>(OneToOneButton),
                       static_cast<QWidget *>(ResizeButton), static_cast<QWidget *>(ClearButton),
                       static_cast<QWidget *>(CropButton), static_cast<QWidget *>(labelScale),
                       static_cast<QWidget *>(trackScale)})
        Edit->addWidget(W);
    OkButton = MakeButton(QStringLiteral("OK"), QStringLiteral("OkButton"), ButtonBar);
    OkButton->setDefault(true);
    CancelButton = MakeButton(QStringLiteral("Cancel"), QStringLiteral("CancelButton"), ButtonBar);
    Bar->addWidget(ImportButton);
    Bar->addWidget(ExportButton);
    Bar->addWidget(editControl, 1);
    Bar->addWidget(OkButton);
    Bar->addWidget(CancelButton);
    Layout->addWidget(ButtonBar);

    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    // The preview's size carries the zoom, so the scroll area must not stretch it to the viewport.
    ScrollBox->setWidgetResizable(false);
    Preview = new TBitmapPreview(this, nullptr);
    // setWidget takes the preview over as its child, which is why it was made without a parent.
    ScrollBox->setWidget(Preview);
    Layout->addWidget(ScrollBox, 1);

    // The resize panel lies over the dialog, out of sight until "Resize" slides it down.
    resizeLayout = new QFrame(this);
    resizeLayout->setObjectName(QStringLiteral("resizeLayout"));
    static_cast<QFrame *>(resizeLayout)->setFrameShape(QFrame::Panel);
    // The panel lies over other widgets and would let them show through without a background of
    // its own.
    resizeLayout->setAutoFillBackground(true);
    auto *Panel = new QHBoxLayout(resizeLayout);
    Panel->addWidget(new QLabel(QStringLiteral("Width:"), resizeLayout));
    newWidth = new QSpinBox(resizeLayout);
    newWidth->setObjectName(QStringLiteral("newWidth"));
    // A spin box holds its value within its range, so ResizeOkClick gets a width and height from 1
    // to 4000 and does not have to deal with an empty size.
    newWidth->setRange(1, 4000);
    Panel->addWidget(newWidth);
    Panel->addWidget(new QLabel(QStringLiteral("Height:"), resizeLayout));
    newHeight = new QSpinBox(resizeLayout);
    newHeight->setObjectName(QStringLiteral("newHeight"));
    newHeight->setRange(1, 4000);
    Panel->addWidget(newHeight);
    Panel->addWidget(new QLabel(ScaleText, resizeLayout));
    ResizeScale = new QSlider(Qt::Horizontal, resizeLayout);
    ResizeScale->setObjectName(QStringLiteral("ResizeScale"));
    ResizeScale->setRange(10, 200);
    ResizeScale->setValue(100);
    Panel->addWidget(ResizeScale);
    ScaleLabel = new QLabel(QStringLiteral("100%"), resizeLayout);
    ScaleLabel->setObjectName(QStringLiteral("ScaleLabel"));
    Panel->addWidget(ScaleLabel);
    ResizeOkButton = MakeButton(QStringLiteral("OK"), QStringLiteral("ResizeOkButton"), resizeLayout);
    ResizeCancelButton = MakeButton(QStringLiteral("Cancel"), QStringLiteral("ResizeCancelButton"), resizeLayout);
    Panel->addWidget(ResizeOkButton);
    Panel->addWidget(ResizeCancelButton);
    resizeLayout->adjustSize();
    resizeLayout->hide();
    // Animates the panel's "pos" property; SlideResizePanel sets both ends before each run.
    FSlide = new QPropertyAnimation(resizeLayout, "pos", this);
    FSlide->setDuration(300);
    FSlide->setEasingCurve(QEasingCurve::Linear);

    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(ImportButton, &QPushButton::clicked, this, &TBitmapDesigner::ImportClick);
    connect(ExportButton, &QPushButton::clicked, this, &TBitmapDesigner::ExportClick);
    connect(FitButton, &QPushButton::clicked, this, &TBitmapDesigner::FitClick);
    connect(OneToOneButton, &QPushButton::clicked, this, [this] { SetZoom(1); });
    connect(ResizeButton, &QPushButton::clicked, this, &TBitmapDesigner::ResizeClick);
    connect(ClearButton, &QPushButton::clicked, this, &TBitmapDesigner::ClearClick);
    connect(CropButton, &QPushButton::clicked, this, &TBitmapDesigner::CropClick);
    connect(trackScale, &QSlider::valueChanged, this, &TBitmapDesigner::trackScaleChange);
    connect(newWidth, &QSpinBox::valueChanged, this, &TBitmapDesigner::newWidthChange);
    connect(newHeight, &QSpinBox::valueChanged, this, &TBitmapDesigner::newHeightChange);
    connect(ResizeScale, &QSlider::valueChanged, this, &TBitmapDesigner::ResizeScaleChange);
    connect(ResizeOkButton, &QPushButton::clicked, this, &TBitmapDesigner::ResizeOkClick);
    connect(ResizeCancelButton, &QPushButton::clicked, this, [this] { SlideResizePanel(false); });
}

TBitmapDesigner::~TBitmapDesigner() = default;

double TBitmapDesigner::Zoom() const { return trackScale->value() / 100.0; }

// Limits the zoom to the slider's range and rounds it to a hundredth: 0.3333 becomes 33 and reads
// back as 0.33, and 25 becomes 1000, a zoom of 10. A value equal to the present one gives no
// change signal, so trackScaleChange does not run then.
void TBitmapDesigner::SetZoom(double Value)
{
    trackScale->setValue(int(std::lround(std::clamp(Value, 0.1, 10.0) * 100)));
}

void TBitmapDesigner::UpdatePreviewSize()
{
    const QSize Size(int(std::lround(FBitmap->Width() * Zoom())), int(std::lround(FBitmap->Height() * Zoom())));
    if (Preview->size() != Size)
        Preview->resize(Size);
    // The picture can change while its size stays the same, so a repaint is asked for in either
    // case.
    Preview->update();
}

void TBitmapDesigner::AssignFromBitmap(const TBitmap *B)
{
    FFileName.clear();
    if (B)
        FBitmap->Assign(B);
    UpdatePreviewSize();
    // The controls are switched on here but not off: a null or narrower B leaves them as they
    // were.
    if (B && B->Width() >= 2) {
        editControl->setEnabled(true);
        OkButton->setEnabled(true);
    }
}

void TBitmapDesigner::AssignToBitmap(TBitmap *B) const
{
    if (!B)
        return;
    // A selection without width or height counts as none, and the whole picture is handed over.
    if (FCropRect && FCropRect->width() > 0 && FCropRect->height() > 0) {
        const double Z = Zoom();
        const QRect G = FCropRect->geometry();
        // Left plus width is used for the far edge, since QRect::right() is one less. At zoom 2 a
        // selection at (20, 10) sized 100 by 60 gives edges 10, 5, 60 and 35, so Source is (10, 5,
        // 50, 30).
        const double L = G.left() / Z, T = G.top() / Z, R = (G.left() + G.width()) / Z,
                     Bottom = (G.top() + G.height()) / Z;
        const int W = int(R - L), H = int(Bottom - T);
        const QRect Source(int(std::lround(L)), int(std::lround(T)), int(std::lround(R - L)),
                           int(std::lround(Bottom - T)));
        QImage Result(std::max(W, 0), std::max(H, 0), QImage::Format_ARGB32_Premultiplied);
        Result.fill(Qt::transparent);
        // A selection smaller than a picture pixel, such as 5 screen pixels at zoom 10, gives a
        // size of 0 and a null image, on which a QPainter cannot work.
        if (!Result.isNull()) {
            QPainter P(&Result);
            P.setCompositionMode(QPainter::CompositionMode_Source);
            P.drawImage(QPoint(0, 0), FBitmap->Image(), Source);
        }
        B->SetImage(Result);
        return;
    }
    B->Assign(FBitmap.get());
}

void TBitmapDesigner::trackScaleChange()
{
    const double Z = Zoom();
    UpdatePreviewSize();
    if (FCropRect) {
        // The selection is scaled by new zoom over old, so it stays on the same part of the
        // picture: from zoom 1 to 2 a left edge at 10 goes to 20.
        const double F = Z / FOldScale;
        const QRect G = FCropRect->geometry();
        FCropRect->setGeometry(int(std::lround(G.left() * F)), int(std::lround(G.top() * F)),
                               int(std::lround(G.width() * F)), int(std::lround(G.height() * F)));
        const double Min = FCropRect->MinSize();
        FCropRect->SetMinSize(FBitmap->Width() * Z >= 4 * Min && FBitmap->Height() * Z >= 4 * Min ? 15 : 1);
    }
    // Stored after the selection has been scaled, because the factor above needs the previous
    // zoom.
    FOldScale = Z;
    labelScale->setText(ScaleText + QLatin1Char(' ') + QString::number(std::lround(Z * 100)) + QLatin1Char('%'));
}

void TBitmapDesigner::FitClick()
{
    // An empty picture would make the ratios below divide by zero.
    if (FBitmap->IsEmpty())
        return;
    const QSize Client = ScrollBox->viewport()->size();
    // The smaller ratio lets both sides fit: a 1200 by 400 picture in a 600 by 400 viewport gives
    // min(0.5, 1) = 0.5. SetZoom still holds the result at 0.1 or more, so a very large picture
    // may need scrolling.
    SetZoom(std::min(double(Client.width()) / FBitmap->Width(), double(Client.height()) / FBitmap->Height()));
}

// Does nothing without a selection, so callers need no test. The pointer is cleared with the
// deletion, because trackScaleChange and AssignToBitmap take a non-null FCropRect as a live
// selection.
void TBitmapDesigner::RemoveCrop()
{
    if (!FCropRect)
        return;
    delete FCropRect;
    FCropRect = nullptr;
    Preview->update();
    CropButton->setText(CropText);
}

// Works as a switch: with a selection present it removes it, and the result is the whole picture
// again.
void TBitmapDesigner::CropClick()
{
    if (FCropRect) {
        RemoveCrop();
        return;
    }
    const QSize Client = ScrollBox->viewport()->size();
    // A picture smaller than the viewport both ways is enlarged first, which makes the selection
    // easier to handle.
    if (!FBitmap->IsEmpty() && Client.width() > FBitmap->Width() * Zoom() && Client.height() > FBitmap->Height() * Zoom())
        FitClick();
    // Read after FitClick, which may have changed it.
    const double Z = Zoom();
    const double vx = ScrollBox->horizontalScrollBar()->value(), vy = ScrollBox->verticalScrollBar()->value();
    const double cw = Client.width(), ch = Client.height();
    const double bw = FBitmap->Width(), bh = FBitmap->Height();
    // Each edge is the smaller of a viewport and a picture position, at 10 and 90 percent. For a
    // 300 by 300 picture in an unscrolled 600 by 400 viewport the fit gives zoom 1.33, so Left is
    // min(60, 39.9) = 39 and Right is min(540, 359.1) = 359.
    const int Left = int(std::min(vx + 0.1 * cw, 0.1 * bw * Z));
    const int Top = int(std::min(vy + 0.1 * ch, 0.1 * bh * Z));
    const int Right = int(std::min(vx + 0.9 * cw, 0.9 * bw * Z));
    const int Bottom = int(std::min(vy + 0.9 * ch, 0.9 * bh * Z));
    FCropRect = new TCropSelection(Preview);
    FCropRect->setGeometry(Left, Top, std::max(0, Right - Left), std::max(0, Bottom - Top));
    FCropRect->SetMinSize(bw * Z >= 4 * 1 && bh * Z >= 4 * 1 ? 15 : 1);
    // A child added to a parent that is already visible stays hidden until it is shown.
    FCropRect->show();
    CropButton->setText(CropFullText);
}

// Builds entries joined by ";;", as in "All pictures (*.png *.jpg);;PNG (*.png);;JPG (*.jpg)". The
// joint entry comes first and the formats follow in Qt's order; ExportClick splits the text again
// and picks an entry by its position.
QString TBitmapDesigner::PictureFilter(bool ForWriting)
{
    const QList<QByteArray> Formats =
        ForWriting ? QImageWriter::supportedImageFormats() : QImageReader::supportedImageFormats();
    QStringList Patterns, Filters;
    for (const QByteArray &F : Formats) {
        const QString Pattern = QStringLiteral("*.") + QString::fromLatin1(F).toLower();
        Patterns << Pattern;
        Filters << QString::fromLatin1(F).toUpper() + QStringLiteral(" (") + Pattern + QLatin1Char(')');
    }
    Filters.prepend(QStringLiteral("All pictures (") + Patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
    return Filters.join(QStringLiteral(";;"));
}

void TBitmapDesigner::ImportClick()
{
    // The selection goes before the file dialog opens, so it is gone even when the choice is
    // cancelled.
    RemoveCrop();
    const QString Path = QFileDialog::getOpenFileName(this, QString(), QString(), PictureFilter(false));
    if (!Path.isEmpty())
        ImportFile(Path);
    raise();
    activateWindow();
}

void TBitmapDesigner::ImportFile(const QString &Path)
{
    RemoveCrop();
    FBitmap->LoadFromFile(Path);
    // The name is stored after the load, so a load that raises leaves the former name, preview
    // size and buttons in place.
    FFileName = Path;
    UpdatePreviewSize();
    editControl->setEnabled(true);
    OkButton->setEnabled(true);
}

void TBitmapDesigner::ExportClick()
{
    const QString Filter = PictureFilter(true);
    const QStringList Filters = Filter.split(QStringLiteral(";;"));
    QFileDialog Dialog(this, QString(), QString(), Filter);
    Dialog.setAcceptMode(QFileDialog::AcceptSave);
    Dialog.setDefaultSuffix(QStringLiteral("jpg"));
    Dialog.selectFile(QStringLiteral("image"));
    // Entry 0 is the joint filter and the formats start at 1, so this picks the second format, if
    // there is one.
    if (Filters.size() > 2)
        Dialog.selectNameFilter(Filters.at(2));
    if (Dialog.exec() == QDialog::Accepted && !Dialog.selectedFiles().isEmpty())
        ExportFile(Dialog.selectedFiles().first());
}

// Writes the whole working bitmap; a crop selection has no effect on the exported file.
void TBitmapDesigner::ExportFile(const QString &Path) const
{
    FBitmap->SaveToFile(Path);
}

void TBitmapDesigner::ClearClick()
{
    editControl->setEnabled(false);
    // OK stays available, so that an empty picture can be accepted as the result.
    OkButton->setEnabled(true);
    RemoveCrop();
    SetZoom(1);
    FBitmap->SetSize(0, 0);
    UpdatePreviewSize();
}

void TBitmapDesigner::ResizeClick()
{
    if (FBitmap->IsEmpty())
        return;
    // With the bar off, its buttons cannot import, clear or crop while the panel is open.
    // SlideResizePanel(false) switches it on again.
    ButtonBar->setEnabled(false);
    {
        // Without the flag, setting the width would make newWidthChange compute a height, and
        // setting the height would compute the width again.
        QScopedValueRollback<bool> Sizing(FSizing, true);
        newWidth->setValue(FBitmap->Width());
        newHeight->setValue(FBitmap->Height());
        ResizeScale->setValue(100);
        // ResizeScaleChange returns early under the flag, so the label is set by hand.
        ScaleLabel->setText(QStringLiteral("100%"));
    }
    SlideResizePanel(true);
}

void TBitmapDesigner::SlideResizePanel(bool In)
{
    resizeLayout->adjustSize();
    const int X = (width() - resizeLayout->width()) / 2;
    const int H = resizeLayout->height();
    // A slide may still be running when the next one is asked for.
    FSlide->stop();
    if (In) {
        // The panel starts just above the dialog's top edge. Sliding in does not wait for the
        // animation, unlike sliding out.
        resizeLayout->move(X, -H);
        resizeLayout->show();
        resizeLayout->raise();
        FSlide->setStartValue(QPoint(X, -H));
        FSlide->setEndValue(QPoint(X, 0));
        FSlide->start();
        return;
    }
    // Starts from where the panel is now, so a slide in that was cut short turns back without a
    // jump.
    FSlide->setStartValue(resizeLayout->pos());
    FSlide->setEndValue(QPoint(X, -H));
    // A local event loop holds this method until the slide ends, so the panel is hidden and the
    // bar enabled afterwards, while the dialog goes on handling events.
    QEventLoop Wait;
    connect(FSlide, &QPropertyAnimation::finished, &Wait, &QEventLoop::quit);
    FSlide->start();
    Wait.exec();
    resizeLayout->hide();
    ButtonBar->setEnabled(true);
}

void TBitmapDesigner::resizeEvent(QResizeEvent *Event)
{
    QDialog::resizeEvent(Event);
    // Keeps an open panel centred. During a slide the animation sets the position itself, and
    // before the constructor has made the panel there is nothing to move.
    if (resizeLayout && resizeLayout->isVisible() && FSlide->state() != QAbstractAnimation::Running)
        resizeLayout->move((width() - resizeLayout->width()) / 2, resizeLayout->y());
}

// Keeps the picture's proportions. The flag stops the boxes from answering each other: for 300 by
// 100, a width of 200 gives the height 67, which without it would turn the typed width into 201.
void TBitmapDesigner::newWidthChange()
{
    if (FSizing || FBitmap->IsEmpty())
        return;
    QScopedValueRollback<bool> Sizing(FSizing, true);
    newHeight->setValue(int(std::lround(double(newWidth->value()) * FBitmap->Height() / FBitmap->Width())));
}

void TBitmapDesigner::newHeightChange()
{
    if (FSizing || FBitmap->IsEmpty())
        return;
    QScopedValueRollback<bool> Sizing(FSizing, true);
    newWidth->setValue(int(std::lround(double(newHeight->value()) * FBitmap->Width() / FBitmap->Height())));
}

void TBitmapDesigner::ResizeScaleChange()
{
    if (FSizing || FBitmap->IsEmpty())
        return;
    QScopedValueRollback<bool> Sizing(FSizing, true);
    // Both sizes come from the working bitmap and not from the boxes, so moving the slider to and
    // fro adds no rounding errors.
    const double F = ResizeScale->value() / 100.0;
    newWidth->setValue(int(std::lround(FBitmap->Width() * F)));
    newHeight->setValue(int(std::lround(FBitmap->Height() * F)));
    ScaleLabel->setText(QString::number(std::lround(F * 100)) + QLatin1Char('%'));
}

void TBitmapDesigner::ResizeOkClick()
{
    const int W = newWidth->value(), H = newHeight->value();
    QImage Scaled(W, H, QImage::Format_ARGB32_Premultiplied);
    Scaled.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image it paints on is used.
        QPainter P(&Scaled);
        P.setRenderHint(QPainter::SmoothPixmapTransform);
        P.drawImage(QRectF(0, 0, W, H), FBitmap->Image());
    }
    TBitmap Result;
    Result.SetImage(Scaled);
    // AssignFromBitmap clears the file name, but a resized picture still belongs to its file, so
    // the name is put back.
    const QString KeptName = FFileName;
    AssignFromBitmap(&Result);
    FFileName = KeptName;
    SlideResizePanel(false);
}

bool TBitmapDesigner::eventFilter(QObject *Watched, QEvent *Event)
{
    // A double click on the slider returns to 100 percent; returning true keeps the slider from
    // handling the click as well.
    if (Watched == trackScale && Event->type() == QEvent::MouseButtonDblClick) {
        SetZoom(1);
        return true;
    }
    return QDialog::eventFilter(Watched, Event);
}
