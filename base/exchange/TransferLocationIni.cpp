/*
 * Keeps a transfer location as name=value lines and restores it. The two functions mirror each
 * other: user name and password are encoded on writing and decoded on reading with the same
 * c_FormatMIME64Ini, so names and encoding must change in both together.
 */
#include "base/exchange/TransferLocationIni.h"

#include "base/utils/CommonUtilsEncode.h"
#include "platform/rtl/StringList.h"

TTransferLocation ReadTransferLocation(const TStringList &Lines)
{
    TTransferLocation l;
    l.Ftp = Lines.Values(QStringLiteral("Location")).trimmed() == QLatin1String("1");
    l.LocalDirectory = Lines.Values(QStringLiteral("LocalDirectory"));
    l.Address = Lines.Values(QStringLiteral("Address"));
    bool ok = false;
    const int port = Lines.Values(QStringLiteral("Port")).trimmed().toInt(&ok);
    l.Port = ok && port != 0 ? port : 21;
    l.UserName = StrDecode(Lines.Values(QStringLiteral("UserName")), c_FormatMIME64Ini);
    l.Password = StrDecode(Lines.Values(QStringLiteral("Password")), c_FormatMIME64Ini);
    return l;
}

void AppendTransferLocation(TStringList &Lines, const TTransferLocation &Location)
{
    Lines.Add(QStringLiteral("Location=%1").arg(Location.Ftp ? 1 : 0));
    // A folder writes no FTP lines, so an address or login still held in the struct is not saved
    // with it.
    if (!Location.Ftp) {
        Lines.Add(QStringLiteral("LocalDirectory=") + Location.LocalDirectory);
        return;
    }
    Lines.Add(QStringLiteral("Address=") + Location.Address);
    Lines.Add(QStringLiteral("UserName=") + StrEncode(Location.UserName, c_FormatMIME64Ini));
    Lines.Add(QStringLiteral("Password=") + StrEncode(Location.Password, c_FormatMIME64Ini));
    Lines.Add(QStringLiteral("Port=%1").arg(Location.Port));
}
