/*
 * Registers the dialog and answers modification checks from the delete flag alone.
 */
#include "inventory/journals/uBrReportWithDelete.h"

#include "base/forms/ScreenRegistration.h"

CORVAN_DIALOG(TfBrReportWithDelete, "a report list whose catalogue entry lets its rows be deleted", R"~(
)~");

bool TfBrReportWithDelete::CheckDataModification(bool, bool CheckDelete, bool)
{
    return CheckDelete;
}
