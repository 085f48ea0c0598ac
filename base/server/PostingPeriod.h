// The closed period of a company's postings. A day is closed when it is
//   - on or before C_PostingSetup.ClosedUntil, the last day closed (message err_PostingDateClosed: "%1" the last day
//     closed, "%2" the document, "%3" its date);
//   - in an accounting period (G_LAccountingPeriods, screen 807) marked Closed ("Затворен"): a period runs from its
//     StartingDate to the day before the next period's, the last one to the end of its month
//     (err_PostingPeriodClosed: "%1" its first day, "%2" its last, "%3" the document, "%4" its date);
//   - before the GL setup's AllowPostingFrom or after its AllowPostingTo, where they are set
//     (err_PostingDateNotAllowed: "%1" from, "%2" to, "%3" the document, "%4" its date).
// A posting or an annulment dated on a closed day is refused: every posting routine asks the one scalar routine
// fn_PostingDateClosed(company, date) (PostingPeriod.cpp) and refuses with the message of
// fn_PostingDateClosedText(company, date, document).
#pragma once

class ProcedureRegistry;

// Registers fn_PostingDateClosed and fn_PostingDateClosedText (called from this folder's routine registration).
void RegisterPostingPeriodRoutines(ProcedureRegistry &registry);
