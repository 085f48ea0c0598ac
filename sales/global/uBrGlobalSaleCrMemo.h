// The global sale credit memos (FormID 10740): the company's summary credit memos, each made of lines of posted sale
// credit memos of one contragent. The marked ones (else the current one) are posted on the server one by one
// (PostGlobalDoc, kind 3), a memo that fails the identification check skipped after its message, the run stopped at
// the first refusal (err_PostingDocument with the server's reason; those before it stay posted); with printing, each
// posted memo prints. A delete asks the server to release each row's sources (DeleteGlobalDoc, kind 3) and deletes
// the rows it released, up to the first refusal, which is told; the list is read again after either. Its card is the
// global sale credit memo card (10741).
#pragma once

#include "sales/VendaraExport.h"
#include "base/formbases/uBrGlobalDocument.h"

class VENDARA_API TfBrGlobalSaleCrMemo : public TfBrGlobalDocument {
public:
    using TfBrGlobalDocument::TfBrGlobalDocument;

    static constexpr int CrMemoKind = 3;

    void FormShow(TObject *Sender) override;
    void acPostDocumentExecute(TObject *Sender) override;
    void acPostAndPrintDocumentExecute(TObject *Sender) override;
    void acDeleteRecordExecute(TObject *Sender) override;

private:
    void postMemos(bool AndPrint, TObject *Sender);
    QList<TBookmark> markedRows() const;
};
