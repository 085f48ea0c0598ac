/*
 * Shows the contact details of the record an activity is about. ShowCRMRelatedRecord packs the
 * record's id and kind as named parameters and requests form 2922; DoShowForm unpacks such
 * parameters and turns them into a restriction on the card's query. The names Related_Id and
 * Related_Type are the contract between the two and must change together.
 */
#include "crm/activities/uEdActivitiesDetail.h"

#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanCommonUtilsFilters.h"

CORVAN_DIALOG(TfEdActivitiesDetail,
              "the information on an activity's record the activity card and list open by FormID 2922", R"~(
set self Caption="Информация"
set btnCancel Visible=false
dataset cdsMaster
tab pcMaster tsMainData "Общи"
section "Обща информация"
field Code "Код" edit
field Name "Име" edit Width=360
field Contragent_Name "Контрагент" edit Width=360
field Address "Адрес" edit Width=360
field City_Name "Град" edit Width=240
field PhoneNo "Телефон" edit Width=240
field MobileNo "Мобилен телефон" edit Width=240
field Fax "Факс" edit Width=240
field EMail "Електронна поща" edit Width=280
field WebSite "Уеб сайт" edit Width=280
)~");

TfEdActivitiesDetail::~TfEdActivitiesDetail() = default;

// Builds the condition from Params and joins it to the caller's RestrictFilter. For Related_Id K17
// and Related_Type 2 the card is restricted to x.RelatedType = 2 and x.RelatedId = K17.
TModalResult TfEdActivitiesDetail::DoShowForm(int Form_Id, const TShowOption &ShowOption, const Variant &Filter,
                                              const Variant &RestrictFilter, TSelectionList &SelectedRecords,
                                              const TDefaultValues &DefValues, const Variant &Params)
{
    QString id;
    // Stays -1 when no usable kind is given.
    int type = -1;
    if (VarIsArray(Params))
        for (int i = VarArrayLowBound(Params); i <= VarArrayHighBound(Params); ++i) {
            const Variant row = Params[i];
            // A row needs at least a name and a value; shorter or plain entries are skipped.
            if (!VarIsArray(row) || VarArrayHighBound(row) - VarArrayLowBound(row) < 1) continue;
            const QString name = VarToStr(row[VarArrayLowBound(row)]);
            const Variant value = row[VarArrayLowBound(row) + 1];
            if (name.compare(QLatin1String("Related_Id"), Qt::CaseInsensitive) == 0) id = VarToStr(value);
            if (name.compare(QLatin1String("Related_Type"), Qt::CaseInsensitive) == 0) {
                bool ok = false;
                const int t = VarToStr(value).trimmed().toInt(&ok);
                // Text that is not a whole number leaves the kind as it was.
                if (ok) type = t;
            }
        }
    const Variant record = FilterRows()
                               .Where(QStringLiteral("x.RelatedType"), QStringLiteral("="), Variant(type))
                               .And(QStringLiteral("x.RelatedId"), QStringLiteral("="), Variant(id));
    // Null is passed on for Params, because their content is now in the filter.
    return TfBaseEditMaster::DoShowForm(Form_Id, ShowOption, Filter, GetAllFilter(RestrictFilter, record),
                                        SelectedRecords, DefValues, Variant::Null());
}

void ShowCRMRelatedRecord(TfBase *Screen, const QString &RelatedId, const QString &RelatedType)
{
    if (RelatedId.trimmed().isEmpty()) return;
    const Variant params = VarArrayOf({VarArrayOf({Variant(QStringLiteral("Related_Id")), Variant(RelatedId)}),
                                       VarArrayOf({Variant(QStringLiteral("Related_Type")), Variant(RelatedType)})});
    // Screen is passed twice, as the owner and as the caller of the form.
    RequestForm(2922, {}, Variant::Null(), Variant::Null(), params, nullptr, {}, Screen, Screen);
}
