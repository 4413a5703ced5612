/*
 * Builds an SVG element tree from XML or from a binary stream, holds its style rules and writes it
 * back in either form. Text, bytes, streams and files are first parsed whole into a local XML tree
 * under fixed limits; after that the load clears the document, builds the elements and applies the
 * style rules to them. The binary path goes straight to the elements and runs no style pass.
 * Changes in the tree end in Changed, which counts them for the hit box cache and tells OnChange
 * once no update bracket is open. A table from element type to factory decides which class a tag
 * becomes.
 */
#include "SVGDocument.h"
#include "AtomicFile.h"

#include "BoundedRead.h"
#include "BinaryStream.h"
#include "CXFilerHelper.h"
#include "CXPathData.h"
#include "FormatSettings.h"
#include "NumberFormat.h"
#include "SVGKeptElements.h"
#include "SVGPath.h"
#include "SVGUtils.h"
#include "SVGViewBox.h"
#include "SVGXml.h"
#include "StreamError.h"
#include "XmlDocument.h"

#include <QFile>
#include <QScopeGuard>
#include <unordered_map>
#include <QFileInfo>
#include <QLocale>
#include <mutex>

// ---------------------------------------------------------------------------------------------
// Options and the element class table

TSVGOptions SVGOptionsOf(quint32 Bits)
{
    // Bit i stands for the option with ordinal i. 731 is 512 + 128 + 64 + 16 + 8 + 2 + 1, so it
    // gives the ordinals 0, 1, 3, 4, 6, 7 and 9; 603 gives the same set without 7.
    TSVGOptions options;
    for (int i = 0; i < 32; ++i)
        if (Bits & (1u << i))
            options.Include(TSVGOption(i));
    return options;
}

quint32 SVGOptionsBits(const TSVGOptions &Options)
{
    // The inverse of SVGOptionsOf. Ordinals have to stay below 32: a wider shift of 1u is
    // undefined, and the stored value has no bit for it.
    quint32 bits = 0;
    for (int o : Options.Ordinals())
        bits |= 1u << o;
    return bits;
}

namespace {

template <class T>
TSVGElement *Make(TSVGDocument *aOwner)
{
    return new T(aOwner);
}

// A local static, so the table exists as soon as another file's static initialiser registers a
// class, whatever order the files are initialised in. It is returned by reference because
// registration writes into it.
std::array<TSVGElementFactory, SVGElementTypeNames.Count> &ClassTable()
{
    static std::array<TSVGElementFactory, SVGElementTypeNames.Count> table = [] {
        using enum TSVGElementType;
        // Slots not filled below stay null, which means that the type makes no element.
        std::array<TSVGElementFactory, SVGElementTypeNames.Count> t{};
        t[size_t(etDoc)] = &Make<TSVGDocument>;
        t[size_t(etGroup)] = &Make<TSVGGroup>;
        t[size_t(etDefs)] = &Make<TSVGDefs>;
        t[size_t(etUse)] = &Make<TSVGUse>;
        t[size_t(etMetadata)] = &Make<TSVGMetadata>;
        t[size_t(etScript)] = &Make<TSVGScript>;
        t[size_t(etSymbol)] = &Make<TSVGSymbol>;
        t[size_t(etALink)] = &Make<TSVGALinkElement>;
        t[size_t(etPath)] = &Make<TSVGPath>;
        // Kept as text until the engine draws them.
        for (TSVGElementType e : {etImage, etSwitch, etClipPath, etLinearGradient, etRadialGradient, etGradientStop,
                                  etMarker, etPattern, etText, etTSpan, etTextPath, etTRef})
            t[size_t(e)] = &Make<TSVGPlaceholder>;
        // This relies on the order of the enum: a type added after etView gets a placeholder until
        // a class is registered for it.
        for (size_t i = size_t(etView); i < t.size(); ++i)
            t[i] = &Make<TSVGPlaceholder>;
        return t;
    }();
    return table;
}

const QString svgNamespace = QStringLiteral("http://www.w3.org/2000/svg");
const QString xlinkNamespace = QStringLiteral("http://www.w3.org/1999/xlink");

// ReadXML's messages spell these numbers out, so a limit changed here has to be changed there too.
// MaxTextSize, 67108864 bytes, also bounds the streams and files read below, the binary ones
// included.
TXMLReadOptions SvgReadOptions()
{
    TXMLReadOptions options;
    options.MaxTextSize = qint64(64) << 20;
    options.MaxDepth = 256;
    options.MaxElements = 1000000;
    options.MaxAttributes = 2048;
    options.MaxEntityExpansion = 1 << 20;
    options.ExtraNamespaces.push_back({QStringLiteral("xlink"), xlinkNamespace});
    return options;
}

// Reads XML under the SVG limits, their errors in the document's own words.
template <class TRead>
void ReadXML(TXMLDocument &XML, TRead Read)
{
    try {
        Read(XML, SvgReadOptions());
    } catch (const EXMLLimitError &e) {
        switch (e.Limit()) {
        case EXMLLimitError::TLimit::TextSize:
            throw ESVGException(QStringLiteral("SVG text is larger than 64 MiB"));
        case EXMLLimitError::TLimit::Depth:
            throw ESVGException(QStringLiteral("SVG elements are nested deeper than 256 levels"));
        case EXMLLimitError::TLimit::Elements:
            throw ESVGException(QStringLiteral("SVG document has more than 1000000 elements"));
        case EXMLLimitError::TLimit::Attributes:
            throw ESVGException(QStringLiteral("SVG element has more than 2048 attributes"));
        }
        // A limit without words of its own above, such as entity expansion, goes on with the
        // reader's own error.
        throw;
    }
}

} // namespace

// Overwrites the slot, so a class registered at start takes over from the placeholder the table
// began with. Type must be a real element type, as the index is not checked here.
void RegisterSVGElementClass(TSVGElementType Type, TSVGElementFactory Factory) { ClassTable()[size_t(Type)] = Factory; }

TSVGElementFactory SVGClasses(TSVGElementType Type)
{
    // A type beyond the table answers nullptr, the same as a type without a class.
    const size_t i = size_t(Type);
    return i < ClassTable().size() ? ClassTable()[i] : nullptr;
}

TSVGElement *NewSVGElement(TSVGElementType Type, TSVGDocument *aOwner)
{
    const TSVGElementFactory factory = SVGClasses(Type);
    return factory ? factory(aOwner) : nullptr;
}

TSVGElementFactory FindElementClass(const QString &Name)
{
    // The class names of the table, made once per change of the table (binary streams ask once
    // per element); guarded, since worker threads read documents of their own.
    static std::mutex lock;
    static std::array<TSVGElementFactory, SVGElementTypeNames.Count> known{};
    static std::array<QString, SVGElementTypeNames.Count> names;
    const std::lock_guard guard(lock);
    const auto &table = ClassTable();
    for (size_t i = 0; i < table.size(); ++i) {
        if (!table[i])
            continue;
        // A changed factory pointer is the sign that the kept name is out of date. At first every
        // known entry is null, so a slot is probed the first time a search gets to it; a search
        // that ends earlier leaves the later slots for another call.
        if (known[i] != table[i]) {
            // The name is only to be had from an instance, so one is made without an owner and
            // dropped at once. Each class in the table must therefore bear being constructed with
            // a null document.
            std::unique_ptr<TSVGElement> probe(table[i](nullptr));
            names[i] = probe->ClassName();
            known[i] = table[i];
        }
        // Many slots share the placeholder's factory; the first match will do, since the pointer
        // is the same in all of them.
        if (names[i] == Name)
            return table[i];
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// TSVGDocument

TSVGDocument::TSVGDocument(TSVGDocument *aOwner)
    : TSVGCustomViewBox(aOwner), FPreferredLanguages(std::make_unique<TStringList>()),
      FDefaultAspectRatio(std::make_unique<TSVGPreserveAspectRatio>())
{
    FKind |= KindDocument;
    FDefaultAspectRatio->OnChange = [this](TSVGPreserveAspectRatio *) { ValueChanged(); };
    FStyles.OnValueNotify = [this](auto *, TSVGStyle *const &aStyle, TCXNotification Action) { StylesNotify(aStyle, Action); };
    // FUnitFactors holds zeros until this call fills it; lengths converted before it would come
    // out as 0.
    SetDPI(96);
    FWidth = 100;
    FHeight = 100;
    FViewBox = TRectF(0, 0, 100, 100);
    FViewBoxSpecified = true;
    // The system's languages are asked once: asking costs more than the rest of an empty document.
    static const QString systemLanguages = QLocale::system().uiLanguages().join(u',');
    FPreferredLanguages->SetCommaText(systemLanguages);
    // Hooked up only after the list has its text, so that filling in the default languages does
    // not count as a change.
    FPreferredLanguages->OnChange = [this](TStringList *) { ValueChanged(); };
}

void TSVGDocument::SetDefaultAspectRatio(const TSVGPreserveAspectRatio *Value) { FDefaultAspectRatio->Assign(Value); }

TSVGDocument::~TSVGDocument()
{
    BeginDestruction();
    // The children go while the document is still whole: their notifications end here. The id
    // table goes first, at once, instead of each child taking its id out of it.
    FAllItems.Clear();
    Items().Clear();
    // The rules are deleted while the table still lists them. The bracket keeps StylesNotify from
    // running on them during Clear, where it would pass freed rules to OnRemoveStyle and delete
    // them again.
    FStyles.BeginUpdate();
    for (TSVGStyle *style : FStyles.Values())
        delete style;
    FStyles.Clear();
    FStyles.EndUpdate();
    // The bases go on as an element of the owner's, as they are once this part is gone.
    FKind &= ~KindDocument;
}

// Nested documents ask outwards until the one without an owner answers from its FOptions. A value
// set on a nested document is stored, but does not show here while it has an owner.
TSVGOptions TSVGDocument::GetOptions() const { return Owner() ? Owner()->GetOptions() : SVGOptionsOf(FOptions); }

void TSVGDocument::SetOptions(const TSVGOptions &Value)
{
    if (Value == GetOptions())
        return;
    FOptions = SVGOptionsBits(Value);
    Reset();
    Changed(this);
}

void TSVGDocument::SetDPI(int Value)
{
    Value = std::max(Value, 10);
    FDPI = Value;
    const float dpi = float(Value);
    // The order is that of TSVGUnit. At 96 DPI a point is 96 / 72 = 1.333 pixels, a pica 16, a
    // millimetre 3.78, a centimetre 37.8 and an inch 96. The entries of 1 do not depend on the
    // DPI.
    FUnitFactors = {1, 1, dpi / 72, dpi / 72 * 12, dpi / 25.4f, dpi / 2.54f, dpi, 1, 1, 1};
}

void TSVGDocument::SetFormatStr(const QString &Value)
{
    if (Value == FFormatStr)
        return;
    FormatFloat(Value, 1.25, USFormatSettings()); // a pattern the formatter refuses raises here
    FFormatStr = Value;
}

// ---- loading ----

void TSVGDocument::LoadFromText(const QString &Text)
{
    if (Text.trimmed().isEmpty())
        throw ESVGException(QStringLiteral("Empty XML document"));
    TXMLDocument xml;
    ReadXML(xml, [&](TXMLDocument &x, const TXMLReadOptions &o) { x.LoadFromText(Text, o); });
    LoadOwnXML(&xml);
}

void TSVGDocument::LoadFromBytes(const QByteArray &Bytes)
{
    if (Bytes.trimmed().isEmpty())
        throw ESVGException(QStringLiteral("Empty XML document"));
    TXMLDocument xml;
    ReadXML(xml, [&](TXMLDocument &x, const TXMLReadOptions &o) { x.LoadFromBytes(Bytes, o); });
    LoadOwnXML(&xml);
}

void TSVGDocument::LoadFromStream(QIODevice *Stream)
{
    const qint64 limit = SvgReadOptions().MaxTextSize;
    // One byte more than allowed is asked for, to tell a stream of exactly 67108864 bytes, which
    // is accepted, from a longer one, without reading the rest of it.
    const QByteArray bytes = ReadAtMost(*Stream, limit + 1);
    if (bytes.size() > limit)
        throw ESVGException(QStringLiteral("SVG text is larger than 64 MiB"));
    LoadFromBytes(bytes);
}

void TSVGDocument::LoadFromFile(const QString &FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, file.errorString()));
    // Refuses a large file before any of it is read; LoadFromStream still counts the bytes it
    // really gets.
    if (file.size() > SvgReadOptions().MaxTextSize)
        throw ESVGException(QStringLiteral("SVG text is larger than 64 MiB"));
    // Pictures the file names are found beside it while it is read.
    FBaseFolder = QFileInfo(FileName).absolutePath();
    // The Clear inside this load does not touch FBaseFolder, so the folder set above is still
    // there when the elements are read.
    LoadFromStream(&file);
}

// Only for a tree this document has parsed itself. A tree handed to the public LoadFromXML belongs
// to the caller, who may go on using its nodes, so the flag stays off there.
void TSVGDocument::LoadOwnXML(TXMLDocument *XML)
{
    // Nothing reads the tree once its elements are built: each subtree goes as soon as it is
    // read, and the elements take the room it held.
    FFreesXMLAsRead = true;
    // The guard also resets the flag when the load throws; left on, a later load from a caller's
    // tree would free that tree's nodes.
    const auto reset = qScopeGuard([this] { FFreesXMLAsRead = false; });
    LoadFromXML(XML);
}

void TSVGDocument::LoadFromXML(TXMLDocument *XML)
{
    TXMLNode *root = XML->DocumentElement();
    if (!root)
        throw ESVGException(QStringLiteral("Empty XML document"));
    // The local name is compared, so a prefixed root such as svg:svg passes as well. Both checks
    // stand before the call that clears the document.
    if (root->LocalName() != u"svg")
        throw ESVGException(QStringLiteral("Not a valid SVG"));
    LoadFromXML(root);
}

void TSVGDocument::LoadFromXML(TXMLNode *Node)
{
    if (Node->LocalName() != u"svg")
        return;
    // Declared first and so destroyed last: OnLoaded runs from the destructor of the struct below
    // while this bracket is still open, and the single OnChange follows when it closes.
    const TSVGUpdateBracket bracket(this);
    Clear();
    DoLoading();
    struct TLoaded
    {
        TSVGDocument *d;
        // Running in a destructor is what makes OnLoaded fire after a failed read too. It also
        // means that an OnLoaded handler must not let an exception out, since that would end the
        // program.
        ~TLoaded() { d->DoLoaded(); }
    } loaded{this};
    TSVGCustomViewBox::LoadFromXML(Node);
    // Styles wait until the whole tree is read, because a style element may stand after the
    // elements its rules match.
    ApplyStyles();
}

void TSVGDocument::DoLoading()
{
    if (OnLoading)
        OnLoading(this);
}

void TSVGDocument::DoLoaded()
{
    if (OnLoaded)
        OnLoaded(this);
}

// ---- validation ----

bool TSVGDocument::IsValidSVG(TXMLDocument *XML, bool StrictVerification)
{
    try {
        if (!StrictVerification) {
            const TXMLNode *root = XML->DocumentElement();
            return root && root->LocalName() == u"svg";
        }
        // The trial document has the default options, so unknown elements become placeholders and
        // do not make the picture invalid. It loads through LoadFromXML, which leaves the caller's
        // tree whole.
        TSVGDocument doc;
        doc.LoadFromXML(XML);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// The order of the parameters is all that tells this form from the next: the flag first means SVG
// text, the string first means a file name.
bool TSVGDocument::IsValidSVG(bool StrictVerification, const QString &Text)
{
    try {
        TXMLDocument xml;
        ReadXML(xml, [&](TXMLDocument &x, const TXMLReadOptions &o) { x.LoadFromText(Text, o); });
        return IsValidSVG(&xml, StrictVerification);
    } catch (const std::exception &) {
        return false;
    }
}

bool TSVGDocument::IsValidSVG(const QString &FileName, bool StrictVerification)
{
    try {
        TXMLDocument xml;
        ReadXML(xml, [&](TXMLDocument &x, const TXMLReadOptions &o) { x.LoadFromFile(FileName, o); });
        return IsValidSVG(&xml, StrictVerification);
    } catch (const std::exception &) {
        return false;
    }
}

// ---- conditions ----

bool TSVGDocument::SupportsFeature(const QString &Feature) const { return SVGFeatureSupport(SVGFeatureOfName(Feature)); }

bool TSVGDocument::SupportsLanguage(const QString &Language) const
{
    const QStringList entries = SplitAtCommasAndBlanks(Language);
    if (entries.isEmpty())
        return false;
    QStringList candidates;
    // With this option the system's languages are asked anew on each call, and FPreferredLanguages
    // plays no part.
    if (GetOptions().Contains(TSVGOption::opContainLanguage)) {
        candidates = QLocale::system().uiLanguages();
    } else {
        for (int i = 0; i < FPreferredLanguages->Count(); ++i)
            candidates.append(FPreferredLanguages->Strings(i));
    }
    // A user's language matches a tag it equals or is a prefix of ("en" serves "en-GB"), and a
    // regional language serves its language ("en-US" serves "en").
    const auto prefixOf = [](const QString &Prefix, const QString &Tag) {
        // The hyphen test keeps "en" from matching "eng", and the size test makes sure that there
        // is a character at that position. For "en" and "en-GB" it looks at index 2 and finds the
        // hyphen.
        return Tag.size() > Prefix.size() && Tag.startsWith(Prefix, Qt::CaseInsensitive) && Tag[Prefix.size()] == u'-';
    };
    // Two regions of one language do not serve each other: "en-US" and "en-GB" are not equal and
    // neither is a prefix of the other.
    for (const QString &candidate : candidates)
        for (const QString &entry : entries)
            if (candidate.compare(entry, Qt::CaseInsensitive) == 0 || prefixOf(candidate, entry)
                || prefixOf(entry, candidate))
                return true;
    return false;
}

bool TSVGDocument::ShouldDraw(TSVGElement *Element, bool DoDraw) const
{
    // The handler gets DoDraw by reference and may turn it either way; without a handler the
    // caller's value comes back as it was.
    if (OnShouldDraw)
        OnShouldDraw(Element, DoDraw);
    return DoDraw;
}

// ---- the style sheet ----

TSVGStyle *TSVGDocument::AddStyleRule(const QString &Selector, const QString &Declarations)
{
    TSVGStyle *rule = nullptr;
    // A merged rule keeps the source index of its selector's first appearance. It is the same
    // object under the same selector, so FRuleIndex remains valid.
    if (FStyles.TryGetValue(Selector, rule)) {
        rule->AddStyle(Declarations);
        return rule;
    }
    // Only new selectors count against the limit: at 10000 rules, declarations for a known
    // selector are still merged.
    if (FStyles.Count() >= 10000)
        throw ESVGException(QStringLiteral("SVG document has more than 10000 style rules"));
    auto created = std::make_unique<TSVGStyle>(Selector, Declarations);
    // The index grows with each new selector and Clear does not set it back; a later rule thus has
    // a higher number than the ones before it.
    created->SetSourceIndex(FNextStyleIndex++);
    FStyles.Add(Selector, created.get());
    return created.release();
}

void TSVGDocument::ParseStyleSheet(const QString &Text)
{
    // Comments go first, so that a brace inside one does not open or close a block.
    const QString text = RemoveCSSComments(Text);
    qsizetype from = 0;
    while (true) {
        // Braces inside quotes or brackets (a string, a url) belong to the text around them.
        const qsizetype open = IndexOfCSSChar(text, u'{', from);
        // A tail without an opening brace, or below without a closing one, is ignored without an
        // error; the rules read before it stay.
        if (open < 0)
            break;
        const qsizetype close = IndexOfCSSChar(text, u'}', open);
        if (close < 0)
            break;
        const QString declarations = text.mid(open + 1, close - open - 1);
        // Each selector of the list gets a rule of its own: "rect, .a { fill: red }" calls
        // AddStyleRule for "rect" and for ".a" with the same declarations. Empty parts, as after a
        // trailing comma, are skipped.
        for (const QString &selector : text.mid(from, open - from).trimmed().split(u',')) {
            const QString s = selector.trimmed();
            if (!s.isEmpty())
                AddStyleRule(s, declarations);
        }
        from = close + 1;
    }
}

void TSVGDocument::LoadStyleElement(TXMLNode *Node)
{
    // A sheet in another language than CSS is not ours to read.
    if (const QString type = Node->Attribute(QStringLiteral("type")).trimmed();
        !type.isEmpty() && type.compare(u"text/css", Qt::CaseInsensitive) != 0)
        return;
    for (int i = 0; i < Node->ChildCount(); ++i)
        if (Node->Child(i)->NodeType() == TNodeType::ntCData)
            ParseStyleSheet(Node->Child(i)->Text());
    // A lone CDATA child has another node type, so it is not parsed a second time here. Blank text
    // around a CDATA section is passed over, as there is then more than one child.
    if (Node->ChildCount() == 1 && Node->Child(0)->NodeType() == TNodeType::ntText)
        ParseStyleSheet(Node->Child(0)->Text());
}

// The index holds plain pointers to rules owned by FStyles, so any code that deletes rules has to
// reset FRuleIndex as well. The returned reference is good until the sheet next changes.
const TSVGDocument::TRuleIndex &TSVGDocument::RuleIndex() const
{
    if (FRuleIndex)
        return *FRuleIndex;
    // Built aside and stored only when complete: if a malformed selector raises halfway,
    // FRuleIndex stays empty and the next call starts again.
    auto index = std::make_unique<TRuleIndex>();
    for (const TSVGStyle *rule : FStyles.Values()) {
        const TSVGSelector &selector = rule->Selector();
        if (!selector.IsValid())
            continue;
        switch (selector.KeyKind()) {
        case TSVGSelector::TKeyKind::ID:
            index->ById[selector.Key()].append(rule);
            break;
        case TSVGSelector::TKeyKind::Class:
            index->ByClass[selector.Key()].append(rule);
            break;
        case TSVGSelector::TKeyKind::Type:
            index->ByType[selector.Key()].append(rule);
            break;
        default:
            index->Others.append(rule);
        }
    }
    // Selectors go by their key: a rule whose key is an ID is found in ById alone, so a lookup has
    // to try each of the three tables and Others.
    FRuleIndex = std::move(index);
    return *FRuleIndex;
}

void TSVGDocument::StylesNotify(TSVGStyle *aStyle, TCXNotification Action)
{
    // Dropped before the handlers run, so that one asking for RuleIndex does not get the index of
    // the sheet before the change.
    FRuleIndex.reset();
    if (Action == TCXNotification::cnAdded) {
        if (OnAddStyle)
            OnAddStyle(this, aStyle);
    } else {
        if (OnRemoveStyle)
            OnRemoveStyle(this, aStyle);
        // The handler above still sees a living rule. Only a plain removal deletes it; after
        // another action the rule stays alive for whoever took it out.
        if (Action == TCXNotification::cnRemoved)
            delete aStyle;
    }
    Changed(this);
}

// ---- copying and clearing ----

void TSVGDocument::Clear()
{
    // The options, DPI, number format, languages and base folder are left alone here: this empties
    // the picture, not the settings. The bracket folds the notifications of the steps below
    // together.
    const TSVGUpdateBracket bracket(this);
    TSVGCustomViewBox::Clear();
    FAllItems.Clear();
    // The rules go without telling OnRemoveStyle: the table's own bracket keeps it quiet.
    const QList<TSVGStyle *> rules = FStyles.Values();
    FStyles.Clear();
    FRuleIndex.reset();
    qDeleteAll(rules);
    FEmptyViewport = false;
    FGlyphOutlines.Clear();
}

void TSVGDocument::LoadAttributesFromXML(TXMLNode *Node)
{
    TSVGCustomViewBox::LoadAttributesFromXML(Node);
    float pixels = 0;
    // pixels is looked at only when the attribute could be read, so a missing width or height does
    // not make the viewport empty. A width of 0 or -5 does, whatever the height is.
    FEmptyViewport = (ReadLengthAttribute(Node, QStringLiteral("width"), true, pixels) && pixels <= 0)
                     || (ReadLengthAttribute(Node, QStringLiteral("height"), false, pixels) && pixels <= 0);
    // A root has no surrounding viewport to take a size from, so its missing width and height stay
    // missing.
    if (!Owner())
        return;
    if (!Node->HasAttribute(QStringLiteral("width")))
        if (const float w = PercentExtent(TPercentAxis::Horizontal); w >= 0)
            SetWidth(w);
    if (!Node->HasAttribute(QStringLiteral("height")))
        if (const float h = PercentExtent(TPercentAxis::Vertical); h >= 0)
            SetHeight(h);
    // Has to follow the two size steps, since it takes the width and height they may just have
    // set. FViewBoxSpecified stays false, and by that GetViewMatrix knows to move the content
    // without scaling it.
    if (!FViewBoxSpecified)
        FViewBox = TRectF(GetX(), GetY(), GetWidth(), GetHeight());
}

void TSVGDocument::DefineProperties(TFiler *Filer)
{
    TSVGCustomViewBox::DefineProperties(Filer);
    // The last argument has the property stored only while the flag is set, which is why the
    // writer can write a plain true.
    Filer->DefineProperty(
        QStringLiteral("EmptyViewport"), [this](TReader &Reader) { FEmptyViewport = Reader.ReadBoolean(); },
        [](TWriter &Writer) { Writer.WriteBoolean(true); }, FEmptyViewport);
}

void TSVGDocument::Draw(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect)
{
    if (!FEmptyViewport)
        TSVGCustomViewBox::Draw(aMatrix, Canvas, aRect);
}

void TSVGDocument::AssignProperties(const TSVGElement *Source)
{
    if (const auto *doc = qobject_cast<const TSVGDocument *>(Source)) {
        FEmptyViewport = doc->FEmptyViewport;
        FDPI = doc->FDPI;
        FUnitFactors = doc->FUnitFactors;
        // Takes the options in effect, not the stored ones: a copy of a nested document that
        // stands alone then keeps the behaviour its owner gave it.
        FOptions = SVGOptionsBits(doc->GetOptions());
        FFormatStr = doc->FFormatStr;
        FDefaultColorInterpolation = doc->FDefaultColorInterpolation;
        FDefaultColorRendering = doc->FDefaultColorRendering;
        FDefaultShapeRendering = doc->FDefaultShapeRendering;
        FDefaultTextRendering = doc->FDefaultTextRendering;
        FPreferredLanguages->Assign(doc->FPreferredLanguages.get());
        FDefaultAspectRatio->Assign(doc->FDefaultAspectRatio.get());
        FBaseFolder = doc->FBaseFolder;
        // Inside the bracket StylesNotify does not do its work, so the old rules are deleted by
        // hand here and the index is reset by hand after it closes.
        FStyles.BeginUpdate();
        const QList<TSVGStyle *> old = FStyles.Values();
        FStyles.Clear();
        qDeleteAll(old);
        for (TSVGStyle *rule : doc->FStyles.Values()) {
            auto copy = std::make_unique<TSVGStyle>();
            copy->Assign(rule);
            FStyles.Add(copy->Name(), copy.get());
            copy.release();
        }
        FStyles.EndUpdate();
        FRuleIndex.reset();
    }
    TSVGCustomViewBox::AssignProperties(Source);
}

// ---- notifications ----

struct TSVGDocument::THitBoxes
{
    // The value of FChanges the boxes were measured under; any other value makes all of them stale
    // at once. A box's place in its vector is the child's index in the container.
    quint64 Changes = 0;
    std::unordered_map<const TSVGElement *, std::vector<TSVGHitBox>> Boxes;
};

const std::vector<TSVGHitBox> *TSVGDocument::HitBoxes(TSVGGraphicElement *Container)
{
    if (!FIndexedHitTests)
        return nullptr;
    // Everything is dropped, not just this container's boxes, because the count does not tell
    // where the change was.
    if (FHitBoxes && FHitBoxes->Changes != FChanges)
        FHitBoxes.reset();
    if (FHitBoxes)
        if (const auto kept = FHitBoxes->Boxes.find(Container); kept != FHitBoxes->Boxes.end())
            return &kept->second;
    const quint64 before = FChanges;
    // Children that are not graphic keep a default box, so that positions in the vector still
    // match child indexes.
    std::vector<TSVGHitBox> boxes(size_t(Container->Count()));
    for (int i = 0; i < Container->Count(); ++i)
        if (TSVGElement *child = Container->Item(i); child->IsGraphicElement()) {
            TSVGHitReachWalk walk;
            boxes[size_t(i)] = static_cast<TSVGGraphicElement *>(child)->HitReach(walk);
        }
    // Measuring changed something: the boxes may be of the tree before.
    if (FChanges != before)
        return nullptr;
    if (!FHitBoxes) {
        FHitBoxes = std::make_unique<THitBoxes>();
        FHitBoxes->Changes = FChanges;
    }
    // The pointer stays good when boxes of other containers are added, as an unordered_map does
    // not move its values; it ends with the next call made after a change.
    return &FHitBoxes->Boxes.insert_or_assign(Container, std::move(boxes)).first->second;
}

void TSVGDocument::Changed(TSVGElement *Sender)
{
    // Counted before any test, also inside an update bracket, since hit boxes go stale even when
    // nobody is told.
    ++FChanges;
    TSVGCustomViewBox::Changed(Sender);
    if (UpdateCount() <= 0 && !HasState(TSVGElementStateItem::esDestroying) && OnChange)
        OnChange(Sender);
}

// Called once before and once after the base handling, and at most one of the two calls fires: a
// removal is told before, an addition after. An open update bracket silences both, so a load
// reports no single elements.
void TSVGDocument::FireElementEvent(TSVGElement *Parent, TSVGElement *Item, TCXNotification Action, bool BeforeBase)
{
    if (UpdateCount() != 0 || HasState(TSVGElementStateItem::esDestroying))
        return;
    if (BeforeBase && Action == TCXNotification::cnRemoved && OnRemoveElement)
        OnRemoveElement(Parent, Item);
    if (!BeforeBase && Action == TCXNotification::cnAdded && OnAddElement)
        OnAddElement(Parent, Item);
}

void TSVGDocument::ItemsNotify(TSVGElement *Sender, TSVGElement *Item, TCXNotification Action)
{
    FireElementEvent(this, Item, Action, true);
    TSVGCustomViewBox::ItemsNotify(Sender, Item, Action);
    FireElementEvent(this, Item, Action, false);
    Changed(this);
}

// For parents below the document. No base step lies between the two calls here; the pair simply
// lets either action through, with Sender as the parent.
void TSVGDocument::DocumentItemsNotify(TSVGElement *Sender, TSVGElement *Item, TCXNotification Action)
{
    FireElementEvent(Sender, Item, Action, true);
    FireElementEvent(Sender, Item, Action, false);
    Changed(Sender);
}

void TSVGDocument::BeginReading(TSVGElement *Sender, TXMLNode *Node)
{
    if (Sender == this)
        SetState(TSVGElementStateItem::esReading, true);
    if (OnParsingNode)
        OnParsingNode(Sender, Node);
}

void TSVGDocument::EndReading(TSVGElement *Sender)
{
    if (Sender == this)
        SetState(TSVGElementStateItem::esReading, false);
    if (OnParsedNode)
        OnParsedNode(this, Sender);
}

TSVGGraphicElement *TSVGDocument::ElementFound(TSVGGraphicElement *Element)
{
    // The handler gets the pointer by reference and may put another element in its place. That
    // element is what the outer documents see, and the outermost answer is the one returned.
    if (OnElementFound)
        OnElementFound(this, Element);
    // A nested picture's hits reach the handlers of the documents around it.
    if (Owner() && Owner() != this)
        return Owner()->ElementFound(Element);
    return Element;
}

// ---- saving ----

bool TSVGDocument::BeginWriting(TSVGElement *Sender, TXMLNode *Node)
{
    if (Sender == this && !TSVGCustomViewBox::BeginWriting(Sender, Node))
        return false;
    bool save = true;
    if (OnSavingElement)
        OnSavingElement(this, Sender, Node, save);
    // The base call above has already begun the writing state; a refused document has to end it
    // here.
    if (!save && Sender == this)
        SetState(TSVGElementStateItem::esWriting, false);
    return save;
}

void TSVGDocument::EndWriting(TSVGElement *Sender, TXMLNode *Node)
{
    // The event comes before the base ends the writing, so the handler still finds the document in
    // its writing state.
    if (OnSavedElement)
        OnSavedElement(this, Sender, Node);
    if (Sender == this)
        TSVGCustomViewBox::EndWriting(Sender, Node);
}

void TSVGDocument::SaveAttributesToXML(TXMLNode *Node)
{
    Node->DeclareNamespace(QString(), SVGNamespaceURI);
    Node->DeclareNamespace(QStringLiteral("xlink"), XLinkNamespaceURI);
    TSVGCustomViewBox::SaveAttributesToXML(Node);
    SaveGeometryToXML(Node);
    // An empty viewport stays empty: a 0 left out would read back as no size at all.
    if (FEmptyViewport) {
        // The negated test also catches negative and NaN sizes; they are written as 0 and read
        // back as an empty viewport.
        if (!(GetWidth() > 0))
            SetXMLAttribute(Node, QStringLiteral("width"), QStringLiteral("0"));
        if (!(GetHeight() > 0))
            SetXMLAttribute(Node, QStringLiteral("height"), QStringLiteral("0"));
    }
    SetXMLAttribute(Node, QStringLiteral("version"), QStringLiteral("1.1"));
}

void TSVGDocument::SaveToXML(TXMLDocument *XML)
{
    TXMLNode *root = XML->SetDocumentElement(TXMLNode::CreateElement(QStringLiteral("svg"), SVGNamespaceURI));
    SaveToXML(root);
}

QString TSVGDocument::SaveToText(int SplitPathLines)
{
    TXMLDocument xml;
    xml.SetAutoIndent(true);
    SaveToXML(&xml);
    QString text = xml.XML();
    if (SplitPathLines > 32) {
        TStringList lines;
        lines.SetStringList(text.split(u'\n'));
        SVGSplitLines(&lines, SplitPathLines);
        text = lines.ToStringList().join(u'\n');
    }
    return text;
}

void TSVGDocument::SaveToStream(QIODevice *Stream, int SplitPathLines)
{
    const QByteArray bytes = SaveToText(SplitPathLines).toUtf8();
    // QIODevice::write answers -1 on an error and may take fewer bytes than given; either one
    // differs from the size and raises.
    if (Stream->write(bytes) != bytes.size())
        throw EFCreateError(QStringLiteral("Stream write error: %1").arg(Stream->errorString()));
}

void TSVGDocument::SaveToFile(const QString &FileName, int SplitPathLines)
{
    SaveFileAtomically(FileName, SaveToText(SplitPathLines).toUtf8());
}

// ---- the binary form ----

QByteArray TSVGDocument::SaveToBinary()
{
    QByteArray bytes;
    TWriter writer(bytes);
    SetState(TSVGElementStateItem::esWriting, true);
    struct TWriting
    {
        TSVGDocument *d;
        // Ends the writing state also when an element fails to write.
        ~TWriting() { d->SetState(TSVGElementStateItem::esWriting, false); }
    } writing{this};
    WriteSVGObject(writer, this);
    return bytes;
}

void TSVGDocument::LoadFromBinary(const QByteArray &Bytes)
{
    // Declared before the reading guard, so the reading state is over by the time this bracket
    // closes and the change is told.
    const TSVGUpdateBracket bracket(this);
    Clear();
    SetState(TSVGElementStateItem::esReading, true);
    struct TReading
    {
        TSVGDocument *d;
        ~TReading() { d->SetState(TSVGElementStateItem::esReading, false); }
    } reading{this};
    try {
        TReader reader(Bytes);
        ReadSVGObject(reader, this);
    } catch (const EReadError &) {
        Clear();
        throw;
    }
}

void TSVGDocument::SaveToBinaryStream(QIODevice *Stream)
{
    const QByteArray bytes = SaveToBinary();
    if (Stream->write(bytes) != bytes.size())
        throw EFCreateError(QStringLiteral("Stream write error: %1").arg(Stream->errorString()));
}

void TSVGDocument::LoadFromBinaryStream(QIODevice *Stream)
{
    const qint64 limit = SvgReadOptions().MaxTextSize;
    const QByteArray bytes = ReadAtMost(*Stream, limit + 1);
    if (bytes.size() > limit)
        throw ESVGException(QStringLiteral("SVG stream is larger than 64 MiB"));
    LoadFromBinary(bytes);
}

void TSVGDocument::SaveToBinaryFile(const QString &FileName)
{
    SaveFileAtomically(FileName, SaveToBinary());
}

void TSVGDocument::LoadFromBinaryFile(const QString &FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, file.errorString()));
    LoadFromBinaryStream(&file);
}

TMatrix TSVGDocument::GetViewMatrix(const TMatrix &OldTransformation, const TRectF &aRect) const
{
    // Without a view box of its own the document still places its size by the default
    // alignment, unless both alignments are none.
    Q_UNUSED(OldTransformation);
    // A nested svg without a view box only moves its content to its viewport's corner.
    if (Owner() && !FViewBoxSpecified)
        return TMatrix::fromTranslate(aRect.left(), aRect.top());
    // A root without a size places its content's bounds (which its bounds then stand for),
    // whether or not they were asked for before.
    if (!FViewBoxSpecified && !(FViewBox.width() > 0 && FViewBox.height() > 0))
        (void)GetBoundsRect();
    float tx = float(aRect.left()), ty = float(aRect.top()), sx = 1, sy = 1;
    CalcViewBoxTransform(aRect, FViewBoxSpecified ? AspectRatio() : FDefaultAspectRatio.get(), tx, ty, sx, sy);
    // The factors apply from left to right: the view box's corner goes to the origin, then comes
    // the scale, then the place in aRect. With the corner at (10, 20), a scale of 2 and tx, ty of
    // 5 and 0, the point (15, 30) becomes (5, 10), then (10, 20), then (15, 20).
    return TMatrix::fromTranslate(-FViewBox.left(), -FViewBox.top()) * TMatrix::fromScale(sx, sy)
           * TMatrix::fromTranslate(tx, ty);
}
