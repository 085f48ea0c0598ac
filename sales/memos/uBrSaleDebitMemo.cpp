/*
 * Shows debit memos through TfBrSale, replacing the posting form id once it has opened.
 */
#include "sales/memos/uBrSaleDebitMemo.h"

#include "base/forms/ScreenRegistration.h"

CORVAN_SCREEN(TfBrSaleDebitMemo, R"~(
set self Caption="Дебитни известия за продажба"
)~");

void TfBrSaleDebitMemo::FormShow(TObject *Sender)
{
    TfBrSale::FormShow(Sender);
    pblPostForm_id = 10121;
}
