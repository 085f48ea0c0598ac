#include "custom/partners/irmsic.h"

#include "base/services/SoapService.h"

namespace {

const partners::TResultType kResultTypes[] = {
    {"ImportServiceOrder", "ImportServiceOrderResult", "string", true},
    {"ModifyServiceOrder", "ModifyServiceOrderResult", "int", false},
};

TSoapOperation operation(const char *name, const char *first, bool intResult, int timeoutMs)
{
    TSoapOperation o;
    o.Name = QString::fromLatin1(name);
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
    return v.value(QStringLiteral("ModifyServiceOrderResult")).toString().trimmed().toInt();
}

TIRMSSoap GetIRMSSoap(bool UseWSDL, const QString &Addr)
{
    return TIRMSSoap(partners::ServiceAddress(UseWSDL, Addr, kIRMSDefaultUrl, QStringLiteral("?WSDL")));
}
