/*
 * Registers the grid of numbering series and a button whose menu opens the links of the current
 * series.
 */
#include "nomenclatures/companies/uEdSeriesNo.h"

#include "base/forms/ScreenRegistration.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/Menus.h"

// Each command filters and prefills by the series' Id, but under its own column: Series_Id for
// form 660, SrcSerie_Id for form 650.
CORVAN_SCREEN(TfEdSeriesNo, R"~(
set self Caption="Числови серии" Width=720 Height=400
object pmSeries: TPopupMenu
object btnSeries: TAdvGlowButton in pMainHolder Caption="Числ. серия" Align=alLeft Width=110 PopupMenu=pmSeries
on btnSeries.OnClick btnSeriesClick
dataset cdsMaster
command acSeriesBGroups "Връзки обекти" form=660 in=pmSeries options=so_Normal needs=record \
    filter="Series_Id,=,<#Field(Id)#>," defaults="Series_Id=<#Field(Id)#>"
command acSeriesLinks "Връзки" form=650 in=pmSeries options=so_Normal needs=record \
    filter="SrcSerie_Id,=,<#Field(Id)#>," defaults="SrcSerie_Id=<#Field(Id)#>"
)~",
              {SCREEN_HANDLER(TfEdSeriesNo, btnSeriesClick)});

TfEdSeriesNo::~TfEdSeriesNo() = default;

void TfEdSeriesNo::btnSeriesClick(TObject *Sender)
{
    auto *button = dynamic_cast<TControl *>(Sender);
    // The point (0, Height) is the button's lower left corner, so the menu drops below it; without
    // a control it opens at (0, 0).
    const TPoint at = button ? button->ClientToScreen(TPoint{0, button->Height()}) : TPoint{0, 0};
    pmSeries->Popup(at.X, at.Y);
}
