/*
 * Saves the values of a set of reference tags to a text file, one "Name.Value=text" line for each
 * tag, and loads such a file back into the tags. Save turns values into lines with RecipeValueText
 * and RecipeLineValue; Load takes them apart with RecipeLines and RecipeValueFromLine and finds
 * each line's tag in a name table that is dropped when the children change. FNameLock guards the
 * file names and FTagLock the table pointer; neither is held while a tag is read or written. The
 * remaining methods serve the designer, where the add button and the wizard create the tags.
 */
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
#include <QHash>
#include <QLocale>
#include <QStringDecoder>

namespace {

// A recipe value as text: floats with "." whatever the locale, in the shortest form that reads
// back the same.
QString RecipeValueText(const QVariant &Value)
{
    // Only the two floating types are formatted here; integers, texts and other types go through
    // VarToStr.
    const int Type = Value.typeId();
    if (Type == QMetaType::Double)
        return QString::number(Value.toDouble(), 'g', QLocale::FloatingPointShortest);
    if (Type == QMetaType::Float)
        return QString::number(Value.toFloat(), 'g', QLocale::FloatingPointShortest);
    return VarToStr(Value);
}

// A value as its line holds it. A text that a line could not hold as it is (a line end inside, or
// blanks around it, which Load trims) goes in double quotes with "\\", "\"", "\r" and "\n" escaped;
// so does a text that begins with a double quote, so that the quoted form is only ever taken by
// texts written that way. Every other value stands as it is.
QString RecipeLineValue(const QString &Text)
{
    // Only a leading quote matters: a"b and C:\new stand unescaped, as RecipeValueFromLine
    // unescapes nothing without a quote at the start, while "x" is written as "\"x\"". Any change
    // to the escapes must be made in both functions.
    const bool plain = !Text.contains(u'\n') && !Text.contains(u'\r') && Text.trimmed() == Text && !Text.startsWith(u'"');
    if (plain)
        return Text;
    QString Quoted;
    Quoted.reserve(Text.size() + 8);
    Quoted += u'"';
    for (QChar C : Text) {
        switch (C.unicode()) {
        case '\\': Quoted += u"\\\\"_qs; break;
        case '"': Quoted += u"\\\""_qs; break;
        case '\r': Quoted += u"\\r"_qs; break;
        case '\n': Quoted += u"\\n"_qs; break;
        default: Quoted += C;
        }
    }
    return Quoted + u'"';
}

// The value a line holds: the quoted form read back, anything else as it stands (a quoted-looking
// text that is not well-formed is taken as it is).
QString RecipeValueFromLine(QStringView Value)
{
    // A lone double quote both starts and ends with a quote, so the size is checked as well.
    if (Value.size() < 2 || !Value.startsWith(u'"') || !Value.endsWith(u'"'))
        return Value.toString();
    QString Text;
    Text.reserve(Value.size());
    for (qsizetype i = 1; i < Value.size() - 1; ++i) {
        const QChar C = Value[i];
        // RecipeLineValue escapes every inner quote, so a bare one means the text was not written
        // by it: "a"b" comes back whole, with its quotes.
        if (C == u'"')
            return Value.toString();
        if (C != u'\\') {
            Text += C;
            continue;
        }
        // The escape may not use up the closing quote. In "a\" (four characters) the backslash is
        // at index 2, the step leads to index 3, the last one, and the text is returned as it
        // stands.
        if (++i >= Value.size() - 1)
            return Value.toString();
        switch (Value[i].unicode()) {
        case '\\': Text += u'\\'; break;
        case '"': Text += u'"'; break;
        case 'r': Text += u'\r'; break;
        case 'n': Text += u'\n'; break;
        default: return Value.toString();
        }
    }
    return Text;
}

// The lines of a text (a file's bytes, or the text they decode to): a line ends with LF, CR LF
// or a CR alone; the end of the last line makes no empty line of its own.
template <typename TView>
QList<TView> RecipeLines(TView Text)
{
    // The results are views into Text, so its data must outlive them. For "a", CR, LF, "b", the CR
    // at index 1 closes "a", the LF is skipped, Start becomes 3 and "b" is added as the tail.
    // Empty lines in between are kept, so list positions match the line numbers Load reports.
    QList<TView> Lines;
    qsizetype Start = 0;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const auto C = Text[i];
        if (C != '\n' && C != '\r')
            continue;
        Lines.append(Text.sliced(Start, i - Start));
        if (C == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n')
            ++i;
        Start = i + 1;
    }
    if (Start < Text.size())
        Lines.append(Text.sliced(Start));
    return Lines;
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
    // SetName leaves the caption alone until the header exists, so a name given earlier is put in
    // here.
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
    // Progress messages depend on FIOInfo; errors go straight to DoError and do not.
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
        // The inner block releases the lock before Info, so the message goes out with no lock
        // held.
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
    // Folder and name are read under one lock, so a change from another thread cannot fall between
    // the two reads.
    std::lock_guard lock(FNameLock);
    return ExpandProjectPath(AddTrailingBackslash(FFilePath) + FFileName);
}

QString TXRecipes::LastFileName() const
{
    std::lock_guard lock(FNameLock);
    return FLastFileName;
}

// A link chooses the file name, not a folder. An empty name, "." or "..", or one with a slash, a
// backslash or a null character is refused with an error, and the old name stays. The checks use
// the trimmed text, so ".." with blanks around it is refused too.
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
    // The name is taken once, so the file written, LastFileName and the message agree even if a
    // link changes FileName meanwhile. LastFileName is set before the write and so also names a
    // file that could not be saved.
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
        // A tag without an object or a property name is reported and left out; the others are
        // still saved.
        if (!Tag->RefObject()) {
            DoError(Tag->Name() + QStringLiteral(" No Referance in Recipe."));
            continue;
        }
        if (Tag->PropertyName().isEmpty()) {
            DoError(Tag->Name() + QStringLiteral(" No Property Name in Recipe."));
            continue;
        }
        // A tag RTag1 whose value is 12.5 gives the line RTag1.Value=12.5.
        Text += Tag->Name() + QStringLiteral(".Value=") + RecipeLineValue(RecipeValueText(Tag->Value())) + u'\n';
    }
    try {
        // The text is complete before the file is touched. A failed write arrives as an exception
        // and ends as an error message, not in the caller.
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
    QByteArray Bytes;
    {
        QFile In(File);
        if (In.open(QIODevice::ReadOnly)) {
            Bytes = In.readAll();
            Info(QStringLiteral("Load File :") + File);
        } else {
            // Bytes stays empty after a failed open, so there are no lines and no tag is changed.
            DoError(In.errorString());
        }
    }
    // These three bytes are the UTF-8 byte order mark, which is no part of the first tag's name.
    if (Bytes.startsWith("\xEF\xBB\xBF"))
        Bytes.remove(0, 3);
    // The shared pointer keeps this table alive for the whole load, even if a change of the
    // children resets FTagTable meanwhile.
    std::shared_ptr<const TTagTable> Tags = TagTable(false);
    bool Fresh = false;
    // a line's tag: one that is still this set's and still has the name
    const auto Find = [&](const QString &Name) -> TXRTag * {
        // A table entry can be out of date, since renaming a tag does not reset the table; hence
        // the checks of parent and name. The first miss rebuilds the table and looks again. After
        // that Fresh is true and a miss is final, so a file with 100 unknown names costs one
        // rebuild, not 100.
        for (;;) {
            const auto Entry = Tags->constFind(Name);
            TXRTag *Tag = Entry == Tags->cend() ? nullptr : Entry->data();
            if (Tag && Tag->Parent() == this && Tag->Name() == Name)
                return Tag;
            if (Fresh)
                return nullptr;
            Tags = TagTable(true);
            Fresh = true;
        }
    };
    // The whole file decodes at once; only a file that is not all UTF-8 is decoded line by line,
    // so that the lines that are still load.
    QStringDecoder Decoder(QStringDecoder::Utf8);
    // The decoding happens when Whole is built, so hasError has to be asked after this line.
    const QString Whole = Decoder(Bytes);
    const bool Clean = !Decoder.hasError();
    // The views point into Whole or Bytes, so both must stay alive and unchanged until the loop
    // ends.
    const QList<QStringView> TextLines = Clean ? RecipeLines(QStringView(Whole)) : QList<QStringView>();
    // Splitting the bytes before decoding cannot cut a character, as CR and LF bytes do not occur
    // inside a multi-byte UTF-8 sequence.
    const QList<QByteArrayView> ByteLines = Clean ? QList<QByteArrayView>() : RecipeLines(QByteArrayView(Bytes));
    const qsizetype Count = Clean ? TextLines.size() : ByteLines.size();
    for (qsizetype Number = 0; Number < Count; ++Number) {
        QString Decoded;
        if (!Clean) {
            // Each line gets a new decoder, so an error in one does not carry over to the next.
            QStringDecoder LineDecoder(QStringDecoder::Utf8);
            Decoded = LineDecoder(ByteLines[Number]);
            if (LineDecoder.hasError()) {
                DoError(QStringLiteral("Line %1: the line is not UTF-8 text.").arg(Number + 1));
                continue;
            }
        }
        const QStringView Line = Clean ? TextLines[Number] : QStringView(Decoded);
        // The first "=" divides the line, so a value may contain more of them: RTag1.Value=a=b
        // gives the value a=b.
        const qsizetype Eq = Line.indexOf(u'=');
        const QStringView Name = Eq < 0 ? QStringView() : Line.left(Eq).trimmed();
        const qsizetype Dot = Name.indexOf(u'.');
        // Only the part before the first dot is looked up; what follows the dot is not checked. A
        // line without "=" gives an empty name.
        const QString TagName = (Dot < 0 ? Name : Name.left(Dot)).toString();
        TXRTag *Target = Find(TagName);
        if (!Target) {
            DoError(QStringLiteral("TTag ") + TagName + QStringLiteral(" Not Fount."));
            continue;
        }
        // Trimming comes before unquoting, so blanks inside the quotes survive. An empty value,
        // written as nothing or as "", is reported and leaves the tag as it was.
        const QString Value = Eq < 0 ? QString() : RecipeValueFromLine(Line.mid(Eq + 1).trimmed());
        if (Value.isEmpty()) {
            DoError(TagName + QStringLiteral(" No Value."));
            continue;
        }
        try {
            Target->SetValue(Value);
        } catch (const EThreadStopping &) {
            // Handlers are tried in order, so this one has to come first: a stopping thread leaves
            // the loop instead of logging an error and going on.
            throw;
        } catch (const Exception &E) {
            // one value the property refuses does not stop the others
            DoError(TagName + QStringLiteral(" ") + E.Message());
        }
    }
}

// Builds the table without holding the lock. Two threads may build at once; the later one's table
// is kept, and each caller works with the complete table it made.
std::shared_ptr<const TXRecipes::TTagTable> TXRecipes::TagTable(bool Fresh)
{
    {
        std::lock_guard lock(FTagLock);
        if (FTagTable && !Fresh)
            return FTagTable;
    }
    auto Table = std::make_shared<TTagTable>();
    const QList<TFmxObject *> &Children = ChildList();
    Table->reserve(Children.size());
    // Of several tags with the same name the first child wins.
    for (TFmxObject *Child : Children)
        if (auto *Tag = qobject_cast<TXRTag *>(Child); Tag && !Table->contains(Tag->Name()))
            Table->insert(Tag->Name(), Tag);
    std::lock_guard lock(FTagLock);
    FTagTable = Table;
    return Table;
}

void TXRecipes::DoAddObject(TFmxObject *AObject)
{
    // The list changes first and the table is dropped afterwards; the other way round, a Load in
    // between could store a table of the old list again.
    TXBaseTagContiner::DoAddObject(AObject);
    std::lock_guard lock(FTagLock);
    FTagTable.reset();
}

void TXRecipes::DoRemoveObject(TFmxObject *AObject)
{
    TXBaseTagContiner::DoRemoveObject(AObject);
    std::lock_guard lock(FTagLock);
    FTagTable.reset();
}

void TXRecipes::ChildrenReordered(TFmxObject *Moved)
{
    // Order matters to the table, as it decides which of two tags with the same name is found.
    TXBaseTagContiner::ChildrenReordered(Moved);
    std::lock_guard lock(FTagLock);
    FTagTable.reset();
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
    // Cancelling leaves folder and name as they are, and the button still counts as handled.
    if (const auto Chosen = PickDataFile(QStringLiteral(" Files (*.rec)|*.rec|All files (*.*)|*.*"), FullFileName(), FilePath())) {
        SetFilePath(Chosen->first);
        SetFileName(Chosen->second);
    }
    return true;
}

void TXRecipes::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &)
{
    // Covers this set's own alarm and LED references; each tag clears its reference itself.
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
    // Without the designer's services or a scheme there is nothing to choose from, and no tag is
    // made.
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
        // Each selected object gets a tag of its own, bound to its "Value" property without a
        // check that it has one.
        Tag->SetRefObject(Object);
        Tag->SetPropertyName(QStringLiteral("Value"));
    }
    PostLogMessage(QStringLiteral("ROI"));
    // New children are placed at 20 to 29 on both axes and so lie over each other; they are laid
    // out once, after the last one exists.
    FormatItemsToFrame();
}
