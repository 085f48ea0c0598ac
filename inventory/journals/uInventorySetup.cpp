/*
 * Registers the setup card and lays out its fields on two tabs, one for general settings and one
 * for numbering, all declared under the one dataset cdsMaster. The class adds no code of its own,
 * so the text below is what sets this card apart from its base.
 */
#include "inventory/journals/uInventorySetup.h"

#include "base/forms/ScreenRegistration.h"

// ReadOnly is set editor by editor, so a field added here needs its own.
CORVAN_SCREEN(TfInventorySetup, R"~(
set self Caption="Настройки на склада"
dataset cdsMaster
tab pcMaster tsMainData "Основни"
section "Общи настройки"
field DefaultTransitBG "Подразбран транзитен обект " edit ReadOnly=true
tab pcMaster tsSeries "Номериране"
section "Числени серии"
field Item_SeriesNo_Id "Серия за артикул" edit ReadOnly=true
field NonstockItemSeries_Id "Серия за нескладов арт." edit ReadOnly=true
field TransferOrderSeries_Id "Серия за п-ка за трансфер " edit ReadOnly=true
field PostTransferShptSeries_Id "Серия за осч. експ. бел. т-р" edit ReadOnly=true
field PostTransferRcptSeries_Id "Серия за осч. разписки за т-р" edit ReadOnly=true
field GenBusPostGroup_Id "Обща бизнес сч. гр." edit ReadOnly=true
field CondemnProtocolSeries_Id "Серия за протокол брак" edit ReadOnly=true
field CondemnProtocolPostSeries_Id "Серия за осч. протокол брак" edit ReadOnly=true
field RevisionSeriesID "Серия за ревизия" edit ReadOnly=true
field CombinedCheckSeries_id "Серия за комбинирани проверки" edit ReadOnly=true
)~");
