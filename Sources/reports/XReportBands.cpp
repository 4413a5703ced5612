/*
 * Builds the bands and groups of a report and keeps their captions, links and layout up to date. A
 * new band gets its content area in IDDoAfterNew, while a loaded one finds its stored area among
 * its children in Loaded; both set the pointer that GetContentHeight reads. Changes of name, query
 * or parent lead to the virtual UpdateCaption, which writes the strip's text. A band or group that
 * is resized while it has a parent calls RecalcReportContents. For a preview, PrepareToPreview
 * runs the value links and then the OnBeforePrint event.
 */
#include "XReportBands.h"
#include "Brush.h"
#include "Canvas.h"
#include "ClassRegistry.h"
#include "DesignerServices.h"
#include "Font.h"
#include "ObjectLookup.h"
#include "ObjectNaming.h"
#include "PopUpMenuForm.h"
#include "Position.h"
#include "ProgramMode.h"
#include "ReferenceTree.h"
#include "Strings.h"
#include "XDbComunicator.h"
#include <cmath>

// --- TGridHeader -------------------------------------------------------------------------------------

void TGridHeader::SetCaption(const QString &Value)
{
    FCaption = Value;
    Repaint();
}

void TGridHeader::Paint()
{
    TReportBaseFrame::Paint();
    TCanvas *C = Canvas();
    C->Fill()->SetKind(TBrushKind::Solid);
    C->Fill()->SetColor(0xFF000000);
    C->Font()->SetFamily(QStringLiteral("Segoe UI"));
    C->Font()->SetSize(13);
    C->Font()->SetStyle({});
    TRectF R = LocalRect();
    // Shifts the rectangle instead of padding the text, so the caption starts 10 units in from the
    // left edge.
    R.translate(10, 0);
    C->FillText(R, FCaption, false, AbsoluteOpacity(), {}, TTextAlign::Leading, TTextAlign::Center);
}

// --- TXGridContent -----------------------------------------------------------------------------------

TXGridContent::TXGridContent(TComponent *AOwner) : TReportBaseFrame(AOwner)
{
    SetTabStop(false);
    Stroke()->SetThickness(1);
    Stroke()->SetColor(0xFF808080);
    Fill()->SetColor(SetColorAlpha(0xFFF0FBFF, 0.8));
    FDsignImplObject = std::make_unique<TDesignImplClass>(this);
}

TXGridContent::~TXGridContent() = default;

// The area is client aligned in its band, so its place and size follow from the band and not from
// edits to the area itself.
TPelmarkTypes TXGridContent::IDGetDesignType()
{
    return {TPelmarkType::dtDontResize, TPelmarkType::dtDontMove, TPelmarkType::dtDontObjectPropertyList,
            TPelmarkType::dtDontRotate, TPelmarkType::dtDontDelete};
}

void TXGridContent::IDSetPopUp(float PosX, float PosY)
{
    // The classes are given by name as text, so renaming one of them means changing it here too.
    ShowClassesPopUp(this, PosX, PosY, {QStringLiteral("TXReportCell"), QStringLiteral("TXReportBarcode2D")});
}

void TXGridContent::Paint()
{
    TReportBaseFrame::Paint();
    TCanvas *C = Canvas();
    TStrokeBrush Pen(TBrushKind::Solid, Stroke()->Color());
    const double W = Width(), H = Height();
    // Coordinates divisible by 100, 0 included, get the thicker line. The shift by half the
    // thickness keeps the stroke on one side of its coordinate: at 100 the pen is 0.5 thick and
    // centred on 100.25, so it covers 100 to 100.5.
    auto Line = [&](int Coordinate, const TPointF &From, const TPointF &To) {
        Pen.SetThickness(Coordinate % 100 == 0 ? 0.5 : 0.2);
        const double Half = Pen.Thickness() / 2;
        C->DrawLine(From + TPointF(Half, Half), To + TPointF(Half, Half), 0.5, &Pen);
    };
    // The far edge is left out: a width of 100 gives lines at 0, 5 and so on up to 95.
    for (int X = 0; X < W; X += 5)
        Line(X, TPointF(X, 0), TPointF(X, H));
    for (int Y = 0; Y < H; Y += 5)
        Line(Y, TPointF(0, Y), TPointF(W, Y));
}

// --- TXGridHolder ------------------------------------------------------------------------------------

TXGridHolder::TXGridHolder(TComponent *AOwner) : TReportBaseFrame(AOwner), FHeaderLayout(std::make_unique<TGridHeader>())
{
    SetTabStop(false);
    // The strip takes 20 of these 40 units, which leaves 20 for the content area. Virtual calls
    // made during this constructor stop at TXGridHolder, so the Resize of TXReportBand does not
    // run yet.
    SetHeight(40);
    Stroke()->SetKind(TBrushKind::None);
    Fill()->SetKind(TBrushKind::None);
    TGridHeader *Strip = FHeaderLayout.get();
    // Each band makes its own strip here, so a stored one would come back as a second strip on
    // loading.
    Strip->SetStored(false);
    Strip->Position()->SetY(0);
    Strip->SetHeight(20);
    Strip->SetAlign(TAlignLayout::Top);
    Strip->SetHitTest(false);
    Strip->Stroke()->SetColor(0xFF000000);
    Strip->Stroke()->SetThickness(0.5);
    Strip->SetSides({TSide::Top, TSide::Left, TSide::Right});
    Strip->SetParent(this);
}

// The strip is held both by the unique pointer and, through SetParent, as a child of the band. It
// must be deleted once, by the pointer.
TXGridHolder::~TXGridHolder()
{
    // The strip goes before the band's children are freed by the base.
    FHeaderLayout.reset();
}

float TXGridHolder::GetContentHeight() const
{
    return FContentLayout ? float(FContentLayout->Height()) : 0.0f;
}

void TXGridHolder::SetName(const QString &NewName)
{
    // The base has to take the name first, because UpdateCaption reads it back through Name().
    TReportBaseFrame::SetName(NewName);
    UpdateCaption();
}

void TXGridHolder::Loaded()
{
    TReportBaseFrame::Loaded();
    // The first content area among the children wins. Without one the pointer is left as it was.
    for (TFmxObject *Child : ChildList())
        if (auto *Content = qobject_cast<TXGridContent *>(Child)) {
            FContentLayout = Content;
            break;
        }
    UpdateCaption();
}

// Does not look for an existing area, so it must run once per new band; a second call would add
// another area and move the pointer to it.
void TXGridHolder::CreateContentLayout()
{
    // A band without an owner becomes the owner of the area itself, and the name is then made
    // unique within the band.
    TComponent *NameOwner = Owner() ? Owner() : this;
    auto *Content = new TXGridContent(NameOwner);
    Content->SetParent(this);
    Content->SetAlign(TAlignLayout::Client);
    const QString NewName = MakeUniqueObjectName(NameOwner, QStringLiteral("TXGridContent"));
    if (!NewName.isEmpty())
        Content->SetName(NewName);
    FContentLayout = Content;
}

void TXGridHolder::UpdateCaption()
{
    FHeaderLayout->SetCaption(Name());
}

// --- TXReportBand ------------------------------------------------------------------------------------

TXReportBand::TXReportBand(TComponent *AOwner, float InitialY, TAlphaColor StripColor) : TXGridHolder(AOwner)
{
    Margins()->SetTop(5);
    SetAlign(TAlignLayout::Top);
    // The starting Y is 10 for headers, 200 for data bands and 300 for footers, which rises in
    // step with their GetOrderPosition values.
    Position()->SetY(InitialY);
    Stroke()->SetThickness(0.5);
    HeaderLayout()->Fill()->SetLinearGradient(0xFFF5F5F5, StripColor, 1, 1, 0, 1, 0, 0);
    FDsignImplObject = std::make_unique<TDesignImplClass>(this);
}

TXReportBand::~TXReportBand() = default;

void TXReportBand::PrepareToPreview()
{
    // The links run first, so a handler of OnBeforePrint has the last word over what they set.
    FDsignImplObject->AllLinkValueRun(this);
    FOnBeforePrint.Fire();
}

TPelmarkTypes TXReportBand::IDGetDesignType()
{
    return {TPelmarkType::dtRepAddLine, TPelmarkType::dtDontObjectPropertyList, TPelmarkType::dtDontRotate};
}

void TXReportBand::IDSetPopUp(float PosX, float PosY)
{
    ShowChildClassesPopUp(this, PosX, PosY);
}

void TXReportBand::IDDoAfterNew()
{
    // Made here and not in the constructor, since a loaded band receives its area from storage and
    // would otherwise end up with two.
    CreateContentLayout();
    if (IsFooter() && ParentControl())
        RecalcReportContents();
}

void TXReportBand::Resize()
{
    TXGridHolder::Resize();
    // Without a parent there is nothing to lay out, so size changes made during construction end
    // here.
    if (Parent())
        RecalcReportContents();
}

// --- TXReportDataBand --------------------------------------------------------------------------------

TXReportDataBand::TXReportDataBand(TComponent *AOwner) : TXReportBand(AOwner, 200, 0xFFD2691E)
{
    IDGetFastPropertyes()->Add(QStringLiteral("Row"));
    IDGetInvisiblePePropertyes()->Add(QStringLiteral("Row"));
}

TXDbComunicator *TXReportDataBand::Query() const
{
    return FCommunicator;
}

// Moves the free notification from the old query to the new one. The old one must be released
// before the pointer is overwritten. Null just clears the link, and setting the same query again
// leaves one registration.
void TXReportDataBand::SetQuery(TXDbComunicator *Value)
{
    if (FCommunicator)
        FCommunicator->RemoveFreeNotification(this);
    FCommunicator = Value;
    if (Value)
        Value->FreeNotification(this);
    UpdateCaption();
}

// False means that the property is not handled here. For "Query", in any letter case, the answer
// is true even when there are no designer services or nothing is picked; the present query then
// stays.
bool TXReportDataBand::IDClickPropertyButton(const QString &Value)
{
    if (Value.compare(QLatin1String("Query"), Qt::CaseInsensitive) != 0)
        return false;
    TDesignerServices *Services = DesignerServices();
    if (!Services)
        return true;
    TObjectListRequest Request;
    Request.Caption = QStringLiteral(" Select: Table ");
    Request.DefaultObjectName = FCommunicator ? FCommunicator->Name() : QString();
    Request.BaseFMXObject = PickerScheme(this);
    Request.ClasesFilter = GetDescendantClassNames(&TXDbComunicator::staticMetaObject);
    if (const auto Result = Services->ObjectList(Request))
        if (auto *Source = qobject_cast<TXDbComunicator *>(Result->Object()))
            SetQuery(Source);
    return true;
}

// Runs before the query is deleted, while it can still be called, so SetQuery can withdraw the
// free notification properly. Notification below covers a query that is already being removed and
// therefore just drops the pointer.
void TXReportDataBand::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter)
{
    if (NType == TXNotificationType::ntBeforeOtherDelete && CurrObject && CurrObject == FCommunicator.data())
        SetQuery(nullptr);
}

void TXReportDataBand::IDAddOnReferangesOnObject(TFmxObject *Value)
{
    AddReferenceTreeItem(QStringLiteral("Query"), FCommunicator, this, Value);
}

// A band "Data1" with the query "Orders" shows "Data1 : Orders". The query's name is copied at
// this moment, so a later rename of the query shows up at the next call, for example after a
// change of parent.
void TXReportDataBand::UpdateCaption()
{
    if (FCommunicator)
        HeaderLayout()->SetCaption(Name() + QStringLiteral(" : ") + FCommunicator->Name());
    else
        TXReportBand::UpdateCaption();
}

void TXReportDataBand::ParentChanged()
{
    TXReportBand::ParentChanged();
    UpdateCaption();
}

void TXReportDataBand::Notification(TComponent *AComponent, TOperation Operation)
{
    TXReportBand::Notification(AComponent, Operation);
    // The test for null keeps a null component from matching a band that has no query.
    if (Operation == TOperation::opRemove && AComponent && AComponent == FCommunicator.data()) {
        FCommunicator = nullptr;
        UpdateCaption();
    }
}

// --- TXReportGroup -----------------------------------------------------------------------------------

TXReportGroup::TXReportGroup(TComponent *AOwner) : TReportBaseFrame(AOwner)
{
    Margins()->SetTop(5);
    Position()->SetY(200);
    SetTabStop(false);
    SetSides({TSide::Left, TSide::Right});
    SetXRadius(15);
    SetYRadius(0);
    SetAlign(TAlignLayout::Top);
    Stroke()->SetThickness(2);
    FDsignImplObject = std::make_unique<TDesignImplClass>(this);
}

TXReportGroup::~TXReportGroup() = default;

void TXReportGroup::PrepareToPreview()
{
    FDsignImplObject->AllLinkValueRun(this);
    FOnBeforePrint.Fire();
}

TPelmarkTypes TXReportGroup::IDGetDesignType()
{
    return {TPelmarkType::dtRepAddLine, TPelmarkType::dtDontObjectPropertyList, TPelmarkType::dtDontRotate};
}

void TXReportGroup::IDSetPopUp(float PosX, float PosY)
{
    ShowChildClassesPopUp(this, PosX, PosY);
}

void TXReportGroup::IDDoAfterNew()
{
    // Set here and not in the constructor, so it colours a newly placed group, while a loaded one
    // takes its colour from the stored Stroke property.
    Stroke()->SetColor(0xFFA52A2A);
    if (ParentControl())
        RecalcReportContents();
}

void TXReportGroup::Resize()
{
    // The base goes first so that the recalculation starts from a frame that has finished its own
    // resizing.
    TReportBaseFrame::Resize();
    if (Parent())
        RecalcReportContents();
}
