/*
 * Draws a lettered or symbolled tile for each name in a fixed list and serves the tiles as
 * pictures by name, together with a style book of the system's own styles. MakeNamedIcon takes the
 * tile's colour from FamilyColor and its text from Symbols or, failing that, ShortLabel. The
 * module's constructor runs it twice per name to fill the image list, which GetImage later
 * searches. One module exists at a time: CreateGlobalDataModule builds it and connects it to the
 * design icon provider, and FreeGlobalDataModule undoes both.
 */
#include "GlobalDataModule.h"
#include "DesignImplClass.h"
#include "ImageList.h"
#include "Layout.h"
#include "StyleBook.h"
#include "Text.h"
#include <QFont>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// Null before CreateGlobalDataModule and after FreeGlobalDataModule. It is assigned only once the
// constructor has finished, so code running inside the constructor still sees null.
TGlobalDataModule *g_module = nullptr;

struct TFamily
{
    QRgb Color;
    QStringList Keys; // a name containing one of these belongs to the family
};

// Checked in order: the first family whose key the name contains wins.
const QList<TFamily> &Families()
{
    // Specific keys must stand before general ones. "TXMqttTag" contains "Mqtt", "Tag" and "TX";
    // it gets the colour of the "Mqtt" family because that one is listed first. The "TX" entry
    // catches the classes no earlier family claimed, so a family of TX classes added after it
    // would never be reached. Matching is case-sensitive, which is why "Script" and "script" are
    // both listed.
    static const QList<TFamily> List{
        {0xFF2E7D32, {u"TXLang"_s, u"Procedure"_s, u"Function"_s, u"Event"_s, u"Script"_s, u"script"_s,
                      u"ConstantFunc"_s, u"xFunc"_s, u"Rarrow"_s, u"LRarrow"_s}},
        {0xFF1565C0, {u"3D"_s, u"MaterialSource"_s, u"ColorSource"_s}},
        {0xFF6A1B9A, {u"Effect"_s, u"Animation"_s, u"Blink"_s, u"Transition"_s}},
        {0xFF5D4037, {u"Report"_s, u"Page"_s, u"Group"_s, u"Barcode"_s, u"fReport"_s}},
        {0xFFEF6C00, {u"Chart"_s, u"Scope"_s}},
        {0xFF4E342E, {u"Database"_s, u"Query"_s, u"Db"_s, u"Fb"_s, u"Csv"_s, u"Storage"_s, u"Recipes"_s,
                      u"Json"_s, u"JP"_s, u"FileList"_s, u"Logger"_s, u"Memos"_s, u"DumpList"_s, u"ItemList"_s}},
        {0xFF00838F, {u"ModBus"_s, u"TCP"_s, u"HTTP"_s, u"Http"_s, u"HParam"_s, u"Mqtt"_s, u"MQT"_s, u"Serial"_s,
                      u"Port"_s, u"Ethernet"_s, u"JT"_s, u"LZ"_s, u"Sms"_s, u"Email"_s, u"Pipe"_s, u"Project"_s,
                      u"Plc"_s, u"RTag"_s}},
        {0xFFAD1457, {u"User"_s, u"Alarm"_s}},
        {0xFFF9A825, {u"Tag"_s, u"Value"_s, u"Ref"_s, u"Referange"_s, u"PropertyObs"_s, u"Timer"_s, u"Fixed"_s,
                      u"Test"_s, u"UtilsLib"_s, u"EventCommad"_s, u"BindingEvent"_s, u"SchemeCall"_s,
                      u"LedP"_s, u"InPoint"_s}},
        {0xFF0277BD, {u"TX"_s}},
        {0xFF7986CB, {u"Boolean"_s, u"String"_s, u"Single"_s, u"Integer"_s, u"Variant"_s, u"NativeInt"_s,
                      u"Double"_s, u"Tposition"_s, u"Enumeration"_s, u"Name"_s, u"ObjectProperty"_s,
                      u"NoType"_s, u"TBounds"_s, u"TBrush"_s, u"TStrokeBrush"_s, u"TAlphaColor"_s,
                      u"TStrings"_s, u"TControlSize"_s, u"TPathDataBase"_s, u"TBitmap"_s, u"TFileName"_s}},
    };
    return List;
}

// Commands show a symbol instead of letters.
const QHash<QString, QString> &Symbols()
{
    // Looked up by the whole name, unlike the family keys, which match any part of it. The length
    // of the text decides its font size in MakeNamedIcon: "1:1" is drawn with the factor for three
    // characters, an arrow with the one for a single character.
    static const QHash<QString, QString> Map{
        {u"Zoom11"_s, u"1:1"_s},     {u"ZoomIn"_s, u"+"_s},          {u"ZoomOut"_s, u"\u2212"_s},
        {u"MoveLeft"_s, u"\u2190"_s}, {u"MoveRight"_s, u"\u2192"_s}, {u"MoveUp"_s, u"\u2191"_s},
        {u"MoveDown"_s, u"\u2193"_s}, {u"NodeUp"_s, u"\u25B2"_s},     {u"NodeDown"_s, u"\u25BC"_s},
        {u"nodeExpand"_s, u"\u229E"_s},    {u"nodeColapse"_s, u"\u229F"_s}, {u"Ok"_s, u"\u2713"_s},
        {u"Cancel"_s, u"\u2717"_s},   {u"xDelete"_s, u"\u2716"_s},    {u"xRotateR"_s, u"\u21BB"_s},
        {u"xRotateL"_s, u"\u21BA"_s}, {u"xRotate0"_s, u"0\u00B0"_s},  {u"Help"_s, u"?"_s},
        {u"Rarrow"_s, u"\u2192"_s},   {u"LRarrow"_s, u"\u2194"_s},    {u"SnapToGrid"_s, u"#"_s},
        {u"TXArrow"_s, u"\u2192"_s},  {u"TXCircle"_s, u"\u25CB"_s},  
        {u"TXRectangle"_s, u"\u25AD"_s}, {u"TXLine"_s, u"\u2571"_s},  {u"TXPoint"_s, u"\u2022"_s},
        {u"TXTimer"_s, u"\u25F7"_s},  {u"TXAlarm"_s, u"!"_s},         {u"filter"_s, u"\u25BD"_s},
    };
    return Map;
}

QRgb FamilyColor(const QString &Name)
{
    for (const TFamily &F : Families())
        for (const QString &Key : F.Keys)
            if (Name.contains(Key))
                return F.Color;
    return 0xFF546E7A; // commands and the rest
}

QString CoreName(const QString &Name)
{
    // "TXLang" must be tried before "TX", or "TXLangConstant" would become "LangConstant" instead
    // of "Constant". A prefix is removed only when a capital follows, so a lower-case word that
    // merely begins with x stays whole.
    for (const QString &Prefix : {u"TXLang"_s, u"TX"_s, u"x"_s})
        if (Name.startsWith(Prefix) && Name.size() > Prefix.size() && Name[Prefix.size()].isUpper())
            return Name.mid(Prefix.size());
    // Handles the other class names: "TBrush" gives "Brush", while "Tposition" and "Transition"
    // keep their T because a small letter follows it.
    if (Name.size() > 1 && Name[0] == u'T' && Name[1].isUpper())
        return Name.mid(1);
    return Name;
}

// Candidate labels of a name, best first: the initials of its words without the class prefix
// (an acronym counts as one word: "TXPlcMTag" gives "PMT", "TXTCPServer" "TS"), its first two
// letters, then its first letter with each later letter.
QStringList LabelCandidates(const QString &Name)
{
    const QString Core = CoreName(Name);
    // The lookahead makes a run of capitals give back its last letter when a small one follows: in
    // "TCPServer" the run "TCPS" shrinks to "TCP" and "Server" becomes the next word. Characters
    // such as "_" and "-" belong to no word, so "Select_OpenAs" yields the initials S, O and A.
    static const QRegularExpression Words(u"[A-Z0-9]+(?![a-z])|[A-Z]?[a-z]+|[0-9]+"_s);
    QString Initials;
    for (auto It = Words.globalMatch(Core); It.hasNext();)
        Initials += It.next().captured().at(0).toUpper();
    QStringList Candidates;
    // A single word has only one initial, so "Label" starts with "La" instead.
    if (Initials.size() >= 2)
        Candidates << Initials.left(3);
    Candidates << Core.left(2);
    for (int i = 2; i < Core.size(); ++i)
        Candidates << QString(Core[0]) + Core[i];
    // Added whatever the name's length, so the list is never empty and callers may take its first
    // or last entry unchecked.
    Candidates << Core.left(3);
    return Candidates;
}

// Every listed name gets a label of its own: a name whose first choice is taken (in list order)
// takes its next candidate.
QString ShortLabel(const QString &Name)
{
    // Built once, at the first call, from the order of ImageNames. "TXLabel" comes before
    // "TXLayout" and takes "La", so the latter moves on to "Ly". Inserting a name early in that
    // list can therefore change the labels of names after it. Names drawn with a symbol reserve a
    // label here as well.
    static const QHash<QString, QString> Assigned = [] {
        QHash<QString, QString> Map;
        QSet<QString> Used;
        for (const QString &N : TGlobalDataModule::ImageNames()) {
            const QStringList Candidates = LabelCandidates(N);
            // The last candidate stands in when all of them are taken.
            QString Label = Candidates.last();
            for (const QString &C : Candidates)
                if (!Used.contains(C)) {
                    Label = C;
                    break;
                }
            Used.insert(Label);
            Map.insert(N, Label);
        }
        return Map;
    }();
    const auto It = Assigned.constFind(Name);
    // A name outside ImageNames gets its first candidate without a check against the labels in
    // use.
    return It != Assigned.constEnd() ? *It : LabelCandidates(Name).first();
}
} // namespace

QImage MakeNamedIcon(const QString &Name, int Size)
{
    QImage Image(Size, Size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the tile's rounded corners leave some of them
    // unpainted.
    Image.fill(Qt::transparent);
    QPainter P(&Image);
    P.setRenderHint(QPainter::Antialiasing);
    P.setRenderHint(QPainter::TextAntialiasing);
    // The pen is one pixel wide and centred on the edge, so the half-pixel inset puts the outline
    // on whole pixels: at Size 16 the edges lie at 0.5 and 15.5, and the line covers the first and
    // last pixel.
    const QRectF Tile(0.5, 0.5, Size - 1, Size - 1);
    const QColor Base = QColor::fromRgba(FamilyColor(Name));
    QLinearGradient G(Tile.topLeft(), Tile.bottomLeft());
    G.setColorAt(0, Base.lighter(135));
    G.setColorAt(1, Base);
    P.setPen(QPen(Base.darker(150), 1));
    P.setBrush(G);
    P.drawRoundedRect(Tile, Size * 0.2, Size * 0.2);
    const auto Symbol = Symbols().constFind(Name);
    const QString Label = Symbol != Symbols().constEnd() ? *Symbol : ShortLabel(Name);
    QFont Font(u"DejaVu Sans"_s);
    // One, two and three characters at Size 16 give 12, 8 and 6 pixels; at Size 32 they give 24,
    // 17 and 12. The lower bound of 5 takes effect for very small tiles, such as three characters
    // at Size 8, where the product is only 3.
    Font.setBold(true);
    // The label fills the tile's width whatever its length.
    Font.setPixelSize(std::max(5, int(Size * (Label.size() <= 1 ? 0.75 : Label.size() == 2 ? 0.55 : 0.4))));
    P.setFont(Font);
    // Text is drawn with the pen, which still holds the dark outline colour.
    P.setPen(Qt::white);
    P.drawText(Tile, Qt::AlignCenter, Label);
    return Image;
}

// The order matters twice: a name's position is its index in the image list, and earlier names
// choose their labels first. Appending a name leaves the existing indices and labels as they are.
const QStringList &TGlobalDataModule::ImageNames()
{
    static const QStringList Names{
    u"TXCube3D"_s, u"TXCone3D"_s, u"TXSphere3D"_s, u"TXMesh3D"_s, u"Select_OpenAs"_s, u"TXLight3D"_s,
    u"TXCheckBoxP"_s, u"TXLabel"_s, u"TXTabControl"_s, u"TXTabItem"_s, u"TXEditS"_s, u"TXButtonP"_s,
    u"TXTrackBar"_s, u"TXLayout"_s, u"TXUser"_s, u"TXCalloutRect"_s, u"TXArc"_s, u"TXEllipse"_s, u"TXCircle"_s,
    u"TXRectangle"_s, u"TXPath"_s, u"TXPie"_s, u"TXLine"_s, u"TXImage"_s, u"TXDigitalN"_s, u"TXGaugeC"_s,
    u"TXGaugeL"_s, u"TXProjectServer"_s, u"TXPlcMTag"_s, u"TXBindingEvent"_s, u"TXTimer"_s,
    u"TXModBusRTUraw"_s, u"TXModBusTCPClient"_s, u"TXHTTPServer"_s, u"TXSerialPort"_s, u"TXEthernet"_s,
    u"TXPlcMRegister"_s, u"TXJsonParser"_s, u"TXJPTag"_s, u"TXLinkToValue"_s, u"TXTest"_s, u"TXEditD"_s,
    u"TXTCPServer"_s, u"TXGridContent"_s, u"Format"_s, u"TXScheme"_s, u"Zoom11"_s, u"ZoomIn"_s, u"ZoomOut"_s,
    u"SnapToGrid"_s, u"script"_s, u"Cancel"_s, u"Ok"_s, u"xCopy"_s, u"xCut"_s, u"xPaste"_s, u"xDelete"_s,
    u"SendToBack"_s, u"bringToFront"_s, u"xRotateR"_s, u"xRotate0"_s, u"xRotateL"_s, u"flag-checker"_s,
    u"MoveLeft"_s, u"MoveRight"_s, u"MoveUp"_s, u"MoveDown"_s, u"xFuncBox"_s, u"xFuncPacket"_s, u"TXLedP"_s,
    u"TXShadowEffect"_s, u"TXColorAnimation"_s, u"TXFloatAnimation"_s, u"TXValue"_s, u"TXPlcMRegisters"_s,
    u"TXGlowEffect"_s, u"TBrush"_s, u"TStrokeBrush"_s, u"TAlphaColor"_s, u"TInlineScript"_s, u"Boolean"_s,
    u"String"_s, u"Single"_s, u"Integer"_s, u"Variant"_s, u"NativeInt"_s, u"Tposition"_s, u"Enumeration"_s,
    u"Name"_s, u"ObjectProperty"_s, u"ScriptArama"_s, u"NoType"_s, u"TBounds"_s, u"TXPathAnimation"_s,
    u"TXDialogFormP"_s, u"TXGrid"_s, u"TXLineChart"_s, u"TXProjectClient"_s, u"TXFbDatabase"_s, u"TXFbSQL"_s,
    u"TXDatabase"_s, u"TXQuery"_s, u"TXDbTag"_s, u"Help"_s, u"TXTextLogger"_s, u"TXHTTPCParam"_s,
    u"TXHttpApiAccess"_s, u"TXTCPClient"_s, u"TStrings"_s, u"TControlSize"_s, u"TXUsbSerialPort"_s,
    u"TXGrid3D"_s, u"TPathDataBase"_s, u"ConstantFunc"_s, u"TBitmap"_s, u"nodeExpand"_s, u"nodeColapse"_s,
    u"TXEmailSend"_s, u"HideDetails"_s, u"TXReferangeTo"_s, u"TXRecipes"_s, u"TXAlarmMenager"_s,
    u"TXDbParam"_s, u"TXEditN"_s, u"TXAlarm"_s, u"NodeDown"_s, u"NodeUp"_s, u"TXFixed"_s, u"Wizard"_s,
    u"AutoResize"_s, u"Transition"_s, u"TXReport"_s, u"TXReportFooter"_s, u"TXReportHeader"_s,
    u"TXReportPage"_s, u"TXPageFooter"_s, u"TXPageHeader"_s, u"TXReportDataBand"_s, u"TXReportCalc"_s,
    u"TXReportGroup"_s, u"TXGroupHeader"_s, u"TXGroupFooter"_s, u"TXReportCell"_s, u"TXCsvTable"_s,
    u"TXReportBarcode2D"_s, u"TXPoint"_s, u"TXView3D"_s, u"TXLabel3D"_s, u"TXModel3D"_s, u"TXMaterialSource"_s,
    u"TXLightMaterialSource"_s, u"TXColorSource"_s, u"TXBlurEffect"_s, u"Tposition3D"_s, u"TXPath3D"_s,
    u"TXDummy3D"_s, u"TXStorage"_s, u"TXBlink"_s, u"Double"_s, u"TFileName"_s, u"TXAlarmGliph"_s,
    u"TXAlarmLabel"_s, u"TXInnerGlowEffect"_s, u"TXUserMenager"_s, u"TXLangPropRef"_s, u"ResetPreparations"_s,
    u"TXLangOperator"_s, u"TXLangLinkDir"_s, u"Rarrow"_s, u"TXLangLinkValues"_s, u"TXLangBracket"_s,
    u"TXLangRungBlock"_s, u"TXLangConstant"_s, u"TXLangRungEx"_s, u"Event"_s, u"TXFileList"_s,
    u"TXLineChartTag"_s, u"TXPieChartTag"_s, u"TXPieChart"_s, u"TXAreaChart"_s, u"TXChartPanel"_s,
    u"TXPathChart"_s, u"TXPathChartTag"_s, u"TXReflectionEffect"_s, u"TXArrow"_s, u"TXBarChart"_s,
    u"TXBarChartTag"_s, u"LRarrow"_s, u"TXLangLinkValuesEx"_s, u"TXJTClient"_s, u"TXJTServer"_s, u"TXJTTag"_s,
    u"TXLZClient"_s, u"TXLZTag"_s, u"TagPlus"_s, u"TXPropertyRef"_s, u"TXBlueToothPort"_s, u"TXItemList"_s,
    u"TXDumpList"_s, u"TXEventCommad"_s, u"TXUtilsLib"_s, u"TXLangRungMet"_s, u"TXLangRungLoop"_s,
    u"TXLangRungIF"_s, u"TXLangThenBlock"_s, u"TXLangElseBlock"_s, u"TXLangRungSubBlock"_s, u"Procedure"_s,
    u"Function"_s, u"TXLangMetRef"_s, u"TXModBusRTUClient"_s, u"TXPropertyObs"_s, u"TXHTTPApiMethod"_s,
    u"TXHParam"_s, u"TXUserGroup"_s, u"TXUserAccess"_s, u"TXRTag"_s, u"TXUserHtmlAccess"_s, u"TXBevelEffect"_s,
    u"TXSvgDocument"_s, u"TXSvgImage"_s, u"TXBitmapListlAnimation"_s, u"TXInPoint"_s, u"TXMQTClient"_s,
    u"TXMqttTag"_s, u"TXMqttSClient"_s, u"TXHTTPClient"_s, u"JsonArray"_s, u"JsonObject"_s, u"JsonValue"_s,
    u"TXLangLinkValuesIfEx"_s, u"TXScope"_s, u"TXDotText"_s, u"TXScopeTag"_s, u"TXSms"_s, u"TXMemos"_s,
    u"TXReportView"_s, u"TXLangObjRef"_s, u"TXLangRungRef"_s, u"TXServerQuery"_s, u"TXfReport"_s,
    u"TXScript"_s, u"TXObjectRef"_s, u"TXTCPServerMethod"_s, u"TXSchemeCall"_s, u"strech"_s, u"edit"_s,
    u"clip"_s, u"fit"_s, u"edittool"_s, u"filter"_s, u"filtrList"_s, u"TXMqttClient"_s, u"TXTcpPipeClient"_s,
    u"TXTCPPipeServer"_s
    };
    return Names;
}

const QStringList &TGlobalDataModule::SystemStyleNames()
{
    static const QStringList Names{u"_speedbuttonstyleLight"_s, u"_speedbuttonstyleShadow"_s,
                                   u"_comboboxYellowStyle"_s,   u"_treeviewitemstyle"_s,
                                   u"_listboxitemstyle"_s,      u"_thumbbarstyle"_s,
                                   u"_trackbarstyle"_s,         u"_memostyle"_s};
    return Names;
}

TGlobalDataModule::TGlobalDataModule(TComponent *AOwner)
    : TComponent(AOwner), FImageList(new TImageList(this)), FStyleBook(new TStyleBook(this))
{
    SetName(u"GlobalDataModule"_s);
    FImageList->SetName(u"xImageList"_s);
    FStyleBook->SetName(u"StandartStyleBook"_s);
    // A 16-pixel picture for lists and trees, a 32-pixel one for larger places; the index of a
    // name is its place in ImageNames.
    for (const QString &Name : ImageNames()) {
        // Both sizes go under one name, followed by a single destination, so source and
        // destination indices stay equal. GetImage depends on this: it looks up a source index and
        // passes it to BestSize and Bitmap, which take a destination index.
        FImageList->AddSourceBitmap(Name, MakeNamedIcon(Name, 16));
        FImageList->AddSourceBitmap(Name, MakeNamedIcon(Name, 32));
        FImageList->AddDestination(Name);
    }
    // The system's own styles start from the built-in ones they are named after.
    const TStyleBook *Base = TStyleBook::Default();
    for (const QString &Name : SystemStyleNames()) {
        QString BaseName = Name.mid(1);
        BaseName.remove(QRegularExpression(u"(Light|Shadow|Yellow)?[Ss]tyle$"_s));
        BaseName += u"style"_s;
        // Built by hand: a layout with two texts whose style names, "text" and "extext", tell them
        // apart. Each call makes a new tree, with Root as both owner and parent of the texts.
        if (Name == u"_treeviewitemstyle"_s) {
            FStyleBook->AddStyle(Name, [] {
                auto *Root = new TLayout();
                auto *Text = new TText(Root);
                Text->SetStyleName(u"text"_s);
                Text->SetParent(Root);
                auto *ExText = new TText(Root);
                ExText->SetStyleName(u"extext"_s);
                ExText->SetParent(Root);
                return static_cast<TControl *>(Root);
            });
        } else {
            // The function runs when the style is asked for, not here, so BaseName is captured by
            // value; a reference to it would dangle after this pass of the loop. Base is captured
            // as a plain pointer and must outlive the style book. When Base creates no style of
            // that name, an empty layout takes its place and the result is never null.
            FStyleBook->AddStyle(Name, [Base, BaseName] {
                TControl *Style = Base->CreateStyle(BaseName);
                return Style ? Style : static_cast<TControl *>(new TLayout());
            });
        }
    }
}

TGlobalDataModule::~TGlobalDataModule() = default;

int TGlobalDataModule::GetImageIdex(const QString &ImageName) const
{
    return FImageList->SourceIndexOf(ImageName);
}

// An unknown name gives a null image; the index is tested first so that a negative one never
// reaches the image list. Otherwise the list chooses which of the stored sizes suits Size best.
QImage TGlobalDataModule::GetImage(const QString &ImageName, const TSizeF &Size) const
{
    const int Index = GetImageIdex(ImageName);
    return Index < 0 ? QImage() : FImageList->Bitmap(FImageList->BestSize(Index, Size), Index);
}

TGlobalDataModule *GlobalDataModule()
{
    return g_module;
}

// Later calls return the existing module and do not install the provider again. The module has no
// owner, so it lives until FreeGlobalDataModule deletes it.
TGlobalDataModule *CreateGlobalDataModule()
{
    if (!g_module) {
        g_module = new TGlobalDataModule();
        // The provider reads g_module at each request instead of capturing the pointer, so it
        // answers with a null image when there is no module.
        SetDesignIconProvider([](const QString &ClassName) { return g_module ? g_module->GetImage(ClassName) : QImage(); });
    }
    return g_module;
}

void FreeGlobalDataModule()
{
    // The provider goes first: during the delete g_module is not yet null, so the provider's own
    // test would not keep a request away from the half-destroyed module. A second call does no
    // harm, since deleting null does nothing, and clearing the pointer lets CreateGlobalDataModule
    // build a new module.
    SetDesignIconProvider(nullptr);
    delete g_module;
    g_module = nullptr;
}
