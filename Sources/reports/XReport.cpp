/*
 * Builds and runs the report's frame in the designer: the title strip, the change between
 * collapsed and expanded size, the move between home parent and scheme, and the links to view and
 * alarms. The constructor makes just the strip. The scroll box and the content frame come from
 * IDDoAfterNew for a newly placed report, or from the stream for a loaded one, where Loaded looks
 * them up. Until then both guarded pointers are null, so the methods that use them test them
 * first. Whether the report is collapsed is not stored but worked out from its size and the two
 * maximum sizes.
 */
#include "XReport.h"
#include "Brush.h"
#include "ContainerParts.h"
#include "DesignerServices.h"
#include "Dispatcher.h"
#include "GlyphBase.h"
#include "LabelBase.h"
#include "LogChannel.h"
#include "ObjectLookup.h"
#include "PopUpMenuForm.h"
#include "Position.h"
#include "ProgramMode.h"
#include "ReferenceTree.h"
#include "Shapes.h"
#include "Strings.h"
#include "TextHelpers.h"
#include "XAlarm.h"
#include "XDbComunicator.h"
#include "XReportBands.h"
#include "XReportPage.h"
#include "XReportView.h"
#include "Variants.h"
#include <QFileInfo>

// --- TReportContent ----------------------------------------------------------------------------------

void TReportContent::RecalcReportContents()
{
    // The size changes are bracketed so that they take effect together; there must be no return
    // between this and EndUpdate.
    BeginUpdate();
    double W = 0, H = 0;
    for (TFmxObject *Child : ChildList()) {
        auto *Control = qobject_cast<TControl *>(Child);
        // Children without a design interface are helper controls and take no part in the size.
        if (!Control || !HasDesignInterface(Control))
            continue;
        // The width comes from pages alone, while the height below counts every design control.
        // Two pages 842 high with a top margin of 5 and no bottom margin give 2 * 847 = 1694, and
        // the frame becomes 1794 high.
        if (auto *Page = qobject_cast<TXReportPage *>(Control))
            W = std::max(W, double(UnitToPixel(Page->PaperWidth(), Page->PaperUnit())));
        H += Control->Height() + Control->Margins()->Top() + Control->Margins()->Bottom();
    }
    // Without a page W stays 0 and the frame keeps its width, rather than shrinking to nothing;
    // the height is treated alike.
    if (W > 0)
        SetWidth(W);
    if (H > 0)
        SetHeight(H + 100);
    EndUpdate();
    // The pages aligned in the frame follow its new width.
    Realign();
}

// --- TXReport ----------------------------------------------------------------------------------------

TXReport::TXReport(TComponent *AOwner) : TReportBaseFrame(AOwner)
{
    SetTabStop(false);
    SetAlign(TAlignLayout::None);
    // Set before the size and the strip, since both read the thickness: the collapsed height is 1
    // + 22 = 23.
    Stroke()->SetThickness(1);
    SetSize(CollapsedWidth, Stroke()->Thickness() + StripHeight);
    Fill()->SetColor(0xFFC0C0C0);
    // At 72 pixels to the inch 21 cm are 595.3, rounded to 595; with the 50 added this gives 645,
    // the value the field starts with.
    FMaxWidth = std::round(UnitToPixel(21, TXMesaureUnit::CM)) + 50;
    FMaxHeight = 600;
    SetHitTest(true);
    SetClipChildren(false);
    MakeTitleStrip();
    FDsignImplObject = std::make_unique<TDesignImplClass>(this);
    FDsignImplObject->DeferIcon(this);
    FDsignImplObject->SetMinSize(QSizeF(240, 44));
}

TXReport::~TXReport()
{
    // A task still walking finds the report gone at its next step and drops the rest.
    FOutputStop.request_stop();
}

// The strip and the caption are marked as not stored because the constructor makes them again for
// each report; if they were streamed, a loaded report would have them twice.
void TXReport::MakeTitleStrip()
{
    FButtonContent = new TRectangle(this);
    FButtonContent->SetStored(false);
    FButtonContent->SetParent(this);
    FButtonContent->SetAlign(TAlignLayout::MostTop);
    FButtonContent->SetHeight(StripHeight);
    // The strip, the wizard button and the caption let the mouse through to the report beneath;
    // just the size button takes clicks.
    FButtonContent->SetHitTest(false);
    FButtonContent->Stroke()->SetThickness(Stroke()->Thickness());
    FButtonContent->Stroke()->SetColor(Stroke()->Color());
    FButtonContent->SetSides({TSide::Top, TSide::Left, TSide::Right});
    FButtonContent->Fill()->SetLinearGradient(0xFFF5F5F5, 0xFF000000, 0.5, 0.5, 0, 1, 0, 0);

    FWizardButton = MakeHeaderButton(this, FButtonContent, QStringLiteral("Wizard"), QStringLiteral("Report Wizard"));
    FWizardButton->SetAlign(TAlignLayout::MostLeft);
    FWizardButton->Margins()->SetLeft(20);
    FWizardButton->SetHitTest(false);
    FResizeButton = MakeHeaderButton(this, FButtonContent, QStringLiteral("AutoResize"), QStringLiteral("Toogle Size"));
    FResizeButton->SetAlign(TAlignLayout::Left);
    FResizeButton->SetHitTest(true);
    FResizeButton->OnClick = [this](TControl *) { ToggleSize(); };

    FCaption = new TLabelBase(this);
    FCaption->SetStored(false);
    FCaption->SetParent(FButtonContent);
    FCaption->SetAlign(TAlignLayout::Client);
    FCaption->Margins()->SetLeft(5);
    FCaption->SetTextAlignH(TTextAlign::Leading);
    FCaption->SetWordWrap(false);
    FCaption->SetHitTest(false);
    FCaption->SetFontColor(0xFF000000);
}

void TXReport::SetOpenInScheme(bool Value)
{
    // Setting true again overwrites the home position with the present one, so the value has to be
    // set while the report stands at its home place.
    if (Value)
        HomePosition()->Assign(Position());
    FOpenInScheme = Value;
}

TXAlarm *TXReport::AlarmError() const { return FAlarmError; }
void TXReport::SetAlarmError(TXAlarm *Value) { FAlarmError = Value; }
TXAlarm *TXReport::AlarmInfo() const { return FAlarmInfo; }
void TXReport::SetAlarmInfo(TXAlarm *Value) { FAlarmInfo = Value; }

void TXReport::SetMaxWidth(float Value)
{
    FMaxWidth = std::max(Value, CollapsedWidth);
}

void TXReport::SetMaxHeight(float Value)
{
    // With a stroke of 1 a collapsed report is 23 high, below this floor of 66. IsCollapsed
    // therefore still answers true for it when MaxWidth is down at 240.
    FMaxHeight = std::max(Value, 66.0f);
}

TXReportView *TXReport::View() const { return FPreview; }

void TXReport::SetView(TXReportView *Value)
{
    // The old view is released before the new one is registered, so passing the current view again
    // leaves one registration in place. Null just clears the link.
    if (FPreview)
        FPreview->RemoveFreeNotification(this);
    FPreview = Value;
    if (Value)
        Value->FreeNotification(this);
}

void TXReport::SetZoom(TXZoomPercent Value)
{
    // Indexed by the enumerator's number without a range check, so the table needs one factor per
    // zoom value, in the order of the enumeration.
    static constexpr double Factors[] = {0.8, 0.9, 1.0, 1.1, 1.2, 1.3, 1.4, 1.5};
    const double Factor = Factors[int(Value)];
    Scale()->SetX(Factor);
    Scale()->SetY(Factor);
    FZoomPercent = Value;
}

QString TXReport::GetFullPath() const
{
    return ExpandProjectPath(AddTrailingBackslash(FFilePath) + FFileName);
}

QString TXReport::GetFullPathWithPage(int PageNo) const
{
    // The number goes before an extension of FileName: appended after it, changing the extension
    // would drop it and every page would write the same file.
    const QString Stem = ChangeFileExt(FFileName, QStringLiteral("x")).chopped(2);
    const QString Name = Stem + QString::number(PageNo) + QStringLiteral(".jpg");
    return ExpandProjectPath(AddTrailingBackslash(FFilePath) + Name);
}

// Unlike LogError this is not held back while designing or loading.
void TXReport::LogInfo(const QString &Text)
{
    if (TXAlarm *Alarm = FAlarmInfo)
        Alarm->SetSystemText(Name() + QLatin1Char(':') + Text);
}

void TXReport::LogError(const QString &Text)
{
    if (IsDesigning() || IsLoading())
        return;
    if (TXAlarm *Alarm = FAlarmError)
        Alarm->SetSystemText(Name() + QLatin1Char(':') + Text);
}

bool TXReport::IsCollapsed() const
{
    // One side below its maximum is enough. A new report of 240 x 23 against 645 x 600 is
    // collapsed; after Expand both sides equal their maximum, and neither comparison holds.
    return FMaxWidth > Width() || FMaxHeight > Height();
}

void TXReport::Expand()
{
    // The parent the report leaves is kept as the home parent, because Collapse needs it to find
    // the way back.
    if (FOpenInScheme)
        SetHomeParent(MoveOutToScheme(this, HomePosition(), SchemePosition()));
    SetSize(FMaxWidth, FMaxHeight);
    BringToFront();
}

void TXReport::Collapse()
{
    // Without a home parent the report stays where it is and just shrinks.
    if (FOpenInScheme && HomeParent())
        MoveHome(this, HomeParent(), HomePosition(), SchemePosition());
    SetSize(CollapsedWidth, Stroke()->Thickness() + StripHeight);
}

void TXReport::ToggleSize()
{
    if (IsCollapsed())
        Expand();
    else
        Collapse();
    if (IsDesignerProgram())
        PostLogMessage(QStringLiteral("RTS"));
}

void TXReport::SetName(const QString &NewName)
{
    TReportBaseFrame::SetName(NewName);
    if (FCaption)
        FCaption->SetText(NewName);
}

void TXReport::Loaded()
{
    TReportBaseFrame::Loaded();
    // The stream restores the objects but not these two pointers, so they are looked up by class
    // name. Either stays null when the stream held no such object.
    FWorkScrollBar = qobject_cast<TReportScrollBox *>(FindByClassNameInChilds(this, QStringLiteral("TReportScrollBox")));
    FReportContent = qobject_cast<TReportContent *>(FindByClassNameInChilds(this, QStringLiteral("TReportContent")));
    if (FReportContent)
        FReportContent->SetVisible(true);
    SetZoom(TXZoomPercent::zm100);
}

void TXReport::PrepareToPreview()
{
    QList<TFmxObject *> Objects;
    GetEnumObjectListFromBase(this, Objects, false);
    // The try block encloses the whole loop, so a failing query leaves the bands after it
    // unprepared. The exception ends here as a log entry, and the caller is not told.
    try {
        for (TFmxObject *Obj : Objects) {
            auto *Band = qobject_cast<TXReportDataBand *>(Obj);
            if (!Band)
                continue;
            if (Band->RowCount() > 0)
                Band->SetRow(1);
            // An open query is rewound because an earlier output may have left its cursor further
            // down; without that, the next output would start in the middle of the data.
            if (TXDbComunicator *Query = Band->Query()) {
                if (VarToBool(Query->IsOpen()))
                    Query->First();
                else
                    Query->Open();
            }
        }
    } catch (const std::exception &) {
        LogError(ExceptionText(std::current_exception()));
    }
}

void TXReport::IDAfterChangeParent()
{
    // The new parent becomes the home, with the current position as the place to return to. The
    // position in the scheme starts again at 10, 10.
    SetHomeParent(FindDesignParent(this));
    HomePosition()->Assign(Position());
    SchemePosition()->SetPoint(TPointF(10, 10));
}

bool TXReport::IDClickPropertyButton(const QString &Value)
{
    // Both properties open the same dialog, and a chosen file sets both. The answer is true even
    // when the dialog is cancelled or there are no designer services; false is left for other
    // properties.
    if (Value.compare(QLatin1String("FilePath"), Qt::CaseInsensitive) != 0 &&
        Value.compare(QLatin1String("FileName"), Qt::CaseInsensitive) != 0)
        return false;
    if (TDesignerServices *Services = DesignerServices()) {
        TFileDialogRequest Request;
        Request.Filter = QStringLiteral(" Files (*.jpg)|*.jpg|All files (*.*)|*.*");
        Request.FileName = GetFullPath();
        if (const auto Chosen = Services->OpenFile(Request)) {
            const QFileInfo Info(*Chosen);
            SetFilePath(ProjectRelativeFolder(Info.absolutePath(), FilePath()));
            SetFileName(Info.fileName());
        }
    }
    return true;
}

TPelmarkTypes TXReport::IDGetDesignType()
{
    // IDResize takes the current size as the maximum, so resizing the collapsed strip would lose
    // the expanded size; hence dtDontResize in this state.
    if (IsCollapsed())
        return {TPelmarkType::dtNotParentBound, TPelmarkType::dtDontResize, TPelmarkType::dtDontRotate};
    return {TPelmarkType::dtNotParentBound, TPelmarkType::dtDontRotate};
}

QString TXReport::IDGetShortInfo()
{
    QString Info = QStringLiteral("~> \"") + FFileName + QStringLiteral("\" ");
    if (FPreview)
        Info += QStringLiteral("~>") + FPreview->Name();
    return Info;
}

void TXReport::IDSetPopUp(float PosX, float PosY)
{
    ShowChildClassesPopUp(this, PosX, PosY);
}

void TXReport::IDDoAfterNew()
{
    SetHomeParent(Parent());
    HomePosition()->Assign(Position());
    Stroke()->SetColor(0x60000000);
    // Unlike the strip, the scroll box and the content are saved with the design, so they go to
    // the report's own owner; a report without one owns them itself.
    TComponent *StoredOwner = Owner() ? Owner() : this;
    auto *Box = new TReportScrollBox(StoredOwner);
    Box->SetAlign(TAlignLayout::Client);
    Box->SetHitTest(false);
    const double Thickness = Stroke()->Thickness();
    Box->Margins()->SetLeft(Thickness);
    Box->Margins()->SetRight(Thickness);
    Box->Margins()->SetBottom(Thickness);
    Box->SetShowScrollBars(true);
    Box->SetParent(this);
    Box->SendToBack();
    auto *Content = new TReportContent(StoredOwner);
    // 595 is the width of 21 cm at 72 pixels to the inch. Both values are provisional and change
    // when RecalcReportContents finds pages.
    Content->SetSize(595, 10);
    Content->SetHitTest(false);
    Content->SetClipChildren(false);
    Content->Fill()->SetKind(TBrushKind::None);
    Content->SetSides({TSide::Bottom});
    Content->Stroke()->SetDash(TStrokeDash::Dash);
    Content->Stroke()->SetColor(0xFF808080);
    Content->SetParent(Box);
    FWorkScrollBar = Box;
    FReportContent = Content;
    // The same test as in Resize, so keep the two alike; at the collapsed size of 240 x 23 the box
    // is hidden.
    Box->SetVisible(Height() > 88 && Width() > CollapsedWidth);
}

void TXReport::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter)
{
    if (NType != TXNotificationType::ntBeforeOtherDelete || !CurrObject)
        return;
    // The two checks are independent, since one object could be both. The view is dropped through
    // SetView so that its notification is withdrawn as well.
    if (CurrObject == FPreview.data())
        SetView(nullptr);
    if (CurrObject == HomeParent())
        SetHomeParent(Parent());
}

void TXReport::IDResize()
{
    // The size just set becomes the expanded size, subject to the lower limits: a height of 50 is
    // stored as 66, and the report then counts as collapsed.
    SetMaxWidth(float(Width()));
    SetMaxHeight(float(Height()));
}

void TXReport::IDAddOnReferangesOnObject(TFmxObject *Value)
{
    AddReferenceTreeItem(QStringLiteral("AlarmError"), FAlarmError, this, Value);
    AddReferenceTreeItem(QStringLiteral("AlarmInfo"), FAlarmInfo, this, Value);
    AddReferenceTreeItem(QStringLiteral("View"), FPreview, this, Value);
}

void TXReport::IRSetErrotAlarmIfNil(TFmxObject *Value)
{
    // Fills an empty link and leaves an assigned alarm alone. An object that is not an alarm casts
    // to null, so the link stays empty.
    if (!FAlarmError)
        SetAlarmError(qobject_cast<TXAlarm *>(Value));
}

void TXReport::IRSetInfoAlarmIfNil(TFmxObject *Value)
{
    if (!FAlarmInfo)
        SetAlarmInfo(qobject_cast<TXAlarm *>(Value));
}

void TXReport::IRAfterRun()
{
    FCaption->SetText(Name());
    SetVisible(false);
}

void TXReport::Resize()
{
    TReportBaseFrame::Resize();
    // Keeps the frame from getting smaller than its strip: 240 wide and 22 high.
    if (Width() <= CollapsedWidth)
        SetWidth(CollapsedWidth);
    if (Height() <= StripHeight)
        SetHeight(StripHeight);
    if (FWorkScrollBar)
        FWorkScrollBar->SetVisible(Height() > 88 && Width() > CollapsedWidth);
}

void TXReport::DoAddObject(TFmxObject *AObject)
{
    TReportBaseFrame::DoAddObject(AObject);
    // A design object dropped on the report moves on into the content frame; the frame itself is
    // excepted, or it would become its own parent. While the content is still unknown, as during
    // loading, children stay where the stream puts them.
    if (FReportContent && AObject != FReportContent.data() && HasDesignInterface(AObject))
        AObject->SetParent(FReportContent);
}

void TXReport::Notification(TComponent *AComponent, TOperation Operation)
{
    TReportBaseFrame::Notification(AComponent, Operation);
    // Keeps Collapse from moving the report into a parent that is being removed. The current
    // parent takes over as home, unless it is the very object going away; then there is no home.
    if (Operation == TOperation::opRemove && AComponent && AComponent == HomeParent())
        SetHomeParent(Parent() != AComponent ? Parent() : nullptr);
}
