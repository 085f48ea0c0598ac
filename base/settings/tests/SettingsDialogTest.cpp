// The client settings dialog against the real server: what it reads from and writes to the client ini file and the
// user's settings document, its connection and database tests against a live and a dead loopback server, its
// devices page, its rights, and how the login dialog, the data module and the main window's command open it.
#include "base/exchange/ueDocBankServiceSettings.h"
#include "testkit/Screens.h"
#include "base/settings/uSettings.h"

#include "base/connection/DataModule.h"
#include "base/connection/DataModuleAdapters.h"
#include "base/connection/uLogin.h"
#include "base/forms/FormCatalogue.h"
#include "base/utils/CommonUtilsEncode.h"
#include "base/utils/CommonUtilsIni.h"
#include "base/utils/CommonUtilsXml.h"
#include "base/utils/uCorvanUtilsIni.h"
#include "platform/net/ScriptedServer.h"
#include "platform/rtl/StringList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/Print.h"
#include "testkit/ScreenFixture.h"

#include <QtCore/QFile>
#include <QtXml/QDomDocument>

// Its own scope: the test files of an executable are compiled together in batches.
namespace SettingsDialogTestUnit {

namespace {

// Runs the settings dialog on a real ini file and, after a login, on the user's settings document,
// and compares what is shown with what is stored. A typical test writes the ini file, constructs
// the dialog with open, which reads the file, changes controls, clicks a button and reads the
// result back through this helper or from the document. Expected messages and modal handlers are
// queued before the click that raises them. The fixture follows the dialog through a weak pointer,
// because some tests free it themselves and in others it closes on its own. The tests of the login
// dialog build the data module by hand instead of calling login().
TStringList section(const QString &name)
{
    TStringList lines;
    GetSectionFromIni(CorvanClientINIFileName, name, lines);
    return lines;
}

// Owns at most one dialog at a time through a weak pointer, which turns null once the dialog is
// destroyed, whoever destroyed it.
class SettingsDialogTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("settings-dialog"));
        TfSettings::TestConnectTimeoutMs() = 2000;
    }
    void TearDown() override
    {
        // Frees only a dialog that a test left behind, and does so before the base class takes
        // down the surroundings the dialog was using.
        if (dialog) FreeComponentNow(dialog.get());
        ScreenServerTest::TearDown();
    }
    // The ini file with exactly these lines (the server's section first unless the lines bring their own).
    void writeWholeIni(const QString &text)
    {
        QFile f(iniPath());
        // Truncating drops all earlier sections, so every case starts from its own text alone. A
        // failure here returns from this helper only, not from the calling test.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }
    // Constructs the dialog without showing it. The weak pointer follows just the newest dialog,
    // so an earlier one has to be freed before the next call or TearDown will not find it.
    TfSettings *open()
    {
        dialog.reset(New<TfSettings>(nullptr));
        return dialog.get();
    }
    TWeak<TfSettings> dialog;
};

}

TEST_F(SettingsDialogTest, TheConnectionPageReadsTheIniFile)
{
    struct Case {
        const char *name;
        const char *ini;
        const char *port, *address;
        QStringList history;
        bool custom;
        int authentication;
        const char *password;
        bool loginEnabled;
    };
    // A missing port shows as empty, while one that is present but no number shows 2030. In the
    // same way a missing Authentication gives index -1, but an unknown text gives 1. The stored
    // password YWJj is shown as abc, and #plain is shown unchanged.
    const Case cases[] = {
        {"a first start: standard connection, no authentication chosen", "", "", "", {}, false, -1, "", true},
        {"a port that is no number shows 2030, the address its history",
         "[Server]\nServerAddress=srv1\nServerPort=abc\nServerAddressIndex0=srv1\nServerAddressIndex1=srv2\n",
         "2030",
         "srv1",
         {"srv1", "srv2"},
         false,
         -1,
         "",
         true},
        {"a custom connection with Windows authentication",
         "[DBServer]\nServerName=db1\nDBName=demo\nCustomConnection=1\nAuthentication=Windows Authentication\n"
         "Password=YWJj\n",
         "",
         "",
         {},
         true,
         0,
         "abc",
         false},
        {"any other authentication counts as SQL Server's; CustomConnection 0 is the standard connection",
         "[DBServer]\nServerName=db1\nCustomConnection=0\nAuthentication=whatever\nPassword=#plain\n",
         "",
         "",
         {},
         false,
         1,
         "#plain",
         true},
    };
    for (const Case &c : cases) {
        // The file has to be written before open(), since the checks below read the controls of a
        // dialog that is constructed but never shown.
        writeWholeIni(QString::fromUtf8(c.ini));
        TfSettings *f = open();
        EXPECT_EQ(f->edPort->Text(), QString::fromUtf8(c.port)) << c.name;
        EXPECT_EQ(f->cbServerAddress->Text(), QString::fromUtf8(c.address)) << c.name;
        EXPECT_EQ(f->cbServerAddress->Items()->ToStringList(), c.history) << c.name;
        EXPECT_EQ(f->rbUseCustom->Checked(), c.custom) << c.name;
        EXPECT_EQ(f->rbUseStandart->Checked(), !c.custom) << c.name;
        EXPECT_EQ(f->gbDatabase->Visible(), c.custom) << c.name;
        EXPECT_EQ(f->cbAuthentication->ItemIndex(), c.authentication) << c.name;
        EXPECT_EQ(f->cbAuthentication->Items()->Count(), 2) << c.name;
        EXPECT_EQ(f->edDBPassword->Text(), QString::fromUtf8(c.password)) << c.name;
        // Login and password can be edited unless Windows authentication (index 0) is chosen; with
        // nothing chosen (-1) they stay enabled.
        EXPECT_EQ(f->cbDBLogin->Enabled(), c.loginEnabled) << c.name;
        EXPECT_EQ(f->edDBPassword->Enabled(), c.loginEnabled) << c.name;
        FreeComponentNow(f);
    }
}

TEST_F(SettingsDialogTest, OkWritesEverySectionAsEnteredAndThePasswordOnlyEncoded)
{
    writeWholeIni(QStringLiteral("[Style]\nSkin=5\nFontName=Arial\nFontSize=3\nDPI=2\nTablet=1\n"
                                 "[Devices]\nprn=LPT1\nBarckodeStart=#\n"));
    TfSettings *f = open();
    EXPECT_EQ(f->cbFontName->Text(), "Arial");
    EXPECT_EQ(f->edFontSize->Text(), "3");
    EXPECT_EQ(f->cbDPI->ItemIndex(), 2);
    EXPECT_TRUE(f->cbTablet->Checked());
    // The skin is checked after Show, and PrevSkin holds the value found then. The save below
    // expects an untouched skin to keep its 5.
    f->Show();
    EXPECT_EQ(f->PrevSkin, 5);
    EXPECT_EQ(f->cbSkin->ItemIndex(), 5);

    f->cbServerAddress->SetText(QStringLiteral("10.0.0.5"));
    f->edPort->SetText(QStringLiteral("2040"));
    // Ticking the custom connection must reveal the database group and untick the standard button
    // by itself.
    f->rbUseCustom->SetChecked(true);
    EXPECT_TRUE(f->gbDatabase->Visible());
    EXPECT_FALSE(f->rbUseStandart->Checked());
    f->cbAuthentication->SelectItem(1);
    f->cbDBServerName->SetText(QStringLiteral("db.local"));
    f->cbDBName->SetText(QStringLiteral("demo"));
    f->cbDBLogin->SetText(QStringLiteral("corvan"));
    f->edDBPassword->SetText(QStringLiteral("Db-Secret-77"));
    f->cbTablet->SetChecked(false);
    f->btnOK->Click();

    const TStringList serverSection = section(QStringLiteral("Server"));
    EXPECT_EQ(serverSection.Values("ServerAddress"), "10.0.0.5");
    EXPECT_EQ(serverSection.Values("ServerPort"), "2040");
    // The saved address also takes the first place in the history that fills the address box.
    EXPECT_EQ(serverSection.Values("ServerAddressIndex0"), "10.0.0.5");
    const TStringList db = section(QStringLiteral("DBServer"));
    EXPECT_EQ(db.Values("CustomConnection"), "1");
    // The authentication is stored as its text and not as its index: item 1 becomes SQL Server
    // Authentication.
    EXPECT_EQ(db.Values("Authentication"), "SQL Server Authentication");
    EXPECT_EQ(db.Values("ServerName"), "db.local");
    EXPECT_EQ(db.Values("DBName"), "demo");
    EXPECT_EQ(db.Values("Login"), "corvan");
    // The stored value must equal the encoder's output, and the next check decodes it again with
    // the same 912 to prove that the entered text can be recovered.
    EXPECT_EQ(db.Values("Password"), StrEncode(QStringLiteral("Db-Secret-77"), 912));
    EXPECT_EQ(StrDecode(db.Values("Password"), 912), "Db-Secret-77");
    EXPECT_EQ(db.Values("UseNewUpdater"), "1");
    const TStringList style = section(QStringLiteral("Style"));
    EXPECT_EQ(style.Values("Skin"), "5");   // unchanged: left as it was
    EXPECT_EQ(style.Values("Tablet"), "0");
    EXPECT_EQ(style.Values("DPI"), "2");
    const TStringList devices = section(QStringLiteral("Devices"));
    EXPECT_EQ(devices.Values("prn"), "LPT1");
    // Values returns an empty string for a missing name as well, so this accepts both an absent
    // and an empty slot.
    EXPECT_EQ(devices.Values("FPName1"), "");
    QFile file(iniPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The raw bytes of the whole file are searched, so the entered password would be found in any
    // section, and the loop after it searches the log lines too.
    EXPECT_FALSE(QString::fromUtf8(file.readAll()).contains(QLatin1String("Db-Secret-77")));
    for (const QString &line : logged) EXPECT_FALSE(line.contains(QLatin1String("Db-Secret-77"))) << line.toStdString();
    FreeComponentNow(f);

    // A style chosen is written; the next opening shows it.
    f = open();
    f->Show();
    f->cbSkin->SelectItem(3);
    f->btnOK->Click();
    EXPECT_EQ(section(QStringLiteral("Style")).Values("Skin"), "3");
    FreeComponentNow(f);
    // A third dialog is constructed from the file alone, which shows that the port and the decoded
    // password survive the later save that changed only the skin.
    f = open();
    EXPECT_EQ(f->edPort->Text(), "2040");
    EXPECT_EQ(f->edDBPassword->Text(), "Db-Secret-77");
}

TEST_F(SettingsDialogTest, TheConnectionStringFollowsTheDatabaseGroup)
{
    struct Case {
        int authentication;
        const char *server, *db, *login, *password, *expected;
    };
    // Index 1 puts the login and password into the text. Index 0 leaves both out, although the
    // boxes are filled, and switches to Integrated Security with Persist Security Info = False.
    // With -1 the text has the SQL Server form, and empty boxes keep their keys with empty values.
    const Case cases[] = {
        {1, "db1", "demo", "sa", "p;w",
         "Data Source=db1;Initial Catalog=demo;User Id=sa;Password=p;w;Persist Security Info = True;"},
        {0, "db1", "demo", "sa", "pw",
         "Data Source=db1;Initial Catalog=demo;Integrated Security=SSPI;Persist Security "
         "Info = False;"},
        {-1, "", "", "", "", "Data Source=;Initial Catalog=;User Id=;Password=;Persist Security Info = True;"},
    };
    TfSettings *f = open();
    for (const Case &c : cases) {
        f->cbAuthentication->SetItemIndex(c.authentication);
        f->cbDBServerName->SetText(QString::fromUtf8(c.server));
        f->cbDBName->SetText(QString::fromUtf8(c.db));
        f->cbDBLogin->SetText(QString::fromUtf8(c.login));
        f->edDBPassword->SetText(QString::fromUtf8(c.password));
        EXPECT_EQ(f->GetConnectionString(), QString::fromUtf8(c.expected));
    }
}

TEST_F(SettingsDialogTest, LimitedToTheConnectionPageTheOtherTabsHideAndComeBack)
{
    TfSettings *f = open();
    TAdvOfficePage *others[] = {f->tsForms, f->tsDevices, f->tsExport, f->tseDocuments};
    // A page that is about to be hidden is made active first, so the check on ActivePage below
    // proves that the limit moves the user to the connection page.
    f->pcSettings->SetActivePage(f->tsExport);
    f->Set_OnlyConnectionSettings(true);
    EXPECT_TRUE(f->OnlyConnectionSettings());
    EXPECT_TRUE(f->tsConnection->TabVisible());
    for (TAdvOfficePage *p : others) EXPECT_FALSE(p->TabVisible()) << p->Name().toStdString();
    EXPECT_EQ(f->pcSettings->ActivePage(), f->tsConnection);
    f->Set_OnlyConnectionSettings(false);
    for (TAdvOfficePage *p : others) EXPECT_TRUE(p->TabVisible()) << p->Name().toStdString();
}

TEST_F(SettingsDialogTest, TheServerTestAnswersForALiveAndADeadServerInTheIniFilesLanguage)
{
    // A port with no listener stands for the dead server. Zero would mean that no free port was
    // found, and the cases would then prove nothing.
    const quint16 dead = TScriptedServer::FreePort();
    ASSERT_NE(dead, 0);
    TfSettings *f = open();
    EXPECT_TRUE(f->TestConnection(server->Port(), QStringLiteral("127.0.0.1")));
    EXPECT_TRUE(f->TestConnection(server->Port(), QStringLiteral("localhost")));   // a name is resolved
    EXPECT_FALSE(f->TestConnection(dead, QStringLiteral("127.0.0.1")));
    // An empty address fails even though the port is that of the live server.
    EXPECT_FALSE(f->TestConnection(server->Port(), QString()));

    struct Case {
        const char *user;   // the User section
        bool live;
        const char *text;
    };
    // Without a Language the answer is Bulgarian, and ENG gives English. The last row names the
    // user DEMO and expects English although its Language is BUL.
    const Case cases[] = {
        {"", true, "Установена е връзка със сървъра"},
        {"", false, "Не е установена връзка със сървъра"},
        {"[User]\nLanguage=BUL\n", true, "Установена е връзка със сървъра"},
        {"[User]\nLanguage=ENG\n", true, "Connection to the server is established"},
        {"[User]\nUser=DEMO\nLanguage=BUL\n", false, "Connection to the server is not established"},
    };
    for (const Case &c : cases) {
        // The dialog is already open when the file changes, so each row passes only if the
        // language is read at the click and not at construction.
        writeWholeIni(QString::fromUtf8(c.user));
        f->cbServerAddress->SetText(QStringLiteral("127.0.0.1"));
        f->edPort->SetText(QString::number(c.live ? server->Port() : dead));
        ui.ExpectMessage(mrOk, QString::fromUtf8(c.text));
        f->btnTest->Click();
        EXPECT_EQ(ui.PendingExpectations(), 0) << c.text;
    }

    // A port box that is not a number: logged, and said plainly.
    logged.clear();
    f->edPort->SetText(QStringLiteral("20x30"));
    ui.ExpectMessage(mrOk, QStringLiteral("цяло число"));
    f->btnTest->Click();
    // The user gets a plain Bulgarian message, while the conversion error with the offending text
    // goes to the log.
    EXPECT_TRUE(logged.join('\n').contains(QLatin1String("'20x30' is not a valid integer value")))
        << logged.join('\n').toStdString();
}

TEST_F(SettingsDialogTest, AFontSizeChangeTheScreensDoNotStandIsRefusedAndNothingIsSaved)
{
    const struct {
        const char *size;
        // The accepted range is -2 to 4: both ends are saved, and -3 and 5 just outside are
        // refused. A fraction or a word is refused as well, but an empty box is allowed and is
        // stored as empty.
        bool saved;
    } cases[] = {{"12", false}, {"-3", false}, {"1.5", false}, {"две", false},
                 {"5", false},  {"-2", true},  {"4", true},    {"", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.size);
        // Written afresh for each case, so that a refused save can be recognised by the old values
        // 1 and Arial.
        writeWholeIni(QStringLiteral("[Style]\nFontName=Arial\nFontSize=1\n"));
        TfSettings *f = open();
        f->Show();
        // OK also checks the port, so a usable number is entered to make the font size the only
        // possible reason for a refusal.
        f->edPort->SetText(QStringLiteral("211"));   // the file of the case names no server
        f->edFontSize->SetText(QString::fromUtf8(c.size));
        f->cbFontName->SetText(QStringLiteral("DejaVu Sans"));
        if (!c.saved) ui.ExpectMessage(mrOk, QStringLiteral("цяло число от -2 до 4"));
        f->btnOK->Click();
        EXPECT_EQ(ui.PendingExpectations(), 0);
        const TStringList style = section(QStringLiteral("Style"));
        EXPECT_EQ(style.Values("FontSize"), c.saved ? QString::fromUtf8(c.size) : QStringLiteral("1"));
        // The font name is valid in every case. It must still stay Arial when the size is refused,
        // which shows that nothing is written before the check has passed.
        EXPECT_EQ(style.Values("FontName"), c.saved ? QStringLiteral("DejaVu Sans") : QStringLiteral("Arial"));
        // After OK the dialog may already be gone; the weak pointer is asked instead of f, which
        // could then be dangling.
        if (dialog) FreeComponentNow(dialog.get());
    }
}

TEST_F(SettingsDialogTest, TheDatabaseTestAsksTheServerAboutTheConnectionText)
{
    const quint16 dead = TScriptedServer::FreePort();
    struct Case {
        const char *db;
        bool live;
        const char *text;
    };
    // An unknown database on a live server and a server that cannot be reached end in the same
    // message, so the user cannot tell the two apart by the text.
    const Case cases[] = {
        {"demo", true, "Установена е връзка със сървъра"},
        {"nope", true, "Не е установена връзка със сървъра"},
        {"demo", false, "Не е установена връзка със сървъра"},
    };
    TfSettings *f = open();
    f->rbUseCustom->SetChecked(true);
    // Index 0 is Windows authentication, so the connection text needs no login or password and the
    // rows vary only the database and the port.
    f->cbAuthentication->SetItemIndex(0);
    for (const Case &c : cases) {
        f->cbServerAddress->SetText(QStringLiteral("127.0.0.1"));
        f->edPort->SetText(QString::number(c.live ? server->Port() : dead));
        f->cbDBName->SetText(QString::fromUtf8(c.db));
        ui.ExpectMessage(mrOk, QString::fromUtf8(c.text));
        f->btnBDTest->Click();
        EXPECT_EQ(ui.PendingExpectations(), 0) << c.db << c.live;
    }
}

TEST_F(SettingsDialogTest, TheExportAndScreenOptionsGoToTheUsersSettingsDocument)
{
    login();
    // A fatal failure inside login() does not stop this test by itself, and the code below needs
    // the settings document of a logged-in user.
    if (HasFatalFailure()) return;
    struct LoadCase {
        QStringList lines;
        bool fixed;
        const char *checked;   // separator radio button
        const char *symbol;
        bool caption;
        const char *drob;
        int comboType, format;
    };
    // The first row gives the defaults: fixed length, 2 in edDrob and the first item of both
    // groups. Dos is used as the index of the export format, so Dos=2 selects item 2.
    // ExportComboType=7 lies beyond the choices and falls back to 0. Caption=-1 counts as ticked.
    const LoadCase loads[] = {
        {{}, true, "", "", false, "2", 0, 0},
        {{"Separator=Fixed", "Caption=-1", "Dos=1", "Drob=4", "ExportComboType=1"}, true, "", "", true, "4", 1, 1},
        {{"Separator=tab", "Dos=2", "ExportComboType=7"}, false, "rbTab", "", false, "2", 0, 2},
        {{"Separator=Comma"}, false, "rbComma", "", false, "2", 0, 0},
        {{"Separator=Point&Comma"}, false, "rbPointComma", "", false, "2", 0, 0},
        {{"Separator=|", "Symbol=|"}, false, "rbOtherChar", "|", false, "2", 0, 0},
    };
    for (const LoadCase &c : loads) {
        TStringList lines;
        for (const QString &l : c.lines) lines.Add(l);
        // The node is removed before each save so that leaves of the previous row, such as Drob=4,
        // cannot leak into a row that expects the default.
        DeleteXMLLeaf(dm->xmlSettings(), QStringLiteral("ExportOptions"), QString(), true, true);
        SaveNodeToXml(dm->xmlSettings(), QStringLiteral("ExportOptions"), lines, true);
        TfSettings *f = open();
        const std::string name = c.lines.join(';').toStdString();
        EXPECT_EQ(f->rbFixedLength->Checked(), c.fixed) << name;
        EXPECT_EQ(f->gbSeparator->Enabled(), !c.fixed) << name;
        // Fixed-length rows name no separator button, so there is nothing to look up for them.
        if (*c.checked)
            EXPECT_TRUE(static_cast<TRadioButton *>(f->FindComponent(QString::fromLatin1(c.checked)))->Checked())
                << name;
        EXPECT_EQ(f->edSymbol->Text(), QString::fromUtf8(c.symbol)) << name;
        EXPECT_EQ(f->cbExportCaption->Checked(), c.caption) << name;
        EXPECT_EQ(f->edDrob->Text(), QString::fromUtf8(c.drob)) << name;
        EXPECT_EQ(f->rgExportComboType->ItemIndex(), c.comboType) << name;
        EXPECT_EQ(f->rgExportFormat->ItemIndex(), c.format) << name;
        FreeComponentNow(f);
    }

    // "Друг символ" with an empty symbol stores the separator Char and an empty symbol; the options go with it.
    TfSettings *f = open();
    f->rbSeparated->SetChecked(true);
    EXPECT_TRUE(f->gbSeparator->Enabled());
    f->rbOtherChar->SetChecked(true);
    f->edSymbol->SetText(QString());
    f->cbFilter->SetChecked(true);
    f->cbGrids->SetChecked(false);
    f->cbMaximizedWindows->SetChecked(true);
    f->btnOK->Click();
    TStringList saved;
    GetNodeFromXml(dm->xmlSettings(), QStringLiteral("ExportOptions"), saved);
    EXPECT_EQ(saved.Values("Separator"), "Char");
    // Values gives an empty string for an absent name too, so only the index proves that the empty
    // Symbol was really stored.
    EXPECT_GE(saved.IndexOfName("Symbol"), 0);
    EXPECT_EQ(saved.Values("Symbol"), "");
    TStringList options;
    GetNodeFromXml(dm->xmlSettings(), QStringLiteral("IniOptions"), options);
    // Ticked boxes are stored here as -1 and unticked ones as 0, unlike the ini file, where a
    // ticked box such as Tablet is 1.
    EXPECT_EQ(options.Values("Filter"), "-1");
    EXPECT_EQ(options.Values("Grids"), "0");
    EXPECT_EQ(options.Values("MaximizedWindows"), "-1");
    // OK also updates the options held in memory, so the new choice counts without reading the
    // document again. The leaf Grids corresponds to the field GridProperties.
    EXPECT_TRUE(IniOptions.Filter);
    EXPECT_FALSE(IniOptions.GridProperties);
    EXPECT_TRUE(IniOptions.MaximizedWindows);
}

TEST_F(SettingsDialogTest, TheDevicesPageChoosesPrintersFromTheServersList)
{
    login();
    if (HasFatalFailure()) return;
    writeIni();
    TfSettings *f = open();
    // A fresh file: every slot shows an empty printer list.
    for (TButton *b : {f->btnFiscalPrinter2, f->btnFiscalPrinter3}) {
        b->Click();
        EXPECT_EQ(f->cbxFiscalPrinter->Items()->Count(), 0) << b->Name().toStdString();
    }
    f->btnFiscalPrinter1->Click();
    // The selected slot is counted from 1, but the arrays from 0: slot 1 is FiscalPrinters[0] and
    // prPrinterData[0], and its ini names end in 1.
    EXPECT_EQ(f->prSelectedFPIndex, 1);
    // The list of printers is filled when the box drops down; until then it holds at most the
    // printer that the ini file names.
    f->cbxFiscalPrinter->DropDown();
    const QStringList printers = f->cbxFiscalPrinter->Items()->ToStringList();
    EXPECT_EQ(printers.size(), 4) << printers.join(", ").toStdString();
    const int eltrade = f->cbxFiscalPrinter->Items()->IndexOf(QStringLiteral("Елтрейд"));
    ASSERT_GE(eltrade, 0);

    // A printer whose driver section is empty: Devices is written, then its settings screen is asked for (it has
    // no class in this client yet, which the opening says).
    ui.ExpectMessage(mrOk, QStringLiteral("117"));
    f->cbxFiscalPrinter->SelectItem(eltrade);
    EXPECT_EQ(ui.PendingExpectations(), 0);
    // Choosing a printer writes the section at once; OK has not been clicked yet.
    TStringList devices = section(QStringLiteral("Devices"));
    EXPECT_EQ(devices.Values("FPName1"), "Елтрейд");
    EXPECT_EQ(devices.Values("FPType1"), "TFPEltrade");
    EXPECT_EQ(LocalData.FiscalPrinters[0].FPType, "TFPEltrade");

    // A printer with a driver section: no screen; the slot takes the driver.
    ASSERT_NO_FATAL_FAILURE(writeIni(QStringLiteral("[TFPZeka]\nPort=COM1\n")));
    const int zeka = f->cbxFiscalPrinter->Items()->IndexOf(QStringLiteral("Зека"));
    ASSERT_GE(zeka, 0);
    // The number of message boxes is taken before the selection and compared afterwards, which
    // proves that this choice raised none.
    const int shown = int(ui.ShownOf(TShownKind::MessageBox).size());
    f->cbxFiscalPrinter->SelectItem(zeka);
    EXPECT_EQ(int(ui.ShownOf(TShownKind::MessageBox).size()), shown);
    EXPECT_EQ(LocalData.FiscalPrinters[0].FPType, "TFPZeka");
    EXPECT_EQ(f->prPrinterData[0].FPName, "Зека");

    // The list, opened again with one item, keeps that item chosen in its row's place.
    FreeComponentNow(f);
    ASSERT_NO_FATAL_FAILURE(writeIni(QStringLiteral("[Devices]\nFPName1=Зека\nFPType1=TFPZeka\nprn=LPT1\n")));
    f = open();
    // Before the first drop-down the box holds just the printer saved for slot 1. Dropping it down
    // must replace that one item with the full list and still keep Зека as the text.
    ASSERT_EQ(f->cbxFiscalPrinter->Items()->Count(), 1);
    f->cbxFiscalPrinter->DropDown();
    EXPECT_EQ(f->cbxFiscalPrinter->Items()->ToStringList(), printers);
    EXPECT_EQ(f->cbxFiscalPrinter->Text(), "Зека");

    // Paint mixing "None" opens no screen.
    // (the workshop's driver is listed too when its package is built)
    f->cbxPaintsMix->DropDown();
    const int none = f->cbxPaintsMix->Items()->IndexOf(QString::fromUtf8("Без смесване на бои"));
    ASSERT_GE(none, 0);
    const int before = int(ui.ShownOf(TShownKind::MessageBox).size());
    f->cbxPaintsMix->SelectItem(none);
    // The settings button is clicked on purpose with no mixing system chosen; the message count
    // taken before the selection must not have moved.
    f->btnPaintsMIXSettings->Click();
    EXPECT_EQ(int(ui.ShownOf(TShownKind::MessageBox).size()), before);
    EXPECT_EQ(LocalData.PaintMIXType, "None");

    // Changing the e-document provider leaves the fiscal printer drivers alone.
    auto *driver = new TComponent(nullptr);
    LocalData.FiscalPrinters[0].FPComp = driver;
    ASSERT_GE(f->cbxeDocProvider->Items()->Count(), 1);
    f->cbxeDocProvider->SelectItem(0);
    EXPECT_EQ(LocalData.eDocClassProvider, "TBSeDocument");
    // Without its section yet, the provider's settings screen (3740) opens.
    auto *eDocSettings = FindOpenScreen<TfeDocBankServiceSettings>();
    ASSERT_NE(eDocSettings, nullptr);
    eDocSettings->btnCancel->Click();
    EXPECT_EQ(LocalData.FiscalPrinters[0].FPComp, driver);
    // The slot is cleared before the marker is deleted, so that the OK click below does not meet a
    // dangling pointer.
    LocalData.FiscalPrinters[0].FPComp = nullptr;
    delete driver;

    // OK writes the slots, the paint-mixing system and the provider.
    f->edBarcodeStart->SetText(QStringLiteral("~"));
    f->edMesureBarcode->SetText(QStringLiteral("28"));
    f->btnOK->Click();
    devices = section(QStringLiteral("Devices"));
    EXPECT_EQ(devices.Values("FPName1"), "Зека");
    EXPECT_EQ(devices.Values("PMixType"), "None");
    EXPECT_EQ(devices.Values("BarckodeStart"), "~");
    EXPECT_EQ(devices.Values("MesureBarcode"), "28");
    // OK passes the barcode symbols on to the data module as well as to the file, so they are in
    // force without a new login.
    EXPECT_EQ(dm->gl_BarcodeStartSymbol, QLatin1Char('~'));
    EXPECT_EQ(dm->gl_BarcodeMeasureSymbol, "28");
    EXPECT_EQ(section(QStringLiteral("eDocuments")).Values("eDocClassProvider"), "TBSeDocument");
    // The print path comes from the prn entry of the ini file written above; the test never enters
    // it in the dialog.
    EXPECT_EQ(LocalData.TxtPrintPath, "LPT1");
}

TEST_F(SettingsDialogTest, WithoutTheReadRightTheDialogSaysSoAndCloses)
{
    login();
    if (HasFatalFailure()) return;
    TfSettings *f = open();
    f->SetFormRights(TfSettings::kFormId, false);
    // The right is cleared after SetFormRights, so whatever that call stored for reading is
    // overridden.
    f->pblFormRights.ReadRight = false;
    ui.ExpectMessage(mrOk, QStringLiteral("2680"));
    EXPECT_EQ(f->DoShowForm(TfSettings::kFormId, TShowOption{so_ShowModal}), 0);
    // The dialog does not vanish inside DoShowForm; pending messages have to run before the weak
    // pointer becomes null.
    Application()->ProcessMessages();
    EXPECT_FALSE(dialog);
    EXPECT_TRUE(logged.join('\n').contains(QLatin1String("2680"))) << logged.join('\n').toStdString();
}

TEST_F(SettingsDialogTest, TheMainWindowsCommandOpensTheDialogAsAWindow)
{
    login();
    if (HasFatalFailure()) return;
    const int result =
        RequestForm(TfSettings::kFormId, TShowOption{so_ShowModal}, Variant::Null(), Variant::Null(), Variant::Null());
    EXPECT_EQ(result, 3);
    TfSettings *f = nullptr;
    // RequestForm returns only a number, so the dialog it opened has to be found among the forms
    // on the screen.
    for (int i = 0; i < Screen()->FormCount(); ++i)
        if (auto *s = dynamic_cast<TfSettings *>(Screen()->Forms(i))) f = s;
    ASSERT_NE(f, nullptr);
    // Handing the found dialog to the weak pointer lets TearDown free it if a later check fails,
    // and lets the last check see that Cancel destroyed it.
    dialog.reset(f);
    EXPECT_TRUE(f->Visible());
    // The command asks for so_ShowModal, yet the dialog must come up as an ordinary window, with
    // all its pages available.
    EXPECT_FALSE(f->Modal());
    EXPECT_FALSE(f->OnlyConnectionSettings());
    EXPECT_EQ(f->pblForm_Id, TfSettings::kFormId);
    f->btnCancel->Click();
    Application()->ProcessMessages();
    EXPECT_FALSE(dialog);
}

TEST_F(SettingsDialogTest, TheLoginDialogsConnectionButtonSavesTheServerAndReloadsTheLists)
{
    // The data module is built by hand because the login dialog is itself under test; the
    // fixture's login() would already have passed it.
    dm = std::make_unique<TDM>();
    ASSERT_TRUE(dm->SetUpRemoteCon());
    TfLogin login(dm.get());
    ASSERT_EQ(login.cbCompany->Items()->Count(), 2);
    // Set inside the modal handler and checked after the click, so it also proves that the handler
    // ran to that point.
    bool limited = false;
    ui.ExpectModal(
        [&](TCustomForm *form) {
            auto *f = dynamic_cast<TfSettings *>(form);
            ASSERT_NE(f, nullptr);
            limited = f->OnlyConnectionSettings() && !f->tsDevices->TabVisible();
            EXPECT_EQ(f->edPort->Text(), QString::number(server->Port()));
            // Only the address changes, from the loopback number to its name. The port must stay
            // the same, and both must be in use once the click returns.
            f->cbServerAddress->SetText(QStringLiteral("localhost"));
            f->btnOK->Click();
        },
        QStringLiteral("TfSettings"));
    login.btnConnection->Click();
    EXPECT_TRUE(limited);
    EXPECT_EQ(address, "localhost");
    EXPECT_EQ(port, server->Port());
    EXPECT_EQ(section(QStringLiteral("Server")).Values("ServerAddress"), "localhost");
    EXPECT_EQ(login.cbCompany->Items()->Count(), 2);   // the lists come again from the server now named

    // The data module's question "correct the connection settings" opens the same page, with English captions.
    ui.ExpectModal(
        [&](TCustomForm *form) {
            auto *f = dynamic_cast<TfSettings *>(form);
            ASSERT_NE(f, nullptr);
            EXPECT_TRUE(f->OnlyConnectionSettings());
            EXPECT_EQ(f->btnTest->Caption(), "Test");
            EXPECT_EQ(f->rbUseCustom->Caption(), "Custom connection");
            f->btnCancel->Click();
        },
        QStringLiteral("TfSettings"));
    // The captions are passed in as name=value lines, where the name holds the unit, the component
    // and the language: cap_uSettings_btnTest_ENG sets btnTest in English.
    dm->Production()->Shell.ShowConnectionSettings(true,
                                                   {QStringLiteral("cap_uSettings_btnTest_ENG=Test"),
                                                    QStringLiteral("cap_uSettings_rbUseCustom_ENG=Custom connection")});
}

// Before the login the dialog writes its connection page only: the devices (barcode symbols, printers, fiscal
// printer slots) stay in the file as they were, byte for byte, whatever the data module holds. A port that is no
// number of 1 to 65535 is refused on the page and not saved; the corrected port is the one the next login uses.
TEST_F(SettingsDialogTest, BeforeTheLoginTheDevicesStayAsTheFileHasThemAndABadPortIsRefused)
{
    // The symbols % and 5 differ from the # and 7 given to the data module below, so a save that
    // took its values from the data module would change this text.
    const QByteArray devices = "[Devices]\nBarckodeStart=%\nMesureBarcode=5\nprn=LPT2\nFPName1=Касов апарат 1\n"
                               "FPType1=TFPDatecs\nLabelPrinterName=Zebra\n";
    const QByteArray style = "[Style]\nFontName=Arial\n";
    // Rewrites the whole file with only the port differing, so Devices and Style start out
    // identical each time.
    const auto iniWithPort = [&](int port) {
        writeWholeIni(QStringLiteral("[Server]\nServerAddress=127.0.0.1\nServerPort=%1\n").arg(port) +
                      QString::fromUtf8(devices) + QString::fromUtf8(style));
    };
    iniWithPort(server->Port());
    // The section of the file as its lines, whatever encoding mark the file was written with.
    const auto sectionText = [this](const QByteArray &name) {
        QFile f(iniPath());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray text = f.readAll();
        if (text.startsWith("\xEF\xBB\xBF")) text.remove(0, 3);
        text.replace("\r\n", "\n");
        const qsizetype from = text.indexOf("[" + name + "]");
        // A missing section gives an empty array, which fails the comparison with the expected
        // text.
        if (from < 0) return QByteArray();
        const qsizetype to = text.indexOf("\n[", from);
        // The cut ends with the line break before the next section. For [A], x=1, [B] on separate
        // lines, from is 0 and to is 7, so 8 characters are taken, including that break. In the
        // last section to is negative and the rest of the file is taken.
        QByteArray part = text.mid(from, to < 0 ? -1 : to - from + 1);
        return part.endsWith('\n') ? part : part + '\n';
    };
    // Checks the helper and the starting file first, so that a difference found after the save can
    // only come from the dialog.
    ASSERT_EQ(sectionText("Devices"), devices);

    dm = std::make_unique<TDM>();
    dm->gl_BarcodeStartSymbol = QChar(u'#');   // what the data module holds before any login
    dm->gl_BarcodeMeasureSymbol = QStringLiteral("7");
    ASSERT_TRUE(dm->SetUpRemoteCon());
    TfLogin login(dm.get());
    // The file now names a port nobody listens on; the dialog corrects it.
    iniWithPort(1);
    QStringList shownBarcodes;
    ui.ExpectModal(
        [&](TCustomForm *form) {
            auto *f = dynamic_cast<TfSettings *>(form);
            ASSERT_NE(f, nullptr);
            ASSERT_TRUE(f->OnlyConnectionSettings());
            shownBarcodes = QStringList{f->edBarcodeStart->Text(), f->edMesureBarcode->Text()};
            EXPECT_EQ(f->edPort->Text(), "1");
            // Six texts that are no usable port: a word, one above 65535, zero, a negative number,
            // digits with a letter, and nothing. The count must match the six messages queued
            // after this handler.
            for (const char *bad : {"abc", "70000", "0", "-5", "2030x", ""}) {
                f->edPort->SetText(QString::fromUtf8(bad));
                f->btnOK->Click();
                // mrNone means that the dialog was not closed by the refused OK, so the next text
                // can be tried in the same opening.
                EXPECT_EQ(f->ModalResult(), mrNone) << bad;
                EXPECT_EQ(section(QStringLiteral("Server")).Values("ServerPort"), "1") << bad;
            }
            // Spaces around the number are accepted, and the check after the click expects the
            // file to hold the port without them.
            f->edPort->SetText(QStringLiteral(" %1 ").arg(server->Port()));
            f->btnOK->Click();
        },
        QStringLiteral("TfSettings"));
    // Queued after the modal handler is registered but before the click that runs it, one for each
    // refused port.
    for (int i = 0; i < 6; ++i) ui.ExpectMessage(mrOk, QStringLiteral("не е число от 1 до 65535"));
    login.btnConnection->Click();
    EXPECT_EQ(ui.PendingExpectations(), 0);
    EXPECT_EQ(shownBarcodes, (QStringList{"%", "5"})) << "the file's own values are shown";
    EXPECT_EQ(section(QStringLiteral("Server")).Values("ServerPort"), QString::number(server->Port()));
    // The save rewrote the Server section of the same file, yet Devices must match the starting
    // text exactly, although the data module held other symbols all the time.
    EXPECT_EQ(sectionText("Devices"), devices);
    EXPECT_EQ(sectionText("Style"), style);
    // The next login goes to the corrected port: the lists come from the server.
    EXPECT_EQ(port, server->Port());
    // The port in the file was wrong when the dialog opened, so a live connection here shows that
    // the corrected one was taken up without a restart.
    EXPECT_TRUE(dm->ConBroker().Connected());
    EXPECT_EQ(login.cbCompany->Items()->Count(), 2);
}

}
