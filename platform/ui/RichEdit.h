// The rich edit: a memo whose text may be rich text. The model keeps the text as given; the renderer shows it.
#pragma once

#include "ui/StdCtrls.h"

class TRichEdit : public TCustomMemo {
public:
    using TCustomMemo::TCustomMemo;
};
