// The debit memo list (10630) against a server: the demo debit memo of company 1, paid in cash, posted from the list
// through the Eltrade driver the client ini names: the command file the fake reader takes is its golden one (the
// memo's number, its line, the payment), and the posted memo is marked printed.
#include "sales/memos/uBrSaleDebitMemo.h"

#include "appserver/db/Database.h"
#include "base/connection/LocalData.h"
#include "base/forms/BaseTypes.h"
#include "base/forms/DeviceFactories.h"
#include "base/forms/FormCatalogue.h"
#include "base/utils/CommonUtilsIni.h"
#include "base/utils/uCorvanIniNames.h"
#include "base/utils/uCorvanUtilsIni.h"
#include "device/fiscal/tests/FakeReader.h"
#include "platform/data/ClientDataSet.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ScriptedUIService.h"
#include "testkit/ScreenFixture.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

namespace DebitMemoReceiptTestUnit {

// Every box answered with its Yes (else OK); what was shown is kept.
class TAnsweringUI : public TScriptedUIService {
public:
    // The Buttons field is a bit set indexed by button id, so the Yes test shifts 1 by mbYes. A
    // box without Yes gets mrOk whichever buttons it has.
    TModalResult MessageBox(const TMessageBoxRequest &request) override
    {
        Shown << request.Text;
        return (request.Buttons & (1u << mbYes)) ? mrYes : mrOk;
    }
    QStringList Shown;
};

class DebitMemoReceiptTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("debit-memo-receipt"));
        SetUIService(&answers);
    }
    // The screens are freed while the answering service is still installed. The fixture's own
    // service goes back before this object, and the answers member with it, is destroyed.
    void TearDown() override
    {
        FreeScreens();
        SetUIService(&ui);
        ScreenServerTest::TearDown();
    }
    // Reads through its own connection to the server's database file, so it sees what was stored
    // and not what the list shows. When no row matches, value(0) yields a default value instead of
    // failing.
    QString stored(const QString &select)
    {
        Database db;
        db.Open(server->DbPath());
        return VarToStr(db.Query(select).rows.value(0).value(0));
    }
    TAnsweringUI answers;
};

TEST_F(DebitMemoReceiptTest, TheReceiptOfADebitMemoPaidInCashIsItsGoldenCommandFile)
{
    const QString folder = root + QStringLiteral("kasa");
    // The same folder goes into the ini as LocalDirectory, so the driver writes where the reader
    // looks; the pattern takes names ending in .bon.
    TFakeReader reader(folder, QStringLiteral("\\.bon$"));
    {
        // The inner block closes the file, so the appended text is on disk before the sections are
        // read below.
        QFile ini(iniPath());
        ASSERT_TRUE(ini.open(QIODevice::Append));
        ini.write(QStringLiteral("[Devices]\nFPType1=TFPEltrade\nFPMeth1='В БРОЙ'\n[TFPEltrade_1]\nLocation=0\n"
                                 "LocalDirectory=%1\n")
                      .arg(folder)
                      .toUtf8());
    }
    {
        Database db;
        db.Open(server->DbPath());
        // The pay method must be the same text as FPMeth1 above, which ties that method to printer
        // 1.
        db.Query(
            QStringLiteral("UPDATE D_SaleHeader SET PayMethod_Id = 'В БРОЙ', DirectPay = 1 WHERE Id = 'DM-1-0001'"));
    }
    login("SYSADMIN", "admin");   // a cashier
    ASSERT_FALSE(HasFatalFailure());
    TStringList list;
    GetSectionFromIni(CorvanClientINIFileName, CorvanIni::sec_Devices, list);
    // Slot 0 holds printer number 1: the array counts from 0, the ini keys and the section name
    // from 1.
    TFiscalPrinerData &fp = LocalData.FiscalPrinters[0];
    fp.FPType = list.Values(CorvanIni::key_FPType + QLatin1Char('1'));
    fp.FPMethods = list.Values(CorvanIni::key_FPMeth + QLatin1Char('1'));
    TStringList lines;
    GetSectionFromIni(CorvanClientINIFileName, CorvanIni::FiscalPrinterSection(fp.FPType, 1), lines);
    QStringList params;
    for (int i = 0; i < lines.Count(); ++i) params << lines.Strings(i);
    ASSERT_TRUE(CreateFiscalPrinterObject(fp.FPType, params, 1));
    LocalData.ShowChangeForm = false;
    // With the clock fixed, nothing taken from the current time can differ between runs and upset
    // the byte comparison with the golden file.
    SetFixedNow(EncodeDateTime(2024, 6, 17, 11, 20, 30, 0));
    ASSERT_EQ(RequestForm(10630, {so_Normal}), 0);
    auto *memos = FindOpenScreen<TfBrSaleDebitMemo>();
    ASSERT_NE(memos, nullptr);
    ASSERT_TRUE(memos->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("DM-1-0001")), {}));
    memos->acPostDocument->Execute();
    // The result is kept and asserted only after the clean-up, because a failed ASSERT returns at
    // once and would leave the clock fixed and the printer objects in the global LocalData.
    const bool taken = reader.WaitFor(1);
    ClearFixedNow();
    for (TFiscalPrinerData &p : LocalData.FiscalPrinters) {
        delete p.FPComp;
        p.FPComp = nullptr;
    }
    // On failure the texts of the boxes shown are printed, which tell how far the posting got.
    ASSERT_TRUE(taken) << answers.Shown.join(u'|').toStdString();
    const QString posted =
        stored(QStringLiteral("SELECT Id FROM D_SaleInvoiceHeader WHERE SourceDoc_Id = 'DM-1-0001'"));
    ASSERT_FALSE(posted.isEmpty());
    const auto file = reader.Taken().at(0);
    const QString number =
        stored(QStringLiteral("SELECT DocumentNo FROM D_SaleInvoiceHeader WHERE Id = '%1'").arg(posted));
    // The pair holds the file's name and its bytes; the name begins with the posted document's
    // number and an underscore.
    EXPECT_TRUE(file.first.startsWith(number + QLatin1Char('_'))) << file.first.toStdString();
    QFile golden(QStringLiteral(CORVAN_SOURCE_DIR "/sales/memos/tests/golden/debit-memo-receipt.bon"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << "taken:\n" << Win1251ToString(file.second).toStdString();
    // Raw bytes are compared, so encoding and line ends count too; the Windows-1251 decoding
    // serves only the failure message.
    EXPECT_EQ(file.second, golden.readAll()) << Win1251ToString(file.second).toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT FiscalCheckPrinted FROM D_SaleInvoiceHeader WHERE Id = '%1'").arg(posted)),
              "1");
}

}   // namespace DebitMemoReceiptTestUnit
