/*
 * Fills in defaults while a row of the grid is edited, by asking the server for them at that
 * moment. Two events start this: a row inserted into cdsMaster, and a change of its
 * ItemCategory_Id. Both handlers go through firstRow(), which turns a failed request and an empty
 * answer into the same empty list, so in either case the row keeps its values. Nothing is cached,
 * so each insert and each category change makes its own request.
 */
#include "service/modifications/uEdModificationService.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"

// The handler's name in the text must match the one registered in the list below it.
CORVAN_SCREEN(TfEdModificationService, R"~(
set self Caption="Модификационни услуги"
on cdsMaster.AfterInsert cdsMasterAfterInsert
)~",
              {SCREEN_HANDLER(TfEdModificationService, cdsMasterAfterInsert)});

namespace {

// The first row the company's table gives under the filter, the fields asked; empty when none or on a failure.
QList<Variant> firstRow(const QString &Table, const QString &Fields, const Variant &Filter)
{
    if (!DM || !DM->GetServerMethods()) return {};
    Variant rows;
    // A result of zero or less, or an answer that is not an array, counts as no row.
    if (DM->GetServerMethods()->RequestValue(0, Table, Fields, Filter, rows, true) <= 0 || !VarIsArray(rows)) return {};
    // A row may come as an array of fields or as a bare value; both become a list, so callers can
    // index the fields in the order they asked for them.
    const Variant row = rows[VarArrayLowBound(rows)];
    QList<Variant> out;
    if (VarIsArray(row))
        for (int k = VarArrayLowBound(row); k <= VarArrayHighBound(row); ++k) out << row[k];
    else
        out << row;
    return out;
}

}   // namespace

TfEdModificationService::~TfEdModificationService() = default;

void TfEdModificationService::AttachDynamicEvents(TDataSet *DS)
{
    TfBaseEditGrid::AttachDynamicEvents(DS);
    try {
        // The hook is called with a dataset, and only the master's category field gets the
        // handler.
        if (DS != cdsMaster.get()) return;
        if (TField *f = DS->FindField(QStringLiteral("ItemCategory_Id")))
            f->OnChange = TFieldNotifyEvent(this, &TfEdModificationService::FieldItemCategoryOnChange);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdModificationService.AttachDynamicEvents"));
    }
}

void TfEdModificationService::cdsMasterAfterInsert(TDataSet *DataSet)
{
    TField *target = DataSet ? DataSet->FindField(QStringLiteral("ItemTemplate_Id")) : nullptr;
    if (!target) return;
    const QList<Variant> row =
        firstRow(QStringLiteral("C_VehicleSetup"), QStringLiteral("ModificationTemplate_Id"),
                 FilterRows().Where(QStringLiteral("C_VehicleSetup.Id"), QStringLiteral("="), LocalData.CompanyID));
    const QString modification = row.isEmpty() ? QString() : VarToStr(row.first()).trimmed();
    // Without a template the field is left untouched rather than set to an empty text.
    if (!modification.isEmpty()) target->SetAsString(modification);
}

void TfEdModificationService::FieldItemCategoryOnChange(TField *Sender)
{
    if (!Sender) return;
    // The session's company's category: another company's of the same code has its own groups.
    const QList<Variant> row =
        firstRow(QStringLiteral("N_ItemCategory"),
                 QStringLiteral("Def_Gen_Prod_PostingGroup,Def_Inventory_PostingGroup,Def_VATProd_PostingGroup"),
                 FilterRows()
                     .Where(QStringLiteral("N_ItemCategory.Id"), QStringLiteral("="), Sender->AsString())
                     .And(QStringLiteral("N_ItemCategory.Comp_Id"), QStringLiteral("="), LocalData.CompanyID));
    // An empty list means the category was not found; stopping here also keeps row[i] below within
    // range.
    if (row.size() < 3) return;
    TDataSet *ds = Sender->DataSet();
    const char *targets[] = {"GenProdPostGroup_Id", "InventoryPostGroup_Id", "VATProdPostGroup_Id"};
    // Values pair with targets by position, so both lists must keep the same order. An empty
    // default is written too, clearing what an earlier category left.
    for (int i = 0; i < 3; ++i)
        if (TField *f = ds->FindField(QLatin1String(targets[i]))) f->SetValue(row[i]);
}
