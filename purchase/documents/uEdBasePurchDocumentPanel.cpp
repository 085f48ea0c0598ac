// The side panel of the purchase document screens: its vendor and item figures, its emptying, the screens behind its
// items and the item commands.
#include "purchase/documents/uEdBasePurchDocument.h"

#include "platform/ui/InspectorBar.h"

void TfEdBasePurchDocument::GetPanelDetailsMaster()
{
    TfBaseEditDocumentPanel::GetPanelDetailsMaster();
}

void TfEdBasePurchDocument::GetPanelDetailsDetail()
{
    TfBaseEditDocumentPanel::GetPanelDetailsDetail();
}

void TfEdBasePurchDocument::ClearContragentPanel() {}

void TfEdBasePurchDocument::ClearItemPanel() {}

void TfEdBasePurchDocument::cdsDetailAfterOpen(TDataSet *DataSet)
{
    TfBaseEditDocumentPanel::cdsDetailAfterOpen(DataSet);
}

void TfEdBasePurchDocument::acRefreshExecute(TObject *Sender)
{
    TfBaseEditDocumentPanel::acRefreshExecute(Sender);
}

void TfEdBasePurchDocument::ibFloatItemClick(TObject *, TInspectorPanel *, TInspectorItem *) {}

void TfEdBasePurchDocument::acItemCardExecute(TObject *) {}

void TfEdBasePurchDocument::acItemHistoryExecute(TObject *) {}

void TfEdBasePurchDocument::acAvalByBGExecute(TObject *) {}

void TfEdBasePurchDocument::acShowArticleMapExecute(TObject *) {}
