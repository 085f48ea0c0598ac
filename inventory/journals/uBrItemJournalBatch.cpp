/*
 * Registers the batch list with its captions and window size; browsing comes from the base class.
 */
#include "inventory/journals/uBrItemJournalBatch.h"

#include "base/forms/ScreenRegistration.h"

CORVAN_SCREEN(TfBrItemJournalBatch, R"~(
set self Caption="Папки на журнали" Width=600 Height=400
set tsMaster Caption="Папки"
)~");
