/*
 * Registers the chart classes, the scene charts with their tags, and the rules for which property
 * values are written when a chart is stored. RegisterChartClasses is the entry point: it registers
 * set and event types first, then the classes, with the defaults of a chart coming after its
 * registration. Conditions that depend on an object's state follow, and the scene and SVG classes
 * come last. A registered default has to match what the constructor sets, because a value equal to
 * it is left out of storage and a fresh object must supply it again.
 */
#include "ChartRegistration.h"
#include "CXArrowChart.h"
#include "CXBarChart.h"
#include "CXCanvasHelper.h"
#include "CXChart.h"
#include "CXCandleStickChart.h"
#include "CXChartFunction.h"
#include "CXChartInChart.h"
#include "CXChartPanel.h"
#include "CXEQChart.h"
#include "CXGuideChart.h"
#include "CXLineChart.h"
#include "CXPathChart.h"
#include "CXPieChart.h"
#include "CXPointChart.h"
#include "CXShapeChart.h"
#include "CXSparseBarChart.h"
#include "CXGraphics.h"
#include "CXPathData.h"
#include "ClassRegistry.h"
#include "PropertyDefaults.h"
#include "EventTypes.h"
#include "SvgRegistration.h"
#include "XChartPanel.h"
#include "XChartTags.h"
#include "XSceneCharts.h"
#include "CoreRegistries.h"

namespace {

// The chart panel, the scene charts and their tags as objects of a scheme.
TDesignClassInfo DesignInfo(const QString &Caption, const QStringList &AllowedChildren = {},
                            const QStringList &AllowedParents = {})
{
    // The children and parents are class names held as text, so the compiler does not notice when
    // a class is renamed; the lists below have to be changed by hand.
    TDesignClassInfo info;
    info.Caption = Caption;
    info.AllowedChildren = AllowedChildren;
    info.AllowedParents = AllowedParents;
    return info;
}

void RegisterSceneChartClasses()
{
    // The tags pass this one-entry list, while the charts leave the children list empty, so a tag
    // can be told apart from a class that states no restriction.
    const QStringList noChildren{QStringLiteral("<No>")};
    // The panel lists the five scene charts registered below. A further chart class needs its name
    // added here as well as its own registration.
    RegisterDesignClass<TXChartPanel>(DesignInfo(QStringLiteral("Chart Panel"),
                                                 {QStringLiteral("TXPieChart"), QStringLiteral("TXPathChart"),
                                                  QStringLiteral("TXLineChart"), QStringLiteral("TXBarChart"),
                                                  QStringLiteral("TXAreaChart")}));
    RegisterDesignClass<TXLineChart>(DesignInfo(QStringLiteral("Line Chart")));
    RegisterDesignClass<TXAreaChart>(DesignInfo(QStringLiteral("Area Chart")));
    RegisterDesignClass<TXPieChart>(DesignInfo(QStringLiteral("Pie Chart")));
    RegisterDesignClass<TXPathChart>(DesignInfo(QStringLiteral("Path Chart")));
    RegisterDesignClass<TXBarChart>(DesignInfo(QStringLiteral("Bar Chart")));
    // Line and area charts share this one tag class, which is why it names two parents; the other
    // tags name a single chart each.
    RegisterDesignClass<TXLineChartTag>(DesignInfo(QStringLiteral("Line Chart Tag"), noChildren,
                                                   {QStringLiteral("TXLineChart"), QStringLiteral("TXAreaChart")}));
    RegisterDesignClass<TXPieChartTag>(
        DesignInfo(QStringLiteral("Pie Chart Tag"), noChildren, {QStringLiteral("TXPieChart")}));
    RegisterDesignClass<TXPathChartTag>(
        DesignInfo(QStringLiteral("Path Chart Tag"), noChildren, {QStringLiteral("TXPathChart")}));
    RegisterDesignClass<TXBarChartTag>(
        DesignInfo(QStringLiteral("Bar Chart Tag"), noChildren, {QStringLiteral("TXBarChart")}));
    RegisterPropertyDefaults(&TXChartPanel::staticMetaObject, {{"TabStop", false}});
    // The charts differ from their tags in having ClipChildren on as well, so the two groups get
    // separate loops.
    for (const QMetaObject *chart : {&TXLineChart::staticMetaObject, &TXAreaChart::staticMetaObject,
                                     &TXPieChart::staticMetaObject, &TXBarChart::staticMetaObject,
                                     &TXPathChart::staticMetaObject})
        RegisterPropertyDefaults(chart, {{"TabStop", false}, {"ClipChildren", true}});
    for (const QMetaObject *tag : {&TXLineChartTag::staticMetaObject, &TXPieChartTag::staticMetaObject,
                                   &TXBarChartTag::staticMetaObject, &TXPathChartTag::staticMetaObject})
        RegisterPropertyDefaults(tag, {{"TabStop", false}});
}

} // namespace

void RegisterChartClasses()
{
    // The set types come ahead of the defaults, many of which give a set as text in brackets, such
    // as "[bcArea]".
    RegisterChartSetTypes();
    TArrowOptions::Register();
    RegisterEventType<TCXChartFunctionEvent>();
    RegisterClasses<TCXRectangle, TCXPathData, TCXChartPanel, TCXFMXCustomChartFunction>();
    // The registry's order decides which class a chart type finds first.
    RegisterChartClass<TCXChart>();
    // A class that shares its chart type with another is found only if it stands first, so moving
    // a line in this list can change which class is created for a type.
    RegisterChartClass<TCXPieChart>();
    RegisterChartClass<TCXPointChart>();
    RegisterChartClass<TCXLineChart>();
    RegisterChartClass<TCXAreaChart>();
    RegisterChartClass<TCXShapeChart>();
    RegisterChartClass<TCXGuideChart>();
    RegisterChartClass<TCXArrowChart>();
    RegisterChartClass<TCXPathChart>();
    RegisterChartClass<TCXChartInChart>();
    // A dotted name leads through nested objects to a property: "DefaultShape.Style" is the Style
    // of the chart's DefaultShape. Enumeration values are given by name, so a renamed constant has
    // to be changed in these strings too.
    RegisterPropertyDefaults(&TCXChartInChart::staticMetaObject,
                             {{"AxisThreshold", 150},
                              {"LabelThreshold", 100},
                              {"DefaultShape.Alignment", QStringLiteral("taTopCenter")},
                              {"DefaultShape.Style", QStringLiteral("ss3DRectangle")},
                              {"SubChartHorizontalAxis.Grid.GridPen.Dash", QStringLiteral("Dash")},
                              {"SubChartVerticalAxis.Grid.GridPen.Dash", QStringLiteral("Dash")}});
    RegisterPropertyDefault(&TCXChartInChartValue::staticMetaObject, "TextBoxAlignment",
                            QStringLiteral("taBottomCenter"));
    RegisterChartClass<TCXScatterChart>();
    // The bar family.
    RegisterChartClass<TCXBarChart>();
    RegisterChartClass<TCXEQChart>();
    RegisterChartClass<TCXSparseBarChart>();
    RegisterChartClass<TCXHighLowAverageChart>();
    RegisterChartClass<TCXCandleStickChart>();
    // The graphic and the function are not series, so they go through RegisterClasses and take no
    // place in the order of chart types.
    RegisterClasses<TCXCandleStickGraphic, TCXFMXHighLowAverageChartFunction>();
    // This chart states its own BarSizePct and Orientation because the shared loop for bar charts
    // further down does not name it.
    RegisterPropertyDefaults(&TCXHighLowAverageChart::staticMetaObject, {{"AverageLinePct", 30},
                                                                         {"Style", QStringLiteral("hlaBar")},
                                                                         {"BarSizePct", 70},
                                                                         {"Orientation", QStringLiteral("boVertical")}});
    // Colours are alpha, red, green and blue bytes from the top: 0xFF008000 is an opaque green for
    // rising values, 0xFFFF0000 an opaque red for falling ones.
    RegisterPropertyDefaults(&TCXCandleStickChart::staticMetaObject,
                             {{"Style", QStringLiteral("csCandleStickHighLow")},
                              {"Options", QStringLiteral("[coShowInLegend, coAllowSingleValue, coLabelEachPoint]")},
                              {"UpShape.Brush.Color", 0xFF008000u},
                              {"DownShape.Brush.Color", 0xFFFF0000u}});
    RegisterPropertyDefault(&TCXCandleStickGraphic::staticMetaObject, "Style", QStringLiteral("bsRectangle"));
    RegisterClasses<TCXGuideChartBrush, TCXGuideChartPen>();
    // The same set as the guide and path charts get below, plus coHideShadow. An arrow chart
    // without that option therefore differs from its default and has its Options written.
    RegisterPropertyDefault(&TCXArrowChart::staticMetaObject, "Options",
                            QStringLiteral("[coColorEachPoint, coShowInLegend, coAllowSingleValue, coLabelEachPoint, "
                                           "coHideShadow]"));
    RegisterPropertyDefault(&TCXGuideChart::staticMetaObject, "Options",
                            QStringLiteral("[coColorEachPoint, coShowInLegend, coAllowSingleValue, coLabelEachPoint]"));
    // Orientation is a set here, hence the brackets; the Orientation of the bar charts is a single
    // value and is written without them.
    RegisterPropertyDefault(&TCXGuideChartValue::staticMetaObject, "Orientation", QStringLiteral("[lnHorizontal]"));
    RegisterPropertyDefaults(&TCXPathChart::staticMetaObject,
                             {{"Options", QStringLiteral("[coColorEachPoint, coShowInLegend, coAllowSingleValue, "
                                                         "coLabelEachPoint]")},
                              {"PathOptions", QStringLiteral("[]")}});
    RegisterPropertyDefault(&TCXPathChartValue::staticMetaObject, "Alignment", QStringLiteral("taCentered"));
    // A bar value follows the style of its chart until told otherwise, so ParentStyle is written
    // only for values where it is off.
    RegisterPropertyDefaults(&TCXBarChartValue::staticMetaObject,
                             {{"ParentStyle", true}, {"Style", QStringLiteral("bsRectangle")}});
    // TCXSparseBarChart declares these four properties itself and descends from the custom bar
    // chart, so it is named here beside TCXBarChart. A default changed for one of them alone needs
    // its own call.
    for (const QMetaObject *bars : {&TCXBarChart::staticMetaObject, &TCXSparseBarChart::staticMetaObject})
        RegisterPropertyDefaults(bars, {{"BarSizePct", 70},
                                        {"BarStyle", QStringLiteral("bsRectangle")},
                                        {"Orientation", QStringLiteral("boVertical")},
                                        {"UseOrigin", true}});
    // Parts the charts and panels make unlike a fresh framework object: without these a stored
    // value equal to the framework's default (a pen 1 wide) would be left out and come back as
    // the chart's own.
    RegisterPropertyDefaults(&TCXChart::staticMetaObject,
                             {{"Cursor", int(crHandPoint)},
                              {"HorizontalAxis.Grid.GridPen.Dash", QStringLiteral("Dash")},
                              {"VerticalAxis.Grid.GridPen.Dash", QStringLiteral("Dash")}});
    // The panel has four axes of its own, each with a dashed grid pen. A grid pen set to solid
    // differs from this default and is therefore written.
    RegisterPropertyDefaults(&TCXChartPanel::staticMetaObject,
                             {{"BottomAxis.Grid.GridPen.Dash", QStringLiteral("Dash")},
                              {"TopAxis.Grid.GridPen.Dash", QStringLiteral("Dash")},
                              {"LeftAxis.Grid.GridPen.Dash", QStringLiteral("Dash")},
                              {"RightAxis.Grid.GridPen.Dash", QStringLiteral("Dash")}});
    // For example, a line chart's pen starts 2 wide. With this entry a width of 2 is left out and
    // a width of 1 is written; the framework's default of 1 would do the opposite, and a stored 1
    // would load as 2.
    RegisterPropertyDefaults(&TCXCustomLineChart::staticMetaObject, {{"Pen.Thickness", 2.0},
                                                                     {"Pen.Cap", QStringLiteral("Round")},
                                                                     {"Pen.Join", QStringLiteral("Round")}});
    RegisterPropertyDefaults(&TCXArrowChart::staticMetaObject,
                             {{"Pen.Cap", QStringLiteral("Round")}, {"Pen.Join", QStringLiteral("Round")}});
    RegisterPropertyDefault(&TCXGuideChart::staticMetaObject, "Pen.Dash", QStringLiteral("DashDot"));
    // The equaliser bars start at 95 per cent width against 70 for the ordinary bar charts, so all
    // three bar properties are given here instead of in the shared loop.
    RegisterPropertyDefaults(&TCXEQChart::staticMetaObject, {{"Style", QStringLiteral("eqNormal")},
                                                             {"Subdivisions", 20},
                                                             {"Spacing", 10},
                                                             {"Min", 0.0},
                                                             {"Max", 100.0},
                                                             {"MinColor", 0xFFFF0000u},
                                                             {"MaxColor", 0xFF00FF00u},
                                                             {"EQOptions", QStringLiteral("[eqoGradient, eqoDrawHigh]")},
                                                             {"BarSizePct", 95},
                                                             {"Orientation", QStringLiteral("boVertical")},
                                                             {"UseOrigin", true}});
    RegisterPropertyDefault(&TCXLineChart::staticMetaObject, "LineStyle", QStringLiteral("lsStraight"));
    // A second call for the same class, naming another property. This set lacks
    // coAllowSingleValue, which the arrow, guide and path charts include, so a line chart with
    // that option turned on has its Options written.
    RegisterPropertyDefault(&TCXLineChart::staticMetaObject, "Options",
                            QStringLiteral("[coColorEachPoint, coShowInLegend, coLabelEachPoint]"));
    RegisterPropertyDefault(&TCXAreaChart::staticMetaObject, "LineStyle", QStringLiteral("lsStraight"));
    // The origin is registered by its parts, so moving the pie along X alone leaves Origin.Y at
    // its default.
    RegisterPropertyDefaults(&TCXPieChart::staticMetaObject,
                             {{"Offset", 0}, {"OuterRadius", 1.0}, {"Origin.X", 0.0}, {"Origin.Y", 0.0}});
    RegisterPropertyDefault(&TCXPieChartValue::staticMetaObject, "Explode", 0.0);
    // Point marks start at 10 by 10, while the default shape below starts at 25 by 25; the two
    // sizes are independent.
    RegisterPropertyDefaults(&TCXChartPointInfo::staticMetaObject,
                             {{"DefaultStyle", QStringLiteral("ssRectangle")},
                              {"Style", QStringLiteral("ssRectangle")},
                              {"Height", 10.0},
                              {"Width", 10.0}});
    RegisterPropertyDefaults(&TCXDefaultShape::staticMetaObject, {{"Height", 25.0},
                                                                  {"Width", 25.0},
                                                                  {"Alignment", QStringLiteral("taCentered")}});
    RegisterPropertyDefaults(&TCXShapeChartValue::staticMetaObject,
                             {{"Style", QStringLiteral("ssRectangle")}, {"Alignment", QStringLiteral("taCentered")}});
    RegisterPropertyDefaults(&TCXPointChart::staticMetaObject, {{"FixedSizePoints", false},
                                                                {"LineChartElements", QStringLiteral("[]")},
                                                                {"LineStyle", QStringLiteral("lsStraight")}});
    // A scatter chart starts with the area element and an interpolated curve, where the point
    // chart has no line elements and straight lines, so the two cannot share one list.
    RegisterPropertyDefaults(&TCXScatterChart::staticMetaObject,
                             {{"FixedSizePoints", false},
                              {"LineChartElements", QStringLiteral("[bcArea]")},
                              {"LineStyle", QStringLiteral("lsCurveInterpolation")}});
    // Taken from the class's own constant, so a change to the format there reaches this default by
    // itself.
    RegisterPropertyDefault(&TCXPathData::staticMetaObject, "FormatStr", TCXPathData::DefaultFormatStr);
    // The default is the empty set, so a font that overrides at least one attribute has its Deltas
    // written.
    RegisterPropertyDefault(&TCXDeltaFont::staticMetaObject, "Deltas", QStringLiteral("[]"));
    // A value's colour is left out only when its chart is known and does not colour each point. A
    // value without a collection, or whose collection has no chart, keeps its colour, and these
    // tests also come before the pointers are followed.
    RegisterStoredCondition(&TCXChartValue::staticMetaObject, "Color", [](const QObject *o) {
        const auto *values = static_cast<const TCXChartValue *>(o)->ChartValues();
        return !values || !values->Owner() || values->Owner()->Options().Contains(TChartOption::coColorEachPoint);
    });
    // The condition is computed from the margins themselves, not compared with a registered
    // default; the panel reads them through ChartMargins, the legend through Margins.
    RegisterStoredCondition(&TCXChartPanel::staticMetaObject, "Margins", [](const QObject *o) {
        return !IsDefaultChartMargins(static_cast<const TCXChartPanel *>(o)->ChartMargins());
    });
    RegisterStoredCondition(&TCXChartLegend::staticMetaObject, "Margins", [](const QObject *o) {
        return !IsDefaultChartMargins(static_cast<const TCXChartLegend *>(o)->Margins());
    });
    // Lines are written only for a fixed legend that has at least one. Fixed is tested first, so
    // CurrentLines is not asked for on other legends.
    RegisterStoredCondition(&TCXChartLegend::staticMetaObject, "Lines", [](const QObject *o) {
        const auto *legend = static_cast<const TCXChartLegend *>(o);
        return legend->Fixed() && legend->CurrentLines()->Count() > 0;
    });
    // A chart on a panel leaves out both of its axes; one that stands alone has no panel to take
    // them from and must store its own. The same test serves both property names.
    for (const char *axis : {"HorizontalAxis", "VerticalAxis"})
        RegisterStoredCondition(&TCXChart::staticMetaObject, axis,
                                [](const QObject *o) { return static_cast<const TCXChart *>(o)->Panel() == nullptr; });
    RegisterSceneChartClasses();
    RegisterSvgClasses();
}
