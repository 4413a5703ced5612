#pragma once
// TXStyle: the styling state of one line of the code editor, as the line tokenizer carries it
// from token to token, from segment to segment and from line to line, and as the line store
// caches it per line (the state at the start of the line).
//
// What carries over between lines: isComment (inside a block comment), isBracket (inside quoted
// text), StartBracket, EndBracket and index (the element style of the open quote pair). The
// token flags (isnumber, iskeyWord, isdelimiter, isURL) describe one token and are cleared after
// it; isHighlight is set and cleared by the line painter per segment.
#include <QChar>

struct TXStyle
{
    bool isComment = false;
    bool isBracket = false;
    bool isnumber = false;
    bool iskeyWord = false;
    bool isdelimiter = false;
    bool isURL = false;
    bool isHighlight = false;
    QChar EndBracket;
    QChar StartBracket;
    // Index in the styler's AllStyles of the element style that coloured the token.
    int index = 0;

    friend bool operator==(const TXStyle &, const TXStyle &) = default;
};
