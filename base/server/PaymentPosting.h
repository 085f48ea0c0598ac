// The posting of payment journals: usp_PostPayJournal (behind the server method PostPayJournal), srv_AnnulJournal,
// usp_AnnulAndNewJournal and fn_CheckPostFormIdForPrint (PaymentPosting.cpp).
#pragma once

class ProcedureRegistry;

// Registers the payment routines (called from this folder's routine registration).
void RegisterPaymentRoutines(ProcedureRegistry &registry);
