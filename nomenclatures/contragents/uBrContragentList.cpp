#include "contragents/uBrContragentList.h"

#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "forms/FormCatalogue.h"
#include "forms/Packages.h"
#include "forms/FormClasses.h"
#include "ui/DBGrids.h"

static const TScreenDeclaration Declaration(typeid(TfBrContragentList), R"~(
set self Caption="Контрагенти"
object pnlClient: TPanel Align=alClient
object grdMaster: TwwDBGrid in pnlClient Align=alClient DataSource=dsMaster ReadOnly=true PopupMenu=pupGrid
on grdMaster.OnDblClick grdMasterDblClick
command acOpenCard "Карта на контрагент" handler=grdMasterDblClick form=411 options=so_Card ShortCut=Ctrl+Enter
)~",
                                            {SCREEN_HANDLER(TfBrContragentList, grdMasterDblClick)});

TwwDBGrid *TfBrContragentList::grdMaster() const
{
    return static_cast<TwwDBGrid *>(FindComponent("grdMaster"));
}

// The card of the current contragent, with this list as its caller.
void TfBrContragentList::grdMasterDblClick(TObject *)
{
    if (!cdsMaster->Active() || cdsMaster->IsEmpty()) return;
    RequestForm(411, {so_Card},
                VarArrayOf({VarArrayOf({Variant(QStringLiteral("c.Id")), Variant(QStringLiteral("=")),
                                        cdsMaster->FieldByName("Id")->Value(), Variant(QString())})}),
                Variant::Null(), Variant::Null(), nullptr, {}, Owner(), this);
}

static void Initialization()
{
    RegisterFormClass<TfBrContragentList>();
}
static const TUnitSection unit("uBrContragentList", Initialization);
