// The session record: filled after every LogIn answer, the company's options, and the activity timer.
#include "base/connection/SessionState.h"
#include "base/utils/CommonUtilsMessages.h"
#include "base/connection/uServerMethods.h"
#include "base/utils/CommonUtilsIni.h"
#include "base/utils/uCorvanIniNames.h"
#include "base/utils/uCorvanIntf.h"
#include "base/utils/uCorvanUtilsIni.h"

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/ui/Forms.h"

using namespace CorvanIni;

namespace {

// The query of the user's and company's options, kept as the server's other clients send it.
const char *const kUserOptionsSql =
    "SELECT   N_Users.Id AS N_Users_Id,   N_Users.Employee_Id AS N_Users_Employee_Id,   N_Users.SelectPrintForm,   "
    "N_Employee.Name AS N_Employee_Name,   N_Users.ShowChangeForm,   N_Users.CheckDocumentDate,   N_Company.Name AS "
    "N_Company_Name,   N_Users.FormsToStart,   N_Users.AllowOverMaxDiscount,   N_Users.AlertNotifications,   "
    "N_Users.CanChangeCheckedDocument,   N_Company.UseWMS,   C_CompanySetup.FiscPrintDocNo,   "
    "N_Users.ShowOnlyServerErrors,   N_Users.ConfirmPostingDoc,   DB_Name() As DBName FROM N_Users WITH(NOLOCK)INNER "
    "JOIN N_Employee WITH(NOLOCK)ON N_Employee.ID = N_Users.Employee_Id AND N_Employee.Comp_id = N_Users.Comp_id "
    "INNER JOIN N_Company WITH(NOLOCK)ON N_Company.Id = N_Users.Comp_id INNER JOIN C_CompanySetup WITH(NOLOCK)ON "
    "C_CompanySetup.Id = N_Users.Comp_id ";

// A section of the client ini file; a file that cannot be read gives the defaults (logged), so the user's and
// company's options are still read.
TStringList clientSection(const QString &section)
{
    // Declared outside the logged step so that it can still be returned after a failure. Callers
    // then read absent names as empty texts.
    TStringList lines;
    SessionLogged(QStringLiteral("TDM.LoadLocalData"),
                  [&] { GetSectionFromIni(CorvanClientINIFileName, section, lines); });
    return lines;
}

// An element that must hold a Boolean: a Null fails the step, as the options are declared not null.
bool boolOf(const Variant &v, const char *what)
{
    // The exception leaves the logged step of LoadLocalData, so the options after this one are not
    // read, while those already assigned stay.
    if (v.IsNull()) throw Exception(QStringLiteral("The user option %1 is empty").arg(QLatin1String(what)));
    return v.ToBool();
}

// True when the element holds the integer 1; a Null or anything else is 0.
bool isOne(const Variant &v)
{
    // Unlike boolOf this does not throw on a Null. A text "1" also counts as false, because a text
    // is not ordinal.
    if (v.IsNull() || v.IsEmpty()) return false;
    if (v.IsOrdinal()) return v.ToInt() == 1;
    return false;
}

int intOfText(const QString &text)
{
    // An absent ini key arrives as an empty text and counts as 0. "96" gives 96, while a text such
    // as "9.5" throws.
    bool ok = false;
    const int n = (text.isEmpty() ? QStringLiteral("0") : text).toInt(&ok);
    if (!ok) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return n;
}

}   // namespace

QString SessionErrorText(const std::exception &e)
{
    return ErrorMessageOf(e);
}

Variant FilterRow(const QString &field, const QString &op, const Variant &value, const QString &logic)
{
    // The logic word joins a row to the one after it, so in a filter of two rows the first carries
    // "AND" and the last leaves it empty.
    return VarArrayOf({Variant(field), Variant(op), value, Variant(logic)});
}

TDMSessionState &TDM::Session()
{
    // Made on first use, so callers need no check for an absent state; later calls return the same
    // object.
    if (!m_session) m_session = std::make_shared<TDMSessionState>();
    return *m_session;
}

// Fills LocalData in stages: the login values passed in, the server's values, the company
// settings, the ini sections, the user's options and last the settings documents. All of it is one
// logged step without rollback: a failure ends the load there, and fields not yet reached keep
// their earlier values. LoadCompanySettings and clientSection log their own failures, so those do
// not stop the load.
void TDM::LoadLocalData(const QString &uName, const QString &uPass, const QString &oName, const QString &cName,
                        const QString &langId, const QString &uId, const QString &oId, const QString &cID)
{
    SessionLogged(QStringLiteral("TDM.LoadLocalData"), [&] {
        // The ids have to be stored before anything else, because the company settings and the
        // option filters below read them from LocalData.
        LocalData.UserId = uId;
        LocalData.LoginPass = uPass;
        LocalData.BGId = oId;
        LocalData.CompanyID = cID;
        LocalData.LanguageID = langId;
        LocalData.UserName = uName;
        LocalData.BGName = oName;
        LocalData.CompanyName = cName;

        // The proxy is asked for at every call: a call may reopen the connection and free the one before.
        LocalData.ServerName = GetServerMethods()->Get_ServerName();
        LocalData.WorkingDate = Now();
        LocalData.ConString = GetServerMethods()->GetConnectionString();

        LoadCompanySettings();

        const TStringList devices = clientSection(sec_Devices);
        // The keys without a number describe the first printer. The loop below overwrites it when
        // a name with number 1 exists as well.
        TFiscalPrinerData &first = LocalData.FiscalPrinters[0];
        first.FPDublicate = devices.Values(key_FiscalPrinterDublicate) == QLatin1String("1");
        first.FPName = devices.Values(key_FPName);
        first.FPType = devices.Values(key_FPType);
        for (int n = 1; n <= 3; ++n) {
            const QString name = devices.Values(Slot(key_FPName, n));
            // A slot without a name is left as it is, so the first keeps what the unnumbered keys
            // gave. Keys count from 1 and the array from 0: n = 2 fills FiscalPrinters[1].
            if (name.isEmpty()) continue;
            TFiscalPrinerData &p = LocalData.FiscalPrinters[n - 1];
            p.FPName = name;
            p.FPType = devices.Values(Slot(key_FPType, n));
            p.FPMethods = devices.Values(Slot(key_FPMeth, n));
            p.FPDublicate = devices.Values(Slot(key_FiscalPrinterDublicate, n)) == QLatin1String("1");
        }
        LocalData.LabelPrinterName = devices.Values(key_LabelPrinterName);
        LocalData.PaintMIXType = devices.Values(key_PMixType);
        LocalData.PaintMIXName = devices.Values(key_PMixName);

        const TStringList style = clientSection(sec_Style);
        // An absent size or DPI becomes 0. A text that is no number throws and ends the load
        // before the user's options are requested.
        LocalData.FontSize = intOfText(style.Values(key_FontSize));
        LocalData.FontName = style.Values(key_FontName);
        LocalData.DPI = intOfText(style.Values(key_DPI));
        LocalData.Tablet = intOfText(style.Values(key_Tablet)) == 1;

        LocalData.eDocClassProvider = clientSection(sec_eDocuments).Values(key_eDocClassProvider);

        Variant row;
        const Variant filter = VarArrayOf(
            {FilterRow(QStringLiteral("N_Users.Id"), QStringLiteral("="), Variant(LocalData.UserId),
                       QStringLiteral("AND")),
             FilterRow(QStringLiteral("N_Users.Comp_id"), QStringLiteral("="), Variant(LocalData.CompanyID))});
        // The first argument is -1 with a complete SELECT text and 0 where a table name and field
        // list are passed. When no row comes back, the options keep their values and the load goes
        // on.
        if (GetServerMethods()->RequestValue(-1, QString::fromUtf8(kUserOptionsSql), QString(), filter, row, false) >
                0 &&
            row.IsArray()) {
            // The indexes follow the select list of kUserOptionsSql, counted from 0:
            // SelectPrintForm is 2, UseWMS 11 and DBName 15. A column added or removed there
            // shifts every index after it, so both must change together.
            LocalData.SelectPrintForm = boolOf(row[2], "SelectPrintForm");
            LocalData.CurrentUserPersonName = row[3].ToString();
            LocalData.ShowChangeForm = boolOf(row[4], "ShowChangeForm");
            LocalData.CheckDocumentDate = boolOf(row[5], "CheckDocumentDate");
            LocalData.FormsToStart = qint8(row[7].ToInt());
            LocalData.AllowOverMaxDiscount = boolOf(row[8], "AllowOverMaxDiscount");
            LocalData.AlertNotifications = boolOf(row[9], "AlertNotifications");
            LocalData.CanChangeCheckedDocument = row[10].ToInt();
            LocalData.UseWMS = boolOf(row[11], "UseWMS");
            // These three may be Null and then count as off, whereas a Null in an option read
            // through boolOf ends the load.
            LocalData.FiscPrintDocNo = isOne(row[12]);
            LocalData.ShowOnlyServerErrors = isOne(row[13]);
            LocalData.ConfirmPostingDoc = isOne(row[14]);
            LocalData.DBName = row[15].ToString();
        }

        // One field of one row is requested, so the answer is tested as a plain value and not
        // indexed. Without a row the old setting stays.
        Variant change;
        if (GetServerMethods()->RequestValue(0, QStringLiteral("C_SalesSetup"), QStringLiteral("ChangeCalculation"),
                                             VarArrayOf({FilterRow(QStringLiteral("C_SalesSetup.Id"),
                                                                   QStringLiteral("="), Variant(LocalData.CompanyID))}),
                                             change, false) > 0)
            LocalData.ChangeCalculation = isOne(change);

        // Comes last because it raises on failure: by then the fields above are filled, and only
        // the settings documents are lost.
        LoadUserSettingsStep(*this);
    });
}

void TDM::LoadCompanySettings()
{
    // Needs LocalData.CompanyID to be set. It has its own logged step, so a failure here does not
    // reach LoadLocalData.
    SessionLogged(QStringLiteral("TDM.LoadCompanySettings"), [&] {
        Variant rows;
        const int n = GetServerMethods()->RequestValue(
            0, QStringLiteral("C_CompanySetup"),
            QStringLiteral("CheckBulstat,CheckTaxNo,PrecisionAmount,PrecisionPrice,Currency_LCY"),
            VarArrayOf({FilterRow(QStringLiteral("Id"), QStringLiteral("="), Variant(LocalData.CompanyID))}), rows,
            true);
        // The last argument of the request is true, which gives a list of rows even for a single
        // one; hence the row is taken first and its fields after. No row leaves the old settings
        // in place.
        if (n < 1 || !rows.IsArray() || rows.Count() < 1) return;
        const Variant &r = rows[rows.LowBound()];
        // All five values are converted before any is kept, so a bad row leaves the old values.
        const qint8 bulstat = qint8(r[0].ToInt()), taxNo = qint8(r[1].ToInt()), amount = qint8(r[2].ToInt()),
                    price = qint8(r[3].ToInt());
        // The order follows the field list in the request: CheckBulstat is 0 and Currency_LCY is
        // 4.
        const QString currency = r[4].ToString();
        LocalData.CheckBulstat = bulstat;
        LocalData.CheckTaxNo = taxNo;
        LocalData.PrecisionAmount = amount;
        LocalData.PrecisionPrice = price;
        LocalData.LocalCurrency = currency;
    });
}

// Makes the timer on first request and returns the same one while it exists. The module is its
// owner.
TTimer *TDM::tmrRegisterActivity()
{
    TDMSessionState &s = Session();
    if (!s.tmrRegisterActivity) {
        auto *t = new TTimer(this);
        t->SetName(QStringLiteral("tmrRegisterActivity"));
        // A new timer is enabled by default, so it is switched off here and cannot tick before
        // StartTimer has set an interval.
        t->SetEnabled(false);
        t->OnTimer = TNotifyEvent(this, &TDM::tmrRegisterActivityTimer);
        s.tmrRegisterActivity.reset(t);
    }
    return s.tmrRegisterActivity.get();
}

// Takes up to two values: the interval in seconds and a flag for the shop orders. [30, 1] gives an
// interval of 30000 milliseconds with order checks, and [30] the same interval without them.
void TDM::StartTimer(const Variant &AParams)
{
    // Both values are reset first, so a call with no array or an empty one switches the timer off.
    LocalData.WakeUpTime = 0;
    LocalData.CheckEShopOrders = false;
    if (AParams.IsArray() && AParams.Count() > 0) {
        const Variant &a = AParams[AParams.LowBound()];
        // A Null or a text counts as 0, which leaves the timer off.
        LocalData.WakeUpTime = a.IsOrdinal() ? a.ToInt() : 0;
        if (AParams.Count() > 1) {
            const Variant &b = AParams[AParams.LowBound() + 1];
            LocalData.CheckEShopOrders = b.IsOrdinal() && b.ToInt() == 1;
        }
    }
    TTimer *t = tmrRegisterActivity();
    // Stopped before the test, so that an interval of 0 ends a running timer and a new interval
    // starts afresh.
    t->SetEnabled(false);
    if (LocalData.WakeUpTime > 0) {
        t->SetInterval(LocalData.WakeUpTime * 1000);
        t->SetEnabled(true);
    }
}

void TDM::tmrRegisterActivityTimer(TObject *)
{
    // A failure is logged and does not leave the handler, so the timer keeps running and the next
    // tick tries again.
    SessionLogged(QStringLiteral("TDM.tmrRegisterActivityTimer"), [&] {
        // Each tick does one of two jobs: without order checks it reports the current time as the
        // last activity, otherwise it fetches both order lists and makes no such report.
        if (!LocalData.CheckEShopOrders) {
            GetServerMethods()->Set_LastRegisteredActivity(double(Now()));
            return;
        }
        // Null when there is no main form or it lacks the interface. The requests below are still
        // sent, but their results go nowhere.
        IMainFormIntf *main = dynamic_cast<IMainFormIntf *>(Application()->MainForm());
        Variant orders;
        int count = GetServerMethods()->GetEShopOrders(orders);
        if (main) main->SetMemos(count, orders);
        Variant second;
        // Reached only when the first request did not throw, so a failure there also puts off the
        // second list to the next tick.
        count = GetServerMethods()->GetSecondeShopOrders(second);
        if (main) main->SetSecondOrders(count, second);
    });
}
