// The labour lines' page of the service order cards (the workshop's order and the dealer edition's work order and
// offer, which derive from or sit beside it): the order's Type 3 lines in a dataset of their own (the card's third
// query) beside the part lines (cdsDetail), shown in their own grid on the page "Услуги". The cards call these from
// their own handlers, so that their pages share one set of rules:
//   AttachDynamicEvents   Bind(page, code rule)       (the labour fields' rules, the code's the card's own)
//   the labour lines open Opened(page)                (after the master-detail base's step: layout, footer)
//   a new labour line     Inserted(page)              (its order, kind 3, the header's defaults, the next number)
//   a new part line       PartInserted(page, parts)   (the next number of the order's lines)
//   a line posted         Posted(page)                (the header's totals of both datasets)
//   DoRecalcDocument      Recalc(page, spread, rule)  (price basis, the groups' spread, each line, the totals)
// The order's lines are numbered through, the parts first and then the labour, as the server's recalculation
// numbers them after a save.
#pragma once

#include "service/AtelixExport.h"

#include <QtCore/QString>

#include <functional>

class TDataSet;
class TVATTotals;
class TwwDBGrid;
class TfEdServiceOrder;

namespace SrvOrderLabourLines {

struct TPage {
    TfEdServiceOrder *Screen = nullptr;   // the card: its header (cdsMaster), part lines (cdsDetail) and flags
    TDataSet *Labour = nullptr;           // the labour lines
    TwwDBGrid *Grid = nullptr;            // their grid
    TVATTotals *VatGroups = nullptr;      // the card's VAT totals
    const char *UnitName = "";            // the card's class, named in the error log
};

// The labour fields' rules (quantity, unit, price, discounts, VAT groups, value) on the labour lines; the code's
// change runs CodeRule with the labour dataset. None runs while the card writes fields itself or copies.
ATELIX_API void Bind(const TPage &Page, const std::function<void(TDataSet *)> &CodeRule);
// The service's own line (description, unit, price, norm hours as the quantity, its groups and VAT); false when the
// company has no such service.
ATELIX_API bool FillService(const TPage &Page, const QString &Code);
ATELIX_API void Opened(const TPage &Page);
ATELIX_API void Inserted(const TPage &Page);
ATELIX_API void PartInserted(const TPage &Page, TDataSet *Parts);
// The aggregate of the highest line number a dataset's new lines follow.
ATELIX_API void AddLastLineAggregate(TDataSet *Lines);
ATELIX_API void Posted(const TPage &Page);
// The whole recalculation: every line in the header's price basis, the line groups' totals spread over both
// datasets (Spread), each line recalculated (PartRule the part lines' discount rule), the labour numbered after the
// parts, and the header's totals from both. A failure is said (err_RecalcDocument) and gives false.
ATELIX_API bool Recalc(const TPage &Page, bool Spread, const std::function<void()> &PartRule);
// The labour grid when its page is shown, else the part lines' grid.
ATELIX_API TwwDBGrid *ActiveGrid(const TPage &Page);

}   // namespace SrvOrderLabourLines
