// Small routines of the customer edition's shared unit (uTarvessaUtils) that its sale, posted-sale and service
// screens call: the loyalty points of a sale line, the posting options of a service order, the check of a customer
// who wants his invoices by e-mail, and the change notice of a service order to the partner's ERP.
#pragma once

#include "custom/BespokanExport.h"

#include <QtCore/QString>

#include <functional>
#include <memory>

// Loyalty points earned by one sale line: per unit TotalValue / Quantity x PointsPercent / 100, cut down to
// tenths below one point and to whole points above (with a small tolerance below the next step), times the
// quantity. 0 for a quantity of 0.
BESPOKAN_API double CalculatePoints(double TotalValue, double Quantity, double PointsPercent);

// The comma-separated posting options of a service order: the message text "str_ServiceOrderPostOptions", or
// "str_ServiceOrderPostOptionsWOSale_Tarvessa" when the logged-in user's row says 0, NULL or no whole number in
// _PostServiceOrderWOSale. Errors of the server call reach the caller.
BESPOKAN_API QString GetServiceOrderPostingTypes();

// 0: nothing to object; 1: the customer wants invoices by e-mail (_SendInvoiceEMail "1") and E_Mail lacks "@" or
// "."; -1: not exactly one customer of that id in the logged-in company. Errors of the server call reach the caller.
BESPOKAN_API int CheckContragentEmail(const QString &ContragentId);

// The partner ERP's service-order operation this unit calls. The partner ERP client registers its factory when
// the package loads (SetIRMSSoapFactory); an empty address means the client's built-in endpoint. Every failure of
// the call raises.
class BESPOKAN_API IIRMSServiceOrders {
public:
    virtual ~IIRMSServiceOrders();
    virtual int ModifyServiceOrder(const QString &DocumentNo, const QString &UserName, const QString &Password) = 0;
};
using TIRMSSoapFactory = std::function<std::unique_ptr<IIRMSServiceOrders>(bool UseWSDL, const QString &Address)>;
// Replaces the factory and answers the one it replaced.
BESPOKAN_API TIRMSSoapFactory SetIRMSSoapFactory(TIRMSSoapFactory Factory);

// Tells the partner's ERP, under account 1 or 2 of the company's C_ServiceSetup row, that service order
// DocumentNo changed. Success with ShowSuccess: an information box. Any failure: the error box "Грешка при
// промяна на документ в Навижън !" and a log entry (missing settings show their own message first). Never raises.
BESPOKAN_API void NavisionModifyServiceOrder(const QString &DocumentNo, int Account, bool ShowSuccess);
