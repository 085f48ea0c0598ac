#include "accounting/ledger/uJournals.h"

#include "base/forms/ScreenRegistration.h"

CORVAN_DIALOG(TfAccountingJournal, "the accounting journal the chart of accounts opens with its transfer lines", R"~(
set self Caption="Счетоводен журнал"
)~");

CORVAN_DIALOG(TfCurrRevaluationJournal, "the currency revaluation journal, opened by FormID with its batch", R"~(
set self Caption="Журнал валутна преоценка"
)~");
