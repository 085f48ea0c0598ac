// The rich edit: a memo whose text may be rich text. The model keeps the text as given; the renderer shows it.
#pragma once

#include "ui/UiExport.h"
#include "ui/StdCtrls.h"

class CORVAN_UI_API TRichEdit : public TCustomMemo {
public:
    using TCustomMemo::TCustomMemo;
};
