// The side panel "Бързи връзки" of the work order card and the offer card: the inspector bar's four sections (the
// customer invoiced, the vehicle, the current part line, the current labour line), the figures shown in them and the
// screens their items open. Both cards call these from their own overrides, so that they share one layout, one
// dispatch and one way of reading the figures:
//   FormCreate            LayOut(ibFloat, offer)            (before the base's FormCreate binds the clicks)
//   ibFloatItemClick      ItemClick(card, panel, item)
//   GetPanelDetailsMaster FillMaster(card)
//   GetPanelDetailsDetail the document base's step (it stops the delay), then FillDetail(card, figures); the figures
//                         read are kept by the card for its stock rules
//   the line part emptied ClearPartSection(ibFloat)
// The bar's sections carry no tag of their own: a section's tag is that of its position (customer 0, vehicle 2,
// part line 1, labour line 3), and the clicks are dispatched on it and on the item's Tag; the figures go to items by
// position. A failure inside the figures is logged under the card's class and ends that refresh; a failure of a
// click reaches the user as the click's error.
#pragma once

#include "service/AtelixExport.h"

class TDataSet;
class TInspectorBar;
class TInspectorItem;
class TInspectorPanel;
class TfBaseEditDocumentPanel;

namespace SrvOrderQuickLinks {

// The sections by position.
enum TSection { CustomerSection = 0, VehicleSection = 1, PartSection = 2, LabourSection = 3 };

// What a card gives the panel.
struct TCard {
    TfBaseEditDocumentPanel *Screen = nullptr;   // the card: its bar and header, owner and caller of what opens
    TDataSet *Parts = nullptr;                   // the part lines
    TDataSet *Labour = nullptr;                  // the labour lines
    // Where the part and the labour lines are one dataset: the Type of a labour line (every other line is a part
    // line, and a labour line is no part line); -1 when they are datasets of their own.
    int LabourType = -1;
    bool Offer = false;          // the offer: its customer section has no advance payment
    const char *UnitName = "";   // the card's class, named in the error log
};

// The stock figures of the current part line's item, as GetItemParams answers them: 2 the store's stock, 9 ordered
// by customers, 11 on other unposted sale documents, 3 the interchangeable items, 12 used in service, 14 exported.
struct TItemFigures {
    double Store = 0, Ordered = 0, Invoiced = 0, ServiceUsed = 0, Exported = 0;
    int Reusable = 0;
};

// The four sections laid on an empty bar (a bar with sections is left as it is).
ATELIX_API void LayOut(TInspectorBar *Bar, bool Offer);
// A click on an item of the bar.
ATELIX_API void ItemClick(const TCard &Card, TInspectorPanel *Panel, TInspectorItem *Item);
// The customer's available credit and overdue amount, the vehicle's data and (the work order) the customer's advance
// payments.
ATELIX_API void FillMaster(const TCard &Card);
// The vehicle's data alone (the header's fields, nothing asked of the server).
ATELIX_API void FillVehicle(const TCard &Card);
// The part line section for the current part line; true when the item's figures were read (into Figures), false
// when the section was emptied without them.
ATELIX_API bool FillDetail(const TCard &Card, TItemFigures &Figures);
// The part line section's and the customer section's items set to 0.
ATELIX_API void ClearPartSection(TInspectorBar *Bar);
ATELIX_API void ClearCustomerSection(TInspectorBar *Bar);

}   // namespace SrvOrderQuickLinks
