/*
 * Computes loyalty points and answers three questions that need the server: which posting options
 * apply, whether a customer's e-mail address will do, and how to reach the partner ERP. The server
 * routines go through server() and pick their row by the company in LocalData, so a login must
 * have filled that first. The change notice also depends on the factory kept in factory(), which
 * SetIRMSSoapFactory must have set before the call. The two lookups let exceptions out, while the
 * notice turns them into a box and a log entry.
 */
#include "custom/shared/uTarvessaShared.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/utils/CommonUtilsEncode.h"
#include "base/utils/CommonUtilsMessages.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Dialogs.h"

namespace {

// Throws instead of answering null, so callers can use the result directly. The notice calls it
// inside its try block, where a lost connection ends in the error box.
TrdmCorvanClient *server()
{
    if (!DM || !DM->GetServerMethods()) throw Exception(QStringLiteral("Няма връзка със сървъра."));
    return DM->GetServerMethods();
}

// Index counts from 0 whatever the array's low bound and must not be negative. A value that is no
// array, or an index past its end, gives Null.
Variant element(const Variant &Row, int Index)
{
    return Row.IsArray() && Index < Row.Count() ? Row[Row.LowBound() + Index] : Variant::Null();
}

// A static inside the function is built at first use, so a package may register its factory while
// it loads, whatever the initialisation order.
TIRMSSoapFactory &factory()
{
    static TIRMSSoapFactory f;
    return f;
}

const QString kModifyFailed = QStringLiteral("Грешка при промяна на документ в Навижън !");

}   // namespace

double CalculatePoints(double TotalValue, double Quantity, double PointsPercent)
{
    if (Quantity == 0) return 0;
    double p = TotalValue / Quantity * PointsPercent / 100;
    // Taking off just under half a step turns rounding to the nearest step into a cut with a small
    // tolerance: 0.899995 becomes 0.850005 and rounds to 0.9, while 0.89995 becomes 0.84996 and
    // gives 0.8.
    if (p < 1)
        p = RoundUp(p - 0.04999L, 1);
    else
        p = RoundUp(p - 0.4999L, 0);
    // The cut comes before the multiplication: 120 for 2 units at 1.5% is 0.9 each, so 1.8.
    return p * Quantity;
}

QString GetServiceOrderPostingTypes()
{
    QString result = MessageTextOr(QStringLiteral("str_ServiceOrderPostOptions"), QString());
    Variant value;
    const int rows = server()->RequestValue(
        0, QStringLiteral("N_Users"), QStringLiteral("_PostServiceOrderWOSale"),
        FilterRows()
            .Where(QStringLiteral("N_Users.Id"), QStringLiteral("="), Variant(QuotedStr(LocalData.UserId)))
            .And(QStringLiteral("N_Users.Comp_id"), QStringLiteral("="), Variant(QuotedStr(LocalData.CompanyID))),
        value, false);
    if (rows >= 1) {
        bool whole = false;
        const int n = value.IsNull() ? 0 : VarToStr(value).trimmed().toInt(&whole);
        // NULL never reaches toInt and "x1" fails in it, so both leave whole false and count like
        // 0. Any other whole number, such as 7, keeps the standard list.
        if (!whole || n == 0)
            result = MessageTextOr(QStringLiteral("str_ServiceOrderPostOptionsWOSale_Tarvessa"), QString());
    }
    return result;
}

int CheckContragentEmail(const QString &ContragentId)
{
    Variant rows;
    const int found = server()->RequestValue(
        0, QStringLiteral("N_Contragent"), QStringLiteral("Id,_SendInvoiceEMail,E_Mail"),
        FilterRows()
            .Where(QStringLiteral("N_Contragent.Comp_Id"), QStringLiteral("="), Variant(QuotedStr(LocalData.CompanyID)))
            .And(QStringLiteral("N_Contragent.Id"), QStringLiteral("="), Variant(ContragentId)),
        rows, true);
    if (found != 1 || !rows.IsArray() || rows.Count() != 1) return -1;
    const Variant row = element(rows, 0);
    // Compared as text, so NULL, 0 and 2 all end here with 0, before the address is looked at.
    if (VarToStr(element(row, 1)) != QLatin1String("1")) return 0;
    const QString mail = VarToStr(element(row, 2));
    return mail.contains(QLatin1Char('@')) && mail.contains(QLatin1Char('.')) ? 0 : 1;
}

// Virtual, because the notice destroys the client through a unique_ptr to this base.
IIRMSServiceOrders::~IIRMSServiceOrders() = default;

TIRMSSoapFactory SetIRMSSoapFactory(TIRMSSoapFactory Factory)
{
    // The old factory is handed back so that a caller can restore it later, as the tests do.
    TIRMSSoapFactory old = std::move(factory());
    factory() = std::move(Factory);
    return old;
}

void NavisionModifyServiceOrder(const QString &DocumentNo, int Account, bool ShowSuccess)
{
    try {
        Variant row;
        const int found = server()->RequestValue(
            0, QStringLiteral("C_ServiceSetup"),
            QStringLiteral("_Tremolux_IRMSUrl, _Halvorin_IRMSUrl, _TX_UserName, _TX_Password, _HV_UserName, "
                           "_HV_Password"),
            FilterRows().Where(QStringLiteral("C_ServiceSetup.Id"), QStringLiteral("="),
                               Variant(QuotedStr(LocalData.CompanyID))),
            row, false);
        if (found < 1) {
            const QString settings = QStringLiteral("грешка при извличане на настройки за Web услуги !");
            MessageDlgEx(settings, mtError, MsgButtons({mbOK}), 0);
            // Thrown after its own box, so the handler below adds the general box and the log
            // entry.
            throw Exception(settings);
        }
        QString address, user, password;
        if (Account == 1 || Account == 2) {
            // Addresses sit in columns 0 and 1, followed by user and password pairs: account 2
            // reads columns 1, 4 and 5. Any other account leaves all three texts empty, and the
            // call is still made.
            const int base = Account == 1 ? 0 : 1;
            address = VarToStr(element(row, base)).trimmed();
            user = VarToStr(element(row, 2 + 2 * base));
            password = VarToStr(element(row, 3 + 2 * base));
            if (!password.isEmpty()) password = StrDecode(password, c_FormatUU);
        }
        if (!factory()) throw Exception(QStringLiteral("Клиентът на партньорската ERP услуга не е зареден."));
        std::unique_ptr<IIRMSServiceOrders> service = factory()(false, address);
        if (!service) throw Exception(QStringLiteral("Клиентът на партньорската ERP услуга не е зареден."));
        // A non-zero answer becomes an exception, so it takes the same path as a failed call.
        if (service->ModifyServiceOrder(DocumentNo, user, password) != 0) throw Exception(kModifyFailed);
        if (ShowSuccess)
            MessageDlgEx(QStringLiteral("Сервизната поръчка беше променена успешно в Навижън !"), mtInformation,
                         MsgButtons({mbOK}), 0);
    } catch (const std::exception &e) {
        // The user sees only the general text; the actual cause goes to the log.
        MessageDlgEx(kModifyFailed, mtError, MsgButtons({mbOK}), 0);
        TELException(ErrorMessageOf(e), QStringLiteral("NovisionModifyServiceOrder"));
    }
}
