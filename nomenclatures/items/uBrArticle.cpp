#include "nomenclatures/items/uBrArticle.h"

#include "platform/data/ClientDataSet.h"
#include "base/forms/ScreenRegistration.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/DBGrids.h"

CORVAN_SCREEN(TfBrArticle, R"~(
set self Caption="Артикули"
object pnlClient: TPanel Align=alClient
object dbgMaster: TwwDBGrid in pnlClient Align=alClient DataSource=dsMaster ReadOnly=true PopupMenu=pupGrid
on dbgMaster.OnDblClick dbgMasterDblClick
)~",
              {SCREEN_HANDLER(TfBrArticle, dbgMasterDblClick)});

void TfBrArticle::dbgMasterDblClick(TObject *)
{
    if (!cdsMaster->Active() || cdsMaster->IsEmpty()) return;
    if (pblShowOption.ContainsAny({so_SelectSingle, so_SelectMulty, so_SelectNew, so_SelectPreview, so_SelectEdit})) {
        acSelect->Execute();
        return;
    }
    ShowNotAvailableYet(ClassName() + QStringLiteral(".dbgMasterDblClick"), QStringLiteral("Картата на артикул"));
}
