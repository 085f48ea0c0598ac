/*
 * Sets only the batch list's captions and size; its behaviour comes from TfBaseBrowse.
 */
#include "job/journal/uBrJobJournalBatch.h"

#include "base/forms/ScreenRegistration.h"

CORVAN_SCREEN(TfBrJobJournalBatch, R"~(
set self Caption="Папки на дневника за проекти" Width=600 Height=400
set tsMaster Caption="Папки"
)~");

TfBrJobJournalBatch::~TfBrJobJournalBatch() = default;
