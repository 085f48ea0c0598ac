// The posting of an unposted sale credit memo (D_SaleHeader of kind 3) through the server's PostSaleCrMemo, shared by
// the credit memos' list (10150, 10780) and card (10151, 10781): the posting choice (applied to the corrected invoice
// or not), the test of the corrected invoice, and the refusal shown with the server's reason.
#pragma once

#include "sales/VendaraExport.h"
#include "platform/rtl/Variant.h"

#include <QtCore/QString>

class TComponent;
class TDataSet;

namespace CrMemoPosting {

// Asks how the memo posts (str_SaleCrMemoOptions under str_FormTitle, the first option preselected): 1 applied to
// its invoice, 0 not applied, -1 cancelled. A further option of the list posts it not applied.
VENDARA_API int AskApplyOption(TComponent *Owner);

// Whether the company's posted invoice of that id is annulled; false when it is none of the company's (the server
// then refuses the posting itself).
VENDARA_API bool InvoiceAnnulled(const QString &InvoiceId);

// Shows err_CantCreateCrMemoAnnulDoc with the invoice's number.
VENDARA_API void TellInvoiceAnnulled(const QString &InvoiceNo);

// Calls PostSaleCrMemo for the memo of the header's current record. True with Result ([memo id, "", memo number,
// applied amount]) when the server posted it; a negative answer or a refusal shows err_PostingDocument with the
// memo's number and the server's reason and logs it under ProcName: nothing is posted then.
VENDARA_API bool Post(TDataSet *Header, bool Apply, Variant &Result, const QString &ProcName);

}   // namespace CrMemoPosting
