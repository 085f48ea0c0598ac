/*
 * Keeps the amounts of an edited row consistent while the user types. AttachDynamicEvents hooks
 * the change events of three fields; a change of either total before discount writes its
 * counterpart, and every one of the three handlers ends in RecalcFilds, which derives the two
 * discounted costs. The flag pblTotalCostChange stops the two totals from rewriting each other.
 * New rows get their parent id from the screen's filter, and saving first checks the unit of
 * measure and recalculates.
 */
#include "base/formbases/uBrLinesDescription.h"

#include "base/forms/BaseHelpers.h"
#include "base/forms/FormClasses.h"
#include "base/forms/Packages.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/Classes.h"

static const TScreenDeclaration Declaration(typeid(TfBrLinesDescription), R"~(
on self.OnShow FormShow
on cdsMaster.AfterInsert cdsMasterAfterInsert
)~",
                                            {SCREEN_HANDLER(TfBrLinesDescription, FormShow),
                                             SCREEN_HANDLER(TfBrLinesDescription, acSaveExecute),
                                             SCREEN_HANDLER(TfBrLinesDescription, cdsMasterAfterInsert)});

namespace {
using base_helpers::editing;
using base_helpers::errorText;
using base_helpers::messageText;
// A factor, not a percentage: 100 without VAT times 1.2 is 120, and 120 divided by 1.2 is 100
// again.
constexpr double kVatRate = 1.2;

double number(TDataSet *ds, const char *name)
{
    TField *f = ds ? ds->FindField(QString::fromLatin1(name)) : nullptr;
    return f ? f->AsFloat() : 0.0;
}
}

// Runs for any dataset handed in, but hooks just the fields of cdsMaster. A field absent from the
// dataset is skipped, and its handler is then not called.
void TfBrLinesDescription::AttachDynamicEvents(TDataSet *DS)
{
    TfBaseEditGrid::AttachDynamicEvents(DS);
    if (DS != cdsMaster) return;
    if (TField *f = DS->FindField(QStringLiteral("TotalValueWithoutDisc")))
        f->OnChange = TFieldNotifyEvent(this, &TfBrLinesDescription::TotalValueWithoutDiscFieldOnChange);
    if (TField *f = DS->FindField(QStringLiteral("TotalVATWithoutDisc")))
        f->OnChange = TFieldNotifyEvent(this, &TfBrLinesDescription::TotalVATWithoutDiscFieldOnChange);
    if (TField *f = DS->FindField(QStringLiteral("Discount")))
        f->OnChange = TFieldNotifyEvent(this, &TfBrLinesDescription::DiscountFieldOnChange);
}

// With a discount of 10 and totals of 120 and 100, the costs become 120 - 10 * 120 / 100 = 108 and
// 90. The two fields written here get no change handler from AttachDynamicEvents, so the
// calculation does not start itself again.
void TfBrLinesDescription::RecalcFilds()
{
    try {
        const double discount = number(cdsMaster, "Discount");
        const double withVat = number(cdsMaster, "TotalVATWithoutDisc");
        const double withoutVat = number(cdsMaster, "TotalValueWithoutDisc");
        if (TField *f = cdsMaster->FindField(QStringLiteral("TotalCostVAT")))
            f->SetAsFloat(withVat - discount * withVat / 100);
        if (TField *f = cdsMaster->FindField(QStringLiteral("TotalCost")))
            f->SetAsFloat(withoutVat - discount * withoutVat / 100);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBrLinesDescription.RecalcFilds");
    }
}

void TfBrLinesDescription::DiscountFieldOnChange(TField *)
{
    RecalcFilds();
}

// Typing 100 writes 120 into the total with VAT. That write fires the other handler, which finds
// the flag False, skips writing back, sets the flag to True and recalculates; control then returns
// here for a second, identical recalculation.
void TfBrLinesDescription::TotalValueWithoutDiscFieldOnChange(TField *)
{
    try {
        if (pblTotalCostChange) {
            // Must come before the write, because the other field's handler runs during it.
            pblTotalCostChange = false;
            if (TField *f = cdsMaster->FindField(QStringLiteral("TotalVATWithoutDisc")))
                f->SetAsFloat(number(cdsMaster, "TotalValueWithoutDisc") * kVatRate);
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBrLinesDescription.TotalValueWithoutDiscFieldOnChange");
    }
    // Outside the try block, so a failed write does not leave the flag False and block the next
    // change from reaching its counterpart.
    pblTotalCostChange = true;
    RecalcFilds();
}

// The mirror case: 120 typed here gives 100 without VAT. As the nested handler does not multiply
// back, the typed figure is not altered by rounding.
void TfBrLinesDescription::TotalVATWithoutDiscFieldOnChange(TField *)
{
    try {
        if (pblTotalCostChange) {
            pblTotalCostChange = false;
            if (TField *f = cdsMaster->FindField(QStringLiteral("TotalValueWithoutDisc")))
                f->SetAsFloat(number(cdsMaster, "TotalVATWithoutDisc") / kVatRate);
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBrLinesDescription.TotalVATWithoutDiscFieldOnChange");
    }
    pblTotalCostChange = true;
    RecalcFilds();
}

void TfBrLinesDescription::FormShow(TObject *Sender)
{
    // Raised before the inherited show, so changes made during that step already find it True.
    pblTotalCostChange = true;
    TfBaseEditGrid::FormShow(Sender);
}

void TfBrLinesDescription::cdsMasterAfterInsert(TDataSet *DataSet)
{
    // The line the screen was opened for, from its restricting filter.
    QString line;
    if (VarIsArray(pblRestrictFilter))
        for (int i = VarArrayLowBound(pblRestrictFilter); i <= VarArrayHighBound(pblRestrictFilter); ++i) {
            const Variant &row = pblRestrictFilter[i];
            // A usable row has at least three elements: field, operator, value. The field name
            // must match exactly, including letter case; the first match wins.
            if (VarIsArray(row) && VarArrayHighBound(row) - VarArrayLowBound(row) >= 2 &&
                VarToStr(row[VarArrayLowBound(row)]) == QLatin1String("D_ServiceOrderLinesDescription.master_id")) {
                line = VarToStr(row[VarArrayLowBound(row) + 2]);
                break;
            }
        }
    // Without a matching filter row the field is set to an empty string.
    if (TField *f = DataSet->FindField(QStringLiteral("Master_id"))) f->SetAsString(line);
}

void TfBrLinesDescription::acSaveExecute(TObject *Sender)
{
    TField *measure = cdsMaster ? cdsMaster->FindField(QStringLiteral("Measure_Id")) : nullptr;
    // Looks at the current row alone. A dataset without the field, or without rows, passes the
    // check.
    if (measure && !cdsMaster->IsEmpty() && measure->AsString().trimmed().isEmpty()) {
        MessageDlgEx(messageText("err_NoMeasure_Id", QStringLiteral("Не е въведена мерна единица.")), mtError,
                     MsgButtons({mbOK}), 0);
        return;
    }
    // Fields can be written only in an editing state, so a row that is merely being viewed is left
    // alone.
    if (cdsMaster && editing(cdsMaster->State())) RecalcFilds();
    TfBaseEditGrid::acSaveExecute(Sender);
}

static void Initialization()
{
    RegisterFormClass<TfBrLinesDescription>(
        QStringLiteral("the description rows of one service-order line, opened restricted to that line"));
}
static const TUnitSection unit("uBrLinesDescription", Initialization);
