#include "nomenclatures/contragents/uBrContragentList.h"

#include "base/forms/ScreenRegistration.h"

// The card of the current row opens with this list as its caller; without a current row the command is off.
CORVAN_SCREEN(TfBrContragentList, R"~(
set self Caption="Контрагенти"
object pnlClient: TPanel Align=alClient
object grdMaster: TwwDBGrid in pnlClient Align=alClient DataSource=dsMaster ReadOnly=true PopupMenu=pupGrid
command acOpenCard "Карта на контрагент" form=411 options=so_Card needs=record filter="c.Id,=,<#Field(Id)#>," \
    ShortCut=Ctrl+Enter
on grdMaster.OnDblClick acOpenCardExecute
)~");
