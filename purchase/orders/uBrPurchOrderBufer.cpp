/*
 * Extends a base document list with a lock on rows in the check, a dimension check before posting,
 * and a command that sends rows for checking. The screen text declares the buttons and menu items,
 * and two of its events lead to handlers here. Both post overrides go through
 * markedRowsHaveTheirDimensions first and reach the base only when it returns true.
 */
#include "purchase/orders/uBrPurchOrderBufer.h"

#include "base/formbases/uWMSUtils.h"
#include "base/forms/ScreenRegistration.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/DBGrids.h"

CORVAN_SCREEN(TfBrPurchOrderBufer, R"~(
set self Caption="Буфери на поръчки за доставка"
set dbgMaster MultiSelect=true
object pmPost: TPopupMenu
object miPost: TMenuItem in pmPost Action=acPostDocument Caption="Осчетоводи"
object miPostAndPrint: TMenuItem in pmPost Action=acPostAndPrintDocument Caption="Осчетоводяване и печат"
object btnPost: TAdvGlowButton in pButtons Caption="Осчетов..." Hint="Осчетоводяване" ShowHint=true Align=alLeft \
    Width=90 PopupMenu=pmPost
on btnPost.OnClick btnPostClick
object acSendDocumentsForCheck: TAction in AcListBase Caption="Изпрати за проверка"
object miSendForCheckSeparator: TMenuItem in pmCard Caption="-"
object miSendForCheck: TMenuItem in pmCard Action=acSendDocumentsForCheck
on acSendDocumentsForCheck.OnExecute acSendDocumentsForCheckExecute
)~",
              {SCREEN_HANDLER(TfBrPurchOrderBufer, btnPostClick),
               SCREEN_HANDLER(TfBrPurchOrderBufer, acSendDocumentsForCheckExecute)});

TfBrPurchOrderBufer::~TfBrPurchOrderBufer() = default;

bool TfBrPurchOrderBufer::CheckDataModification(bool CheckEdit, bool CheckDelete, bool CheckInsert)
{
    // Only the current row is looked at. An insert, a closed or empty list, or a list without
    // CheckStatus goes on to the base rule.
    if ((CheckEdit || CheckDelete) && cdsMaster && cdsMaster->Active() && !cdsMaster->IsEmpty())
        if (TField *check = cdsMaster->FindField(QStringLiteral("CheckStatus")); check && check->AsInteger() != 0)
            return false;
    return TfBaseBrowseCardDocument::CheckDataModification(CheckEdit, CheckDelete, CheckInsert);
}

void TfBrPurchOrderBufer::btnPostClick(TObject *Sender)
{
    PopUpButtonClick(Sender);
}

// Moves cdsMaster to each marked row in turn, because the row's Id is read from the current
// record. A failure leaves the cursor on the row that failed.
bool TfBrPurchOrderBufer::markedRowsHaveTheirDimensions()
{
    // With nothing marked there is nothing to check, so posting goes on.
    if (!dbgMaster || dbgMaster->SelectedCount() == 0) return true;
    for (int i = 0; i < dbgMaster->SelectedCount(); ++i) {
        cdsMaster->GotoBookmark(dbgMaster->SelectedBookmark(i));
        TField *id = cdsMaster->FindField(QStringLiteral("Id"));
        if (!CheckForAccountDimension(id ? id->AsString() : QString(), 0, 2)) return false;
    }
    return true;
}

void TfBrPurchOrderBufer::acPostDocumentExecute(TObject *Sender)
{
    if (markedRowsHaveTheirDimensions()) TfBaseBrowseCardDocument::acPostDocumentExecute(Sender);
}

void TfBrPurchOrderBufer::acPostAndPrintDocumentExecute(TObject *Sender)
{
    if (markedRowsHaveTheirDimensions()) TfBaseBrowseCardDocument::acPostAndPrintDocumentExecute(Sender);
}

void TfBrPurchOrderBufer::acSendDocumentsForCheckExecute(TObject *)
{
    SendDocumentsForCheck(this, dbgMaster, 3, 0, 0);
}
