// The global sale credit memo card (FormID 10741): a summary credit memo of one contragent made of the lines of its
// posted sale credit memos that stayed out of the VAT ledger. It is the global sale invoice card over the credit
// memos: "Избор на документи" opens the picker of posted credit memos (10750) for the header's contragent, whose
// ticked memos' lines come in remembering their source line; "Премахни редове от документ" has the server take the
// lines of the ticked memos out. The lines follow the global documents' line procedures (uSaleGlobalDocCalc.h), the
// rule of the server's recalculation after a save (usp_RecalcDocument kind 6). Posting (PostGlobalDoc, kind 3) numbers
// it, writes the posted credit memo with its VAT and stamps the number on the source memos; with printing, the posted
// memo prints with form 10820. No fiscal receipt is printed for a credit memo.
#pragma once

#include "sales/global/uEdGlobalSaleInvoice.h"

class VENDARA_API TfEdSaleGlobalCrMemo : public TfEdGlobalSaleInvoice {
public:
    using TfEdGlobalSaleInvoice::TfEdGlobalSaleInvoice;

    static constexpr int CrMemoPickerFormId = 10750;
    static constexpr int CrMemoKind = 3;

    void FormCreate(TObject *Sender) override;
    void FormShow(TObject *Sender) override;

protected:
    int PickerForm() const override { return CrMemoPickerFormId; }
    int Kind() const override { return CrMemoKind; }
    QString HeaderTable() const override { return QStringLiteral("D_GlobalSaleCrMemoHeader"); }
    QString SourceHeaderTable() const override { return QStringLiteral("D_SaleCrMemoHeader"); }
    QString SourceLineTable() const override { return QStringLiteral("D_SaleCrMemoLine"); }
    QString SourceDefaultName() const override { return QStringLiteral("SaleCrMemo"); }
    // The 18 columns of the posted credit memo lines (query 522), SrcLine_Id in place of the last.
    QStringList SourceColumns() const override;
    int RecalcKind() const override { return 6; }
    int DuplicateKind() const override { return 2; }
    QString PostedPrintForm() const override { return QStringLiteral("10820"); }
    bool IsInvoice() const override { return false; }
    bool GlobalLineRules() const override { return true; }
};
