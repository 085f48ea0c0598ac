/*
 * Declares a screen whose single read-only grid fills the client panel and shows the rows of
 * dsMaster.
 */
#include "sales/prepayment/uSales.h"

#include "base/forms/ScreenRegistration.h"
#include "platform/ui/DBGrids.h"

CORVAN_SCREEN(TfSales, R"~(
set self Caption="Доставчици"
object pnlClient: TPanel Align=alClient
object grdMaster: TwwDBGrid in pnlClient Align=alClient DataSource=dsMaster ReadOnly=true PopupMenu=pupGrid
)~");

TfSales::~TfSales() = default;
