#pragma once
// TBitmapDesigner ("Bitmap Editor"): the modal editor of a bitmap property (and of a bitmap
// brush's picture). It imports a picture file, shows it zoomed (0.1 to 10) on a checkerboard,
// crops, resizes, clears and exports it. The caller calls AssignFromBitmap with the current
// bitmap, runs exec() and, on QDialog::Accepted, AssignToBitmap with the property's bitmap.
//
// A crop selection lies over the zoomed preview; AssignToBitmap divides it by the zoom, so the
// result holds the picture's pixels under the selection whatever the zoom.
//
// Picture formats are those of Qt's image readers and writers. UI thread only.
#include <QDialog>
#include <memory>

class QLabel;
class QPropertyAnimation;
class QPushButton;
class QScrollArea;
class QSlider;
class QSpinBox;
class TBitmap;
class TBitmapPreview;
class TCropSelection;

class TBitmapDesigner : public QDialog
{
    Q_OBJECT
public:
    explicit TBitmapDesigner(QWidget *Parent = nullptr);
    ~TBitmapDesigner() override;

    // FileName := empty; the working bitmap := a copy of B (kept when B is null); the edit group
    // and "OK" are enabled when B is at least 2 pixels wide.
    void AssignFromBitmap(const TBitmap *B);
    // B := the part under the crop selection (in picture pixels), or the whole working bitmap.
    void AssignToBitmap(TBitmap *B) const;
    QString FileName() const { return FFileName; }
    TBitmap *WorkingBitmap() const { return FBitmap.get(); }
    double Zoom() const;
    void SetZoom(double Value);
    // The crop selection in preview coordinates, or nullptr.
    TCropSelection *CropRect() const { return FCropRect; }

    // What "Import" and "Export" do once a file is chosen. Import raises EConvertError for a file
    // that holds no readable picture.
    void ImportFile(const QString &Path);
    void ExportFile(const QString &Path) const;
    // The open and save dialogs' filter: the formats Qt reads or writes.
    static QString PictureFilter(bool ForWriting);

    QWidget *ButtonBar = nullptr;
    QPushButton *ImportButton = nullptr;
    QPushButton *ExportButton = nullptr;
    QPushButton *OkButton = nullptr;
    QPushButton *CancelButton = nullptr;
    QWidget *editControl = nullptr;
    QPushButton *FitButton = nullptr;
    QPushButton *OneToOneButton = nullptr;
    QPushButton *ResizeButton = nullptr;
    QPushButton *ClearButton = nullptr;
    QPushButton *CropButton = nullptr;
    QLabel *labelScale = nullptr;
    QSlider *trackScale = nullptr;
    QScrollArea *ScrollBox = nullptr;
    TBitmapPreview *Preview = nullptr;
    QWidget *resizeLayout = nullptr;
    QSpinBox *newWidth = nullptr;
    QSpinBox *newHeight = nullptr;
    QSlider *ResizeScale = nullptr;
    QLabel *ScaleLabel = nullptr;
    QPushButton *ResizeOkButton = nullptr;
    QPushButton *ResizeCancelButton = nullptr;

protected:
    void resizeEvent(QResizeEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void trackScaleChange();
    void FitClick();
    void CropClick();
    void ImportClick();
    void ExportClick();
    void ClearClick();
    void ResizeClick();
    void ResizeOkClick();
    void SlideResizePanel(bool In);
    void RemoveCrop();
    void UpdatePreviewSize();
    void newWidthChange();
    void newHeightChange();
    void ResizeScaleChange();

    std::unique_ptr<TBitmap> FBitmap;
    TCropSelection *FCropRect = nullptr;
    double FOldScale = 1;
    QString FFileName;
    bool FSizing = false;
    QPropertyAnimation *FSlide = nullptr;
};

// The crop selection: a rectangle with four corner grips, moved by a drag inside it and sized by
// its grips, kept inside its parent and at least MinSize square.
class TCropSelection : public QWidget
{
    Q_OBJECT
public:
    static constexpr int GripSize = 4;
    explicit TCropSelection(QWidget *Parent);
    int MinSize() const { return FMinSize; }
    void SetMinSize(int Value) { FMinSize = Value; }

protected:
    void paintEvent(QPaintEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;

private:
    int FMinSize = 1;
    int FGrip = -1; // 0..3 a corner, 4 the whole rectangle
    QPoint FPressPos;
    QRect FPressGeometry;
};

// The zoomed picture over the checkerboard.
class TBitmapPreview : public QWidget
{
    Q_OBJECT
public:
    TBitmapPreview(TBitmapDesigner *Designer, QWidget *Parent);

protected:
    void paintEvent(QPaintEvent *Event) override;

private:
    TBitmapDesigner *FDesigner;
};
