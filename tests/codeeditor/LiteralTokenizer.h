#pragma once
// Word-for-word transcriptions of the tokenizer's and the line-start scan's steps, deleting from
// the working text and searching all of it at every step. The library's versions are linear;
// the tests compare both on generated text.
#include "LineStartStyle.h"
#include "LineTokenizer.h"
#include <QHash>

void LiteralTokenizeLine(TXRunState &Run, const QString &Segment, TXStyle &State);

class TMapLineStyleCache : public IXLineStyleCache
{
public:
    bool GetLineStyle(int Line, TXStyle &State) const override
    {
        auto it = Map.constFind(Line);
        if (it == Map.constEnd())
            return false;
        State = *it;
        return true;
    }
    void SetLineStyle(int Line, const TXStyle &State) override { Map.insert(Line, State); }
    QHash<int, TXStyle> Map;
};

TXStyle LiteralLineStartStyle(const TXLineStartContext &Context, const TStrings &Lines, int Line,
                              IXLineStyleCache &Cache);
