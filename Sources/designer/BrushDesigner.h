#pragma once
// TBrushDesigner ("Brush Designer"): edits one brush (fill) of a design object live. Every change
// goes into the brush at once and the object repaints, so there is no OK or Cancel, only "Close".
// Tabs "None", "Solid", "Gradient", "Bitmap" choose the brush's kind; "Template" lists the
// gradient templates made with "Make Template" during this run of the designer.
//
// The caller sets Component (the edited object) and CurrentBrush (the brush, not owned), runs
// exec() and afterwards repaints the scheme. Templates are brush objects named (and style-named)
// "TemplateBrush" + n, n counting from 1 for the whole run, placed under the edited object's
// window (its root), never in the scheme, so they are never saved; every later brush designer of
// the run lists them again.
//
// FChanged keeps the handlers from answering the changes they make themselves; FSkip is set while
// the mouse is pressed in the gradient strip, where a press adds a point whose colour the colour
// quad must not overwrite.
//
// UI thread only.
#include "UiTypes.h"
#include <QDialog>
#include <QPointer>
#include "GuardedPtr.h"
#include <memory>

class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TBitmap;
class TBrush;
class TBrushObject;
class TColorBox;
class TColorQuad;
class TFmxObject;
class TGradientEditWidget;
class TGradientPreview;
class THueStrip;
class TImageView;
class TSelectionPointWidget;

class TBrushDesigner : public QDialog
{
    Q_OBJECT
public:
    enum TBrushTab { tabNone, tabSolid, tabGradient, tabBitmap, tabTemplate };

    explicit TBrushDesigner(QWidget *Parent = nullptr);
    ~TBrushDesigner() override;

    QObject *Component() const { return FComponent; }
    // Also takes the object's root (the window that hosts it), where templates live.
    void SetComponent(QObject *Value);
    TBrush *CurrentBrush() const { return FCurrentBrush; }
    // Loads the brush into every tab and shows the tab of its kind; nullptr is ignored.
    void SetCurrentBrush(TBrush *Value);
    TFmxObject *TemplateOwner() const { return FOwner; }

    QTabWidget *BrushTabControl = nullptr;
    TColorQuad *solidQuad = nullptr;
    TColorBox *solidColorRect = nullptr;
    THueStrip *solidPicker = nullptr;
    QSpinBox *textSolidR = nullptr, *textSolidG = nullptr, *textSolidB = nullptr, *textSolidA = nullptr;
    QLineEdit *textSolidHex = nullptr;
    TGradientEditWidget *gradEditor = nullptr;
    THueStrip *gradPicker = nullptr;
    TColorQuad *gradQuad = nullptr;
    TColorBox *gradColorRect = nullptr;
    QComboBox *gradKind = nullptr;
    QSpinBox *textGradR = nullptr, *textGradG = nullptr, *textGradB = nullptr, *textGradA = nullptr;
    QLineEdit *textGradHex = nullptr;
    TGradientPreview *GradientCircle = nullptr;
    TSelectionPointWidget *TPSelectionPoint = nullptr;
    TSelectionPointWidget *FPSelectionPoint = nullptr;
    TImageView *bitmapImage = nullptr;
    QPushButton *SelectBitmapButton = nullptr;
    QComboBox *tileModeList = nullptr;
    QListWidget *resList = nullptr;
    QPushButton *CloseButton = nullptr;
    QPushButton *MakeTemplateButton = nullptr;
    // The in-dialog message shown last ("Invalid Color string"), while it shows.
    QWidget *MessagePanel() const { return FMessage; }

    // The colour of four boxes: alpha x 2^24 + red x 2^16 + green x 2^8 + blue.
    static TAlphaColor ColorOfBoxes(const QSpinBox *R, const QSpinBox *G, const QSpinBox *B, const QSpinBox *A);

protected:
    // Enter in a hex edit confirms its text; it does not close the dialog.
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    template <typename F>
    void Guarded(F Handler);
    void LoadBrush();
    void ShowBoxes(TAlphaColor Color, QSpinBox *R, QSpinBox *G, QSpinBox *B, QSpinBox *A);
    void RepaintComponent();
    void GradientToBrush();
    void PlacePoints();
    void UpdatePreviewShape();

    void BrushTabControlChange(int Index);
    void solidQuadChange();
    void textSolidChange();
    void textSolidHexChange();
    void gradEditorChange();
    void gradQuadChange();
    void textGradRGBChange();
    void textGradAChange();
    void textGradHexChange();
    void gradKindChange();
    void PointDragged();
    void SelectBitmapClick();
    void tileModeListChange(int Index);
    void RebuildTemplateList();
    void resListItemClick(QListWidgetItem *Item);
    void MakeTemplateClick();
    void ShowMessageIn(const QString &Caption, const QString &Text, int Width, int Height, int TimeOut);

    TGuardedPtr<TBrush> FCurrentBrush;
    QPointer<QObject> FComponent;
    TGuardedPtr<TFmxObject> FOwner;
    bool FChanged = false;
    bool FSkip = false;
    bool FLoading = false;
    std::unique_ptr<TBitmap> FPreviewBitmap;
    QPointer<QWidget> FMessage;
};

// The 60 x 60 preview of the gradient: a square (a circle for a radial gradient) filled with it,
// a dashed line between the two points of a linear gradient, a grid every 5 units and an outline.
class TGradientPreview : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Side = 60;
    explicit TGradientPreview(QWidget *Parent = nullptr);
    ~TGradientPreview() override;
    TBrush *Fill() const { return FFill.get(); }
    double CornerRadius() const { return FRadius; }
    void SetCornerRadius(double Value);
    // The centres of the "B" (start) and "A" (stop) points, set by their owner for the line.
    QPointF LineFrom, LineTo;

protected:
    void paintEvent(QPaintEvent *Event) override;

private:
    std::unique_ptr<TBrush> FFill;
    double FRadius = 0;
};

// A point on the preview that the left button drags; its callout names it.
class TSelectionPointWidget : public QWidget
{
    Q_OBJECT
public:
    TSelectionPointWidget(const QString &Callout, QWidget *Parent);
    // The point's place in the preview's units (its centre).
    QPointF Point() const;
    void SetPoint(const QPointF &Value);
    QString Callout() const { return FCallout; }

signals:
    void Dragged();

protected:
    void paintEvent(QPaintEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;

private:
    QString FCallout;
    QPointF FGrab;
};

// A picture shown scaled to fit, for the bitmap tab.
class TImageView : public QWidget
{
    Q_OBJECT
public:
    explicit TImageView(QWidget *Parent = nullptr) : QWidget(Parent) {}
    void SetImage(const QImage &Value);
    const QImage &Image() const { return FImage; }

protected:
    void paintEvent(QPaintEvent *Event) override;

private:
    QImage FImage;
};
