#include "probe/samples/uBrProbeSampleList.h"

#include "base/forms/ScreenRegistration.h"

// The card of the current row opens with this list as its caller; without a current row the command is off.
CORVAN_SCREEN(TfBrProbeSampleList, R"~(
set self Caption="Проби"
object pnlClient: TPanel Align=alClient
object grdMaster: TwwDBGrid in pnlClient Align=alClient DataSource=dsMaster ReadOnly=true PopupMenu=pupGrid
command acOpenCard "Карта на проба" form=9511 options=so_Card needs=record filter="s.Id,=,<#Field(Id)#>," \
    ShortCut=Ctrl+Enter
on grdMaster.OnDblClick acOpenCardExecute
)~");
