/*
 * Asks the partner's catalogue for the items that can replace an article and turns the answer into
 * a form usable in an SQL filter. GetTecDocReusableCorvan sends the request described by the
 * TecDocService table, has the answer checked against kResultTypes, and gives back a status
 * together with a comma-separated text of ids. TecDocItemInList splits that text through
 * TecDocItemIds and quotes each id. The status and the list are separate steps: the list functions
 * look at the text alone, so the caller has to judge the status first.
 */
#include "custom/partners/tecdocservice.h"

#include "base/services/SoapService.h"
#include "platform/rtl/SysUtils.h"

namespace {

// One operation has two entries because it answers twice: the method's own result and the output
// parameter returnString.
const partners::TResultType kResultTypes[] = {
    {"GetTecDocReusableCorvan", "GetTecDocReusableCorvanResult", "int", false},
    {"GetTecDocReusableCorvan", "returnString", "string", true},
};

}   // namespace

const TSoapService &TecDocService()
{
    static const TSoapService service = [] {
        TSoapService s;
        s.Name = QStringLiteral("TecDoc");
        s.DefaultUrl = kTecDocDefaultUrl;
        s.Namespace = kTecDocNamespace;
        s.AnswerNamespace = kTecDocNamespace;
        s.Version = TSoapVersion::Soap11;
        // A WCF fault carries its exception detail when the service shows it.
        s.Types = {{QStringLiteral("ExceptionDetail"),
                    QStringLiteral("http://schemas.datacontract.org/2004/07/System.ServiceModel"),
                    {{QStringLiteral("HelpLink"), QStringLiteral("string"), QString(), true},
                     {QStringLiteral("Message"), QStringLiteral("string"), QString(), true},
                     {QStringLiteral("StackTrace"), QStringLiteral("string"), QString(), true},
                     {QStringLiteral("Type"), QStringLiteral("string"), QString(), true}},
                    QString(),
                    QString()}};
        // The last step of this path is the type name declared in s.Types above; change the two
        // together.
        s.FaultDetailPath = QStringLiteral("detail/ExceptionDetail");
        TSoapOperation o;
        o.Name = QStringLiteral("GetTecDocReusableCorvan");
        // kTecDocNamespace already ends in a slash, so none is put before IService1.
        o.Action = kTecDocNamespace + QStringLiteral("IService1/") + o.Name;
        // The request's elements follow the order of this list, and its names must match the keys
        // that GetTecDocReusableCorvan passes.
        o.Params = {{QStringLiteral("comp_id"), QStringLiteral("string"), QString(), true},
                    {QStringLiteral("pageNumber"), QStringLiteral("int"), QString(), false},
                    {QStringLiteral("articleNumber"), QStringLiteral("string"), QString(), true},
                    {QStringLiteral("brandNo"), QStringLiteral("string"), QString(), true}};
        const QString response = o.Name + QStringLiteral("Response/");
        // The output parameter is a sibling of the result inside the response element, so both
        // paths start from the same prefix.
        o.Results = {
            {QStringLiteral("GetTecDocReusableCorvanResult"),
             response + QStringLiteral("GetTecDocReusableCorvanResult"), TSoapResultKind::Text, true},
            {QStringLiteral("returnString"), response + QStringLiteral("returnString"), TSoapResultKind::Text, false}};
        o.TimeoutMs = 30000;
        s.Operations = {o};
        return s;
    }();
    return service;
}

int TIService1::GetTecDocReusableCorvan(const QString &comp_id, int pageNumber, const QString &articleNumber,
                                        const QString &brandNo, QString &returnString)
{
    const QString op = QStringLiteral("GetTecDocReusableCorvan");
    const QVariantMap v = partners::CheckedValues(TecDocService(), op,
                                                  SoapCallAt(TecDocService(), m_url, op,
                                                             {{QStringLiteral("comp_id"), comp_id},
                                                              {QStringLiteral("pageNumber"), pageNumber},
                                                              {QStringLiteral("articleNumber"), articleNumber},
                                                              {QStringLiteral("brandNo"), brandNo}}),
                                                  kResultTypes, int(std::size(kResultTypes)));
    // Assigned only after the call and the check have succeeded, which is why an exception leaves
    // the caller's text as it was.
    returnString = v.value(QStringLiteral("returnString")).toString();
    // Text that is no number becomes 0, which is below 1 and so does not pass for a valid answer.
    return v.value(QStringLiteral("GetTecDocReusableCorvanResult")).toString().trimmed().toInt();
}

TIService1 GetIService1(bool UseWSDL, const QString &Addr)
{
    return TIService1(partners::ServiceAddress(UseWSDL, Addr, kTecDocDefaultUrl, QStringLiteral("?WSDL")));
}

QStringList TecDocItemIds(const QString &returnString)
{
    // Splitting an empty text would give one empty id instead of none, hence the test. Otherwise
    // parts are kept as they come: "12,,15" gives three ids, the middle one empty, and spaces
    // around an id remain.
    return returnString.isEmpty() ? QStringList() : returnString.split(u',');
}

QString TecDocItemInList(const QString &returnString)
{
    const QStringList ids = TecDocItemIds(returnString);
    // Without this an answer with no items would become "()", which is not a valid IN-list.
    if (ids.isEmpty()) return QString();
    QStringList quoted;
    for (const QString &id : ids) quoted.append(QuotedStr(id));
    // Quoting comes after splitting, so the commas between ids stay outside the quotes: 7,O'8
    // becomes ('7','O''8').
    return u'(' + quoted.join(u',') + u')';
}
