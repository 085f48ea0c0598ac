/*
 * Adds the dealer edition's menu commands to the contragent list; they work on the current row of
 * cdsMaster and do nothing when it is closed or empty. Two of them run a general command and then
 * request the edition's own list, restricted to that contragent and the current company. The other
 * two request a card on a new record, prefilled from the row, and then bring the called form to
 * the front. RequestForm gets this list as its last two arguments, and bringCalled later finds the
 * form through its caller.
 */
#include "dealer/crm/uBrContragentListVostrel.h"

#include "base/connection/LocalData.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/Forms.h"

CORVAN_SCREEN(TfBrContragentListVostrel, R"~(
)~",
              {SCREEN_HANDLER(TfBrContragentListVostrel, miActivitiesClick),
               SCREEN_HANDLER(TfBrContragentListVostrel, miContactClick),
               SCREEN_HANDLER(TfBrContragentListVostrel, miGenerateActivityClick),
               SCREEN_HANDLER(TfBrContragentListVostrel, miGenerateContactClick)});

TfBrContragentListVostrel::~TfBrContragentListVostrel() = default;

namespace {
// Exception gives its message as a QString directly; the what() of other exceptions is decoded as
// UTF-8.
QString errorText(const std::exception &e)
{
    if (const auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

void add(TDefaultValues &defaults, const char *name, const Variant &value)
{
    TDefaultValue d;
    d.FieldName = QString::fromLatin1(name);
    d.Value = value;
    defaults.append(d);
}
}   // namespace

// Stops at the first form in Screen()'s order that names this list as its caller, so at most one
// is raised; with no match nothing changes.
void TfBrContragentListVostrel::bringCalled()
{
    for (int i = 0; i < Screen()->FormCount(); ++i)
        if (auto *b = dynamic_cast<IBaseIntf *>(Screen()->Forms(i)); b && b->GetFormCaller() == this) {
            Screen()->Forms(i)->BringToFront();
            return;
        }
}

void TfBrContragentListVostrel::miActivitiesClick(TObject *)
{
    if (!cdsMaster->Active() || cdsMaster->IsEmpty()) return;
    // Runs before the edition's list is requested, so that list is the one left in front.
    RunCommand(QStringLiteral("acActivities"));
    // The Id alone is not enough, since RelatedToType_Id also holds keys of other kinds of record.
    // For contragent 7 in company 2 the conditions are type 1, Id 7 and company 2.
    const Variant restrict =
        FilterRows()
            .Where(QStringLiteral("D_CRMActivities.RelatedToType"), QStringLiteral("="), Variant(1))
            .And(QStringLiteral("D_CRMActivities.RelatedToType_Id"), QStringLiteral("="),
                 cdsMaster->FieldByName(QStringLiteral("Id"))->Value())
            .And(QStringLiteral("D_CRMActivities.Comp_Id"), QStringLiteral("="), Variant(LocalData.CompanyID));
    RequestForm(860180, {so_Normal}, Variant::Null(), restrict, Variant::Null(), nullptr, TDefaultValues(), this, this);
}

void TfBrContragentListVostrel::miContactClick(TObject *)
{
    if (!cdsMaster->Active() || cdsMaster->IsEmpty()) return;
    RunCommand(QStringLiteral("acContact"));
    // Contacts hold the contragent's Id in a column of their own, so no type condition is needed
    // here.
    const Variant restrict =
        FilterRows()
            .Where(QStringLiteral("dv_CRMContacts.Contragent_Id"), QStringLiteral("="),
                   cdsMaster->FieldByName(QStringLiteral("Id"))->Value())
            .And(QStringLiteral("dv_CRMContacts.Comp_Id"), QStringLiteral("="), Variant(LocalData.CompanyID));
    RequestForm(860330, {so_Normal}, Variant::Null(), restrict, Variant::Null(), nullptr, TDefaultValues(), this, this);
}

void TfBrContragentListVostrel::miGenerateActivityClick(TObject *)
{
    try {
        if (!cdsMaster->Active() || cdsMaster->IsEmpty()) return;
        TDefaultValues defaults;
        // The same type and Id pair that miActivitiesClick filters by, so a saved activity meets
        // those two conditions.
        add(defaults, "RelatedToType", Variant(1));
        add(defaults, "RelatedToType_Id", cdsMaster->FieldByName(QStringLiteral("Id"))->Value());
        add(defaults, "RelatedToType_Name", cdsMaster->FieldByName(QStringLiteral("Name"))->Value());
        // The condition 1 = 1 is true for every row; the contragent reaches the card through the
        // defaults, not through a filter.
        RequestForm(860181, {so_NewRecord}, FilterRows().Where(QStringLiteral("1"), QStringLiteral("="), Variant(1)),
                    Variant::Null(), Variant::Null(), nullptr, defaults, this, this);
        // Must follow RequestForm, because the search covers just the forms Screen() already
        // holds.
        bringCalled();
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfBrContragentListVostrel.miGenerateActivityClick"));
    }
}

void TfBrContragentListVostrel::miGenerateContactClick(TObject *)
{
    try {
        if (!cdsMaster->Active() || cdsMaster->IsEmpty()) return;
        TDefaultValues defaults;
        // The names differ between the two datasets: BULSTAT 175400123 of the list arrives in the
        // card as _Contragent_BulstatEGN.
        add(defaults, "Contragent_Code", cdsMaster->FieldByName(QStringLiteral("Code"))->Value());
        add(defaults, "Contragent_Name", cdsMaster->FieldByName(QStringLiteral("Name"))->Value());
        add(defaults, "Contragent_Id", cdsMaster->FieldByName(QStringLiteral("Id"))->Value());
        add(defaults, "_Contragent_BulstatEGN", cdsMaster->FieldByName(QStringLiteral("BULSTAT"))->Value());
        add(defaults, "_VATRegistrationNo", cdsMaster->FieldByName(QStringLiteral("VATRegistrationNo"))->Value());
        RequestForm(860331, {so_NewRecord}, FilterRows().Where(QStringLiteral("1"), QStringLiteral("="), Variant(1)),
                    Variant::Null(), Variant::Null(), nullptr, defaults, this, this);
        bringCalled();
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfBrContragentListVostrel.miGenerateContactClick"));
    }
}
