/*
 * Builds report addresses from session values, escapes them and hands web addresses to the
 * desktop's browser. BuildWebReportAddress works on the values CurrentWebReportSession reads;
 * OpenInDesktopBrowser takes a finished or typed address, lets through http and https alone and
 * returns the reason for a refusal in Error.
 */
#include "nomenclatures/web/WebAddress.h"

#include "base/connection/LocalData.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UIService.h"

#include <QtCore/QUrl>

QString BuildWebReportAddress(const QString &Base, const QString &Link, const QString &Params,
                              const TWebReportSession &Session)
{
    static const QString open = QStringLiteral("<#("), close = QStringLiteral(")#>");
    QString url = Base + Link;
    QString p = Params;
    while (p.contains(open)) {
        const qsizetype comma = p.indexOf(u',');
        const qsizetype start = p.indexOf(open);
        const qsizetype end = p.indexOf(close);
        if (comma < 0 || end < 0) break;   // no pair of a name and a placeholder is left to read
        const QString name = p.left(comma);
        const QString token = end > start ? p.mid(start + open.size(), end - start - open.size()) : QString();
        // Moves past the pair, its closing mark and two separators before the token is looked at,
        // so an unknown token cannot hold the loop. With company 1 and user DEMO,
        // "Company,<#(CURRENTCOMPANY)#>;;User,<#(CURRENTUSER)#>" adds "&Company=1" and then
        // "&User=DEMO".
        p = p.mid(end + close.size() + 2);
        QString value;
        if (token == QLatin1String("CURRENTCOMPANY"))
            value = Session.CompanyId;
        else if (token == QLatin1String("CURRENTBGROUP"))
            value = Session.BGroupId;
        else if (token == QLatin1String("CURRENTUSER"))
            value = Session.UserId;
        else
            continue;
        url += QLatin1Char('&') + name + QLatin1Char('=') + value;
    }
    return url;
}

TWebReportSession CurrentWebReportSession()
{
    return {LocalData.CompanyID, LocalData.BGId, LocalData.UserId};
}

QString EncodeWebAddress(const QString &Address)
{
    // The percent sign is among the characters kept, so an address already escaped is not escaped
    // twice: "%20" stays and a blank becomes "%20".
    return QString::fromLatin1(QUrl::toPercentEncoding(Address, QByteArrayLiteral(":/?&=#%+;,@!$'()*[]~")));
}

bool OpenInDesktopBrowser(const QString &Address, QString &Error)
{
    const QString text = Address.trimmed();
    // A typed address without a scheme ("localhost:8080/reports") is taken as the desktop's browsers take it.
    const QUrl url = text.contains(QLatin1String("://")) ? QUrl(text) : QUrl::fromUserInput(text);
    const QString scheme = url.scheme().toLower();
    if (text.isEmpty() || !url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        Error = QStringLiteral("\"%1\" не е уеб адрес (http:// или https://).").arg(text);
        return false;
    }
    if (!UIService()->OpenUrl(url.toString(QUrl::FullyEncoded))) {
        Error = QStringLiteral("Уеб браузърът на работния плот не отвори \"%1\".").arg(text);
        return false;
    }
    return true;
}

THourGlassCursor::THourGlassCursor()
{
    Screen()->SetCursor(crHourGlass);
}

THourGlassCursor::~THourGlassCursor()
{
    Screen()->SetCursor(crDefault);
}
