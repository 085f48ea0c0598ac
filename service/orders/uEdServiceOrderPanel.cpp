// The service order card's side panel "Бързи връзки" (uEdServiceOrder.h): the card's overrides hand it to the shared
// unit (SrvOrderQuickLinks.h), which lays the four sections, fills them and serves their clicks.
#include "service/orders/uEdServiceOrder.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSet.h"

SrvOrderQuickLinks::TCard TfEdServiceOrder::QuickLinks()
{
    // The labour lines are the part lines' dataset's lines of Type 3 unless the card keeps them apart.
    if (TDataSet *labour = LabourLines()) return {this, cdsDetail, labour, -1, false, "TfEdServiceOrder"};
    return {this, cdsDetail, cdsDetail, 3, false, "TfEdServiceOrder"};
}

void TfEdServiceOrder::FormCreate(TObject *Sender)
{
    TfEdBaseSaleDocument::FormCreate(Sender);
    SrvOrderQuickLinks::LayOut(ibFloat, QuickLinks().Offer);
}

void TfEdServiceOrder::ibFloatItemClick(TObject *, TInspectorPanel *AInspectorPanel, TInspectorItem *AInspectorItem)
{
    SrvOrderQuickLinks::ItemClick(QuickLinks(), AInspectorPanel, AInspectorItem);
}

void TfEdServiceOrder::GetPanelDetailsMaster()
{
    TfBaseEditDocumentPanel::GetPanelDetailsMaster();
    SrvOrderQuickLinks::FillMaster(QuickLinks());
}

void TfEdServiceOrder::GetPanelDetailsDetail()
{
    // The document base's step stops the delay of the panel's refresh.
    TfBaseEditDocumentPanel::GetPanelDetailsDetail();
    SrvOrderQuickLinks::TItemFigures f;
    if (!SrvOrderQuickLinks::FillDetail(QuickLinks(), f)) return;
    prtQTYBGStore = f.Store;
    prtQTYOrdered = f.Ordered;
    prtQTYInvoiced = f.Invoiced;
    prtReusableAtr = f.Reusable;
    prtQTYServiceUsed = f.ServiceUsed;
    prtExported = f.Exported;
}

void TfEdServiceOrder::panelLinesRead()
{
    if (!cdsDetail || (cdsDetail->Active() && !cdsDetail->IsEmpty())) return;
    if (cdsMaster && cdsMaster->Active() && !cdsMaster->IsEmpty()) SrvOrderQuickLinks::FillVehicle(QuickLinks());
    SrvOrderQuickLinks::ClearPartSection(ibFloat);
}
