/*
 * Registers five sub-record screens of purchase lines, each with just a caption and a window size.
 * Behaviour comes from the base classes, whose constructors they inherit, and no filter is built
 * here.
 */
#include "purchase/orders/uPurchLineDetails.h"

#include "base/forms/ScreenRegistration.h"

CORVAN_DIALOG(TfEdPurchLineDetail, "the details of a purchase order line, opened by \"Детайли на ред\" of the order",
              R"~(
set self Caption="Детайли на ред от поръчка" Width=760 Height=420
)~");

CORVAN_DIALOG(TfEdPostPurchLineDetail, "the details of a posted purchase order line, opened by its posted document",
              R"~(
set self Caption="Детайли на ред от осчетоводена поръчка" Width=760 Height=420
)~");

CORVAN_DIALOG(
    TfEdPurchBufDetailList,
    "the details of all lines of a purchase order buffer, opened by \"Списък детайли на редове\" of the buffer",
    R"~(
set self Caption="Списък детайли на редове" Width=760 Height=420
)~");

CORVAN_DIALOG(TfEdPurchBufLineDetail,
              "the details of a purchase order buffer line, opened by \"Детайли на ред\" of the buffer",
              R"~(
set self Caption="Детайли на ред от буфер" Width=760 Height=420
)~");

// Built on the browse base, where the other four use the edit grid, and opened wider: 900 against
// 760.
CORVAN_DIALOG(TfBrPurchOrderDetail,
              "the purchase order lines of a sale order's line, opened by \"Поръчки за доставка\" of the sale order",
              R"~(
set self Caption="Поръчки за доставка на ред" Width=900 Height=420
)~");

// The destructors are defined here, not in the header, so under the Itanium C++ ABI each class's
// virtual table is emitted in this unit instead of in every file that includes the header.
TfEdPurchLineDetail::~TfEdPurchLineDetail() = default;
TfBrPurchOrderDetail::~TfBrPurchOrderDetail() = default;
TfEdPostPurchLineDetail::~TfEdPostPurchLineDetail() = default;
TfEdPurchBufDetailList::~TfEdPurchBufDetailList() = default;
TfEdPurchBufLineDetail::~TfEdPurchBufLineDetail() = default;
