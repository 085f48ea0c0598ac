/*
 * Describes the job list as screen text: captions, and two card menu commands that open entries
 * and comments restricted to the current job's Id. The class adds no handlers of its own.
 */
#include "job/jobs/uBrJobs.h"

#include "base/forms/ScreenRegistration.h"

CORVAN_SCREEN(TfBrJobs, R"~(
set self Caption="Проекти"
set btnCard Caption="Проект"
object miJobSeparator: TMenuItem in pmCard Caption="-"
command acJobRecords "Записи" handler=miJobRecordsClick form=2590 in=pmCard options=so_Normal needs=record \
    restrict="G_LJobEntry.Job_Id,=,<#Field(Id)#>,"
command acJobComments "Коментари" handler=acShowCommentExecute form=1190 in=pmCard options=so_Normal needs=record \
    restrict="N_CommentLine.TableRow_Id,=,<#Field(Id)#>," defaults="TableRow_Id=<#Field(Id)#>"
)~");

TfBrJobs::~TfBrJobs() = default;
