/*
 * Lays out the job card and adds what the base document card lacks: a code for a new job, step
 * numbers for its stages and the job's value as their sum. An aggregate set up when the stage
 * dataset is attached holds the highest step, and each inserted stage reads it. On saving, the
 * code is drawn first, the stages are then walked once to take it and to be summed, and the base
 * save runs last. Two further commands open the current stage's card and its details.
 */
#include "job/jobs/uEdJob.h"

#include "job/stages/uJobStages.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/CommonUtilsDataSet.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/Menus.h"

// The <#Field(...)#> marks take values of the current job: in restrict they limit the rows of the
// opened form, in defaults they fill its new lines. The two actions wired with "on" need their
// methods in the SCREEN_HANDLER list at the end, under the same names.
CORVAN_SCREEN(TfEdJob, R"~(
set miAttachFile Visible=false
dataset cdsMaster
tab pcMaster tsMainData "Проект"
field Id "Код" edit
field Description "Описание" edit Width=360
field N_Contragent_Code "Клиент" selector
field N_Contragent_Name "Клиент име" edit Width=320
field Status "Статус" combo
field Priority "Приоритет" combo
field Blocked "Блокиран" check
field ResponsibleResource_Id "Отговорник" selector
field N_Resource_Description "Име" edit Width=260
field StartDate "Начална дата" date
field EndDate "Крайна дата" date
tab pcMaster tsDescription "Описание на проект"
field ExtendedDescription "Описание на проект" memo Width=520 Height=160
tab pcMaster tsOther "Други данни"
section "Настройка осчетоводяване"
field JobPostGroup_Id "Осчет. група проект" edit
field GenBusPostGroup_Id "Осчет. група бизнес" edit
field VATBusPostGroup_Id "ДДС група бизнес" edit
field JobGroup_Id "Група проекти" edit
field BusinessGroup_Id "Обект" edit
field CreationDate "Дата на създаване" date
field CompletionDate "Дата на приключване" date
tab pcMaster tsFinance "Финансови данни"
field JE_NotInv_sTotalValue "Нефактурирано без ДДС" edit
field JE_NotInv_sTotalVAT "Нефактурирано с ДДС" edit
field JE_NotInv_sTotalCost "Разходи по нефактурираното" edit
field JE_Tot_sTotalVAT "Общо записи с ДДС" edit
field TermsOfTotalVAT "Фактурирано с ДДС" edit
field GeneralDetailsValue "Стойност по етапи" edit
field Currency_Id "Валута" edit
object pmProject: TPopupMenu
object btnProject: TAdvGlowButton in pMainHolder Caption="Проект" Align=alRight Width=90 PopupMenu=pmProject
object miJobSeparator: TMenuItem in pmDocument Caption="-"
command acJobRecords "Записи" handler=miJobRecordsClick form=2590 in=pmProject options=so_Normal needs=record \
    restrict="G_LJobEntry.Job_Id,=,<#Field(Id)#>,"
command acJobArticleShip "Изписване на стоки" handler=acJobArticleShipExecute form=3200 in=pmDocument \
    options=so_Normal needs=record restrict="G_LJobJournalLine.Job_Id,=,<#Field(Id)#>," \
    defaults="Job_Id=<#Field(Id)#>;Chargeable=0;Type=1;Resource_Id=<#Field(ResponsibleResource_Id)#>;" \
    "GenBusPostGroup_Id=<#Field(GenBusPostGroup_Id)#>;VATBusPostGroup_Id=<#Field(VATBusPostGroup_Id)#>;EntryType=0;" \
    "Contragent_Id=<#Field(Contragent_Id)#>;JobPostGroup_Id=<#Field(JobPostGroup_Id)#>"
object acShowDetailCart: TAction in AcListBase Caption="Карта на ред от проект"
object miShowDetailCart: TMenuItem in pmLine Action=acShowDetailCart
on acShowDetailCart.OnExecute acShowDetailCartExecute
object acShowSubDetail: TAction in AcListBase Caption="Детайли на ред от проект" ShortCut=Ctrl+D
object miShowSubDetail: TMenuItem in pmLine Action=acShowSubDetail
on acShowSubDetail.OnExecute acShowSubDetailExecute
command acShowComment "Коментар" handler=acShowCommentExecute form=1190 in=pmProject options=so_Normal needs=record \
    restrict="N_CommentLine.TableRow_Id,=,<#Field(Id)#>," defaults="TableRow_Id=<#Field(Id)#>"
)~",
              {SCREEN_HANDLER(TfEdJob, acShowSubDetailExecute), SCREEN_HANDLER(TfEdJob, acShowDetailCartExecute)});

TfEdJob::~TfEdJob() = default;

// Opens form 2831 on the current stage only, selected by its Id together with the company. The
// card passes itself to the request.
void TfEdJob::acShowDetailCartExecute(TObject *)
{
    try {
        // Without a current stage there is no Id to select by, so the command does nothing.
        if (!cdsDetail->Active() || cdsDetail->IsEmpty()) return;
        RequestForm(2831, TShowOption{so_Normal}, Variant::Null(),
                    FilterRows()
                        .Where(QStringLiteral("N_JobStages.Id"), QStringLiteral("="),
                               cdsDetail->FieldByName(QStringLiteral("Id"))->Value())
                        .And(QStringLiteral("N_JobStages.Comp_Id"), QStringLiteral("="), Variant(LocalData.CompanyID)),
                    Variant::Null(), nullptr, {}, this, this);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdJob.acShowDetailCartExecute");
    }
}

// The work, including the refusal while stages are unsaved, is done in OpenJobStageDetails, which
// gets this card and its stage dataset.
void TfEdJob::acShowSubDetailExecute(TObject *)
{
    try {
        OpenJobStageDetails(this, cdsDetail);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdJob.acShowSubDetailExecute");
    }
}

// Prepares the job and its stages for the base save. The order matters: the code must exist before
// the stages are walked, as they take it during the same pass that sums them.
void TfEdJob::acSaveExecute(TObject *Sender)
{
    try {
        TField *id = cdsMaster->FieldByName(QStringLiteral("Id"));
        // Holds a code only if one is drawn in this save; while it is empty, the stages' Master_Id
        // is left as it is.
        QString drawn;
        // A code of spaces counts as missing. A code the user typed is kept and no number is taken
        // from the series.
        if (id->AsString().trimmed().isEmpty() && DM && DM->GetServerMethods()) {
            QString no;
            // The job's own series, else the one the job setup names.
            QString series = cdsMaster->FieldByName(QStringLiteral("Series_Id"))->AsString().trimmed();
            if (series.isEmpty()) {
                Variant v;
                // Only a result of 1 is taken as a found value; otherwise the series stays empty
                // and no number is requested.
                if (DM->GetServerMethods()->RequestValue(
                        0, QStringLiteral("C_JobSetup"), QStringLiteral("JobSeries_Id"),
                        FilterRows().Where(QStringLiteral("C_JobSetup.Id"), QStringLiteral("="),
                                           Variant(LocalData.CompanyID)),
                        v, false) == 1)
                    series = VarToStr(v).trimmed();
                if (!series.isEmpty()) {
                    // Fields can be written only in edit or insert state, so a card that is just
                    // browsing is put into edit first. The series from the setup is kept in the
                    // job itself.
                    if (cdsMaster->State() == dsBrowse) cdsMaster->Edit();
                    cdsMaster->FieldByName(QStringLiteral("Series_Id"))->SetAsString(series);
                }
            }
            // The number is used only if the server reports 0 and returns a text that is not
            // empty; otherwise the code stays blank.
            if (!series.isEmpty() && DM->GetServerMethods()->GetNextSerieNo(series, LocalData.BGId, no) == 0 &&
                !no.isEmpty()) {
                if (cdsMaster->State() == dsBrowse) cdsMaster->Edit();
                id->SetAsString(no);
                drawn = no;
            }
        }
        if (cdsDetail->Active() && !cdsDetail->IsEmpty()) {
            double total = 0;
            // The walk moves the current record of the grid, so the user's place is remembered
            // here and restored after the loop.
            const TBookmark at = cdsDetail->GetBookmark();
            for (cdsDetail->First(); !cdsDetail->Eof(); cdsDetail->Next()) {
                TField *master = cdsDetail->FieldByName(QStringLiteral("Master_Id"));
                // Only stages without a master take the new code. Each is posted before Next, so
                // the change is complete when the walk moves on.
                if (!drawn.isEmpty() && master->AsString().trimmed().isEmpty()) {
                    cdsDetail->Edit();
                    master->SetAsString(drawn);
                    cdsDetail->Post();
                }
                // Stages of 1000, 250.5 and 99.5 bring the total to 1350, which becomes
                // GeneralDetailsValue.
                total += cdsDetail->FieldByName(QStringLiteral("GeneralValue"))->AsFloat();
            }
            cdsDetail->GotoBookmark(at);
            if (cdsMaster->State() == dsBrowse) cdsMaster->Edit();
            cdsMaster->FieldByName(QStringLiteral("GeneralDetailsValue"))->SetAsFloat(total);
        }
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdJob.acSaveExecute");
    }
    // Comes last, so that the drawn code, the stages' Master_Id and the total are part of what is
    // saved.
    TfBaseEditDocument::acSaveExecute(Sender);
}

// Called with the dataset being attached; only the stage dataset gets the aggregate. The Find test
// keeps a repeated call from adding Agg_StepNo twice.
void TfEdJob::AttachDynamicEvents(TDataSet *DS)
{
    TfBaseEditDocument::AttachDynamicEvents(DS);
    // The highest step of the stages, from which a new stage is numbered.
    if (DS == cdsDetail && DS->FindField(QStringLiteral("StepNo")) &&
        !cdsDetail->Aggregates().Find(QStringLiteral("Agg_StepNo"))) {
        CreateDynamicAggregate(cdsDetail, QStringLiteral("Agg_StepNo"), QStringLiteral("MAX(StepNo)"));
        // The aggregate is read on every insert, so aggregates have to be switched on for the
        // dataset.
        cdsDetail->SetAggregatesActive(true);
    }
}

// Numbers the new stage from the aggregate made in AttachDynamicEvents. Without that aggregate
// StepNo is not touched.
void TfEdJob::cdsDetailAfterInsert(TDataSet *DataSet)
{
    TfBaseEditDocument::cdsDetailAfterInsert(DataSet);
    try {
        if (TAggregate *highest = cdsDetail->Aggregates().Find(QStringLiteral("Agg_StepNo"))) {
            const Variant v = highest->Value();
            // With no stages the maximum is null or empty and the first stage gets 100. A highest
            // step of 300 gives 400, and one of 250 gives 350: the step is always 100 more, not
            // rounded to a hundred.
            DataSet->FieldByName(QStringLiteral("StepNo"))
                ->SetAsInteger(v.IsNull() || v.IsEmpty() ? 100 : int(VarToStr(v).toDouble()) + 100);
        }
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdJob.cdsDetailAfterInsert");
    }
}
