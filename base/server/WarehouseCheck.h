// The warehouse check of documents. A client sends a document, or the documents selected in a list, for a check by
// the warehouse staff (the procedures the message table names under proc_AddDocumentForCheck and
// proc_AddDocumentsForCheck); a document sent has CheckStatus 1 until the check is finished (the procedure named by
// proc_UnlockDocumentFormCheck), which sets it to 2. Every posting of a checked kind calls usp_RefusePostingInCheck
// first, which refuses a document whose check has not finished and moves a finished one to its posted twin (where the
// inventory package keeps checks), inside the posting's unit of work.
//
// The kinds of the check (the argument "kind" of every routine here, docs/ledger-conventions.md):
//   0 sale document (D_SaleHeader, DocumentType other than 3)   3 purchase document (D_PurchHeader, other than 3)
//   1 purchase credit memo (D_PurchHeader, DocumentType 3)      4 sale credit memo (D_SaleHeader, DocumentType 3)
//   2 transfer, sending side (D_TransferHeader)                 5 transfer, receiving side (D_TransferHeader)
// 0 to 2 take goods out of the warehouse, 3 to 5 bring them in. A kind whose table the database does not keep is
// refused naming it.
#pragma once

class ProcedureRegistry;

// DocumentType of a credit memo in D_SaleHeader and D_PurchHeader.
inline constexpr int kDocumentTypeCreditMemo = 3;

// Registers usp_AddDocumentForCheck, usp_AddDocumentsForCheck, usp_UnlockDocumentFormCheck and
// usp_RefusePostingInCheck (called from this folder's routine registration).
void RegisterWarehouseCheckRoutines(ProcedureRegistry &registry);
