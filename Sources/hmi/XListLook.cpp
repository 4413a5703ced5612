/*
 * Gives a list box or a memo a common fill, outline and focus frame, and answers the designer's
 * property buttons for both. The object owns its brushes; ApplyStyle finds the style's background
 * shape and hands them over, and later brush changes reach it through the handlers set in the
 * constructor. FBackRect is the link between the two and is empty while no style is applied, so it
 * is tested before use.
 */
#include "XListLook.h"
#include "Brush.h"
#include "DesignerServices.h"
#include "DrawingHelpers.h"
#include "ListBox.h"
#include "Memo.h"
#include "PathData.h"
#include "Shapes.h"
#include "SharedDrawing.h"
#include "TextHelpers.h"
#include <QDir>
#include <QFileInfo>

template <class TPlatform>
TXListLook<TPlatform>::TXListLook(TComponent *AOwner)
    : TPlatform(AOwner), FSelectPathData(new TPathData(this)), FSelectStroke(CreateSelectStroke(3)),
      FFill(new TBrush(TBrushKind::Solid, 0xFFFFFFFF, this)), FStroke(new TStrokeBrush(TBrushKind::Solid, 0xFF000000, this))
{
    this->SetHitTest(true);
    FSelectPathData->SetData(QStringLiteral("M100,100 L0,100 L0,0 L100,0 Z "));
    FStroke->SetThickness(1);
    // The style's background shows the object's own fill and outline.
    QObject::connect(FFill, &TBrush::Changed, this, [this] {
        // The brushes can change before a style is applied or after it is freed, when there is no
        // shape to update; ApplyStyle hands them over later.
        if (FBackRect)
            FBackRect->SetFill(FFill);
    });
    QObject::connect(FStroke, &TBrush::Changed, this, [this] {
        if (FBackRect)
            FBackRect->SetStroke(FStroke);
    });
    FDsignImplObject = new TDesignImplClass(this);
    FDsignImplObject->SetMinSize({50, 60});
}

template <class TPlatform>
TXListLook<TPlatform>::~TXListLook()
{
    delete FDsignImplObject;
    FDsignImplObject = nullptr;
}

template <class TPlatform>
void TXListLook<TPlatform>::SetFill(TBrush *Value)
{
    FFill->Assign(Value);
}

template <class TPlatform>
void TXListLook<TPlatform>::SetStroke(TStrokeBrush *Value)
{
    FStroke->Assign(Value);
}

template <class TPlatform>
void TXListLook<TPlatform>::SetFocusEffect(bool Value)
{
    FFocusEffect = Value;
    this->Repaint();
}

template <class TPlatform>
TRectF TXListLook<TPlatform>::PaintBoundsRect() const
{
    const TRectF r = TPlatform::PaintBoundsRect();
    if (this->IsDestroying())
        return r;
    // Room for the focus frame's stroke.
    const double grow = 2 * std::max(this->Scale()->X(), this->Scale()->Y());
    // The larger scale counts for all four sides: at scales 1 and 1.5 grow is 3, so the area gains
    // 6 in width and in height.
    return r.adjusted(-grow, -grow, grow, grow);
}

template <class TPlatform>
void TXListLook<TPlatform>::ApplyStyle()
{
    TPlatform::ApplyStyle();
    FBackRect = qobject_cast<TShape *>(this->FindStyleResource(QStringLiteral("background")));
    if (FBackRect) {
        FBackRect->SetFill(FFill);
        FBackRect->SetStroke(FStroke);
    }
}

template <class TPlatform>
void TXListLook<TPlatform>::FreeStyle()
{
    // Cleared before the base frees the style, so a brush change from then on can't reach a shape
    // that is going away.
    FBackRect = nullptr;
    TPlatform::FreeStyle();
}

template <class TPlatform>
void TXListLook<TPlatform>::AfterPaint()
{
    TPlatform::AfterPaint();
    TCanvas *canvas = this->Canvas();
    if (!canvas)
        return;
    if (this->IsDesigning()) {
        PaintIOMarkers(TDesignImplClass::GetPointIO(this), canvas);
    } else if (FFocusEffect && this->IsFocused()) {
        // Fitted at each paint, so the frame follows the object's current size without a resize
        // handler.
        FitPathToSize(FSelectPathData, this->Width(), this->Height());
        canvas->DrawPath(*FSelectPathData, FFocusOpacity, FSelectStroke.get());
    }
}

template <class TPlatform>
void TXListLook<TPlatform>::DoEnter()
{
    TPlatform::DoEnter();
    // The frame depends on IsFocused() and is drawn only in AfterPaint, so gaining the focus must
    // ask for a paint.
    this->Repaint();
}

template <class TPlatform>
void TXListLook<TPlatform>::DoExit()
{
    TPlatform::DoExit();
    this->Repaint();
}

template <class TPlatform>
void TXListLook<TPlatform>::IDDoAfterNew()
{
    FStroke->SetColor(0x60000000);
    // Dark orange at the bottom fading to a light amber at the top.
    FFill->SetLinearGradient(0xFFFED579, 0xFFFF8C00, 1, 1, 0, 1, 0, 0);
}

// The template's bodies are in this file alone, so a further platform class needs its own
// instantiation here or its users won't link.
template class TXListLook<TCustomListBox>;
template class TXListLook<TCustomMemo>;

bool ClickListPropertyButton(const QString &Property, QString &FilePath, QString &FileName,
                             const std::function<QString()> &GetText, const std::function<void(const QString &)> &SetText)
{
    TDesignerServices *services = DesignerServices();
    if (Property.compare(QStringLiteral("FilePath"), Qt::CaseInsensitive) == 0 ||
        Property.compare(QStringLiteral("FileName"), Qt::CaseInsensitive) == 0) {
        // Still true: the property belongs to this handler even when no dialog can open.
        if (!services)
            return true;
        TFileDialogRequest request;
        request.Filter = QStringLiteral(" Files (*.txt)|*.txt|All files (*.*)|*.*");
        request.FileName = ExpandProjectPath(AddTrailingBackslash(FilePath) + FileName);
        if (const std::optional<QString> chosen = services->OpenFile(request)) {
            const QFileInfo info(*chosen);
            FilePath = ProjectRelativeFolder(QDir::toNativeSeparators(info.absolutePath()) + QDir::separator(), FilePath);
            FileName = info.fileName();
        }
        return true;
    }
    // Unlike the two names above, only the end has to match, in any case, so both "Text" and
    // "HintText" open the editor.
    if (Property.endsWith(QStringLiteral("Text"), Qt::CaseInsensitive)) {
        if (!services)
            return true;
        TTextEditRequest request;
        request.Text = GetText();
        if (const std::optional<QString> edited = services->EditText(request))
            SetText(*edited);
        return true;
    }
    return false;
}
