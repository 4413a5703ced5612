#include "CXChartConsts.h"
#include <array>

namespace {

const QString Square = QStringLiteral(" M45,45 L5,45 L5,5 L45,5 Z ");
const QString Frame = QStringLiteral(
    "M40,10 L40,130 L80,130 L80,170 L40,170 L40,250 L80,250 L80,290 L40,290 L40,370 L80,370 L80,410 L40,410 "
    "L40,530 L600,530 L600,570 L0,570 L0,-30 L40,-30 Z ");

QString Framed(const char *Figure)
{
    return Frame + QString::fromLatin1(Figure);
}

const std::array<QString, 20> &Glyphs()
{
    static const std::array<QString, 20> glyphs{
        Square,
        // area: a filled polygon under a polyline
        Framed("M100,500 L100,300 L250,200 L400,320 L560,120 L560,500 Z M100,260 L250,160 L400,280 L560,80 L560,100 "
               "L400,300 L250,180 L100,280 Z "),
        // arrow: a band with a head
        Framed("M100,380 L420,220 L400,180 L560,160 L480,300 L460,260 L140,420 Z "),
        Square,
        // sparse bar: two bars with a gap
        Framed("M120,500 L120,250 L220,250 L220,500 Z M400,500 L400,150 L500,150 L500,500 Z "),
        // line: a band along a zigzag
        Framed("M100,400 L250,200 L400,330 L560,100 L560,140 L400,370 L250,240 L100,440 Z "),
        // pie: three sectors
        QStringLiteral("M300,300 L600,300 A300,300 0 0,1 150,560 Z M300,300 L150,560 A300,300 0 0,1 300,0 Z "
                       "M300,300 L300,0 A300,300 0 0,1 600,300 Z "),
        // point: five small squares
        Framed("M100,400 h40 v40 h-40 Z M200,250 h40 v40 h-40 Z M300,350 h40 v40 h-40 Z M400,150 h40 v40 h-40 Z "
               "M500,250 h40 v40 h-40 Z "),
        // shape: a pentagon, a star and a square
        Framed("M150,300 L210,340 L190,420 L110,420 L90,340 Z M330,120 L350,180 L410,180 L360,220 L380,280 L330,240 "
               "L280,280 L300,220 L250,180 L310,180 Z M440,380 h100 v100 h-100 Z "),
        // graph: rounded boxes joined by lines
        Framed("M100,400 h80 v60 h-80 Z M400,150 h80 v60 h-80 Z M180,420 L400,190 L400,200 L180,430 Z "),
        // EQ: a matrix of bar segments
        Framed("M100,480 h60 v-30 h-60 Z M100,430 h60 v-30 h-60 Z M200,480 h60 v-30 h-60 Z M200,430 h60 v-30 h-60 Z "
               "M200,380 h60 v-30 h-60 Z M300,480 h60 v-30 h-60 Z M400,480 h60 v-30 h-60 Z M400,430 h60 v-30 h-60 Z "),
        // guide: an area with a row of small squares above it
        Framed("M100,500 L100,350 L300,300 L560,380 L560,500 Z M120,200 h30 v30 h-30 Z M240,200 h30 v30 h-30 Z "
               "M360,200 h30 v30 h-30 Z M480,200 h30 v30 h-30 Z "),
        // chart in chart: bars beside a pie
        Framed("M100,500 L100,300 L160,300 L160,500 Z M190,500 L190,200 L250,200 L250,500 Z M440,300 L540,300 "
               "A100,100 0 1,1 440,200 Z "),
        // path: a free curve
        Framed("M100,450 C200,100 350,500 560,120 L560,160 C350,540 200,140 100,490 Z "),
        // scatter: five squares and a star
        Framed("M100,420 h30 v30 h-30 Z M180,300 h30 v30 h-30 Z M300,380 h30 v30 h-30 Z M420,260 h30 v30 h-30 Z "
               "M500,400 h30 v30 h-30 Z M330,100 L345,145 L390,145 L355,172 L368,215 L330,190 L292,215 L305,172 "
               "L270,145 L315,145 Z "),
        // donut: ring sectors
        QStringLiteral("M600,300 A300,300 0 0,1 150,560 L225,430 A150,150 0 0,0 450,300 Z M150,560 A300,300 0 0,1 "
                       "300,0 L300,150 A150,150 0 0,0 225,430 Z M300,0 A300,300 0 0,1 600,300 L450,300 A150,150 0 0,0 "
                       "300,150 Z "),
        // donut with an inner sector
        QStringLiteral("M600,300 A300,300 0 0,1 150,560 L225,430 A150,150 0 0,0 450,300 Z M150,560 A300,300 0 0,1 "
                       "300,0 L300,150 A150,150 0 0,0 225,430 Z M300,0 A300,300 0 0,1 600,300 L450,300 A150,150 0 0,0 "
                       "300,150 Z M300,300 L420,300 A120,120 0 0,1 300,420 Z "),
        // bubble: circles of different sizes
        Framed("M200,380 A60,60 0 1,1 200,381 Z M380,220 A100,100 0 1,1 380,221 Z M520,440 A30,30 0 1,1 520,441 Z "),
        // high-low-average: vertical bars
        Framed("M140,480 h20 v-300 h-20 Z M260,420 h20 v-320 h-20 Z M380,460 h20 v-200 h-20 Z M500,380 h20 v-280 "
               "h-20 Z "),
        // candle stick: candles with wicks
        Framed("M160,480 h10 v-60 h30 v-180 h-30 v-60 h-10 v60 h-30 v180 h30 Z M360,420 h10 v-40 h30 v-160 h-30 v-80 "
               "h-10 v80 h-30 v160 h30 Z "),
    };
    return glyphs;
}

int g_colorIndex = 0;

} // namespace

void RegisterChartSetTypes()
{
    TSet<TCXChartValueOption, 64>::Register();
    TSet<TChartOption, 64>::Register();
    TSet<TAxisHint, 64>::Register();
    TSet<TChartPanelArea, 64>::Register();
    TSet<TAxisOption, 64>::Register();
    TSet<TAxisDrawGridOption, 64>::Register();
    TSet<TCXLegendOption, 64>::Register();
    TSet<TImageOption, 64>::Register();
    TSet<TXY, 64>::Register();
    TSet<TBasicChart, 64>::Register();
    TSet<TLineOrientation, 64>::Register();
    TSet<TPathOption, 64>::Register();
    TSet<TEQOption, 64>::Register();
    TSet<TDeltaAttribute, 64>::Register();
}

QString ChartGlyphPath(TCXChartType Type)
{
    const int i = int(Type);
    return i >= 0 && i < 20 ? Glyphs()[size_t(i)] : Square;
}

TAlphaColor NextDefaultColor()
{
    return NextColorOf(ColorSchemeColors(TCXColorScheme::csDefaultColors));
}

int DefaultColorIndex()
{
    return g_colorIndex;
}

void SetDefaultColorIndex(int Value)
{
    g_colorIndex = Value;
}

TAlphaColor NextColorOf(const TColorList &List)
{
    if (g_colorIndex > 9 || g_colorIndex < 0)
        g_colorIndex = 0;
    const TAlphaColor c = List[size_t(g_colorIndex)];
    g_colorIndex = (g_colorIndex + 1) % 10;
    return c;
}
