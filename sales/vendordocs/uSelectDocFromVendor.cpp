/*
 * Shows a vendor's invoices for a date range, fetched live from the vendor's service. Showing the
 * form sets the two date pickers and runs the same handler as the filter button, so each list
 * comes from LoadInvoices. That method drops the previous rows, asks the service with the address
 * and credentials from the default values, posts each answer record into cdsMaster and only then
 * fetches the banners. A transport failure or a refusal ends the run before the rows, while a
 * failed banner costs only its own panel.
 */
#include "sales/vendordocs/uSelectDocFromVendor.h"

#include "base/exchange/CorvanAPI.h"
#include "base/forms/ScreenRegistration.h"
#include "base/services/HttpService.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

#include <QtCore/QDateTime>

// FilterDateChange is registered as a handler but has no "on" line here, because FormCreate binds
// it to both pickers in code.
CORVAN_DIALOG(TfSelectDocFromVendor, "the documents a vendor lists for download: the purchase order buffer opens it",
              R"~(
set self Caption="Документи от доставчик" Width=900 Height=560
object pTopBanner: TPanel Align=alTop Height=90
object imgTopBanner: TImage in pTopBanner Align=alClient
object pBottomBanner: TPanel Align=alBottom Height=70
object imgBottomBanner: TImage in pBottomBanner Align=alClient
object pLeftBanner: TPanel Align=alLeft Width=140
object imgLeftBanner: TImage in pLeftBanner Align=alClient
object pDateFilter: TPanel Align=alTop Height=36
object lbFromDate: TLabel in pDateFilter Left=8 Top=10 Width=60 Height=16 Caption="От дата"
object dtpFromDate: TDateTimePicker in pDateFilter Left=72 Top=6 Width=120 Height=24
object lbToDate: TLabel in pDateFilter Left=204 Top=10 Width=60 Height=16 Caption="До дата"
object dtpToDate: TDateTimePicker in pDateFilter Left=268 Top=6 Width=120 Height=24
object btnFilterDate: TButton in pDateFilter Left=400 Top=5 Width=100 Height=26 Caption="Филтрирай"
on btnFilterDate.OnClick btnFilterDateClick
)~",
              {SCREEN_HANDLER(TfSelectDocFromVendor, btnFilterDateClick),
               SCREEN_HANDLER(TfSelectDocFromVendor, FilterDateChange)});

namespace {

constexpr qint64 kBannerMaxBytes = qint64(2) * 1024 * 1024;

// Prefers the Message of the program's own Exception and falls back to what(), read as UTF-8, for
// other standard exceptions.
QString errorText(const std::exception &e)
{
    if (auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

// The date part of a date-time text of the service ("2024-07-05T00:00:00"), invalid when it is none.
QDate dateOf(const QString &Text)
{
    const QString t = Text.trimmed();
    QDateTime dt = QDateTime::fromString(t, Qt::ISODate);
    // A text whose time part does not parse can still give a date: "2024-07-05T99:00:00" is no
    // valid date-time, but its first ten characters yield 5 July 2024.
    if (dt.isValid()) return dt.date();
    return QDate::fromString(t.left(10), Qt::ISODate);
}

}   // namespace

TfSelectDocFromVendor::~TfSelectDocFromVendor() = default;

// An index outside the default values gives an empty text instead of failing, so a screen opened
// without defaults has an empty address and LoadInvoices stops there.
QString TfSelectDocFromVendor::DefaultText(int Index) const
{
    return Index >= 0 && Index < pblDefaultValues.size() ? VarToStr(pblDefaultValues[Index].Value).trimmed()
                                                         : QString();
}

void TfSelectDocFromVendor::FormCreate(TObject *Sender)
{
    TfBaseEditGrid::FormCreate(Sender);
    prtDoSaveCds = false;
    dtpFromDate->OnChange = TNotifyEvent(this, &TfSelectDocFromVendor::FilterDateChange);
    dtpToDate->OnChange = TNotifyEvent(this, &TfSelectDocFromVendor::FilterDateChange);
}

void TfSelectDocFromVendor::FormShow(TObject *Sender)
{
    TfBaseEditGrid::FormShow(Sender);
    const QDate today = QDate::currentDate();
    // The range must stand in the pickers before the handler runs, as LoadInvoices reads it from
    // them. Opened on 17 July 2024, the form asks for 1 to 17 July.
    dtpFromDate->SetDate(QDateToDateTime(QDate(today.year(), today.month(), 1)));
    dtpToDate->SetDate(QDateToDateTime(today));
    btnFilterDateClick(btnFilterDate.get());
}

void TfSelectDocFromVendor::CustomUpdateActionState()
{
    TfBaseEditGrid::CustomUpdateActionState();
    // Runs after the base update, so whatever that enabled is switched off again on each pass.
    for (TAction *a : {acInsertRecord.get(), acDeleteRecord.get(), acFieldFilter.get(), acTableFilter.get(),
                       acReCalcDocument.get(), acCancel.get(), acSave.get(), acRemoveFilter.get()})
        if (a) a->SetEnabled(false);
}

int TfSelectDocFromVendor::SetFormProperties()
{
    // The base runs first, so a colouring handler it may set is the one cleared below; its result
    // is passed on unchanged.
    const int r = TfBaseEditGrid::SetFormProperties();
    // No change colouring: the rows are the vendor's, not edits.
    if (dbgMaster) dbgMaster->OnCalcCellColors = nullptr;
    return r;
}

void TfSelectDocFromVendor::FilterDateChange(TObject *)
{
    btnFilterDate->SetEnabled(true);
}

void TfSelectDocFromVendor::btnFilterDateClick(TObject *)
{
    LoadInvoices();
}

// True only when all the rows were posted; banner failures do not change the result.
bool TfSelectDocFromVendor::LoadInvoices()
{
    const QString kProc = QStringLiteral("TfSelectDocFromVendor.btnFilterDateClick");
    ::Screen()->SetCursor(crHourGlass);
    // The rows of the last run were appended and never applied, so they are still pending changes,
    // and cancelling these removes them. Without this step the new list would be added below the
    // old one.
    if (cdsMaster->Active() && cdsMaster->ChangeCount() > 0) cdsMaster->CancelUpdates();
    btnFilterDate->SetEnabled(false);
    const QDate from = DateTimeToQDate(dtpFromDate->Date()), to = DateTimeToQDate(dtpToDate->Date());
    const QString address = DefaultText(0);
    bool loaded = false;
    // A banner stands only once this list has loaded it: a failed or refused list leaves none of the last one.
    for (TPanel *banner : {pTopBanner.get(), pLeftBanner.get(), pBottomBanner.get()}) banner->SetVisible(false);
    // Each return below calls this first, so the cursor and the button are restored before a
    // message box opens.
    auto finish = [this] {
        ::Screen()->SetCursor(crDefault);
        btnFilterDate->SetEnabled(true);
    };
    // Without an address nothing is asked or reported; the old rows and banners are already gone
    // by now.
    if (address.isEmpty()) {
        finish();
        return false;
    }
    TCorvanRecords invoices;
    int total = 0;
    QString errMsg, upper, bottom, left;
    int result = 0;
    // Both attempts below share this call and its output variables, so the code after them need
    // not know which one succeeded.
    auto list = [&] {
        return GetICorvanAPI(false, address)
            .GetInvoiceList(DefaultText(1), DefaultText(2), 0, QString(), QVariant(from), QVariant(to), invoices, total,
                            errMsg, upper, bottom, left);
    };
    try {
        try {
            // An exception from the ping or from the first list call leads to one more list call
            // without a ping; if that throws too, the outer catch reports it. A non-zero result is
            // not an exception and is not retried.
            GetICorvanAPI(false, address).PingSimple1();
            result = list();
        } catch (const std::exception &) {
            result = list();
        }
    } catch (const std::exception &e) {
        finish();
        const QString why = QStringLiteral("Не беше установена връзка със сървиса на доставчика: %1").arg(errorText(e));
        TELException(why, kProc);
        MessageDlgEx(why, mtError, MsgButtons({mbOK}), 1);
        return false;
    }
    // The vendor answered but refused. Its own text is shown if it sent one, otherwise a general
    // sentence with the code, such as "(отговор 5)" for result 5.
    if (result != 0) {
        finish();
        const QString why = errMsg.trimmed().isEmpty()
            ? QStringLiteral("Доставчикът отказа списъка с документи (отговор %1).").arg(result)
            : errMsg;
        TELException(why, kProc);
        MessageDlgEx(why, mtError, MsgButtons({mbOK}), 1);
        Close();
        return false;
    }
    try {
        cdsMaster->DisableControls();
        for (const QVariantMap &inv : invoices) {
            // A current row with a blank Id is filled in rather than left standing as an empty
            // line; in the other cases a new row is appended.
            if (cdsMaster->IsEmpty() || !cdsMaster->FieldByName(QStringLiteral("Id"))->AsString().trimmed().isEmpty())
                cdsMaster->Append();
            else
                cdsMaster->Edit();
            // A field the dataset lacks, or an empty value, is skipped, so the row keeps what it
            // had there.
            auto put = [this](const char *field, const QString &value) {
                if (TField *f = cdsMaster->FindField(QString::fromLatin1(field)); f && !value.isEmpty())
                    f->SetAsString(value);
            };
            auto amount = [this](const char *field, const QString &value) {
                bool ok = false;
                const double v = value.trimmed().toDouble(&ok);
                if (TField *f = cdsMaster->FindField(QString::fromLatin1(field)); f && ok) f->SetAsFloat(v);
            };
            auto date = [this](const char *field, const QString &value) {
                const QDate d = dateOf(value);
                if (TField *f = cdsMaster->FindField(QString::fromLatin1(field)); f && d.isValid())
                    f->SetAsDateTime(QDateToDateTime(d));
            };
            put("Id", inv.value(QStringLiteral("Id")).toString());
            put("DocumentNo", inv.value(QStringLiteral("DocumentNo")).toString());
            date("DocumentDate", inv.value(QStringLiteral("DocumentDate")).toString());
            date("DueDate", inv.value(QStringLiteral("DueDate")).toString());
            put("SubDocumentName", inv.value(QStringLiteral("SubDocumentName")).toString());
            put("PayMethod_id", inv.value(QStringLiteral("Payment")).toString());
            amount("TotalValue_LCY", inv.value(QStringLiteral("TotalValue")).toString());
            amount("TotalVAT_LCY", inv.value(QStringLiteral("TotalVAT")).toString());
            amount("Remaining", inv.value(QStringLiteral("Remaining")).toString());
            put("Currency_Id", inv.value(QStringLiteral("Currency_Id")).toString());
            put("Comment", inv.value(QStringLiteral("Comment")).toString());
            // Unlike the fields above, this one is written even when the value is absent: "1" or
            // "true" in any letter case gives 1, anything else 0.
            if (TField *f = cdsMaster->FindField(QStringLiteral("Downloaded")))
                f->SetAsInteger(inv.value(QStringLiteral("Downloaded")).toString().trimmed() == QLatin1String("1") ||
                                        inv.value(QStringLiteral("Downloaded")).toString().trimmed().toLower() ==
                                            QLatin1String("true")
                                    ? 1
                                    : 0);
            cdsMaster->Post();
        }
        // Posting leaves the cursor on the last row, so it goes back to the top before the grid is
        // refreshed.
        cdsMaster->First();
        cdsMaster->EnableControls();
        loaded = true;
    } catch (const std::exception &e) {
        // The controls must be enabled here as well, or the grid would stay frozen. The failure is
        // only logged, rows already posted remain, and the banners are still tried.
        cdsMaster->EnableControls();
        TELException(errorText(e), kProc);
    }
    // The banners after the rows: a banner that fails hides its panel and keeps the rows.
    const std::pair<QString, std::pair<TPanel *, TImage *>> banners[] = {
        {upper, {pTopBanner.get(), imgTopBanner.get()}},
        {left, {pLeftBanner.get(), imgLeftBanner.get()}},
        {bottom, {pBottomBanner.get(), imgBottomBanner.get()}}};
    for (const auto &[url, place] : banners) {
        bool shown = false;
        // An empty address is no error: nothing is logged and the panel stays hidden.
        if (!url.trimmed().isEmpty()) try {
                LoadBanner(url, place.second);
                shown = true;
            } catch (const std::exception &e) {
                TELException(errorText(e), QStringLiteral("TfSelectDocFromVendor.LoadBanner"));
            }
        place.first->SetVisible(shown);
    }
    finish();
    return loaded;
}

void TfSelectDocFromVendor::LoadBanner(const QString &URL, TImage *Image)
{
    QString url = URL;
    url.remove(QLatin1Char('\n'));
    url.remove(QLatin1Char(' '));
    // The kind is judged by the last three characters alone, in lower case only: "top.png" passes,
    // while "top.PNG", "top.jpeg" (kind "peg") and an address with a query after the extension are
    // refused before any request is sent.
    const QString kind = url.right(3);
    static const QStringList kinds{QStringLiteral("jpg"), QStringLiteral("gif"), QStringLiteral("png"),
                                   QStringLiteral("bmp"), QStringLiteral("ico")};
    if (!kinds.contains(kind)) throw Exception(QStringLiteral("Image format not recognized"));
    THttpRequest request;
    request.Url = url;
    request.TimeoutMs = 15000;
    request.MaxAnswerBytes = kBannerMaxBytes;
    const THttpAnswer answer = HttpCall(request);
    // HttpCall reports a failed transfer in the answer, so it is turned into an exception here for
    // the caller to log; a status other than 200 is treated the same way.
    if (answer.Failure != THttpFailure::None) throw Exception(answer.ErrorText);
    if (answer.Status != 200)
        throw Exception(QStringLiteral("Банерът %1 не е получен: %2").arg(url, QString::fromUtf8(answer.StatusLine)));
    // Checked only after the download, so a bad address or a failed fetch still raises when there
    // is no image to fill.
    if (!Image) return;
    Image->SetStretch(true);
    Image->SetPictureData(answer.Body);
}
