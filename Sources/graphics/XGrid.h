#pragma once
// TXGrid: a rectangle ruled with grid lines, a vertical and a horizontal line every
// GridFrequency units from the top-left corner; every GridMarks-th line (the first included) is a
// major line, drawn black, the others thin and grey. A frequency of zero or less draws no lines,
// and a direction that would take more than MaxGridLines lines draws none; GridMarks of zero or
// less makes every line minor. UI thread only.
#include "ShapeDesign.h"
#include "Shapes.h"

class TXGrid : public TRectangle, public TXGraphicsDesign
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    Q_PROPERTY(float GridMarks READ GridMarks WRITE SetGridMarks)
    Q_PROPERTY(float GridFrequency READ GridFrequency WRITE SetGridFrequency)
public:
    static constexpr int MaxGridLines = 10000;

    explicit TXGrid(TComponent *AOwner = nullptr);

    float GridMarks() const { return FMarks; }
    void SetGridMarks(float Value);
    float GridFrequency() const { return FFrequency; }
    void SetGridFrequency(float Value);

    TXClassTypes IDGetClassType() override { return {TXClassType::ctComponent}; }

protected:
    void Paint() override;

private:
    // Lines at i x GridFrequency for i from 0 while below Extent; Draw gets the position and
    // whether the line is major.
    template <typename F>
    void ForEachLine(double Extent, F &&Draw) const;

    float FMarks = 20;
    float FFrequency = 10;
};
