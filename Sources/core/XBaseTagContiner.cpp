/*
 * A frame with a header row that can shrink to a small box and open again to its stored maximum
 * size, moving out onto the scheme and back home if so set. The header is made late, so code that
 * touches the buttons must cope with their absence; a request to hide them is remembered and
 * carried out once they exist. The frame also passes errors, notes and a state on to optional
 * alarms and an LED.
 */
#include "XBaseTagContiner.h"
#include "Brush.h"
#include "ContainerParts.h"
#include "GlyphBase.h"
#include "Dispatcher.h"
#include "Image.h"
#include "LabelBase.h"
#include "Layout.h"
#include "LogChannel.h"
#include "ObjectLookup.h"
#include "Position.h"
#include "ProgramMode.h"
#include "XAlarm.h"
#include "XLedP.h"
#include <QRegularExpression>
#include <cmath>

TXBaseTagContiner::TXBaseTagContiner(TComponent *AOwner)
    : TRectangle(AOwner),
      FHomePosition(new TPosition(this, {10, 10})),
      FSchemePosition(new TPosition(this, {10, 10}))
{
    FHomePosition->SetPoint({10, 10});
    FSchemePosition->SetPoint({10, 10});
    SetSize(250, 100);
    SetTabStop(false);
    SetClipChildren(true);
    Stroke()->SetThickness(2);
    Stroke()->SetColor(0x60000000);
    // WhiteSmoke at the top, Chocolate at the bottom.
    Fill()->SetLinearGradient(0xFFD2691E, 0xFFF5F5F5, 1, 1, 0.5, 0, 0.5, 1);

    // Only registers the work. The header is made later, or at once when MadeHeader finds it
    // absent, so until then the button pointers must not be used.
    DeferPart(this, [this] { MakeHeader(); });
}

TXBaseTagContiner::~TXBaseTagContiner() = default;

const TXBaseTagContiner *TXBaseTagContiner::MadeHeader() const
{
    // The layout is the first thing MakeHeader creates and so tells whether the header exists. The
    // const cast lets a reading accessor bring about the late creation.
    if (!FButtonLayout)
        const_cast<TXBaseTagContiner *>(this)->MakeDeferredParts();
    return this;
}

void TXBaseTagContiner::MakeHeader()
{
    FButtonLayout = MakeHeaderLayout(this, 20);
    FWizardButton = MakeButton(QStringLiteral("Wizard"), QStringLiteral("Wizard"), false);
    FResizeButton = MakeButton(QStringLiteral("AutoResize"), QStringLiteral("Toogle Size"), true);
    FResizeButton->SetAlign(TAlignLayout::Left);
    FResizeButton->SetCanFocus(false);
    FResizeButton->OnClick = [this](TControl *) { ToggleSize(); };
    FAddTagButton = MakeButton(QStringLiteral("TagPlus"), QStringLiteral("Add New Tag"), false);
    FAddParamButton = MakeButton(QStringLiteral("TagPlus"), QStringLiteral("Add New Params Tag"), false);
    FTransactionButton = MakeButton(QStringLiteral("Transition"), QStringLiteral("Transaction"), false);
    FTransactionButton->SetCanFocus(false);
    FFormatButton = MakeButton(QStringLiteral("Format"), QStringLiteral("Format Items To Frame"), false);
    FFormatButton->OnClick = [this](TControl *) { FormatItemsToFrame(); };

    FCaptionLabel = new TLabelBase(this);
    FCaptionLabel->SetStored(false);
    FCaptionLabel->SetParent(FButtonLayout);
    FCaptionLabel->SetAlign(TAlignLayout::Client);
    FCaptionLabel->SetVisible(false);
    FCaptionLabel->SetTextAlignH(TTextAlign::Leading);
    FCaptionLabel->SetWordWrap(false);
    FCaptionLabel->Padding()->SetLeft(2);
    FCaptionLabel->Padding()->SetRight(2);
    FCaptionLabel->SetHitTest(false);
    FCaptionLabel->SetFontColor(0xFF808080);
    // Called before the hiding below, so button visibility set in it is what HideButtons saves and
    // RestoreButtonVisibility later brings back.
    HeaderMade();
    // The frame was collapsed before it had buttons. The flag has to be cleared first, or
    // HideButtons would take the work as done and return.
    if (FButtonsHidden) {
        FButtonsHidden = false;
        HideButtons();
    }
}

THeaderButton *TXBaseTagContiner::MakeButton(const QString &ImageName, const QString &Hint, bool Visible)
{
    THeaderButton *button = MakeHeaderButton(this, FButtonLayout, ImageName, Hint);
    button->SetAlign(TAlignLayout::MostLeft);
    button->SetVisible(Visible);
    return button;
}

void TXBaseTagContiner::SetAlarmError(TXAlarm *Value)
{
    FAlarmError = Value;
    if (Value)
        Value->FreeNotification(this);
}

void TXBaseTagContiner::SetAlarmInfo(TXAlarm *Value)
{
    FAlarmInfo = Value;
    if (Value)
        Value->FreeNotification(this);
}

void TXBaseTagContiner::SetActiveLed(TXLedP *Value)
{
    FActiveLed = Value;
    if (Value)
        Value->FreeNotification(this);
}

void TXBaseTagContiner::SetHomeParent(TFmxObject *Value)
{
    FHomeParent = Value;
    if (Value)
        Value->FreeNotification(this);
}

void TXBaseTagContiner::SetHomePosition(TPosition *Value)
{
    FHomePosition->Assign(Value);
}

void TXBaseTagContiner::SetSchemePosition(TPosition *Value)
{
    FSchemePosition->Assign(Value);
}

void TXBaseTagContiner::SetMaxWidth(double Value)
{
    // Values below the minimum are raised to it. Only the stored size changes; the frame itself
    // takes it on at the next Expand.
    FMaxWidth = std::max(Value, MinMaxWidth);
}

void TXBaseTagContiner::SetMaxHeight(double Value)
{
    FMaxHeight = std::max(Value, HeaderHeight);
}

void TXBaseTagContiner::DoError(const QString &Value)
{
    if (IsDesigning() || IsLoading())
        return;
    // The pointer is read once, so the test and the call work on the same alarm even if the field
    // changes in between. The frame's name goes in front: Frame1 reporting "timeout" gives
    // "Frame1:timeout".
    if (TXAlarm *alarm = FAlarmError.load())
        alarm->SetSystemText(Name() + QLatin1Char(':') + Value);
}

void TXBaseTagContiner::DoOutsideError(const QString &Kind, const QString &Value, int Count)
{
    if (IsDesigning() || IsLoading())
        return;
    // Lines that come out of the report go through DoError and so get the same name prefix as
    // direct errors.
    FOutsideErrors.Report(Kind, Value, [this](const QString &Line) { DoError(Line); }, Count);
}

void TXBaseTagContiner::DoInfo(const QString &Value)
{
    if (TXAlarm *alarm = FAlarmInfo.load())
        alarm->SetSystemText(Name() + QLatin1Char(':') + Value);
}

void TXBaseTagContiner::DoState(bool Value)
{
    TXLedP *led = FActiveLed.load();
    if (!led)
        return;
    TDispatcher::Synchronize(led, [led, Value] { led->SetValue(QVariant(Value)); });
}

bool TXBaseTagContiner::IsCollapsed() const
{
    // The state is not stored but derived from the size, and one smaller side is enough: with a
    // maximum of 400 by 300, a frame of 400 by 299 counts as collapsed and the next toggle expands
    // it.
    return FMaxWidth > Width() || FMaxHeight > Height();
}

QList<THeaderButton *> TXBaseTagContiner::HideableButtons() const
{
    // Saving and restoring match buttons to FOldVisible by their place in this list, so its order
    // must be the same in both and the array needs room for each entry. The resize button is left
    // out, because it is what opens the collapsed frame again.
    return {FWizardButton, FAddTagButton, FAddParamButton, FTransactionButton, FFormatButton};
}

void TXBaseTagContiner::SaveButtonVisibility()
{
    const QList<THeaderButton *> buttons = HideableButtons();
    for (int i = 0; i < buttons.size(); ++i)
        FOldVisible[i] = buttons[i]->Visible();
}

void TXBaseTagContiner::HideButtons()
{
    // Collapsing twice must not remember the hidden state as the one to come back to.
    if (FButtonsHidden)
        return;
    // Without buttons there is nothing to save yet, so only the wish is noted and MakeHeader
    // carries it out.
    if (!IsHeaderMade()) {
        FButtonsHidden = true;
        return;
    }
    SaveButtonVisibility();
    for (THeaderButton *button : HideableButtons())
        button->SetVisible(false);
    FButtonsHidden = true;
}

void TXBaseTagContiner::RestoreButtonVisibility()
{
    if (!FButtonsHidden)
        return;
    // Hiding and showing again before the header exists cancel out, and the buttons will start
    // with the visibility they are made with.
    if (!IsHeaderMade()) {
        FButtonsHidden = false;
        return;
    }
    const QList<THeaderButton *> buttons = HideableButtons();
    for (int i = 0; i < buttons.size(); ++i)
        buttons[i]->SetVisible(FOldVisible[i]);
    FButtonsHidden = false;
}

void TXBaseTagContiner::Collapse()
{
    if (FOpenInScheme && FHomeParent)
        MoveHome(this, FHomeParent, FHomePosition, FSchemePosition);
    // Leaves just the header and the stroke: with the thickness of 2 set in the constructor, the
    // height is HeaderHeight plus 2.
    SetSize(MinMaxWidth, Stroke()->Thickness() + HeaderHeight);
    HideButtons();
}

void TXBaseTagContiner::Expand()
{
    // The parent returned here is remembered as the home, which Collapse needs to put the frame
    // back.
    if (FOpenInScheme)
        SetHomeParent(MoveOutToScheme(this, FHomePosition, FSchemePosition));
    SetSize(FMaxWidth, FMaxHeight);
    RestoreButtonVisibility();
    BringToFront();
}

void TXBaseTagContiner::ToggleSize()
{
    if (IsCollapsed())
        Expand();
    else
        Collapse();
    if (IsDesignerProgram())
        PostLogMessage(QStringLiteral("RTS"));
}

void TXBaseTagContiner::Loaded()
{
    TRectangle::Loaded();
    // The frame was saved while it stood away from its home, so it is collapsed, which also moves
    // it back if a home is known.
    if (FOpenInScheme && Parent() != FHomeParent)
        Collapse();
    // Also covers frames loaded at a small size. After the Collapse above, a second call changes
    // nothing, because HideButtons returns when the flag is set.
    if (IsCollapsed())
        HideButtons();
}

void TXBaseTagContiner::FormatItemsToFrame()
{
    if (!IsDesignerProgram())
        return;
    static const QRegularExpression separators(QStringLiteral("[,;]"));
    // The order of the names sets the order of the rows. Names are compared exactly with the class
    // of each child, so derived classes do not match and a blank after a separator counts as part
    // of the name.
    const QStringList classNames = FFormatTagClassName.split(separators, Qt::SkipEmptyParts);
    int row = 0;
    int column = 0;
    double x = 0;
    for (const QString &className : classNames) {
        for (int i = 0; i < ChildrenCount(); ++i) {
            auto *child = qobject_cast<TControl *>(Children(i));
            if (!child || QLatin1String(child->metaObject()->className()) != className)
                continue;
            const double w = child->Width();
            const double h = child->Height();
            // The wrap test looks at where the previous item went, with room for two of these.
            if (x + 2 * w >= Width()) {
                ++row;
                column = 0;
            }
            // In a frame 250 wide, the first class with items 60 wide gets x = 6, 67, 128 and 189.
            // For the fifth item 189 + 120 reaches 250, so it starts the next row at 6 again.
            x = column * (w + 1) + 6;
            const double y = row * (h + 1) + HeaderHeight + 6;
            ++column;
            child->Position()->SetPoint({std::round(x), std::round(y)});
        }
        // The next class starts on a new row, but a class without any items in the frame takes up
        // none.
        if (column > 0)
            ++row;
        column = 0;
    }
    Repaint();
    PostLogMessage(QStringLiteral("RTS"));
}
