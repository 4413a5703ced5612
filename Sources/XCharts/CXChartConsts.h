#pragma once
// The vocabulary the whole chart engine shares: its enumerations and sets, the record of
// logarithmic cycles, the chart exception, the glyph path of each chart kind, and the one colour
// index that hands out colours to new charts and values.
//
// The colour index is program-wide state of the UI thread (charts are made and painted there);
// ResetDefaultColorIndex puts it back to 0.
#include "CXGraphics.h"
#include "Collection.h"
#include "SetType.h"
#include <QString>
#include <QVector>
#include <functional>

namespace CXChartTypes {
Q_NAMESPACE

enum class TCXChartType {
    ctCustom, ctAreaChart, ctArrowChart, ctBarChart, ctSparseBarChart, ctLineChart, ctPieChart, ctPointChart,
    ctShapeChart, ctGraphChart, ctEQChart, ctGuideChart, ctChartInChart, ctPathChart, ctScatterChart, ctDonutChart,
    ctDonutChartEx, ctBubbleChart, ctHighLowAverageChart, ctCandleStickChart
};
Q_ENUM_NS(TCXChartType)
enum class TCXChartValueOption { cvoVisible, cvoSelected };
Q_ENUM_NS(TCXChartValueOption)
enum class TSortOrder { soAscending, soDescending };
Q_ENUM_NS(TSortOrder)
enum class TChartOption {
    coColorEachPoint, coShowInLegend, coAllowSingleValue, coUseVerticalOffset, coLabelEachPoint, coHideShadow
};
Q_ENUM_NS(TChartOption)
enum class TCXGroupStyle { gsNone, gsStacked, gsStacked100 };
Q_ENUM_NS(TCXGroupStyle)
enum class THorizontalAxis { haBottomAxis, haTopAxis, haCustomAxis };
Q_ENUM_NS(THorizontalAxis)
enum class TVerticalAxis { vaLeftAxis, vaRightAxis, vaCustomAxis };
Q_ENUM_NS(TVerticalAxis)
enum class TAxisHint { ahIgnoreCaptions, ahStackable };
Q_ENUM_NS(TAxisHint)
enum class TCXChartState { csNone, csDrawing };
Q_ENUM_NS(TCXChartState)
enum class TCXLegendTextStyle {
    ltsCaption, ltsValue, ltsValueNCaption, ltsCaptionNValue, ltsPercent, ltsPercentNCaption, ltsCaptionNPercent
};
Q_ENUM_NS(TCXLegendTextStyle)
enum class TChartPanelArea {
    paBackground, paForeground, paGradient, paCharts, paHeader, paFooter, paLegend, paChartBackground, paLeftAxis,
    paRightAxis, paTopAxis, paBottomAxis
};
Q_ENUM_NS(TChartPanelArea)
enum class TChartAxisLocation { caLeft, caRight, caBottom, caTop };
Q_ENUM_NS(TChartAxisLocation)
enum class TAxisOption {
    axAutomaticMinimum, axAutomaticMaximum, axShowLabels, axShowGrid, axShowTitle, axInverted, axLogarithmic
};
Q_ENUM_NS(TAxisOption)
enum class TAxisDrawGridOption { goDrawMajorGrid, goDrawMinorGrid, goDrawTickMarks, goDrawOrigin };
Q_ENUM_NS(TAxisDrawGridOption)
enum class TAxisLabelStyle { alsAutomatic, alsValue, alsCaption, alsDateTime };
Q_ENUM_NS(TAxisLabelStyle)
enum class TCXLogarithmicType { ltCompressRight, ltCompressLeft, ltFishEye, ltHourGlass };
Q_ENUM_NS(TCXLogarithmicType)
enum class TCXLegendAlignment { laLeft, laRight, laBottom, laTop };
Q_ENUM_NS(TCXLegendAlignment)
enum class TCXLegendStyle { lsAutomatic, lsChartNames, lsValues, lsChartNameAndLastValue };
Q_ENUM_NS(TCXLegendStyle)
enum class TCXLegendRectStyle { rsNone, CXRectangle, rsRoundedRect };
Q_ENUM_NS(TCXLegendRectStyle)
enum class TCXLegendOption { loSquare, loGlyph };
Q_ENUM_NS(TCXLegendOption)
enum class TCXShadowDirection { sdBottomRight, sdBottomLeft, sdTopRight, sdTopLeft };
Q_ENUM_NS(TCXShadowDirection)
enum class TImageMode {
    imCenter, imLeft, imRight, imTop, imBottom, imStretch, imTile, imProportional, imProportionalCenter
};
Q_ENUM_NS(TImageMode)
enum class TImageOption { ioCenter, ioStretch, ioProportional, ioTiled, ioTransparent };
Q_ENUM_NS(TImageOption)
enum class TXY { xyX, xyY };
Q_ENUM_NS(TXY)
enum class TBasicChart { bcLine, bcArea };
Q_ENUM_NS(TBasicChart)
enum class TLineChartStyle {
    lsStraight, lsStairStep, lsStairStepInverted, lsCurveInterpolation, lsCurveApproximation
};
Q_ENUM_NS(TLineChartStyle)
enum class TLineOrientation { lnHorizontal, lnVertical };
Q_ENUM_NS(TLineOrientation)
enum class TPathOption { poPreserveAspectRatio };
Q_ENUM_NS(TPathOption)
enum class TBarChartStyle {
    bsRectangle, bsEllipse, bsImage, bsDiamond, bsLeftTriangle, bsRightTriangle, bsUpTriangle, bsDownTriangle,
    bsRoundRect, bsGradientRect, bsArrow
};
Q_ENUM_NS(TBarChartStyle)
enum class TBarOrientation { boHorizontal, boVertical };
Q_ENUM_NS(TBarOrientation)
enum class THighLowAverageStyle { hlaBar, hlaLine, hlaLineCaps };
Q_ENUM_NS(THighLowAverageStyle)
enum class TCandleStickStyle {
    csCandleStick, csCandleStickHighLow, csCandleStickHighLowCaps, csCandleLine, csCandleStickAvg,
    csCandleStickHighLowAvg, csCandleStickHighLowCapsAvg, csCandleLineAvg
};
Q_ENUM_NS(TCandleStickStyle)
enum class TEQChartStyle { eqNormal, eqSmooth, eqValue };
Q_ENUM_NS(TEQChartStyle)
enum class TEQOption { eqoGradient, eqoPartial, eqoDrawHigh };
Q_ENUM_NS(TEQOption)
enum class TCXChartFunctionType {
    cftCustom, cftCopy, cftSum, cftMedian, cftAverage, cftMinimum, cftMaximum, cftStdDev, cftPopnStdDev, cftVariance,
    cftPopnVariance, cftTotalVariance, cftSumOfSquares, cftNorm, cftGreatestCommonDivisor
};
Q_ENUM_NS(TCXChartFunctionType)
enum class TCXHiLoAvgChartFunctionType {
    hlaCustom, hlaHighLow, hlaHighLowAverage, hlaHighLowMedian, hlaMeanStdDev, hlaHighLowAverageOpenClose
};
Q_ENUM_NS(TCXHiLoAvgChartFunctionType)
enum class TCXChartFunctionPeriod {
    cfpSource, cfpIndexRange, cfpTimeRange, cfpPercentageCount, cfpPercentage, cfpEntire, cfpSecond, cfpMinute,
    cfpHour, cfpDay, cfpWeek, cfpMonth, cfpYear
};
Q_ENUM_NS(TCXChartFunctionPeriod)

// Text alignments of the chart parts.
enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
Q_ENUM_NS(TAlignment)
enum class TVerticalAlignment { taAlignTop, taAlignBottom, taVerticalCenter };
Q_ENUM_NS(TVerticalAlignment)

// The attributes in which a delta font differs from its original.
enum class TDeltaAttribute { daBold, daColor, daFace, daItalic, daSize, daStrikeOut, daUnderline };
Q_ENUM_NS(TDeltaAttribute)

// The notices of a chart list.
enum class TChartListNotification { lnAdded, lnExtracted, lnDeleted };
Q_ENUM_NS(TChartListNotification)

} // namespace CXChartTypes
using namespace CXChartTypes;

using TCXChartValueOptions = TSet<TCXChartValueOption, 64>;
using TChartOptions = TSet<TChartOption, 64>;
using TAxisHints = TSet<TAxisHint, 64>;
using TChartPanelAreas = TSet<TChartPanelArea, 64>;
using TAxisOptions = TSet<TAxisOption, 64>;
using TAxisDrawGridOptions = TSet<TAxisDrawGridOption, 64>;
using TCXLegendOptions = TSet<TCXLegendOption, 64>;
using TImageOptions = TSet<TImageOption, 64>;
using TXYSet = TSet<TXY, 64>;
using TBasicCharts = TSet<TBasicChart, 64>;
using TLineOrientations = TSet<TLineOrientation, 64>;
using TPathOptions = TSet<TPathOption, 64>;
using TEQOptions = TSet<TEQOption, 64>;
using TDeltaAttributes = TSet<TDeltaAttribute, 64>;

// Registers the set types above for streaming and scripts.
void RegisterChartSetTypes();

using TCXChartValueTypeArray = QVector<double>;

struct TLogCycle
{
    double Percent = 0;
    double Cycle = 0;
};
using TLogCycles = QVector<TLogCycle>;

class CXSChartException : public CXSException
{
public:
    using CXSException::CXSException;
};

// The picture of a chart kind in path text, on a grid of about 600 x 600 units.
QString ChartGlyphPath(TCXChartType Type);

// The next colour of the default scheme; moves the shared index on by one (modulo 10).
TAlphaColor NextDefaultColor();
// The shared colour index: charts and panels with schemes of their own pick their colours with
// it. Setting a colour scheme or list puts it back to 0.
int DefaultColorIndex();
void SetDefaultColorIndex(int Value);
inline void ResetDefaultColorIndex() { SetDefaultColorIndex(0); }
// The colour List[index] with the shared index (reset to 0 first when above 9); moves it on.
TAlphaColor NextColorOf(const TColorList &List);
