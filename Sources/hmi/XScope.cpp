/*
 * Makes one chart channel for each scope tag among the children and keeps a matching list of tag
 * and channel index pairs for the sampling step. IRInitialize builds both, IRAfterRun turns the
 * chart on according to ScopeStart, and IRClose pauses it. SampleStep walks the list under
 * SeriesLock, and ForgetTag and ClearChannels remove entries under the same lock, so a tag that
 * has left the list is no longer read. The remaining code serves the designer: the wizard button,
 * the properties shown in the grid and the new tag's place, colour and name.
 */
#include "XScope.h"
#include "ContainerParts.h"
#include "Effects.h"
#include "GlyphBase.h"
#include "Image.h"
#include "LogChannel.h"
#include "ObjectNaming.h"
#include "PopUpMenuForm.h"
#include "ProgramMode.h"
#include "Strings.h"
#include "XScopeTag.h"
#include <QRandomGenerator>
#include <mutex>

namespace {

std::mutex g_randomLock;
TXScope::TRandomSource g_random;

int WizardDraw(int Range)
{
    // The lock stays held while the source runs, so a source must not call SetWizardRandom itself.
    std::lock_guard lock(g_randomLock);
    return g_random ? g_random(Range) : int(QRandomGenerator::global()->bounded(Range));
}

// The wizard's colours by draw; 0 and 3 keep the tag's own green.
TAlphaColor WizardColor(int Draw, TAlphaColor Initial)
{
    // The default also catches a draw outside 0 to 9 from a replaced source. For a new tag, whose
    // colour is 0xFF008000, draws 0, 3 and 4 all give the same green.
    switch (Draw) {
    case 1: return 0xFF0000FF;
    case 2: return 0xFFA52A2A;
    case 4: return 0xFF008000;
    case 5: return 0xFFFF0000;
    case 6: return 0xFFFFFF00;
    case 7: return 0xFFFF7F50;
    case 8: return 0xFF00FFFF;
    case 9: return 0xFFFFA500;
    default: return Initial;
    }
}

const QString kHaloProperties[] = {QStringLiteral("ChnShadowLineColor"), QStringLiteral("ChnShadowLineOffset")};

} // namespace

void TXScope::SetWizardRandom(TRandomSource Source)
{
    std::lock_guard lock(g_randomLock);
    g_random = std::move(Source);
}

TXScope::TXScope(TComponent *AOwner) : TScopeBase(AOwner), FDsignImplObject(new TDesignImplClass(this))
{
    SetCursor(crArrow);
    FDsignImplObject->SetMinSize({200, 100});
    // In the runner construction ends here, so FWizardButton stays nullptr and IRAfterRun has to
    // test it.
    if (!IsDesignerProgram())
        return;
    FDsignImplObject->IRSetIcon(this);
    TStringList *quick = FDsignImplObject->IDGetFastPropertyes();
    for (const char *name : {"ScopeStart", "Delay", "MaxValue", "MinValue"})
        quick->Add(QString::fromLatin1(name));
    for (const QString &name : kHaloProperties)
        FDsignImplObject->SetInvisiblePeProperty(name);
    FDsignImplObject->IDClearNeedRebuildProperty();
    BuildWizardButton();
}

TXScope::~TXScope()
{
    // The sampling step reads this object's tags: no step may run from here on.
    StopThread();
    ClearChannels();
    delete FDsignImplObject;
    FDsignImplObject = nullptr;
}

void TXScope::BuildWizardButton()
{
    auto *button = new TGlyphBase();
    button->SetStored(false);
    button->SetParent(this);
    button->SetWidth(16);
    button->SetImages(SharedImageList());
    button->SetImageIndex(194);
    button->SetEnabled(true);
    button->SetHitTest(true);
    button->SetStretch(false);
    button->SetHint(QStringLiteral("Add Chanel Tag"));
    button->SetShowHint(true);
    button->Position()->SetPoint({2, 20});
    auto *shadow = new TShadowEffect(button);
    shadow->SetStored(false);
    shadow->SetParent(button);
    shadow->SetEnabled(false);
    shadow->SetOpacity(0.9);
    shadow->SetShadowColor(0xFFFFFFFF);
    shadow->SetTrigger(QStringLiteral("IsMouseOver=True"));
    button->OnClick = [this](TControl *) { AddChannelTag(); };
    FWizardButton = button;
}

// The flag is stored before SetActivate, so a tag write that arrives during activation already
// sees the new mode. While loading, the value is only kept; IRAfterRun applies it.
void TXScope::SetScopeStart(bool Value)
{
    FScopeStart.store(Value);
    if (!IsDesigning() && !IsLoading())
        SetActivate(Value);
}

void TXScope::SetChnShadowLine(bool Value)
{
    TScopeBase::SetChnShadowLine(Value);
    if (!IsDesignerProgram() || !FDsignImplObject)
        return;
    for (const QString &name : kHaloProperties) {
        if (Value)
            FDsignImplObject->SetVisiblePeProperty(name);
        else
            FDsignImplObject->SetInvisiblePeProperty(name);
    }
}

void TXScope::Update()
{
    // The sampling step calls AddData itself, so a call from here as well would advance the chart
    // one step too many.
    if (!ScopeStart())
        AddData();
}

void TXScope::AddChannelTag()
{
    // Counted before the new tag exists, so the count is its row: the first tag lands at y = 50,
    // the third at 2 * 16 + 50 = 82.
    int n = 0;
    for (TFmxObject *child : ChildList())
        if (qobject_cast<TXScopeTag *>(child))
            ++n;
    TComponent *owner = Owner() ? Owner() : this;
    auto *tag = new TXScopeTag(owner);
    tag->Position()->SetPoint({5, n * 16.0 + 50});
    tag->SetColor(WizardColor(WizardDraw(10), tag->Color()));
    tag->SetName(MakeUniqueObjectName(owner, QString::fromLatin1(TXScopeTag::staticMetaObject.className())));
    tag->SetParent(this);
    PostLogMessage(QStringLiteral("ROI"));
}

// The event fires before the tags are read, so values its handlers write are part of this same
// step. It also fires outside SeriesLock, which is held only while the tags are read and their
// samples appended.
void TXScope::SampleStep()
{
    FOnActiveCalculate.Fire();
    {
        std::lock_guard lock(SeriesLock());
        for (const TSampleTag &entry : FSampleTags)
            AppendLocked(entry.Channel, float(entry.Tag->ValueNow()));
    }
    AddData();
}

void TXScope::ForgetTag(TXScopeTag *Tag)
{
    // Waits for a reading loop under way, after which the tag can be freed. The other entries keep
    // their own channel number: without the tag of channel 1, the tags of channels 0 and 2 still
    // feed 0 and 2.
    std::lock_guard lock(SeriesLock());
    std::erase_if(FSampleTags, [Tag](const TSampleTag &entry) { return entry.Tag == Tag; });
}

// The tags drop their channel pointer and index before FreeChannels, so none is left pointing at a
// freed channel. The first loop also reaches listed tags that are no longer children, the second
// reaches children that are not in the list.
void TXScope::ClearChannels()
{
    {
        std::lock_guard lock(SeriesLock());
        for (const TSampleTag &entry : FSampleTags)
            entry.Tag->SetScopeChannel(nullptr);
        FSampleTags.clear();
    }
    for (TFmxObject *child : ChildList())
        if (auto *tag = qobject_cast<TXScopeTag *>(child))
            tag->SetScopeChannel(nullptr);
    FreeChannels();
}

void TXScope::IDSetPopUp(float PosX, float PosY)
{
    ShowClassesPopUp(this, PosX, PosY, {QStringLiteral("TXEventCommad")});
}

void TXScope::IDDoAfterNew()
{
    Stroke()->SetThickness(2);
}

void TXScope::IRInitialize()
{
    ClearChannels();
    std::vector<TSampleTag> tags;
    // Counts tags only, so other children leave no gap: tag, button, tag gives channels 0 and 1.
    int counter = 0;
    for (TFmxObject *child : ChildList()) {
        auto *tag = qobject_cast<TXScopeTag *>(child);
        if (!tag)
            continue;
        TScopeChannel *channel = NewChannel();
        channel->SetValueFormat(tag->ValueFormat());
        channel->SetColor(tag->Color());
        channel->SetLineStyle(tag->LineStyle());
        channel->SetShowLastValue(tag->ShowLastValue());
        channel->SetFont(tag->Font());
        channel->SetLineThickness(tag->LineThickness());
        channel->SetVisible(tag->ChannelVisible());
        // Must come before SetScopeChannel, which copies the index out of the channel.
        channel->SetChannelIndex(counter);
        tag->SetScopeChannel(channel);
        tags.push_back({tag, counter});
        ++counter;
    }
    // The list is built aside and moved in under the lock, so the sampling step sees either the
    // empty list or the complete one.
    std::lock_guard lock(SeriesLock());
    FSampleTags = std::move(tags);
}

void TXScope::IRAfterRun()
{
    if (FWizardButton)
        FWizardButton->SetVisible(false);
    if (IsDesignerProgram())
        if (TImage *icon = FDsignImplObject->IRGetIcon())
            icon->SetVisible(false);
    SetActivate(ScopeStart());
}

// Channels and the tag list stay as they are; the next IRInitialize or the destructor clears them.
void TXScope::IRClose()
{
    PauseSampling();
}

void TXScope::Resize()
{
    TScopeBase::Resize();
    if (FDsignImplObject)
        FDsignImplObject->IRCheckSize();
}
