/*
 * Registers the list screen with its caption and refuses edits or deletes based on the master
 * row's status before the base class applies its own checks.
 */
#include "sales/orders/uBrSaleOrderBufer.h"

#include "base/forms/ScreenRegistration.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"

CORVAN_SCREEN(TfBrSaleOrderBufer, R"~(
set self Caption="Буфери за изпълнение на поръчки"
)~");

TfBrSaleOrderBufer::~TfBrSaleOrderBufer() = default;

bool TfBrSaleOrderBufer::CheckDataModification(bool CheckEdit, bool CheckDelete, bool CheckInsert)
{
    // An insert-only request skips this test, so with CheckStatus 1 an edit returns false while a
    // pure insert still reaches the base.
    if ((CheckEdit || CheckDelete) && cdsMaster && cdsMaster->Active() && !cdsMaster->IsEmpty())
        if (TField *status = cdsMaster->FindField(QStringLiteral("CheckStatus"));
            status && !status->IsNull() && status->AsInteger() != 0)
            return false;
    // A closed or empty data set, a missing field and a null status all end up here, treated like
    // status 0.
    return TfBaseBrowseCardDocument::CheckDataModification(CheckEdit, CheckDelete, CheckInsert);
}
