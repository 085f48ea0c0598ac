/*
 * Sends service orders and their change notices to the partner's ERP, and makes the change notice
 * available to code that knows only the IIRMSServiceOrders interface. Both calls take the same
 * path: SoapCallAt posts the values as the table of IRMSService describes, CheckedValues compares
 * the answer with kResultTypes, and the method then reads one value by name. Loading the unit
 * registers a factory whose clients forward to TIRMSSoap; the closing section takes the factory
 * away again. An operation's name therefore has to agree in the table, in kResultTypes and in the
 * calling method.
 */
#include "custom/partners/irmsic.h"

#include "base/forms/Packages.h"
#include "base/services/SoapService.h"
#include "custom/shared/uTarvessaShared.h"

#include <memory>

namespace {

const partners::TResultType kResultTypes[] = {
    {"ImportServiceOrder", "ImportServiceOrderResult", "string", true},
    {"ModifyServiceOrder", "ModifyServiceOrderResult", "int", false},
};

// Both operations share one shape and differ in the first parameter's name, the kind of result and
// the time-out. The result path is built from the name, for example
// ImportServiceOrderResponse/ImportServiceOrderResult.
TSoapOperation operation(const char *name, const char *first, bool intResult, int timeoutMs)
{
    TSoapOperation o;
    o.Name = QString::fromLatin1(name);
    // kIRMSNamespace ends without a slash, so the separator is added here.
    o.Action = kIRMSNamespace + u'/' + o.Name;
    o.Params = {{QString::fromLatin1(first), QStringLiteral("string"), QString(), false},
                {QStringLiteral("user"), QStringLiteral("string"), QString(), false},
                {QStringLiteral("pass"), QStringLiteral("string"), QString(), false}};
    o.Results = {{o.Name + QStringLiteral("Result"),
                  o.Name + QStringLiteral("Response/") + o.Name + QStringLiteral("Result"), TSoapResultKind::Text,
                  intResult}};
    o.TimeoutMs = timeoutMs;
    return o;
}

}   // namespace

const TSoapService &IRMSService()
{
    // Built on the first call and kept from then on, so the returned reference stays valid for
    // callers.
    static const TSoapService service = [] {
        TSoapService s;
        s.Name = QStringLiteral("IRMS");
        s.DefaultUrl = kIRMSDefaultUrl;
        s.Namespace = kIRMSNamespace;
        s.AnswerNamespace = kIRMSNamespace;
        s.Version = TSoapVersion::Soap11;
        s.FaultDetailPath = QStringLiteral("detail");
        s.Operations = {operation("ImportServiceOrder", "order", false, 300000),
                        operation("ModifyServiceOrder", "docNo", true, 30000)};
        return s;
    }();
    return service;
}

QString TIRMSSoap::ImportServiceOrder(const QString &order, const QString &user, const QString &pass)
{
    const QString op = QStringLiteral("ImportServiceOrder");
    const QVariantMap v = partners::CheckedValues(
        IRMSService(), op,
        SoapCallAt(IRMSService(), m_url, op,
                   {{QStringLiteral("order"), order}, {QStringLiteral("user"), user}, {QStringLiteral("pass"), pass}}),
        kResultTypes, int(std::size(kResultTypes)));
    // The text is returned untrimmed because a blank line already counts as an error message;
    // trimming would turn it into the empty text that means accepted.
    return v.value(QStringLiteral("ImportServiceOrderResult")).toString();
}

int TIRMSSoap::ModifyServiceOrder(const QString &docNo, const QString &user, const QString &pass)
{
    const QString op = QStringLiteral("ModifyServiceOrder");
    const QVariantMap v = partners::CheckedValues(
        IRMSService(), op,
        SoapCallAt(IRMSService(), m_url, op,
                   {{QStringLiteral("docNo"), docNo}, {QStringLiteral("user"), user}, {QStringLiteral("pass"), pass}}),
        kResultTypes, int(std::size(kResultTypes)));
    // toInt gives 0 for text that is no number, and 0 also means accepted, so keep the "int" entry
    // in kResultTypes in step with this read.
    return v.value(QStringLiteral("ModifyServiceOrderResult")).toString().trimmed().toInt();
}

TIRMSSoap GetIRMSSoap(bool UseWSDL, const QString &Addr)
{
    return TIRMSSoap(partners::ServiceAddress(UseWSDL, Addr, kIRMSDefaultUrl, QStringLiteral("?WSDL")));
}

namespace {

// The partner ERP's change notice (NavisionModifyServiceOrder) reaches the service through this client once the
// package is loaded.
class TIRMSServiceOrders final : public IIRMSServiceOrders {
public:
    explicit TIRMSServiceOrders(TIRMSSoap soap) : m_soap(std::move(soap)) {}
    int ModifyServiceOrder(const QString &DocumentNo, const QString &UserName, const QString &Password) override
    {
        return m_soap.ModifyServiceOrder(DocumentNo, UserName, Password);
    }

private:
    TIRMSSoap m_soap;
};

// The factory makes a new client for each request and hands its ownership to the requester, so no
// client is shared.
void registerClient()
{
    SetIRMSSoapFactory([](bool UseWSDL, const QString &Address) -> std::unique_ptr<IIRMSServiceOrders> {
        return std::make_unique<TIRMSServiceOrders>(GetIRMSSoap(UseWSDL, Address));
    });
}

// The factory's lambda is code of this package, so it must not stay registered once the package
// goes.
void unregisterClient()
{
    SetIRMSSoapFactory(nullptr);
}

const TUnitSection irmsUnit("irmsic", registerClient, unregisterClient);

}   // namespace
