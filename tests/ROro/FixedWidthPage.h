#pragma once
// A page of the drawing API over a fixed-width font state (every character 500/1000 em, so 5
// points at 10 points, rows of 14) whose output writer collects the operators.
#include "GeneralPDFGraphicsLib.h"
#include <QRegularExpression>

struct FixedWidthPage
{
    FixedWidthPage()
    {
        Writer.StartNewStream(nullptr);
        Writer.FontRefName = QStringLiteral("/F1");
        Writer.FontSize = 10;
        Writer.FontColor = 0xFF000000;
        for (int c = 32; c < 127; ++c)
            Writer.FontCharArray.Add(std::uint16_t(c));
        Writer.FontCharWidths.assign(std::size_t(Writer.FontCharArray.c), TpdfPDFGraphicsLibFontCharWidth{500, 1, 0});
        Init = Facade.GetPDFInitializationLib();
        Lib = Facade.GetPDFGraphicsLib();
        Init->SetOutput(&Writer);
        Init->SetPageHeight(842);
    }
    QString Text() const { return Writer.Stream()->DataString(); }
    // Each drawn line as "x y text" (y in PDF space: the baseline, 10 below the row's top).
    QStringList DrawnLines() const
    {
        QStringList result;
        static const QRegularExpression pattern(QStringLiteral("([-0-9.]+) ([-0-9.]+) Td\r\n\\((.*)\\) Tj"));
        auto it = pattern.globalMatch(Text());
        while (it.hasNext()) {
            const auto m = it.next();
            result << m.captured(1) + ' ' + m.captured(2) + ' ' + m.captured(3);
        }
        return result;
    }

    TpdfPDFGraphicsLibOutputWriter Writer;
    TpdfPDFGraphicsLib Facade;
    IpdfCustomPDFInitializationLibPtr Init;
    IpdfCustomPDFGraphicsLibPtr Lib;
};
