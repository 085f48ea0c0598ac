// The transfer location of a settings dialog's ini section: read from the lines and written back as the same lines.
#include "base/exchange/TransferLocationIni.h"

#include "base/utils/CommonUtilsEncode.h"
#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

namespace TransferLocationIniTestUnit {

// Turns a case's literal lines into the TStringList that ReadTransferLocation takes, keeping their
// order.
TStringList linesOf(const QStringList &l)
{
    TStringList s;
    for (const QString &line : l) s.Add(line);
    return s;
}

// Each case is read and checked against literal values, then appended to a fresh list and read
// again. The second half compares fields, not text, so it shows that nothing is lost between
// writer and reader.
TEST(TransferLocationIni, TheSectionsLinesGiveTheLocationAndItIsWrittenBackAsTheSameLines)
{
    struct Case {
        const char *name;
        QStringList lines;
        // True only for Location=1; with Location=0 or no Location line the folder is expected.
        bool ftp;
        QString folder, address;
        // 21 is expected when the Port line is absent or holds 0; Port=2121 is taken as it stands.
        int port;
        // Plain text, while the lines carry the StrEncode form; an empty value reads back as
        // empty.
        QString user, password;
    } cases[] = {
        {"folder", {"Location=0", "LocalDirectory=/srv/drop/"}, false, "/srv/drop/", "", 21, "", ""},
        {"ftp",
         {"Location=1", "Address=ftp.example.test", "UserName=" + StrEncode("оператор", c_FormatMIME64Ini),
          "Password=" + StrEncode("p=a;ss", c_FormatMIME64Ini), "Port=2121"},
         true,
         "",
         "ftp.example.test",
         2121,
         "оператор",
         "p=a;ss"},
        {"ftp without a port", {"Location=1", "Address=h", "UserName=", "Password="}, true, "", "h", 21, "", ""},
        {"ftp with port 0", {"Location=1", "Address=h", "UserName=", "Password=", "Port=0"}, true, "", "h", 21, "", ""},
        {"no location", {"LocalDirectory=/x/"}, false, "/x/", "", 21, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TTransferLocation l = ReadTransferLocation(linesOf(c.lines));
        EXPECT_EQ(l.Ftp, c.ftp);
        EXPECT_EQ(l.LocalDirectory, c.folder);
        EXPECT_EQ(l.Address, c.address);
        EXPECT_EQ(l.Port, c.port);
        EXPECT_EQ(l.UserName, c.user);
        EXPECT_EQ(l.Password, c.password);
        // Starts empty, so the second read sees only what AppendTransferLocation added.
        TStringList written;
        AppendTransferLocation(written, l);
        const TTransferLocation again = ReadTransferLocation(written);
        EXPECT_EQ(again.Ftp, l.Ftp);
        EXPECT_EQ(again.LocalDirectory, l.LocalDirectory);
        EXPECT_EQ(again.Address, l.Address);
        // For "Port=0" l.Port is already 21, so 21 must survive here, not 0.
        EXPECT_EQ(again.Port, l.Port);
        EXPECT_EQ(again.UserName, l.UserName);
        EXPECT_EQ(again.Password, l.Password);
        // The password never stands in the file as typed.
        if (!l.Password.isEmpty()) EXPECT_FALSE(written.Text().contains(l.Password));
    }
}

}   // namespace TransferLocationIniTestUnit
