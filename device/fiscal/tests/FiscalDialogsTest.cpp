// The fiscal printers' settings and report screens opened by their FormIDs from the demo catalogue, as the client
// settings dialog opens them for a slot: what they load from the printer's ini section, what they save and the
// driver they make again; the report buttons reaching the slot's driver; the proposed periods.
#include "device/fiscal/tests/FakeReader.h"
#include "device/fiscal/tests/ScriptedFiscal.h"
#include "device/fiscal/uComFiscalPrinters.h"
#include "device/fiscal/uFiscalDialogs.h"
#include "device/fiscal/uFiscalPrinters.h"

#include "base/connection/LocalData.h"
#include "base/forms/FormCatalogue.h"
#include "base/utils/CommonUtilsEncode.h"
#include "base/utils/CommonUtilsIni.h"
#include "base/utils/uCorvanUtilsIni.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/ScreenFixture.h"

#include <gtest/gtest.h>

namespace FiscalDialogsTestUnit {

namespace {
// Builds the parameters a screen is opened with, as an array of name and value pairs: slot 2 with
// "TFPZeka" gives {{PrinterIdx, 2}, {PrinterType, TFPZeka}}.
Variant slotParams(int slot, const QString &type)
{
    return VarArrayOf({VarArrayOf({Variant(QStringLiteral("PrinterIdx")), Variant(slot)}),
                       VarArrayOf({Variant(QStringLiteral("PrinterType")), Variant(type)})});
}

// Joins the section's lines with a line feed between them and none after the last. A check for
// "Key=value\n" therefore also demands that another line follows; a section without lines gives an
// empty string.
QString section(const QString &name)
{
    TStringList l;
    GetSectionFromIni(CorvanClientINIFileName, name, l);
    QStringList lines;
    for (int i = 0; i < l.Count(); ++i) lines << l.Strings(i);
    return lines.join(QLatin1Char('\n'));
}

// Empties the field, then sends the text one character at a time through TypeChar instead of
// SetText, so that the control can refuse a key: "1x2.5" typed into the report's amount stays
// there as "12.5".
void typeInto(TCustomEdit *e, const QString &text)
{
    e->SetText(QString());
    for (QChar ch : text) e->TypeChar(ch);
}
}   // namespace

// Opens each screen by its FormID and looks at what it leaves in the client ini, in
// LocalData.FiscalPrinters and in the scripted driver's calls. Those slots, the fixed clock and
// the driver registration are global, so TearDown resets them for the next test. Slots count from
// 1 in screen parameters and section names but from 0 in the array: slot 2 is FiscalPrinters[1]
// and "TFPZeka_2".
class FiscalDialogsTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("fiscal-dialogs"));
        // A fatal assertion leaves only the function it stands in, so the failure is asked for
        // here; otherwise the set-up would go on without its screens. The same holds after
        // login().
        if (HasFatalFailure()) return;
        registerProbes<TFPEltrade, TFPDatecsMP55, TFPDaisyMicroC, TFPDatecsFP600, TFPDatecs, TFPDatecs8, TFPZeka,
                       TPFAccent, TfFiscalPrinterSettings, TfDatecsFiscalPrinterSettings, TfFiscalPrinterReport,
                       TfFiscalPrinterReportWithPeriod, TfFiscalPrinterReportDatecsMP55>();
        login();
        if (HasFatalFailure()) return;
        LocalData.FiscPrintDocNo = false;
        // A driver made with DriverName=Corvan.ScriptedFiscal talks to this script, and the tests
        // read what it was told from script->Calls.
        script = BindScriptedFiscal();
    }
    // Releases the clock, then frees the screens before the drivers their buttons work on; the
    // base class comes last.
    void TearDown() override
    {
        ClearFixedNow();
        FreeScreens();
        // The slots outlive the fixture. The loop takes each by reference so that the null reaches
        // the array itself: a pointer left behind would dangle in the next test, and a slot
        // expected to be empty would look occupied.
        for (TFiscalPrinerData &p : LocalData.FiscalPrinters) {
            delete p.FPComp;
            p.FPComp = nullptr;
        }
        RegisterFiscalDispatch(QStringLiteral("Corvan.ScriptedFiscal"), nullptr);
        ScreenServerTest::TearDown();
    }
    // Adds to the end of the client ini and keeps what is already there, so the text has to start
    // with its own section header. The file is closed on return, before a screen reads it. A
    // failed open ends this helper only, not the calling test.
    void appendIni(const QString &text)
    {
        QFile ini(iniPath());
        ASSERT_TRUE(ini.open(QIODevice::Append));
        ini.write(text.toUtf8());
    }
    // Returns the open screen of type T, or null after a recorded failure, with the log printed.
    // The checks are EXPECT because a fatal assertion needs a function returning void; callers
    // therefore assert the pointer before using it.
    template <class T> T *open(int formId, int slot, const QString &type)
    {
        EXPECT_EQ(RequestForm(formId, {so_Normal}, Variant::Null(), Variant::Null(), slotParams(slot, type)), 0);
        T *f = FindOpenScreen<T>();
        EXPECT_NE(f, nullptr) << logged.join('\n').toStdString();
        return f;
    }
    std::shared_ptr<TFiscalScript> script;
};

TEST_F(FiscalDialogsTest, TheFileDropSettingsLoadAnFTPSectionAndSaveALocalFolder)
{
    // The name and password stand encoded in the ini, so the section is prepared with StrEncode
    // and the fields must show the plain words. Port=0 is there to show that the screen then
    // offers 21, the usual FTP port.
    appendIni(QStringLiteral("[TFPZeka_2]\nLocation=1\nAddress=10.0.0.5/kasa\nUserName=%1\nPassword=%2\nPort=0\n")
                  .arg(StrEncode(QStringLiteral("касиер"), c_FormatMIME64Ini),
                       StrEncode(QStringLiteral("таен"), c_FormatMIME64Ini)));
    auto *f = open<TfFiscalPrinterSettings>(3750, 2, QStringLiteral("TFPZeka"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Caption(), QStringLiteral("Настройки на фискален принтер"));
    EXPECT_EQ(f->rgOption->ItemIndex(), 1);
    EXPECT_TRUE(f->pFTP->Visible());
    EXPECT_FALSE(f->pLocalDirectory->Visible());
    EXPECT_EQ(f->edFtpAddress->Text(), QStringLiteral("10.0.0.5/kasa"));
    EXPECT_EQ(f->edFtpUserName->Text(), QStringLiteral("касиер"));
    EXPECT_EQ(f->edFtpPass->Text(), QStringLiteral("таен"));
    EXPECT_EQ(f->edFtpPass->PasswordChar(), QLatin1Char('*'));
    EXPECT_EQ(f->edPort->Value(), 21);

    // The local folder, typed without its separator; the reader's wait bound.
    f->rgOption->SetItemIndex(0);
    EXPECT_TRUE(f->pLocalDirectory->Visible());
    EXPECT_FALSE(f->pFTP->Visible());
    const QString folder = root + QStringLiteral("zeka");
    typeInto(f->edLocalDir, folder);
    f->edReaderWait->SetValue(5);
    f->btnOk->Click();
    Application()->ProcessMessages();
    EXPECT_EQ(FindOpenScreen<TfFiscalPrinterSettings>(), nullptr);
    const QString saved = section(QStringLiteral("TFPZeka_2"));
    EXPECT_TRUE(saved.contains(QStringLiteral("Location=0"))) << saved.toStdString();
    // The line feed in the expected text pins the end of the value: exactly one separator was
    // added to the typed folder and nothing after it.
    EXPECT_TRUE(saved.contains(QStringLiteral("LocalDirectory=") + folder + QStringLiteral("/\n")))
        << saved.toStdString();
    EXPECT_TRUE(saved.contains(QStringLiteral("ReaderWaitSeconds=5"))) << saved.toStdString();
    // Slot 2 only has a new driver, which writes into that folder.
    EXPECT_EQ(LocalData.FiscalPrinters[0].FPComp, nullptr);
    // The cast gives null both for an empty slot and for a driver of another type, so one
    // assertion covers the two.
    auto *driver = dynamic_cast<TFPZeka *>(LocalData.FiscalPrinters[1].FPComp);
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(driver->GrazeDirectory(), folder + QLatin1Char('/'));
}

// Starts from a slot without a section, saves an FTP login, then opens the same settings again and
// cancels a change.
TEST_F(FiscalDialogsTest, ChoosingFTPSavesTheEncodedLoginAndCancelSavesNothing)
{
    auto *f = open<TfFiscalPrinterSettings>(117, 1, QStringLiteral("TFPEltrade"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->rgOption->ItemIndex(), 0);   // no section: the local folder, empty
    EXPECT_TRUE(f->edLocalDir->Text().isEmpty());
    f->rgOption->SetItemIndex(1);
    typeInto(f->edFtpAddress, QStringLiteral("127.0.0.1/in"));
    typeInto(f->edFtpUserName, QStringLiteral("kasa"));
    typeInto(f->edFtpPass, QStringLiteral("pa55"));
    f->edPort->SetValue(2121);
    f->btnOk->Click();
    const QString saved = section(QStringLiteral("TFPEltrade_1"));
    // The whole section is compared, which fixes the order of the keys and shows that no
    // LocalDirectory line is written for FTP. ReaderWaitSeconds=30 was not entered here; it is
    // what the screen holds without a section.
    EXPECT_EQ(saved,
              QStringLiteral("Location=1\nAddress=127.0.0.1/in\nUserName=%1\nPassword=%2\nPort=2121\n"
                             "ReaderWaitSeconds=30")
                  .arg(StrEncode(QStringLiteral("kasa"), c_FormatMIME64Ini),
                       StrEncode(QStringLiteral("pa55"), c_FormatMIME64Ini)));
    auto *driver = dynamic_cast<TFPEltrade *>(LocalData.FiscalPrinters[0].FPComp);
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(driver->Settings().Port, 2121);
    // The driver has the plain password although the ini holds it encoded.
    EXPECT_EQ(driver->Settings().Password, QStringLiteral("pa55"));

    auto *again = open<TfFiscalPrinterSettings>(117, 1, QStringLiteral("TFPEltrade"));
    ASSERT_NE(again, nullptr);
    typeInto(again->edFtpAddress, QStringLiteral("elsewhere"));
    again->btnCancel->Click();
    Application()->ProcessMessages();
    EXPECT_EQ(section(QStringLiteral("TFPEltrade_1")), saved);
    // The same object as before the second opening: cancelling does not make the driver again.
    EXPECT_EQ(LocalData.FiscalPrinters[0].FPComp, driver);
}

TEST_F(FiscalDialogsTest, TheCOMSettingsLoadSaveAndTestTheDriver)
{
    LocalData.FiscalPrinters[0].FPType = QStringLiteral("TFPDatecs");
    // Each header and footer line is closed by <EOL>, so "Лале<EOL>ул. Роза<EOL>" loads as two
    // lines, without an empty third. TotalFreeLine=1 ticks cbTotal, while nothing in the section
    // ticks cbHeader.
    appendIni(QStringLiteral("[TFPDatecs_1]\nComputerName=\nDriverName=Corvan.ScriptedFiscal\nPort=3\nBaudRate=9600\n"
                             "Byte=8\nTimeOut=0\nFiscalCheckFormat=<NAME>\nHeaderText=Лале<EOL>ул. Роза<EOL>\n"
                             "FooterText=Благодарим<EOL>\nTotalFreeLine=1\nOperatorCode=3\nOperName=%1\nOperPass=%2\n")
                  .arg(StrEncode(QStringLiteral("Иван"), c_FormatMIME64Ini),
                       StrEncode(QStringLiteral("1234"), c_FormatMIME64Ini)));
    auto *f = open<TfDatecsFiscalPrinterSettings>(116, 1, QStringLiteral("TFPDatecs"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->edtFPDriver->Text(), QStringLiteral("Corvan.ScriptedFiscal"));
    EXPECT_EQ(f->mHeader->Lines()->Count(), 2);
    EXPECT_EQ(f->mFooter->Lines()->Strings(0), QStringLiteral("Благодарим"));
    EXPECT_TRUE(f->cbTotal->Checked());
    EXPECT_FALSE(f->cbHeader->Checked());
    EXPECT_EQ(f->edtOperCode->Value(), 3);
    EXPECT_EQ(f->edtOperator->Text(), QStringLiteral("Иван"));
    EXPECT_EQ(f->edtPassword->Text(), QStringLiteral("1234"));

    // The test: success for a bound driver, the error for another; disabled without a driver.
    ui.ExpectMessage(mrOk, QStringLiteral("Връзката с драйвера е успешна."));
    // The message is announced before the action runs, since it appears during Execute and has to
    // be answered there.
    f->acTestFiscalDriverConnect->Execute();
    typeInto(f->edtFPDriver, QStringLiteral("FP3530.Driver"));
    ui.ExpectMessage(mrOk, QStringLiteral("Invalid class string"));
    f->acTestFiscalDriverConnect->Execute();
    f->edtFPDriver->SetText(QString());
    // The update handler is called directly, so the enabled state can be checked at once without
    // waiting for the application to refresh its actions.
    f->acTestFiscalDriverConnectUpdate(nullptr);
    EXPECT_FALSE(f->acTestFiscalDriverConnect->Enabled());
    typeInto(f->edtFPDriver, QStringLiteral("Corvan.ScriptedFiscal"));
    f->acTestFiscalDriverConnectUpdate(nullptr);
    EXPECT_TRUE(f->acTestFiscalDriverConnect->Enabled());

    // Eight header lines: six are kept; the operator code without decimals.
    f->mHeader->SetText(QStringLiteral("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8"));
    // The field turns 9 into 4, and the saved section below must carry that 4.
    f->edtOperCode->SetValue(9);
    EXPECT_EQ(f->edtOperCode->Value(), 4);
    // Drops the calls made so far, so that the header call looked for below can only come from
    // what Ok sets off.
    script->Calls.clear();
    f->btnOk->Click();
    const QString saved = section(QStringLiteral("TFPDatecs_1"));
    EXPECT_TRUE(saved.contains(QStringLiteral("HeaderText=1<EOL>2<EOL>3<EOL>4<EOL>5<EOL>6<EOL>\n")))
        << saved.toStdString();
    EXPECT_TRUE(saved.contains(QStringLiteral("OperatorCode=4\n"))) << saved.toStdString();
    EXPECT_TRUE(saved.contains(QStringLiteral("OperPass=") + StrEncode(QStringLiteral("1234"), c_FormatMIME64Ini)));
    // The slot's driver made again from the saved lines.
    ASSERT_NE(dynamic_cast<TFPDatecs *>(LocalData.FiscalPrinters[0].FPComp), nullptr);
    // Lines are numbered from 0 here, so index 5 with text '6' is the sixth and last line kept.
    EXPECT_TRUE(script->Calls.contains(QStringLiteral("SetHeaderAndFooter 5 '6'")))
        << script->Calls.join('\n').toStdString();
}

TEST_F(FiscalDialogsTest, TheReportButtonsReachTheSlotsDriver)
{
    const QString folder = root + QStringLiteral("drop");
    // Takes the files ending in .bon that appear in the folder; Taken() lists them in order as
    // name and content.
    TFakeReader reader(folder, QStringLiteral("\\.bon$"));
    // The clock goes into both file names and proposals: 14 March, 09:05 becomes "1403_0905", and
    // the month before it is February.
    SetFixedNow(EncodeDateTime(2024, 3, 14, 9, 5, 0, 0));
    ASSERT_TRUE(
        CreateFiscalPrinterObject(QStringLiteral("TFPEltrade"), {QStringLiteral("LocalDirectory=") + folder}, 2));
    auto *f = open<TfFiscalPrinterReportDatecsMP55>(2812, 2, QStringLiteral("TFPEltrade"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->pblPrinterIdx, 2);
    // February is proposed in March.
    EXPECT_EQ(f->cbMonths->Text(), QStringLiteral(" февруари"));
    EXPECT_EQ(f->eYear->Value(), 2024);
    // A letter cannot be typed into the amount.
    typeInto(f->edInOutAmount, QStringLiteral("1x2.5"));
    EXPECT_EQ(f->edInOutAmount->Text(), QStringLiteral("12.5"));
    f->rbOutAmount->Click();
    // One file is expected for each button, with its exact name and content. The typed 12.5 goes
    // out as -12.5 because the cash-out choice is set. The month runs from 010224 to 290224, 2024
    // being a leap year, and the year from 010124 to 311224.
    const struct {
        const char *what;
        TButton *button;
        const char *file;
        const char *content;
    } cases[] = {
        {"cash out", f->btnInOutAmountExecute, "CashOut1403_0905.bon", "#R-12.5\r\n"},
        {"copy", f->btnFiscalCheck, "LastFiscalCheck1403_0905.bon", "#C\r\n"},
        {"daily with zeroing", f->btnAccountReport, "DayReportWithAnnul_1403_0905.bon", "#N\r\n"},
        {"daily", f->btnInfoReport, "DayReportWithoutAnnul_1403_0905.bon", "#I\r\n"},
        {"month", f->btnMonthReport, "MP1010224.bon", "#M1010224290224\r\n"},
        {"year", f->btnYearReport, "YP1010124.bon", "#M1010124311224\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Counted before the click, so this number is also the index of the file the click
        // produces. The wait is fatal because at(before) would be out of range without that file.
        const int before = int(reader.Taken().size());
        c.button->Click();
        ASSERT_TRUE(reader.WaitFor(before + 1));
        EXPECT_EQ(reader.Taken().at(before).first, QString::fromLatin1(c.file));
        EXPECT_EQ(reader.Taken().at(before).second, QByteArray(c.content));
    }
    // An amount of 0 does nothing.
    typeInto(f->edInOutAmount, QStringLiteral("0"));
    f->btnInOutAmountExecute->Click();
    // There is no file to wait for, so a short pause gives a wrongly written one time to be taken.
    // The count stays at 6, one for each row of the table.
    QThread::msleep(30);
    EXPECT_EQ(reader.Taken().size(), 6);
    // An empty slot: the text goes to the log, nothing else happens.
    f->pblPrinterIdx = 3;
    logged.clear();
    f->btnFiscalCheck->Click();
    ASSERT_EQ(logged.size(), 1);
    EXPECT_EQ(logged.at(0), QStringLiteral("Не е зададен фискален принтер!"));
    f->Button1->Click();
    Application()->ProcessMessages();
    EXPECT_EQ(FindOpenScreen<TfFiscalPrinterReportDatecsMP55>(), nullptr);
}

TEST_F(FiscalDialogsTest, ThePeriodScreensProposeTheirMonths)
{
    // The two screens change month on different days. On 14 March both propose February; on 15
    // March the period screen moves to 1-31 March while the month screen stays on February. On 10
    // January both go back to December, and the year with them, to 2023.
    const struct {
        TDateTime today;
        TDateTime from, to;
        const char *month;
        int year;
    } cases[] = {
        {EncodeDate(2024, 3, 14), EncodeDate(2024, 2, 1), EncodeDate(2024, 2, 29), " февруари", 2024},
        {EncodeDate(2024, 3, 15), EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 31), " февруари", 2024},
        {EncodeDate(2024, 1, 10), EncodeDate(2023, 12, 1), EncodeDate(2023, 12, 31), " декември", 2023},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(FormatDateTime(QStringLiteral("dd.mm.yyyy"), c.today).toStdString());
        SetFixedNow(c.today);
        auto *period = open<TfFiscalPrinterReportWithPeriod>(2810, 0, QStringLiteral("TFPDatecs"));
        ASSERT_NE(period, nullptr);
        // Opened with slot 0, the screen works on slot 1.
        EXPECT_EQ(period->pblPrinterIdx, 1);
        // Compared as numbers, so a time of day left in the proposed date would fail as well.
        EXPECT_EQ(double(period->dpStartPeriod->Date()), double(c.from));
        EXPECT_EQ(double(period->dpEndPeriod->Date()), double(c.to));
        auto *months = open<TfFiscalPrinterReportDatecsMP55>(2812, 1, QStringLiteral("TFPDatecsMP55"));
        ASSERT_NE(months, nullptr);
        EXPECT_EQ(months->cbMonths->Text(), QString::fromUtf8(c.month));
        EXPECT_EQ(months->eYear->Value(), c.year);
        // Both screens go before the next date is set; otherwise the search by type could return
        // one whose period was proposed for the earlier day.
        FreeScreens();
    }
    // The period report of the COM printers: the detailed one over the whole days chosen.
    ASSERT_TRUE(CreateFiscalPrinterObject(QStringLiteral("TFPDatecs8"),
                                          {QStringLiteral("DriverName=Corvan.ScriptedFiscal")}, 1));
    auto *period = open<TfFiscalPrinterReportWithPeriod>(2810, 1, QStringLiteral("TFPDatecs8"));
    ASSERT_NE(period, nullptr);
    // The start is given a time, 13:00, to show that only its date reaches the printer.
    period->dpStartPeriod->SetDateTime(EncodeDateTime(2024, 5, 2, 13, 0, 0, 0));
    period->dpEndPeriod->SetDate(EncodeDate(2024, 5, 20));
    period->rbtnDetailReport->Click();
    script->Calls.clear();
    period->btnInfoReportByPeriod->Click();
    // The full list is compared, so after the clear above the click must make this one call and no
    // other.
    EXPECT_EQ(script->Calls, QStringList{QStringLiteral("PRINT_FMBYDATES 02.05.2024 20.05.2024 1")});
}

}   // namespace FiscalDialogsTestUnit
