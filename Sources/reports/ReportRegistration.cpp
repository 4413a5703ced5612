/*
 * Makes the report classes known at start-up: their property defaults for the writer, the classes
 * for streaming, the designer entries with the nestings they allow, and at the end the script
 * modules. RegisterReportClasses is the entry point and runs these steps in a fixed order. The
 * nestings refer to classes by name as text, so the compiler does not notice when a class is
 * renamed and a list is not.
 */
#include "ReportRegistration.h"
#include "CoreRegistries.h"
#include "PropertyDefaults.h"
#include "XReportBands.h"
#include "XReportBarcode2D.h"
#include "XReportCell.h"
#include "XReport.h"
#include "XReportPage.h"
#include "XReportView.h"
#include "XfReport.h"

namespace {

// What the constructors change of what the classes inherit, so that the writer leaves out only
// what a fresh object holds.
void RegisterReportDefaults()
{
    // Each value has to equal what the constructor sets. If an entry were missing, a value equal
    // to the inherited default would be left out of the stream, and on loading the constructor's
    // value would take its place.
    RegisterPropertyDefault(&TReportBaseFrame::staticMetaObject, "TabStop", false);
    RegisterPropertyDefault(&TXReportBarcode2D::staticMetaObject, "TabStop", false);
    // With this entry a page whose top margin is 5 is written without it and gets the 5 back from
    // its constructor, while a page with a margin of 0 has the 0 written. Dotted names reach into
    // a sub-object such as Margins.
    RegisterPropertyDefaults(&TXReportPage::staticMetaObject,
                             {{"Align", QStringLiteral("Top")}, {"ClipChildren", true}, {"Margins.Top", 5.0},
                              {"PaperMargins.Left", 1.0}, {"PaperMargins.Top", 1.0}, {"PaperMargins.Right", 1.0},
                              {"PaperMargins.Bottom", 1.0}});
    RegisterPropertyDefaults(&TXReportCell::staticMetaObject,
                             {{"Font.Family", QStringLiteral("Arial")}, {"Font.Size", 8.0}});
    RegisterPropertyDefaults(&TXReportBand::staticMetaObject,
                             {{"Align", QStringLiteral("Top")}, {"Margins.Top", 5.0}, {"Stroke.Thickness", 0.5}});
    // Sides is a set and is given in its text form. A change to the sides, thickness or radius in
    // the group's constructor has to be repeated here.
    RegisterPropertyDefaults(&TXReportGroup::staticMetaObject,
                             {{"Align", QStringLiteral("Top")}, {"Margins.Top", 5.0}, {"Stroke.Thickness", 2.0},
                              {"Sides", QStringLiteral("[Left, Right]")}, {"XRadius", 15.0}});
}

} // namespace

void RegisterReportClasses()
{
    // Kept in one place because seven of the entries below allow it as a child, and the spelling
    // has to be the same in each.
    const QString EventCommand = QStringLiteral("TXEventCommad");
    RegisterReportDefaults();
    RegisterDesignClass<TXReport>({.Caption = QStringLiteral("Report"),
                                   .AllowedChildren = {QStringLiteral("TXReportPage"), QStringLiteral("TXStorage")},
                                   .AllowedParents = {QStringLiteral("TXScheme"), QStringLiteral("TXTabItem"),
                                                      QStringLiteral("TXStorage"), QStringLiteral("TXHTTPApiMethod")}});
    // Registered for streaming without a designer entry: the report creates its content frame and
    // scroll box itself, so they need no caption or nesting rules.
    RegisterClass<TReportContent>();
    RegisterClass<TReportScrollBox>();
    RegisterDesignClass<TXReportPage>({.Caption = QStringLiteral("Report Page"), .AllowedParents = {QStringLiteral("TXReport")}});
    RegisterDesignClass<TXReportCell>({.Caption = QStringLiteral("Report Cell"),
                                       .AllowedParents = {QStringLiteral("TXGridContent"), QStringLiteral("TXReportPage")}});
    RegisterClass<TXGridHolder>();
    RegisterClass<TXGridContent>();
    // Shared by the report header and the report footer, so that both can be placed in the same
    // parents.
    const QStringList HeaderParents{QStringLiteral("TXReport"), QStringLiteral("TXReportPage"),
                                    QStringLiteral("TXReportGroup"), QStringLiteral("TXGridContent")};
    RegisterDesignClass<TXReportHeader>(
        {.Caption = QStringLiteral("Report Header"), .AllowedChildren = {EventCommand}, .AllowedParents = HeaderParents});
    RegisterDesignClass<TXPageHeader>({.Caption = QStringLiteral("Page Header"),
                                       .AllowedChildren = {EventCommand},
                                       .AllowedParents = {QStringLiteral("TXReportPage")}});
    // The text "<No>" stands where class names are expected and equals none of the class names
    // registered here. The barcode and the report view below use it in the same way.
    RegisterDesignClass<TXGroupHeader>(
        {.Caption = QStringLiteral("Group Header"),
         .AllowedChildren = {QStringLiteral("<No>")},
         .AllowedParents = {QStringLiteral("TXReportGroup")}});
    RegisterDesignClass<TXReportDataBand>(
        {.Caption = QStringLiteral("Report Data Band"),
         .AllowedChildren = {EventCommand},
         .AllowedParents = {QStringLiteral("TXReportGroup"), QStringLiteral("TXReportPage")}});
    // A group may stand in another group as well as on a page or in a grid's content, which is how
    // nested grouping is built.
    RegisterDesignClass<TXReportGroup>(
        {.Caption = QStringLiteral("Report Group"),
         .AllowedChildren = {QStringLiteral("TXGroupHeader"), QStringLiteral("TXGroupFooter"),
                             QStringLiteral("TXReportDataBand"), EventCommand},
         .AllowedParents = {QStringLiteral("TXReportPage"), QStringLiteral("TXReportGroup"), QStringLiteral("TXGridContent")}});
    RegisterDesignClass<TXGroupFooter>({.Caption = QStringLiteral("Group Footer"),
                                        .AllowedChildren = {EventCommand},
                                        .AllowedParents = {QStringLiteral("TXReportGroup")}});
    RegisterDesignClass<TXPageFooter>({.Caption = QStringLiteral("Page Footer"),
                                       .AllowedChildren = {EventCommand},
                                       .AllowedParents = {QStringLiteral("TXReportPage")}});
    RegisterDesignClass<TXReportFooter>(
        {.Caption = QStringLiteral("Report Footer"), .AllowedChildren = {EventCommand}, .AllowedParents = HeaderParents});
    // No AllowedParents are given here or for the next two classes, so that field keeps its
    // default.
    RegisterDesignClass<TXReportBarcode2D>(
        {.Caption = QStringLiteral("Report Barcode 2D"), .AllowedChildren = {QStringLiteral("<No>")}});
    RegisterDesignClass<TXReportView>({.Caption = QStringLiteral("Report View"), .AllowedChildren = {QStringLiteral("<No>")}});
    RegisterDesignClass<TXfReport>({.Caption = QStringLiteral("f Report"), .AllowedChildren = {QStringLiteral("TXObjectRef")}});
    RegisterReportScriptModules();
}
