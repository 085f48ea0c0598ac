// The side panel of the sale document screens: its customer and item figures, its emptying, the screens behind its
// items and the four item commands.
#include "sales/documents/uEdBaseSaleDocument.h"

#include "platform/data/DataSet.h"
#include "platform/ui/InspectorBar.h"

void TfEdBaseSaleDocument::GetFormSettings()
{
    TfBaseEditDocumentPanel::GetFormSettings();
}

void TfEdBaseSaleDocument::SaveFormSetings()
{
    TfBaseEditDocumentPanel::SaveFormSetings();
}

void TfEdBaseSaleDocument::FormShow(TObject *Sender)
{
    TfBaseEditDocumentPanel::FormShow(Sender);
}

void TfEdBaseSaleDocument::GetPanelDetailsMaster()
{
    TfBaseEditDocumentPanel::GetPanelDetailsMaster();
}

void TfEdBaseSaleDocument::GetPanelDetailsDetail()
{
    TfBaseEditDocumentPanel::GetPanelDetailsDetail();
}

void TfEdBaseSaleDocument::ClearContragentPanel() {}

void TfEdBaseSaleDocument::ClearItemPanel() {}

void TfEdBaseSaleDocument::cdsDetailAfterOpen(TDataSet *DataSet)
{
    TfBaseEditDocumentPanel::cdsDetailAfterOpen(DataSet);
}

void TfEdBaseSaleDocument::acRefreshExecute(TObject *Sender)
{
    TfBaseEditDocumentPanel::acRefreshExecute(Sender);
}

void TfEdBaseSaleDocument::ibFloatItemClick(TObject *, TInspectorPanel *, TInspectorItem *) {}

void TfEdBaseSaleDocument::acItemCardExecute(TObject *) {}

void TfEdBaseSaleDocument::acItemHistoryExecute(TObject *) {}

void TfEdBaseSaleDocument::acAvalByBGExecute(TObject *) {}

void TfEdBaseSaleDocument::acReusableItemsExecute(TObject *) {}

void TfEdBaseSaleDocument::ShortCutLabelOnEnter(TObject *Sender)
{
    TfBaseEditDocumentPanel::ShortCutLabelOnEnter(Sender);
}

void TfEdBaseSaleDocument::ShortCutLabelOnLeave(TObject *Sender)
{
    TfBaseEditDocumentPanel::ShortCutLabelOnLeave(Sender);
}
