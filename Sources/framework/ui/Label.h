#pragma once
// TLabel: a caption, a text drawn with its text settings that takes no mouse hits. Styles
// use labels to carry fonts for other parts (a list's font, a caption's look).
#include "Text.h"

class TLabel : public TText
{
    Q_OBJECT
public:
    explicit TLabel(TComponent *AOwner = nullptr);
};
