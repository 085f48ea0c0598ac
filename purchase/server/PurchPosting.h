// The posting and annulment of purchase invoices (srv_PostPurchase, usp_AnnulPurchInvoice, PurchPosting.cpp).
#pragma once

class ProcedureRegistry;

// Registers the purchase posting's routines (called from this folder's routine registration).
void RegisterPurchPostingRoutines(ProcedureRegistry &registry);
// Registers the credit memo's posting and the offer's conversion (PurchCrMemoPosting.cpp).
void RegisterPurchCrMemoRoutines(ProcedureRegistry &registry);
