// The palettes of the left column and the "Find Object" list.
#include "MainForm.h"
#include "ClassRegistry.h"
#include "CoreRegistries.h"
#include "Expander.h"
#include "GlobalDataModule.h"
#include "Strings.h"
#include <QListWidget>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Ties one list box to the classes it offers. FillMenuWithDisplayClassName turns each pair into
// rows, MenuItemClick passes the class of a clicked row to the scene, and
// AllMenusExpanderExpandedChanging copies the rows into one sorted list.
struct TPalette
{
    // Looked up as the object name of a child widget, so the spelling must match the widget's name
    // exactly, odd letters included. A name without a match skips its palette silently.
    const char *ListBox;
    QStringList Classes;
};

// In the order they are filled.
const QList<TPalette> &Palettes()
{
    // Built on the first call and shared by later ones. The order of the names within a palette is
    // the order of its rows.
    static const QList<TPalette> List{
        {"EditsListBox", {u"TXValue"_s, u"TXCheckBoxP"_s, u"TXTrackBar"_s, u"TXButtonP"_s, u"TXEditS"_s, u"TXEditN"_s,
                          u"TXEditD"_s, u"TXItemList"_s, u"TXMemos"_s, u"TXFileList"_s, u"TXDumpList"_s}},
        {"ControlsListBox", {u"TXLayout"_s, u"TXDialogFormP"_s, u"TXSchemeCall"_s, u"TXStorage"_s, u"TXTabControl"_s,
                             u"TXTabItem"_s}},
        {"ShapesListBox", {u"TXCircle"_s, u"TXEllipse"_s, u"TXPie"_s, u"TXRectangle"_s, u"TXCalloutRect"_s, u"TXPath"_s,
                           u"TXPoint"_s, u"TXLine"_s, u"TXArc"_s, u"TXImage"_s, u"TXSvgDocument"_s, u"TXSvgImage"_s}},
        {"AnimationListBox", {u"TXColorAnimation"_s, u"TXFloatAnimation"_s, u"TXPathAnimation"_s, u"TXBitmapListlAnimation"_s}},
        {"D3ListBox", {u"TXView3D"_s, u"TXModel3D"_s, u"TXLight3D"_s, u"TXLabel3D"_s, u"TXPath3D"_s, u"TXCube3D"_s,
                       u"TXMesh3D"_s, u"TXSphere3D"_s, u"TXCone3D"_s, u"TXDummy3D"_s, u"TXGrid3D"_s, u"TXMaterialSource"_s,
                       u"TXLightMaterialSource"_s, u"TXColorSource"_s}},
        {"ComunicattionsListBox", {u"TXSerialPort"_s, u"TXUsbSerialPort"_s, u"TXBlueToothPort"_s, u"TXTCPServer"_s,
                                   u"TXTCPClient"_s, u"TXTCPPipeServer"_s, u"TXTCPPipeClient"_s, u"TXMqttClient"_s,
                                   u"TXModBusTCPClient"_s, u"TXModBusRTUClient"_s, u"TXModBusRTUraw"_s, u"TXPlcMRegisters"_s,
                                   u"TXJTClient"_s, u"TXLZClient"_s, u"TXHTTPClient"_s, u"TXJTServer"_s, u"TXHTTPServer"_s}},
        {"EfectListBox", {u"TXInnerGlowEffect"_s, u"TXGlowEffect"_s, u"TXShadowEffect"_s, u"TXBlurEffect"_s,
                          u"TXReflectionEffect"_s, u"TXBevelEffect"_s}},
        {"DataBaseListBox", {u"TXDatabase"_s, u"TXQuery"_s, u"TXCsvTable"_s}},
        {"InstrumentsListBox", {u"TXDigitalN"_s, u"TXLabel"_s, u"TXGaugeC"_s, u"TXGaugeL"_s, u"TXArrow"_s, u"TXLedP"_s,
                                u"TXDotText"_s, u"TXGrid"_s, u"TXScope"_s, u"TXChartPanel"_s, u"TXLineChart"_s,
                                u"TXAreaChart"_s, u"TXPieChart"_s, u"TXPathChart"_s, u"TXBarChart"_s}},
        {"TimersListBox", {u"TXTimer"_s, u"TXBlink"_s, u"TXPropertyObs"_s}},
        {"ToolsListBox", {u"TXAlarmMenager"_s, u"TXAlarm"_s, u"TXRecipes"_s, u"TXEmailSend"_s, u"TXSms"_s, u"TXTextLogger"_s,
                          u"TXUtilsLib"_s, u"TXUserMenager"_s}},
        {"ReportsListBox", {u"TXfReport"_s, u"TXReport"_s, u"TXReportHeader"_s, u"TXReportFooter"_s, u"TXReportPage"_s,
                            u"TXReportGroup"_s, u"TXGroupHeader"_s, u"TXGroupFooter"_s, u"TXPageHeader"_s,
                            u"TXPageFooter"_s, u"TXReportDataBand"_s, u"TXReportCell"_s, u"TXReportBarcode2D"_s,
                            u"TXReportView"_s}},
        {"InlineListBox", {u"TXPropertyRef"_s, u"TXLinkToValue"_s, u"TXEventCommad"_s}},
        {"LangListBox", {u"TXScript"_s, u"TXLangOperator"_s, u"TXLangConstant"_s, u"TXLangPropRef"_s, u"TXLangMetRef"_s,
                         u"TXLangBracket"_s, u"TXLangLinkValues"_s, u"TXLangLinkValuesEx"_s, u"TXLangLinkValuesIfEx"_s,
                         u"TXLangRungBlock"_s, u"TXLangRungSubBlock"_s, u"TXLangElseBlock"_s, u"TXLangRungEx"_s,
                         u"TXLangRungMet"_s, u"TXLangRungIF"_s, u"TXLangRungLoop"_s}},
        {"ParserListBox", {u"TXJsonParser"_s}},
    };
    return List;
}

// Used both as the size hint of a row and in the height of the whole box, so the two stay in step.
constexpr int PaletteItemHeight = 19;
// Reached at 19 rows: 19 * 19 + 19 = 380. With more rows the box keeps this height.
constexpr int PaletteMaxHeight = 380;

// Stores the class name under UserRole and the image index under UserRole + 1; the click handlers
// and the "Find Object" list read them back from there. The item has no owner until the caller
// adds it to a list.
QListWidgetItem *MakeEntry(const QString &Caption, const QString &ClassName, int ImageIndex)
{
    auto *Item = new QListWidgetItem(Caption);
    Item->setData(Qt::UserRole, ClassName);
    Item->setData(Qt::UserRole + 1, ImageIndex);
    Item->setToolTip(ClassName);
    Item->setSizeHint(QSize(0, PaletteItemHeight));
    // The index only decides whether there is an icon; the picture itself is fetched by class
    // name. A missing data module or an index of -1 leaves the row without one.
    if (TGlobalDataModule *M = GlobalDataModule(); M && ImageIndex >= 0)
        Item->setIcon(QIcon(QPixmap::fromImage(M->GetImage(ClassName))));
    return Item;
}

} // namespace

// Each list is cleared before it is filled, so a repeated call replaces the rows instead of
// doubling them.
void TMainForm::FillMenuWithDisplayClassName()
{
    TStringList *Captions = ClassCaptionMap();
    for (const TPalette &Palette : Palettes()) {
        auto *List = findChild<QListWidget *>(QString::fromLatin1(Palette.ListBox));
        if (!List)
            continue;
        List->clear();
        // Classes this build does not have are left out.
        for (const QString &ClassName : Palette.Classes) {
            if (!IsClassRegistered(ClassName))
                continue;
            const QString Caption = Captions ? Captions->Values(ClassName) : QString();
            // Without the data module the index is -1, which MakeEntry takes as "no icon".
            const int Image = GlobalDataModule() ? GlobalDataModule()->GetImageIdex(ClassName) : -1;
            List->addItem(MakeEntry(Caption, ClassName, Image));
        }
        // One spare row is added to the rows present: 3 rows give 19 * 3 + 19 = 76, 17 rows give
        // 342, and an empty list still keeps 19. std::min holds longer lists at the maximum.
        List->setFixedHeight(std::min(PaletteItemHeight * List->count() + PaletteItemHeight, PaletteMaxHeight));
    }
}

// Creates nothing by itself: it only tells the scene which class comes next. The reset goes first,
// so that it cannot act on the name set after it.
void TMainForm::MenuItemClick(QListWidgetItem *Item)
{
    TXScene *Scene = MainScene();
    if (!Item || !Scene)
        return;
    Scene->ResetPreparations();
    Scene->SetNewComponentClassName(Item->data(Qt::UserRole).toString());
}

// Fills the "Find Object" list on demand, from the rows the palettes already hold. It therefore
// has to run after FillMenuWithDisplayClassName, and classes left out there are missing here too.
void TMainForm::AllMenusExpanderExpandedChanging()
{
    if (FAllMenusExpander->IsExpanded() || !FAllMenus_ListBox->property("TagString").toString().isEmpty())
        return;
    // The mark makes the filling a one-time step. The list is not cleared here, so a second pass
    // would append every row again.
    FAllMenus_ListBox->setProperty("TagString", u"*"_s);
    QList<QListWidgetItem *> Entries;
    for (TExpander *E : std::as_const(FExpanders)) {
        // A negative tag sets an expander apart from the palettes; EnableDesignCommands uses the
        // same test.
        if (E->Tag() < 0)
            continue;
        // Only a list placed directly in the content counts; one nested deeper is not found and
        // its expander is skipped.
        auto *List = E->Content()->findChild<QListWidget *>(QString(), Qt::FindDirectChildrenOnly);
        if (!List)
            continue;
        for (int i = 0; i < List->count(); ++i) {
            const QListWidgetItem *Item = List->item(i);
            const QString ClassName = Item->data(Qt::UserRole).toString();
            // An item can belong to one list widget only, so a new one is built from the stored
            // data and the palette keeps its own.
            if (ClassName.startsWith(u"TX"_s))
                Entries << MakeEntry(Item->text(), ClassName, Item->data(Qt::UserRole + 1).toInt());
        }
    }
    // Ordinal: character by character, with case.
    std::stable_sort(Entries.begin(), Entries.end(),
                     [](const QListWidgetItem *A, const QListWidgetItem *B) { return A->text().compare(B->text(), Qt::CaseSensitive) < 0; });
    // The sort is stable, so equal captions stay in the order of the expanders, and capitals come
    // before small letters: "Zoom" precedes "arc". addItem gives the list ownership of the items,
    // which nothing owned until now.
    for (QListWidgetItem *Item : std::as_const(Entries))
        FAllMenus_ListBox->addItem(Item);
}
