// The closed period of a company's postings: C_PostingSetup.ClosedUntil, the last day closed. A posting or an
// annulment dated on or before it is refused: every posting routine asks the one scalar routine
// fn_PostingDateClosed(company, date) (PostingPeriod.cpp) and refuses with the rule's one message,
// err_PostingDateClosed (ledgers.sql: "%1" the last day closed, "%2" the document, "%3" its date).
#pragma once

class ProcedureRegistry;

// Registers fn_PostingDateClosed (called from this folder's routine registration).
void RegisterPostingPeriodRoutines(ProcedureRegistry &registry);
