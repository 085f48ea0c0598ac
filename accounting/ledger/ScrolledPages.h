// A card's pages that scroll their own fields: on a small screen the pager gives up height, and what stands under the
// pages (the lines, the buttons) stays in the window's view instead of the whole card scrolling it away.
#pragma once

#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"

#include <QtCore/QList>

namespace ledger {

// Moves the controls of each page of the pager into a scroll box of its own ("sb" + the page's name) filling the page.
inline void ScrollPages(TForm *Form, TPageControl *Pager)
{
    if (!Pager) return;
    for (int i = 0; i < Pager->PageCount(); ++i) {
        TTabSheet *page = Pager->Pages(i);
        if (!page) continue;
        QList<TControl *> fields;
        for (int c = 0; c < page->ControlCount(); ++c) fields << page->Controls(c);
        auto *box = new TScrollBox(Form);
        box->SetName(QStringLiteral("sb") + page->Name());
        box->SetBordered(false);
        box->SetParent(page);
        box->SetAlign(alClient);
        for (TControl *field : fields) field->SetParent(box);
    }
}

}   // namespace ledger
