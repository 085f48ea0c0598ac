#include "sales/documents/uEdBaseSaleDocument.h"

#include "base/forms/ScreenDecl.h"
#include "platform/data/DataSet.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/InspectorBar.h"
#include "platform/ui/Menus.h"

// The added actions (F9 for the stock by business group; the order and invoice screens change it to F12), the
// advance payments' item of the document menu, and the line events the base handles.
static const TScreenDeclaration EditBaseSaleDocumentDeclaration(typeid(TfEdBaseSaleDocument), R"~(
object acAddAdvancePayment: TAction in AcListBase Caption="Добавяне на авансови плащания" Visible=false
object acItemCard: TAction in AcListBase Caption="Карта на артикул" ShortCut=F11
object acItemHistory: TAction in AcListBase Caption="История на артикул" ShortCut=F10
object acAvalByBG: TAction in AcListBase Caption="Наличност по обекти" ShortCut=F9
object acReusableItems: TAction in AcListBase Caption="Заменими артикули"
object miAddAdvancePayment: TMenuItem in pmDocument Action=acAddAdvancePayment Caption="Добавяне на авансови плащания"
on acAddAdvancePayment.OnExecute acAddAdvancePaymentExecute
on acItemCard.OnExecute acItemCardExecute
on acItemHistory.OnExecute acItemHistoryExecute
on acAvalByBG.OnExecute acAvalByBGExecute
on acReusableItems.OnExecute acReusableItemsExecute
on cdsDetail.AfterPost cdsDetailAfterPost
on cdsDetail.BeforeDelete cdsDetailBeforeDelete
)~",
                                                                {
#define H(m) SCREEN_HANDLER(TfEdBaseSaleDocument, m)
                                                                    H(FormCreate),
                                                                    H(FormShow),
                                                                    H(cdsDetailAfterInsert),
                                                                    H(cdsDetailAfterPost),
                                                                    H(cdsDetailAfterOpen),
                                                                    H(cdsDetailBeforeDelete),
                                                                    H(cdsMasterAfterScroll),
                                                                    H(acRefreshExecute),
                                                                    H(acAddAdvancePaymentExecute),
                                                                    H(acItemCardExecute),
                                                                    H(acItemHistoryExecute),
                                                                    H(acAvalByBGExecute),
                                                                    H(acReusableItemsExecute),
#undef H
                                                                });

void TfEdBaseSaleDocument::FormCreate(TObject *Sender)
{
    TfBaseEditDocumentPanel::FormCreate(Sender);
    bAdvanceSelectedRecords = false;
    if (ibFloat) ibFloat->OnItemClick = TInspectorItemEvent(this, &TfEdBaseSaleDocument::ibFloatItemClick);
}

bool TfEdBaseSaleDocument::CheckDataModification(bool CheckEdit, bool CheckDelete, bool CheckInsert)
{
    return TfBaseEditDocumentPanel::CheckDataModification(CheckEdit, CheckDelete, CheckInsert);
}

bool TfEdBaseSaleDocument::DoRecalcDocument()
{
    return TfBaseEditDocumentPanel::DoRecalcDocument();
}

bool TfEdBaseSaleDocument::ProcessSelectedRecords(const TSelectionList &inSelectedRecords,
                                                  const TShowOption &inShowOption, bool inSelectorWithoutClose)
{
    return TfBaseEditDocumentPanel::ProcessSelectedRecords(inSelectedRecords, inShowOption, inSelectorWithoutClose);
}

bool TfEdBaseSaleDocument::OnSaveBeforeGetData()
{
    return TfBaseEditDocumentPanel::OnSaveBeforeGetData();
}

void TfEdBaseSaleDocument::LineDiscountOnChange(TField *) {}

void TfEdBaseSaleDocument::cdsDetailAfterInsert(TDataSet *DataSet)
{
    TfBaseEditDocumentPanel::cdsDetailAfterInsert(DataSet);
}

void TfEdBaseSaleDocument::cdsDetailAfterPost(TDataSet *) {}

void TfEdBaseSaleDocument::cdsDetailBeforeDelete(TDataSet *) {}

void TfEdBaseSaleDocument::cdsMasterAfterScroll(TDataSet *DataSet)
{
    TfBaseEditDocumentPanel::cdsMasterAfterScroll(DataSet);
}

void TfEdBaseSaleDocument::acAddAdvancePaymentExecute(TObject *) {}
