/*
 * Lays out the card of one sample and fills the line under its pages with the readings' count,
 * total and last date. When cdsMaster moves to a record, cdsMasterAfterScroll blanks the label,
 * asks the server for fn_ProbeSampleSummary through DM and writes the answer back. Nothing is kept
 * between calls, so the label follows the last scroll.
 */
#include "probe/samples/uEdProbeSample.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/ScreenRegistration.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/StdCtrls.h"

CORVAN_SCREEN(TfEdProbeSample, R"~(
object pcMaster: TAdvOfficePager Align=alClient
object pnlSummary: TPanel Align=alBottom Height=28
object lbSummary: TLabel in pnlSummary Left=8 Top=6 Width=480
on cdsMaster.AfterScroll cdsMasterAfterScroll
dataset cdsMaster
tab pcMaster tsMain "Основни"
section "Проба"
field Code "Код" edit
field Name "Наименование" edit Width=320
field Blocked "Блокирана" check
)~",
              {SCREEN_HANDLER(TfEdProbeSample, cdsMasterAfterScroll)});

void TfEdProbeSample::FormShow(TObject *Sender)
{
    TfBaseEdit::FormShow(Sender);
    pblShowOption.Include(so_SingleRecordView);
}

void TfEdProbeSample::cdsMasterAfterScroll(TDataSet *DataSet)
{
    lbSummary->SetCaption(QString());
    TField *id = DataSet->FindField(QStringLiteral("Id"));
    // Leaves the label blank where there is no stored sample to ask about, or no data module to
    // ask.
    if (!id || id->IsNull() || DataSet->State() == dsInsert || !DM) return;
    const QString function =
        QStringLiteral("fn_ProbeSampleSummary(%1,%2)").arg(QuotedStr(LocalData.CompanyID), QuotedStr(id->AsString()));
    Variant values;
    // A negative result, or an answer with fewer than three values, shows the failure text instead
    // of numbers.
    if (DM->GetServerMethods()->RequestValue(0, function, QStringLiteral("ReadingCount,ValueTotal,LastReadingDate"),
                                             Variant::Null(), values, false) < 0 ||
        !VarIsArray(values) || values.HighBound() - values.LowBound() < 2) {
        lbSummary->SetCaption(QStringLiteral("Измерванията не могат да бъдат прочетени."));
        return;
    }
    const int lo = values.LowBound();
    // The date is cut by position: "20240411" gives "11.04.2024". Anything shorter than eight
    // characters, such as the Null of a sample without readings, shows "няма".
    const QString last = VarToStr(values[lo + 2]);
    lbSummary->SetCaption(
        QStringLiteral("Измервания: %1; сума: %2; последно: %3")
            .arg(VarToStr(values[lo]), QString::number(values[lo + 1].ToDouble(), 'f', 2),
                 last.size() >= 8 ? last.mid(6, 2) + QLatin1Char('.') + last.mid(4, 2) + QLatin1Char('.') + last.left(4)
                                  : QStringLiteral("няма")));
}
