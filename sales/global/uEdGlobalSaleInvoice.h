// The global sale invoice card (FormID 10711): a summary invoice of one contragent made of the lines of its posted
// sale invoices. "Избор на документи" opens the picker of the contragent's posted invoices (10712): the lines of the
// ticked invoices come in as new lines that remember their source line (SrcLine_Id). "Премахни редове от документ"
// opens the same picker over the invoices the document took lines from: the server takes the ticked ones out and
// the card reads its lines again. Lines are numbered from the highest line number; the totals follow the lines.
#pragma once

#include "sales/VendaraExport.h"
#include "base/formbases/uEdBaseGlobalDocument.h"

class VENDARA_API TfEdGlobalSaleInvoice : public TfEdBaseGlobalDocument {
public:
    using TfEdBaseGlobalDocument::TfEdBaseGlobalDocument;

    // The picker of posted sale invoices and the kind of source its lines are read as (2: sale invoices).
    static constexpr int PickerFormId = 10712;
    static constexpr int SourceKind = 2;

    void AttachDynamicEvents(TDataSet *DS) override;
    void acChooseDocumentsExecute(TObject *Sender) override;
    void acDeleteLinesFromDocsExecute(TObject *Sender) override;
    // Line values (quantity x price less the discount) and the header's totals with and without VAT.
    bool DoRecalcDocument() override;
    void acSaveExecute(TObject *Sender) override;
    // Has the server recalculate the saved document (usp_RecalcDocument kind 4), whose figures the card then reads;
    // true when it answered 0.
    bool OnSaveBeforeGetData() override;
    void GetDocumentInfo(Variant &Info) override;

    // The template of the picker's line mode: the line fields of the 34 columns of the sale invoice lines, with
    // SrcLine_Id in place of the last (the source line's Id).
    TRecordLine SourceLineTemplate() const;
    // The ids of the posted invoices the document's lines came from (read from the server), in text order.
    QStringList SourceDocumentIds() const;
};
