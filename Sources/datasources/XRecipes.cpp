#include "XRecipes.h"
#include "AtomicFile.h"
#include "DesignerServices.h"
#include "Dispatcher.h"
#include "GlyphBase.h"
#include "LabelBase.h"
#include "LogChannel.h"
#include "ReferenceTree.h"
#include "Strings.h"
#include "TextHelpers.h"
#include "Variants.h"
#include "XAlarm.h"
#include "XDbComunicator.h"
#include "XLedP.h"
#include "XRTag.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

// A recipe value as text: floats with "." whatever the locale.
QString RecipeValueText(const QVariant &Value)
{
    const int Type = Value.typeId();
    if (Type == QMetaType::Double || Type == QMetaType::Float)
        return QString::number(Value.toDouble(), 'g', 15);
    return VarToStr(Value);
}

} // namespace

TXRecipes::TXRecipes(TComponent *AOwner) : TXBaseTagContiner(AOwner), FDsignImplObject(new TDesignImplClass(this))
{
    SetSize(140, 80);
    SetTabStop(false);
    Stroke()->SetThickness(2);
    SetFormatTagClassName(QStringLiteral("TXRTag"));
    SetCorners({TCorner::TopRight, TCorner::BottomLeft, TCorner::BottomRight});
    SetCornerType(TCornerType::Bevel);
    SetXRadius(8);
    SetYRadius(8);
    Fill()->SetLinearGradient(0xFFF5F5F5, 0xFFB8860B, 1, 1, 0, 1, 0, 0);
    FDsignImplObject->SetMinSize(QSizeF(240, 44));
    FDsignImplObject->AddFastProperty(QStringLiteral("FilePath"));
    FDsignImplObject->AddFastProperty(QStringLiteral("FileName"));
    FDsignImplObject->IDClearNeedRebuildProperty();
}

TXRecipes::~TXRecipes()
{
    delete FDsignImplObject;
}

void TXRecipes::HeaderMade()
{
    CaptionLabel()->SetText(Name());
    CaptionLabel()->SetVisible(true);
    FormatButton()->SetVisible(true);
    AddTagButton()->SetVisible(true);
    AddTagButton()->OnClick = [this](TControl *) { AddNewTag(); };
    WizardButton()->SetVisible(true);
    WizardButton()->OnClick = [this](TControl *) { RunWizard(); };
}

void TXRecipes::SetName(const QString &NewName)
{
    TXBaseTagContiner::SetName(NewName);
    if (IsHeaderMade())
        CaptionLabel()->SetText(Name());
}

void TXRecipes::Info(const QString &Text)
{
    if (FIOInfo)
        DoInfo(Text);
}

QString TXRecipes::FileName() const
{
    std::lock_guard lock(FNameLock);
    return FFileName;
}

void TXRecipes::SetFileName(const QString &Value)
{
    {
        std::lock_guard lock(FNameLock);
        FFileName = Value;
    }
    Info(QStringLiteral("Set File Name  ") + Value);
}

QString TXRecipes::FilePath() const
{
    std::lock_guard lock(FNameLock);
    return FFilePath;
}

void TXRecipes::SetFilePath(const QString &Value)
{
    {
        std::lock_guard lock(FNameLock);
        FFilePath = Value;
    }
    Info(QStringLiteral("Set File :") + Value);
}

QString TXRecipes::FullFileName() const
{
    std::lock_guard lock(FNameLock);
    return ExpandProjectPath(AddTrailingBackslash(FFilePath) + FFileName);
}

QString TXRecipes::LastFileName() const
{
    std::lock_guard lock(FNameLock);
    return FLastFileName;
}

void TXRecipes::IRSetLinkToValue(const QVariant &value)
{
    const QString Name = VarToStr(value);
    const QString Bare = Name.trimmed();
    if (Bare.isEmpty() || Bare == u"." || Bare == u".." || Bare.contains(u'/') || Bare.contains(u'\\')
        || Bare.contains(QChar(0))) {
        DoError(QStringLiteral("File Name Not Allowed :") + Name);
        return;
    }
    std::lock_guard lock(FNameLock);
    FFileName = Name;
}

void TXRecipes::Save()
{
    const QString File = FullFileName();
    {
        std::lock_guard lock(FNameLock);
        FLastFileName = File;
    }
    QString Text;
    for (TFmxObject *Child : ChildList()) {
        auto *Tag = qobject_cast<TXRTag *>(Child);
        if (!Tag)
            continue;
        if (!Tag->RefObject()) {
            DoError(Tag->Name() + QStringLiteral(" No Referance in Recipe."));
            continue;
        }
        if (Tag->PropertyName().isEmpty()) {
            DoError(Tag->Name() + QStringLiteral(" No Property Name in Recipe."));
            continue;
        }
        Text += Tag->Name() + QStringLiteral(".Value=") + RecipeValueText(Tag->Value()) + u'\n';
    }
    try {
        SaveFileAtomically(File, Text.toUtf8());
        Info(QStringLiteral("Save File :") + File);
    } catch (const Exception &E) {
        DoError(E.Message());
    }
}

void TXRecipes::Load()
{
    const QString File = FullFileName();
    {
        std::lock_guard lock(FNameLock);
        FLastFileName = File;
    }
    if (!QFileInfo::exists(File)) {
        DoError(QStringLiteral("File Not Found :") + File);
        return;
    }
    QStringList Lines;
    {
        QFile In(File);
        if (In.open(QIODevice::ReadOnly)) {
            QStringDecoder Decoder(QStringDecoder::Utf8);
            QString Text = Decoder(In.readAll());
            if (Text.startsWith(QChar(0xFEFF)))
                Text.remove(0, 1);
            Text.replace(u"\r\n"_qs, u"\n"_qs);
            Lines = Text.split(u'\n');
            // the last line's end is no empty line of its own
            if (!Lines.isEmpty() && Lines.back().isEmpty())
                Lines.removeLast();
            Info(QStringLiteral("Load File :") + File);
        } else {
            DoError(In.errorString());
        }
    }
    for (const QString &Line : Lines) {
        const qsizetype Eq = Line.indexOf(u'=');
        const QString Name = Eq < 0 ? QString() : Line.left(Eq).trimmed();
        const QString Value = Eq < 0 ? QString() : Line.mid(Eq + 1).trimmed();
        const QString TagName = Name.section(u'.', 0, 0);
        TXRTag *Target = nullptr;
        for (TFmxObject *Child : ChildList())
            if (auto *Tag = qobject_cast<TXRTag *>(Child); Tag && Tag->Name() == TagName) {
                Target = Tag;
                break;
            }
        if (!Target) {
            DoError(QStringLiteral("TTag ") + TagName + QStringLiteral(" Not Fount."));
        } else if (Value.isEmpty()) {
            DoError(TagName + QStringLiteral(" No Value."));
        } else {
            try {
                Target->SetValue(Value);
            } catch (const EThreadStopping &) {
                throw;
            } catch (const Exception &E) {
                // one value the property refuses does not stop the others
                DoError(TagName + QStringLiteral(" ") + E.Message());
            }
        }
    }
}

TPelmarkTypes TXRecipes::IDGetDesignType()
{
    TPelmarkTypes Types{TPelmarkType::dtNotParentBound, TPelmarkType::dtDontObjectList};
    if (IsCollapsed())
        Types.Include(TPelmarkType::dtDontResize);
    return Types;
}

void TXRecipes::IDResize()
{
    SetMaxWidth(Width());
    SetMaxHeight(Height());
}

bool TXRecipes::IDClickPropertyButton(const QString &Value)
{
    if (Value != u"FilePath" && Value != u"FileName")
        return false;
    if (const auto Chosen = PickDataFile(QStringLiteral(" Files (*.rec)|*.rec|All files (*.*)|*.*"), FullFileName(), FilePath())) {
        SetFilePath(Chosen->first);
        SetFileName(Chosen->second);
    }
    return true;
}

void TXRecipes::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &)
{
    if (NType == TXNotificationType::ntBeforeOtherDelete)
        ClearRemovedReferences(this, CurrObject);
}

void TXRecipes::IDAddOnReferangesOnObject(TFmxObject *Value)
{
    AddReferenceTreeItem(QStringLiteral("AlarmError"), AlarmError(), this, Value);
    AddReferenceTreeItem(QStringLiteral("AlarmInfo"), AlarmInfo(), this, Value);
    AddReferenceTreeItem(QStringLiteral("ActiveLed"), ActiveLed(), this, Value);
}

void TXRecipes::IRSetErrotAlarmIfNil(TFmxObject *Value)
{
    if (!AlarmError())
        SetAlarmError(qobject_cast<TXAlarm *>(Value));
}

void TXRecipes::IRSetInfoAlarmIfNil(TFmxObject *Value)
{
    if (!AlarmInfo())
        SetAlarmInfo(qobject_cast<TXAlarm *>(Value));
}

void TXRecipes::AddNewTag()
{
    NewContainerChild<TXRTag>(this);
}

void TXRecipes::RunWizard()
{
    TDesignerServices *Services = DesignerServices();
    TFmxObject *Scheme = PickerScheme(this);
    if (!Services || !Scheme)
        return;
    TObjectListRequest Request;
    Request.Caption = QStringLiteral(" Select: Objects With \"Ctrl\" Key");
    Request.IOFilter = QStringLiteral(".IO.I.O.");
    Request.BaseFMXObject = Scheme;
    Request.MultiSelect = true;
    const std::optional<TObjectListResult> Result = Services->ObjectList(Request);
    if (!Result)
        return;
    for (TFmxObject *Object : Result->Objects) {
        auto *Tag = NewContainerChild<TXRTag>(this);
        Tag->SetRefObject(Object);
        Tag->SetPropertyName(QStringLiteral("Value"));
    }
    PostLogMessage(QStringLiteral("ROI"));
    FormatItemsToFrame();
}
