// Web addresses of the web browser screens and web reports: a web report's address built from the company's base
// address, the report's path and its parameter text, its percent-encoding, and the hand-over of an address to the
// desktop's web browser (the program shows no web pages itself).
#pragma once

#include "nomenclatures/LexicorExport.h"

#include <QtCore/QString>

// The session values a web report's parameters name.
struct TWebReportSession {
    QString CompanyId;   // <#(CURRENTCOMPANY)#>
    QString BGroupId;    // <#(CURRENTBGROUP)#>
    QString UserId;      // <#(CURRENTUSER)#>
};

// Base + Link, then "&" + name + "=" + value for each parameter of Params whose token is one of the three above
// (another token adds nothing). Params is a sequence of "Name,<#(TOKEN)#>" each followed by two separator
// characters; the scan ends when no "<#(" is left, or when what is left holds no comma or no ")#>" (no name and
// placeholder pair to read).
LEXICOR_API QString BuildWebReportAddress(const QString &Base, const QString &Link, const QString &Params,
                                          const TWebReportSession &Session);
// The session's values (LocalData).
LEXICOR_API TWebReportSession CurrentWebReportSession();

// Percent-escapes what an address may not hold (blanks, quotes, letters outside ASCII), its structure unchanged.
LEXICOR_API QString EncodeWebAddress(const QString &Address);

// Hands an http or https address (one without a scheme is taken as http) to the desktop's web browser. False with a
// message for an address of another kind or one the desktop refused.
LEXICOR_API bool OpenInDesktopBrowser(const QString &Address, QString &Error);

// The hourglass cursor for the lifetime of the object.
struct LEXICOR_API THourGlassCursor {
    THourGlassCursor();
    ~THourGlassCursor();
    THourGlassCursor(const THourGlassCursor &) = delete;
    THourGlassCursor &operator=(const THourGlassCursor &) = delete;
};
