// The file-drop fiscal printers against the demo server's texts: every driver's files for every operation compared
// byte for byte with the golden files written from the makers' command tables, taken by a fake reader from a
// temporary folder; the waits for a reader that does not take its files (bounded, cancellable); a folder that
// cannot be written; the FTP route (stored under the name without extension, then renamed).
#include "device/fiscal/tests/FakeReader.h"
#include "device/fiscal/uComFiscalPrinters.h"
#include "device/fiscal/uFiscalPrinters.h"

#include "base/connection/LocalData.h"
#include "base/forms/DeviceFactories.h"
#include "base/utils/CommonUtilsEncode.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/ScreenFixture.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <gtest/gtest.h>

#include <functional>

namespace FileDropPrintersTestUnit {

namespace {

// Returns the expected bytes from the source tree. The file is opened without text translation, so
// its CRLF line ends survive for the byte comparison. A name that cannot be opened is reported by
// EXPECT_TRUE and yields an empty array, so the calling test goes on to its own comparison.
QByteArray golden(const char *name)
{
    QFile f(QStringLiteral(CORVAN_SOURCE_DIR "/device/fiscal/tests/golden/") + QString::fromLatin1(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

// Unlike golden(), a file that cannot be opened is no failure here: the result is empty, and the
// comparison with a non-empty golden text then fails in the caller.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Makes CRLF visible as a mark plus a line break. A lone CR or LF is left as it is, so a wrong
// line end still shows as a difference.
QString show(const QByteArray &b)
{
    return Win1251ToString(b).replace(QStringLiteral("\r\n"), QStringLiteral("⏎\n"));
}

// The common data of a receipt, by position: document number, amount, a Null, payment type. The
// drivers read by index, so a shorter array means missing data; some tests pass one on purpose.
Variant common(const Variant &no, double amount, const Variant &type)
{
    return VarArrayOf({no, Variant(amount), Variant::Null(), type});
}

// Two rows: a taxed one with a note in its fifth column, and one without VAT.
Variant items()
{
    // The columns are name, price, quantity, VAT and note. The rows come to 1.2 × 2 + 0.29 × 1.5 =
    // 2.4 + 0.435 = 2.835, which rounds to the 2.84 that most receipt cases pass as their amount.
    return VarArrayOf(
        {VarArrayOf({Variant(QStringLiteral("Хляб")), Variant(1.2), Variant(2), Variant(20),
                     Variant(QStringLiteral("бележка"))}),
         VarArrayOf({Variant(QStringLiteral("Вода")), Variant(0.29), Variant(1.5), Variant(0), Variant(QString())})});
}

// Polls the wait window as its timer would, with the reader's thread running meanwhile (at most 10 s).
void pollUntilClosed(TCustomForm *f)
{
    // ASSERT_NE leaves just this function, not the test. The loop calls Tick() by hand after each
    // 10 ms sleep and ends as soon as the window sets a ModalResult, so a shorter bound inside the
    // window (such as two seconds) closes it before the 1000 rounds are used up.
    auto *w = dynamic_cast<TfReaderWait *>(f);
    ASSERT_NE(w, nullptr);
    for (int i = 0; i < 1000 && w->ModalResult() == mrNone; ++i) {
        QThread::msleep(10);
        w->Tick();
    }
}

// One operation for run(): the call must return 0 and produce exactly one file with this name and
// these bytes. The lambdas in the tables take the printer as a parameter, so one shape serves each
// driver.
struct TCase {
    const char *what;
    std::function<int(IFiscalPrinterIntf *)> call;
    QString file;         // the name the reader sees
    const char *golden;   // golden file
};

}   // namespace

class FileDropPrintersTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("file-drop"));
        // A failed ASSERT in SetUpScreens() returns from that function alone. Without this check
        // the set-up would go on with a half-made fixture; the same holds after login().
        if (HasFatalFailure()) return;
        registerProbes<TFPEltrade, TFPDatecsMP55, TFPDaisyMicroC, TFPDatecsFP600, TFPDatecs, TFPDatecs8, TFPZeka,
                       TPFAccent>();
        login();
        if (HasFatalFailure()) return;
        // Just the path is set here, with no trailing separator. TFakeReader creates the folder in
        // its constructor, and make() hands the path to the driver as it stands.
        folder = root + QStringLiteral("drop");
        // The demo company asks for the document number; the cases ask for it themselves.
        LocalData.FiscPrintDocNo = false;
        // The frozen clock makes the generated names predictable: 14:30:05.120 gives the
        // "143005120" in receipt names, and 14 March, 14:30 gives the "1403_1430" in report names.
        // Changing this moment means changing the names expected below.
        SetFixedNow(EncodeDateTime(2024, 3, 14, 14, 30, 5, 120));
    }
    void TearDown() override
    {
        // LocalData outlives a single test, so the clock and the printer slots are put back before
        // the base class tears down. Setting FPComp to null after the delete keeps the next test
        // from finding a dangling pointer in a slot.
        ClearFixedNow();
        for (TFiscalPrinerData &p : LocalData.FiscalPrinters) {
            delete p.FPComp;
            p.FPComp = nullptr;
        }
        ScreenServerTest::TearDown();
    }
    // The driver of slot 1 made by the device factory from a local-folder section (the folder without its
    // trailing separator, which the driver adds).
    IFiscalPrinterIntf *make(const char *cls, QStringList extra = {})
    {
        // "Location=0" selects the local folder, and extra settings such as ReaderWaitSeconds are
        // appended after it. Slots are counted from 1 while the FiscalPrinters array is counted
        // from 0, so the driver made for slot 1 is found at element 0.
        QStringList params{QStringLiteral("Location=0"), QStringLiteral("LocalDirectory=") + folder};
        params += extra;
        EXPECT_TRUE(CreateFiscalPrinterObject(QString::fromLatin1(cls), params, 1)) << cls;
        return Supports<IFiscalPrinterIntf>(LocalData.FiscalPrinters[0].FPComp);
    }
    // Runs the cases one after another, each waiting until the reader has taken its file. This
    // matters for drivers that use one fixed name for several operations: the reader deletes a
    // file before it records it, so once WaitFor() returns, the name is free again.
    void run(IFiscalPrinterIntf *printer, TFakeReader &reader, const QList<TCase> &cases)
    {
        ASSERT_NE(printer, nullptr);
        const qsizetype start = reader.Taken().size();
        for (const TCase &c : cases) {
            SCOPED_TRACE(c.what);
            // The count before the call is also the index of the file the call will produce: with
            // three files taken so far, the new one is at(3).
            const int before = int(reader.Taken().size());
            EXPECT_EQ(c.call(printer), 0);
            // This has to be an ASSERT: without the file, at(before) would be out of range on the
            // next line.
            ASSERT_TRUE(reader.WaitFor(before + 1)) << "the reader got no file";
            const auto taken = reader.Taken().at(before);
            EXPECT_EQ(taken.first, c.file);
            const QByteArray expected = golden(c.golden);
            EXPECT_EQ(taken.second, expected) << show(taken.second).toStdString() << "\n---\n"
                                              << show(expected).toStdString();
        }
        // The reader looks about every 5 ms and needs two looks at an unchanged file, so 30 ms
        // gives it time to pick up a surplus file after the last case. Counting from start lets
        // one reader serve several run() calls.
        QThread::msleep(30);
        EXPECT_EQ(reader.Taken().size(), start + cases.size()) << "a file too many";
    }
    // The files left in the folder.
    QStringList left() const { return QDir(folder).entryList(QDir::Files, QDir::Name); }

    // The watched folder, without a trailing separator. A test that wants another folder must
    // change it before make(), which copies the path into the driver's settings.
    QString folder;
};

TEST_F(FileDropPrintersTest, EltradeWritesEveryOperationAsTheTablesSay)
{
    // The pattern keeps the reader to names ending in ".bon"; a file left under another name would
    // not be taken, and the case would fail with "the reader got no file".
    TFakeReader reader(folder, QStringLiteral("\\.bon$"));
    IFiscalPrinterIntf *p = make("TFPEltrade");
    run(p, reader,
        {
            {"receipt", [](auto *p) { return p->PrintFiscalCheck(common(Variant(123), 2.84, Variant(1)), items(), 1); },
             "123_143005120.bon", "eltrade/receipt.bon"},
            {"copy", [](auto *p) { return p->PrintLastFiscalCheck(); }, "LastFiscalCheck1403_1430.bon",
             "eltrade/copy.bon"},
            {"daily with zeroing", [](auto *p) { return p->PrintDayReportWithAnnul(); },
             "DayReportWithAnnul_1403_1430.bon", "eltrade/day-annul.bon"},
            {"daily", [](auto *p) { return p->PrintDayReportWithoutAnnul(); }, "DayReportWithoutAnnul_1403_1430.bon",
             "eltrade/day.bon"},
            {"month, simple",
             [](auto *p) {
                 // The last six digits of the name are a date as ddmmyy. Here 010324 is 1 March
                 // 2024, although the period ends on the 20th, while the year report below keeps
                 // the day it was given, 100224 for 10 February 2024. A zero second date is what
                 // asks for the year report.
                 return p->PrintReportByPeriod(EncodeDate(2023, 7, 9), EncodeDate(2024, 3, 20), fprtSimple);
             },
             "MP1010324.bon", "eltrade/month-simple.bon"},
            {"year, detailed",
             [](auto *p) { return p->PrintReportByPeriod(EncodeDate(2024, 2, 10), TDateTime(0), fprtDetail); },
             "YP0100224.bon", "eltrade/year-detail.bon"},
            {"cash in", [](auto *p) { return p->CashInOut(50); }, "CashIn1403_1430.bon", "eltrade/cash-in.bon"},
            {"cash out", [](auto *p) { return p->CashInOut(-20.5); }, "CashOut1403_1430.bon", "eltrade/cash-out.bon"},
        });
    // This driver does not print invoices, and the refusal is a plain -1 with no window or message
    // expected.
    EXPECT_EQ(p->PrintInvoice(common(Variant(1), 1, Variant(1)), items()), -1);

    // The document number asked for, a copy for the slot, payment type 5 paid as type 1; no number and no
    // second name give "BonFile".
    LocalData.FiscPrintDocNo = true;
    // The copy flag belongs to the slot, not to the driver object, and is set after make(), so the
    // driver has to look at it when it prints. For this driver the receipt and its copy share a
    // single file, as run() accepts exactly one.
    LocalData.FiscalPrinters[0].FPDublicate = true;
    run(p, reader,
        {{"receipt with number and copy",
          [](auto *p) { return p->PrintFiscalCheck(common(Variant(QString()), 42.84, Variant(5)), items(), 1); },
          "BonFile_143005120.bon", "eltrade/receipt-docno-copy.bon"}});
}

TEST_F(FileDropPrintersTest, ZekaWritesItsBlocksAndRefusesWhatItCannotDo)
{
    TFakeReader reader(folder, QStringLiteral("\\.txt$"));
    IFiscalPrinterIntf *p = make("TFPZeka");
    // The first receipt has a payment type that is present but Null, and that is accepted. Leaving
    // the element out altogether is the failure checked further down.
    run(p, reader,
        {
            {"receipt",
             [](auto *p) { return p->PrintFiscalCheck(common(Variant(123), 2.84, Variant::Null()), items(), 1); },
             "123.txt", "zeka/receipt.txt"},
            {"receipt on credit",
             [](auto *p) { return p->PrintFiscalCheck(common(Variant(124), 2.84, Variant(2)), items(), 1); }, "124.txt",
             "zeka/receipt-credit.txt"},
            {"copy", [](auto *p) { return p->PrintLastFiscalCheck(); }, "LastFiscalCheck1403_1430.txt",
             "zeka/copy.txt"},
            {"daily with zeroing", [](auto *p) { return p->PrintDayReportWithAnnul(); },
             "DayReportWithAnnul_1403_1430.txt", "zeka/day-annul.txt"},
            {"daily", [](auto *p) { return p->PrintDayReportWithoutAnnul(); }, "DayReportWithoutAnnul_1403_1430.txt",
             "zeka/day.txt"},
        });
    // No period reports: the user is told; no cash notes: nothing written, success.
    ui.ExpectMessage(mrOk, QStringLiteral("на подържа функцията"));
    // The expected message has to be announced before the call, because the box opens inside it.
    // The two unsupported operations differ: a period report returns -1, cash in or out returns 0.
    EXPECT_EQ(p->PrintReportByPeriod(EncodeDate(2024, 1, 1), TDateTime(0), fprtSimple), -1);
    EXPECT_EQ(p->CashInOut(10), 0);
    // Common data without the payment type: a logged failure before any file is written.
    logged.clear();
    // With two elements the array ends before the payment type at index 3. The driver must notice
    // this before it writes, and log it once.
    EXPECT_EQ(p->PrintFiscalCheck(VarArrayOf({Variant(9), Variant(1.0)}), items(), 1), -1);
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged.at(0).contains(QStringLiteral("вид на плащане"))) << logged.at(0).toStdString();
    QThread::msleep(30);
    // Five is the number of cases in the table above, so none of the refused calls added a file.
    // The check of the folder covers names the reader's pattern would pass over.
    EXPECT_EQ(reader.Taken().size(), 5);
    EXPECT_TRUE(left().isEmpty()) << left().join(',').toStdString();
}

TEST_F(FileDropPrintersTest, TheMP55FamilyHandsOverUnderTheNameLessItsLastCharacter)
{
    // The reader reads "*.inp": the files are written as "*.inp_" and renamed when complete.
    TFakeReader reader(folder, QStringLiteral("\\.inp$"));
    IFiscalPrinterIntf *p = make("TFPDatecsMP55");
    // "<DocNo>" is literally part of the name: operations without a document number leave the
    // placeholder unreplaced. Reports and copies therefore share one name, and each must be taken
    // before the next can be handed over.
    const QString fixed = QStringLiteral("bon<DocNo>.inp");
    run(p, reader,
        {
            {"receipt", [](auto *p) { return p->PrintFiscalCheck(common(Variant(123), 2.84, Variant(1)), items(), 1); },
             "bon123.inp", "mp55/receipt.inp"},
            {"copy", [](auto *p) { return p->PrintLastFiscalCheck(); }, fixed, "mp55/copy.inp"},
            {"daily with zeroing", [](auto *p) { return p->PrintDayReportWithAnnul(); }, fixed, "mp55/day-annul.inp"},
            {"daily", [](auto *p) { return p->PrintDayReportWithoutAnnul(); }, fixed, "mp55/day.inp"},
            {"month, detailed",
             [](auto *p) { return p->PrintReportByPeriod(EncodeDate(2024, 1, 1), EncodeDate(2024, 3, 1), fprtDetail); },
             fixed, "mp55/month-detail.inp"},
            {"year, simple",
             [](auto *p) { return p->PrintReportByPeriod(EncodeDate(2024, 1, 1), TDateTime(0), fprtSimple); }, fixed,
             "mp55/year-simple.inp"},
            {"cash in", [](auto *p) { return p->CashInOut(50); }, "cashin.inp", "mp55/cash-in.inp"},
            {"cash out", [](auto *p) { return p->CashInOut(-15.5); }, "cashout.inp", "mp55/cash-out.inp"},
        });
    // The document number on the receipt and the copy are switched on together and go into one
    // file. The cut to 24 concerns the text inside the receipt; the file name below carries all
    // thirteen digits.
    LocalData.FiscPrintDocNo = true;
    LocalData.FiscalPrinters[0].FPDublicate = true;
    run(p, reader,
        {{"receipt with number (cut to 24) and copy",
          [](auto *p) {
              return p->PrintFiscalCheck(common(Variant(QStringLiteral("1234567890123")), 42.84, Variant(3)), items(),
                                         1);
          },
          "bon1234567890123.inp", "mp55/receipt-docno-copy.inp"}});
    // Three elements still lack the payment type at index 3, so the receipt is refused. The empty
    // folder also shows that no "*.inp_" file stayed behind, which the reader's pattern would
    // never take.
    EXPECT_EQ(p->PrintFiscalCheck(VarArrayOf({Variant(9), Variant(1.0), Variant::Null()}), items(), 1), -1);
    EXPECT_TRUE(left().isEmpty()) << left().join(',').toStdString();
}

TEST_F(FileDropPrintersTest, DaisyAndFP600ReplaceTheirOwnOperations)
{
    TFakeReader reader(folder, QStringLiteral("\\.inp$"));
    const QString fixed = QStringLiteral("bon<DocNo>.inp");
    IFiscalPrinterIntf *daisy = make("TFPDaisyMicroC");
    // The receipt and cash-out cases are compared with the MP55 golden files, so a change to the
    // shared operations shows up here as well. The two daily reports have golden files of their
    // own.
    run(daisy, reader,
        {
            {"receipt", [](auto *p) { return p->PrintFiscalCheck(common(Variant(123), 2.84, Variant(1)), items(), 1); },
             "bon123.inp", "mp55/receipt.inp"},
            {"daily with zeroing", [](auto *p) { return p->PrintDayReportWithAnnul(); }, fixed, "daisy/day-annul.inp"},
            {"daily", [](auto *p) { return p->PrintDayReportWithoutAnnul(); }, fixed, "daisy/day.inp"},
            {"cash out (inherited)", [](auto *p) { return p->CashInOut(-15.5); }, "cashout.inp", "mp55/cash-out.inp"},
        });
    // With a copy the receipt and the copy are two files of one name: the second waits for the reader.
    LocalData.FiscalPrinters[0].FPDublicate = true;
    const int before = int(reader.Taken().size());
    // The window opens inside PrintFiscalCheck(), so its handler has to be queued first. The
    // reader is not stalled: it takes the receipt while the handler polls, which frees the name
    // for the copy. The checks below then rely on the receipt having been taken first.
    ui.ExpectModal(pollUntilClosed, QStringLiteral("TfReaderWait"));
    EXPECT_EQ(daisy->PrintFiscalCheck(common(Variant(123), 2.84, Variant(1)), items(), 1), 0);
    ASSERT_TRUE(reader.WaitFor(before + 2));
    EXPECT_EQ(reader.Taken().at(before).second, golden("mp55/receipt.inp"));
    EXPECT_EQ(reader.Taken().at(before + 1).first, QStringLiteral("bon123.inp"));
    EXPECT_EQ(reader.Taken().at(before + 1).second, golden("mp55/copy.inp"));
    // The flag stays with slot 1, which the next driver also uses; left on, it would ask for a
    // copy of the FP600 receipt too.
    LocalData.FiscalPrinters[0].FPDublicate = false;

    IFiscalPrinterIntf *fp600 = make("TFPDatecsFP600");
    run(fp600, reader,
        {{"receipt", [](auto *p) { return p->PrintFiscalCheck(common(Variant(123), 2.84, Variant(1)), items(), 1); },
          fixed, "fp600/receipt.inp"}});
    // Without rows: one line for the whole amount with the company's fiscal note; the number in full.
    LocalData.FiscPrintDocNo = true;
    // This driver keeps the fixed name even when the receipt has a document number. The number,
    // twenty characters long, appears in the contents, and Null in place of the rows is valid
    // input.
    run(fp600, reader,
        {{"receipt without rows",
          [](auto *p) {
              return p->PrintFiscalCheck(common(Variant(QStringLiteral("12345678901234567890")), 2.84, Variant(2)),
                                         Variant::Null(), 1);
          },
          fixed, "fp600/receipt-no-items-docno.inp"}});
}

TEST_F(FileDropPrintersTest, AccentWritesItsReceiptsAndOneLineCommands)
{
    // The pattern "." matches whatever name appears, because this driver uses several:
    // "accent….txt" for most operations, but "bon<DocNo>.inp_" for the copy and "cashout.inp_" for
    // cash out. Here the trailing underscore is part of the final name and is not renamed away.
    TFakeReader reader(folder, QStringLiteral("."));
    IFiscalPrinterIntf *p = make("TPFAccent");
    const QString receiptName = QStringLiteral("accent<DocNo>.txt");
    run(p, reader,
        {
            {"receipt", [](auto *p) { return p->PrintFiscalCheck(common(Variant(123), 2.84, Variant(1)), items(), 1); },
             "accent123.txt", "accent/receipt.txt"},
            {"copy", [](auto *p) { return p->PrintLastFiscalCheck(); }, "bon<DocNo>.inp_", "accent/copy.txt"},
            {"daily with zeroing", [](auto *p) { return p->PrintDayReportWithAnnul(); }, receiptName,
             "accent/day-annul.txt"},
            {"daily", [](auto *p) { return p->PrintDayReportWithoutAnnul(); }, receiptName, "accent/day.txt"},
            {"month",
             [](auto *p) { return p->PrintReportByPeriod(EncodeDate(2024, 1, 1), EncodeDate(2024, 3, 1), fprtDetail); },
             receiptName, "accent/month.txt"},
            {"year", [](auto *p) { return p->PrintReportByPeriod(EncodeDate(2024, 1, 1), TDateTime(0), fprtSimple); },
             receiptName, "accent/year.txt"},
            {"cash in", [](auto *p) { return p->CashInOut(7.5); }, receiptName, "accent/cash-in.txt"},
            {"cash out", [](auto *p) { return p->CashInOut(-7.5); }, "cashout.inp_", "accent/cash-out.txt"},
        });
}

TEST_F(FileDropPrintersTest, AccentNumbersItsRowsWithTheSequenceCharacters)
{
    QString seq;
    // The expected characters follow i + 3 split into tens and units, with the code 0x20 + 0x10 ×
    // tens + units. Row 0 gives 0x23 "#", row 7 gives 0x30 "0", and row 36 gives 0x59 "Y"; the
    // codes ending in A to F are skipped. Row 57 gives 6 tens and 0 units, so 0x80.
    for (int i = 0; i < 37; ++i) seq += TPFAccent::SequenceChar(i);
    EXPECT_EQ(seq, QStringLiteral("#$%&'()0123456789@ABCDEFGHIPQRSTUVWXY"));
    // From row 57 on the codes pass 127: the byte of the code page.
    EXPECT_EQ(StringToWin1251(TPFAccent::SequenceChar(57)), QByteArray("\x80"));
}

TEST_F(FileDropPrintersTest, BadItemDataIsALoggedFailureBeforeAnyFileAndOddTextsAreWrittenAsTheCodePageCan)
{
    TFakeReader reader(folder, QStringLiteral("\\.bon$"));
    IFiscalPrinterIntf *p = make("TFPEltrade");
    const Variant badPrice = VarArrayOf(
        {VarArrayOf({Variant(QStringLiteral("Хляб")), Variant(QStringLiteral("много")), Variant(1), Variant(1)})});
    logged.clear();
    // The price is text that is no number, so the whole receipt is refused, with one log line
    // naming the value and the column. The Null price below is refused in the same way and is not
    // treated as zero.
    EXPECT_EQ(p->PrintFiscalCheck(common(Variant(1), 1, Variant(1)), badPrice, 1), -1);
    ASSERT_EQ(logged.size(), 1);
    EXPECT_EQ(logged.at(0), QStringLiteral("Стойността \"много\" за цена не е число"));
    const Variant nullPrice =
        VarArrayOf({VarArrayOf({Variant(QStringLiteral("Хляб")), Variant::Null(), Variant(1), Variant(1)})});
    EXPECT_EQ(p->PrintFiscalCheck(common(Variant(1), 1, Variant(1)), nullPrice, 1), -1);
    // Gives the reader time for its two looks, so that the empty list means nothing was written
    // and not that the reader was slow.
    QThread::msleep(30);
    EXPECT_TRUE(reader.Taken().isEmpty());
    EXPECT_TRUE(left().isEmpty());

    // A text longer than a line is written whole; a character the code page lacks becomes "?"; a price with three
    // decimals keeps its fraction after the multiplication; an unknown tax indicator is the taxed group.
    const Variant odd = VarArrayOf({VarArrayOf({Variant(QStringLiteral("Кафе ☕ с мляко и захар, голямо, за вкъщи")),
                                                Variant(12.345), Variant(1), Variant(QStringLiteral("Ж"))})});
    // Just a number and an amount: this driver accepts common data without a payment type, where
    // Zeka and MP55 refuse it. The name is then the bare "7.bon", without the time that the
    // four-element data adds.
    EXPECT_EQ(p->PrintFiscalCheck(VarArrayOf({Variant(7), Variant(12.35)}), odd, 1), 0);
    ASSERT_TRUE(reader.WaitFor(1));
    EXPECT_EQ(reader.Taken().at(0).first, QStringLiteral("7.bon"));
    // The price is written multiplied by 100 and the quantity by 1000: 12.345 becomes 1234.5 and 1
    // becomes 1000. The next field is the tax group 1, chosen for the unknown indicator. The
    // total, 12.35, comes from the common data and is not recomputed from the row.
    EXPECT_EQ(Win1251ToString(reader.Taken().at(0).second),
              QStringLiteral("%^Кафе ? с мляко и захар, голямо, за вкъщи^1234.5^1000^1^\r\n#E112.35\r\n"));
}

// A document number with "/" or "../" names a file in the watched folder itself (a reader watching the folder takes
// it; nothing is written elsewhere), and an item name holding a separator of the maker's format (";" MP55/FP600, "^"
// Eltrade, a tab everywhere) is written as the same name with spaces: the file is the one a clean name gives.
TEST_F(FileDropPrintersTest, ADocumentNumberStaysInTheFolderAndSeparatorsInNamesAreCleaned)
{
    // One row worth 1.2 × 2 = 2.4, the amount passed with it, so the name is the one thing that
    // varies between the two receipts being compared.
    auto item = [](const QString &name) {
        return VarArrayOf({VarArrayOf({Variant(name), Variant(1.2), Variant(2), Variant(20), Variant(QString())})});
    };
    const QString dirty = QStringLiteral("Хляб; бял^голям\tнов");
    // Each driver replaces just its own format's separators: Eltrade turns "^" into a space but
    // keeps ";", MP55 and FP600 do the opposite, and Accent changes the tab alone. In "Хляб; бял"
    // the replaced ";" stands before a space, hence the two spaces. A null clean skips the name
    // comparison.
    struct TDriver {
        const char *cls, *pattern, *file, *clean;
    } drivers[] = {
        {"TFPEltrade", "\\.bon$", "___x_5_143005120.bon", "Хляб; бял голям нов"},
        {"TFPZeka", "\\.txt$", "___x_5.txt", nullptr},
        {"TFPDatecsMP55", "\\.inp$", "bon___x_5.inp", "Хляб  бял^голям нов"},
        {"TFPDatecsFP600", "\\.inp$", "bon<DocNo>.inp", "Хляб  бял^голям нов"},
        {"TPFAccent", "^accent", "accent___x_5.txt", "Хляб; бял^голям нов"},
    };
    for (const TDriver &d : drivers) {
        SCOPED_TRACE(d.cls);
        // A new reader for each driver starts with an empty list, so the indexes 0 and 1 below
        // hold in each round. Its destructor joins the thread at the end of the round, before the
        // next pattern starts watching the same folder.
        TFakeReader reader(folder, QString::fromLatin1(d.pattern));
        IFiscalPrinterIntf *p = make(d.cls);
        ASSERT_NE(p, nullptr);
        const QString name = d.clean ? dirty : QStringLiteral("Хляб");
        // In the file name each dot and slash of the number becomes an underscore: "../" gives
        // "___", then "x", "_" and "5", so "___x_5". FP600 leaves the number out of its name
        // altogether.
        EXPECT_EQ(p->PrintFiscalCheck(common(Variant(QStringLiteral("../x/5")), 2.4, Variant(1)), item(name), 1), 0);
        ASSERT_TRUE(reader.WaitFor(1)) << left().join(',').toStdString();
        EXPECT_EQ(reader.Taken().at(0).first, QString::fromUtf8(d.file));
        EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("x"))) << "a folder beside the watched one";
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/x"))) << "a folder below the watched one";
        if (!d.clean) continue;
        // The second receipt has another number and an already clean name. Its contents must equal
        // the first one's, which works because printing the document number is off and the number
        // appears just in the file name.
        EXPECT_EQ(p->PrintFiscalCheck(common(Variant(QStringLiteral("5")), 2.4, Variant(1)),
                                      item(QString::fromUtf8(d.clean)), 1),
                  0);
        ASSERT_TRUE(reader.WaitFor(2));
        EXPECT_EQ(show(reader.Taken().at(0).second), show(reader.Taken().at(1).second));
    }
}

TEST_F(FileDropPrintersTest, AFolderThatCannotBeWrittenFailsAtOnceLoggedWithoutAMessage)
{
    // The folder's place is taken by a file.
    QFile blocker(root + QStringLiteral("blocked"));
    // With a plain file where the parent folder should be, creating "blocked/drop" fails whatever
    // rights the user running the test has.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    folder = root + QStringLiteral("blocked/drop");
    for (const char *cls : {"TFPEltrade", "TFPZeka", "TFPDatecsMP55", "TPFAccent"}) {
        SCOPED_TRACE(cls);
        logged.clear();
        IFiscalPrinterIntf *p = make(cls);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->PrintFiscalCheck(common(Variant(5), 1, Variant(1)), items(), 1), -1);
        EXPECT_EQ(p->PrintDayReportWithAnnul(), -1);
        // One log line for each of the two failed operations: a failure must not be logged twice,
        // nor pass silently.
        ASSERT_EQ(logged.size(), 2) << logged.join('\n').toStdString();
        EXPECT_TRUE(logged.at(0).contains(QStringLiteral("не може да бъде създадена"))) << logged.at(0).toStdString();
    }
}

TEST_F(FileDropPrintersTest, AFolderWithoutItsSeparatorGetsOneAndAnEmptyOneIsTheDefault)
{
    make("TFPEltrade");
    auto *p = dynamic_cast<TFileDropPrinter *>(LocalData.FiscalPrinters[0].FPComp);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GrazeDirectory(), folder + QLatin1Char('/'));
    // Each row gives a class, its settings and the expected folder. Without settings the common
    // default applies; an unreadable Location with an empty directory falls back to Zeka's own
    // default; and with Location=1, the FTP route, the folder is empty although LocalDirectory is
    // given.
    const struct {
        const char *cls;
        QStringList params;
        QString dir;
    } cases[] = {
        {"TFPEltrade", {}, DefaultCommandFolder()},
        {"TFPZeka", {QStringLiteral("Location=x"), QStringLiteral("LocalDirectory=")}, DefaultZekaFolder()},
        {"TFPDatecsMP55", {QStringLiteral("Location=1"), QStringLiteral("LocalDirectory=/srv/x/")}, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cls);
        // Slot 2 is used so that the driver made above in slot 1 stays in place; its component is
        // element 1 of the array.
        ASSERT_TRUE(CreateFiscalPrinterObject(QString::fromLatin1(c.cls), c.params, 2));
        auto *d = dynamic_cast<TFileDropPrinter *>(LocalData.FiscalPrinters[1].FPComp);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->GrazeDirectory(), c.dir);
    }
    EXPECT_TRUE(DefaultCommandFolder().endsWith('/'));
    EXPECT_FALSE(DefaultCommandFolder().contains(QStringLiteral("C:")));
}

// ---- waits ----

TEST_F(FileDropPrintersTest, AnMP55ReceiptWaitsForTheReaderToTakeThePreviousFile)
{
    TFakeReader reader(folder, QStringLiteral("\\.inp$"));
    // The reader must be stalled before the first report; otherwise it could take the file before
    // the second report comes, and the window would not open.
    reader.Stall(true);
    IFiscalPrinterIntf *p = make("TFPDatecsMP55");
    ASSERT_EQ(p->PrintDayReportWithAnnul(), 0);   // not taken yet: "bon<DocNo>.inp" stays
    // The next file of that name waits in the window; the reader goes on meanwhile and takes both, in order.
    ui.ExpectModal(
        [&](TCustomForm *f) {
            EXPECT_TRUE(f->Caption().contains(QStringLiteral("фискалния принтер")));
            // The reader is released only once the window is open, which proves that the second
            // report really waited. The handler runs inside the PrintDayReportWithoutAnnul() call
            // below, while the locals it captures by reference are still alive.
            reader.Stall(false);
            pollUntilClosed(f);
            EXPECT_EQ(f->ModalResult(), mrOk);
        },
        QStringLiteral("TfReaderWait"));
    EXPECT_EQ(p->PrintDayReportWithoutAnnul(), 0);
    ASSERT_TRUE(reader.WaitFor(2));
    EXPECT_EQ(reader.Taken().at(0).second, golden("mp55/day-annul.inp"));
    EXPECT_EQ(reader.Taken().at(1).second, golden("mp55/day.inp"));
}

TEST_F(FileDropPrintersTest, AStalledReaderEndsTheWaitAtItsBoundOrAtCancelWithNothingHandedOver)
{
    TFakeReader reader(folder, QStringLiteral("\\.inp$"));
    reader.Stall(true);
    for (const char *cls : {"TFPDatecsMP55", "TPFAccent"}) {
        SCOPED_TRACE(cls);
        // Two seconds is well inside the ten that pollUntilClosed() allows, so it is the driver's
        // bound that ends the wait.
        IFiscalPrinterIntf *p = make(cls, {QStringLiteral("ReaderWaitSeconds=2")});
        ASSERT_EQ(p->PrintDayReportWithoutAnnul(), 0);
        // Holds the first report, which the stalled reader leaves in place. Comparing the whole
        // listing after each failure shows both that this file survived and that the new one left
        // nothing behind, under an interim name or otherwise.
        const QStringList before = left();
        // The bound passes: the user is told, the operation fails, the new file is gone.
        logged.clear();
        ui.ExpectModal(pollUntilClosed, QStringLiteral("TfReaderWait"));
        ui.ExpectMessage(mrOk, QStringLiteral("не пое файла"));
        EXPECT_EQ(p->PrintDayReportWithoutAnnul(), -1);
        EXPECT_EQ(left(), before);
        EXPECT_EQ(logged.size(), 1);
        // Cancel (the button, Esc): logged, no message.
        logged.clear();
        ui.ExpectModal([](TCustomForm *f) { dynamic_cast<TfReaderWait *>(f)->btnCancel->Click(); },
                       QStringLiteral("TfReaderWait"));
        EXPECT_EQ(p->PrintDayReportWithoutAnnul(), -1);
        EXPECT_EQ(left(), before);
        ASSERT_EQ(logged.size(), 1);
        EXPECT_TRUE(logged.at(0).contains(QStringLiteral("прекъснато"))) << logged.at(0).toStdString();
        // Clears the folder by hand, since the reader takes nothing, so that the next driver
        // begins with no file in its way.
        for (const QString &f : left()) QFile::remove(folder + QLatin1Char('/') + f);
    }
    EXPECT_TRUE(reader.Taken().isEmpty());
}

TEST_F(FileDropPrintersTest, AnAccentReceiptReplacesAStaleOneAfterTenPolls)
{
    TFakeReader reader(folder, QStringLiteral("accent"));
    reader.Stall(true);
    IFiscalPrinterIntf *p = make("TPFAccent");
    ASSERT_EQ(p->PrintFiscalCheck(common(Variant(123), 1, Variant(1)), Variant::Null(), 1), 0);
    int polls = 0;
    ui.ExpectModal(
        [&](TCustomForm *f) {
            auto *w = dynamic_cast<TfReaderWait *>(f);
            // Tick() is called without a pause, so this measures the number of polls and not the
            // time. The limit of 20 merely keeps the loop finite; the window has to close by
            // itself at the tenth poll.
            for (int i = 0; i < 20 && w->ModalResult() == mrNone; ++i) w->Tick();
            polls = w->Polls();
        },
        QStringLiteral("TfReaderWait"));
    EXPECT_EQ(p->PrintFiscalCheck(common(Variant(123), 2.84, Variant(1)), items(), 1), 0);
    EXPECT_EQ(polls, 10);
    // The stale receipt had the same number but no rows, so these bytes can come only from the
    // second one. Unlike the daily reports in the previous test, which fail when the wait runs
    // out, a receipt overwrites the old file and returns 0.
    EXPECT_EQ(readBytes(folder + QStringLiteral("/accent123.txt")), golden("accent/receipt.txt"));
}

TEST_F(FileDropPrintersTest, AnAccentReceiptStartsTheConfiguredPrintProgramInItsFolder)
{
    // Off by default: nothing but the receipt.
    IFiscalPrinterIntf *p = make("TPFAccent");
    // No reader runs in this test, so what is handed over stays in the folder and can be listed.
    // The receipt is removed by hand to keep the later listing exact.
    ASSERT_EQ(p->PrintFiscalCheck(common(Variant(1), 2.84, Variant(1)), items(), 1), 0);
    QFile::remove(folder + QStringLiteral("/accent1.txt"));
    // Configured: the program with its arguments, no shell, in the receipt's folder.
    p = make("TPFAccent",
             {QStringLiteral("PrintProgram=/usr/bin/touch"), QStringLiteral("PrintArguments=\"printed by accent\"")});
    ASSERT_EQ(p->PrintFiscalCheck(common(Variant(2), 2.84, Variant(1)), items(), 1), 0);
    const QString flag = folder + QStringLiteral("/printed by accent");
    // The print call may return before the program has done its work, so the flag file is awaited
    // for up to five seconds.
    for (int i = 0; i < 500 && !QFileInfo::exists(flag); ++i) QThread::msleep(10);
    EXPECT_TRUE(QFileInfo::exists(flag));
    // One file named "printed by accent", and not three, shows that the quoted text was passed as
    // a single argument. Its place shows the working folder, as the argument is a relative name.
    EXPECT_EQ(left(), (QStringList{QStringLiteral("accent2.txt"), QStringLiteral("printed by accent")}));
    // A program that cannot be started is logged; the receipt is handed over all the same.
    logged.clear();
    p = make("TPFAccent", {QStringLiteral("PrintProgram=/nonexistent/print")});
    EXPECT_EQ(p->PrintFiscalCheck(common(Variant(3), 2.84, Variant(1)), items(), 1), 0);
    EXPECT_EQ(logged.size(), 1);
}

// ---- FTP ----

namespace {
const QString kUser = QStringLiteral("kasa");
const QString kPassword = QStringLiteral("Kasa-secret-7");

// Runs the FTP server script as a child process and talks to it through its output: a "PORT n"
// line says where it listens, and "CMD " lines report the commands it received. The destructor
// closes its input, waits up to three seconds for it to end, and then kills it.
class TFtpReader {
public:
    TFtpReader(const QString &root, bool refuseRename = false)
    {
        QStringList args{QStringLiteral(CORVAN_SOURCE_DIR "/device/fiscal/tests/ftp_reader.py"), root, kUser,
                         kPassword};
        if (refuseRename) args << QStringLiteral("norename");
        p.setProgram(QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                           : QStringLiteral("python3"));
        p.setArguments(args);
        p.start();
        // If the process does not start, port stays 0, which the tests check before they use the
        // server.
        if (!p.waitForStarted(5000)) return;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 15000 && port == 0) {
            // Lines already buffered are read first, since waiting for new output would not report
            // them again. A process that has ended stops the loop early instead of using up the
            // full 15 seconds.
            if (!p.canReadLine() && !p.waitForReadyRead(500)) {
                if (p.state() == QProcess::NotRunning) break;
                continue;
            }
            const QByteArray line = p.readLine().trimmed();
            if (line.startsWith("PORT ")) port = line.mid(5).toInt();
        }
    }
    ~TFtpReader()
    {
        p.closeWriteChannel();
        if (!p.waitForFinished(3000)) {
            p.kill();
            p.waitForFinished(2000);
        }
    }
    // The commands the server logged so far.
    QStringList Commands()
    {
        // Waits up to 200 ms for fresh output, then reads the complete lines. Reading consumes
        // them, so they are collected in a member, and a later call returns the earlier commands
        // too.
        p.waitForReadyRead(200);
        while (p.canReadLine()) {
            const QString line = QString::fromUtf8(p.readLine().trimmed());
            if (line.startsWith(QStringLiteral("CMD "))) commands << line.mid(4);
        }
        return commands;
    }
    QProcess p;
    int port = 0;
    QStringList commands;
};
}   // namespace

TEST_F(FileDropPrintersTest, OverFTPAFileIsStoredUnderItsNameWithoutExtensionThenRenamed)
{
    const QString server = root + QStringLiteral("ftp");
    QDir().mkpath(server + QStringLiteral("/kasa1"));
    TFtpReader ftp(server);
    ASSERT_GT(ftp.port, 0) << ftp.p.readAllStandardError().toStdString();
    // The address carries the server's folder after the slash, which is why "kasa1" is created
    // first. The user name and password are given in their encoded form. The order of the entries
    // matters: the wrong-password case below replaces element 3.
    const QStringList section{QStringLiteral("Location=1"),
                              QStringLiteral("Address=127.0.0.1/kasa1"),
                              QStringLiteral("UserName=") + StrEncode(kUser, c_FormatMIME64Ini),
                              QStringLiteral("Password=") + StrEncode(kPassword, c_FormatMIME64Ini),
                              QStringLiteral("Port=%1").arg(ftp.port),
                              QStringLiteral("LocalDirectory=/nowhere")};
    ASSERT_TRUE(CreateFiscalPrinterObject(QStringLiteral("TFPEltrade"), section, 1));
    auto *p = Supports<IFiscalPrinterIntf>(LocalData.FiscalPrinters[0].FPComp);
    EXPECT_EQ(p->PrintFiscalCheck(common(Variant(123), 2.84, Variant(1)), items(), 1), 0);
    EXPECT_EQ(readBytes(server + QStringLiteral("/kasa1/123_143005120.bon")), golden("eltrade/receipt.bon"));
    // The staged copy went.
    EXPECT_FALSE(QFileInfo::exists(FiscalStagingFolder() + QStringLiteral("123_143005120.bon")));
    const QStringList cmds = ftp.Commands();
    // Exactly three commands: one upload and the two halves of a rename. The name gains its ".bon"
    // only after the upload is complete, so a reader looking for that extension cannot meet a
    // half-written file.
    ASSERT_EQ(cmds.size(), 3) << cmds.join('\n').toStdString();
    EXPECT_TRUE(cmds[0].startsWith(QStringLiteral("STOR")) && cmds[0].endsWith(QStringLiteral("123_143005120")))
        << cmds[0].toStdString();
    EXPECT_TRUE(cmds[1].startsWith(QStringLiteral("RNFR")) && cmds[1].endsWith(QStringLiteral("123_143005120")));
    EXPECT_TRUE(cmds[2].startsWith(QStringLiteral("RNTO")) && cmds[2].endsWith(QStringLiteral("123_143005120.bon")));

    // An MP55 file goes up under its final name.
    ASSERT_TRUE(CreateFiscalPrinterObject(QStringLiteral("TFPDatecsMP55"), section, 1));
    p = Supports<IFiscalPrinterIntf>(LocalData.FiscalPrinters[0].FPComp);
    EXPECT_EQ(p->CashInOut(50), 0);
    EXPECT_EQ(readBytes(server + QStringLiteral("/kasa1/cashin.inp")), golden("mp55/cash-in.inp"));

    // A wrong password: the message box, -1, and the staged file goes (a later receipt of its name is not kept
    // waiting for it).
    QStringList wrong = section;
    // Works on a copy of the section, as the correct one is needed again at the end of the test.
    wrong[3] = QStringLiteral("Password=") + StrEncode(QStringLiteral("nope"), c_FormatMIME64Ini);
    ASSERT_TRUE(CreateFiscalPrinterObject(QStringLiteral("TFPZeka"), wrong, 1));
    p = Supports<IFiscalPrinterIntf>(LocalData.FiscalPrinters[0].FPComp);
    ui.ExpectMessage(mrOk, QStringLiteral("Грешка при свързване с FTP сървъра!"));
    EXPECT_EQ(p->PrintFiscalCheck(common(Variant(77), 2.84, Variant(1)), items(), 1), -1);
    EXPECT_FALSE(QFileInfo::exists(FiscalStagingFolder() + QStringLiteral("77.txt")));
    EXPECT_FALSE(QFileInfo::exists(server + QStringLiteral("/kasa1/77.txt")));
    // An MP55 receipt that failed leaves nothing staged: the next one of its name goes up at once, no wait.
    QStringList mp55Wrong = wrong;
    ASSERT_TRUE(CreateFiscalPrinterObject(QStringLiteral("TFPDatecsMP55"), mp55Wrong, 1));
    p = Supports<IFiscalPrinterIntf>(LocalData.FiscalPrinters[0].FPComp);
    ui.ExpectMessage(mrOk, QStringLiteral("Грешка при свързване с FTP сървъра!"));
    EXPECT_EQ(p->PrintFiscalCheck(common(Variant(78), 2.84, Variant(1)), items(), 1), -1);
    EXPECT_FALSE(QFileInfo::exists(FiscalStagingFolder() + QStringLiteral("bon78.inp")));
    EXPECT_FALSE(QFileInfo::exists(FiscalStagingFolder() + QStringLiteral("bon78.inp_")));
    // Back to the correct password in the same slot. No wait window is announced for this call, so
    // it relies on the failed receipt having left neither "bon78.inp" nor "bon78.inp_" in the
    // staging folder.
    ASSERT_TRUE(CreateFiscalPrinterObject(QStringLiteral("TFPDatecsMP55"), section, 1));
    p = Supports<IFiscalPrinterIntf>(LocalData.FiscalPrinters[0].FPComp);
    EXPECT_EQ(p->PrintFiscalCheck(common(Variant(78), 2.84, Variant(1)), items(), 1), 0);
    EXPECT_EQ(readBytes(server + QStringLiteral("/kasa1/bon78.inp")), golden("mp55/receipt.inp"));
}

TEST_F(FileDropPrintersTest, ARefusedRenameIsAFailedUpload)
{
    const QString server = root + QStringLiteral("ftp");
    QDir().mkpath(server);
    // The second argument makes the script refuse renames, so the upload itself can succeed and
    // the failure comes at the last step.
    TFtpReader ftp(server, true);
    ASSERT_GT(ftp.port, 0);
    ASSERT_TRUE(CreateFiscalPrinterObject(QStringLiteral("TFPEltrade"),
                                          {QStringLiteral("Location=1"), QStringLiteral("Address=127.0.0.1"),
                                           QStringLiteral("UserName=") + StrEncode(kUser, c_FormatMIME64Ini),
                                           QStringLiteral("Password=") + StrEncode(kPassword, c_FormatMIME64Ini),
                                           QStringLiteral("Port=%1").arg(ftp.port)},
                                          1));
    auto *p = Supports<IFiscalPrinterIntf>(LocalData.FiscalPrinters[0].FPComp);
    // A different text from the one for a failed connection, since here the login worked. The last
    // check makes sure that the final name never appeared on the server.
    ui.ExpectMessage(mrOk, QStringLiteral("Не може да бъде отпечатан фискален бон!"));
    EXPECT_EQ(p->PrintDayReportWithAnnul(), -1);
    EXPECT_FALSE(QFileInfo::exists(server + QStringLiteral("/DayReportWithAnnul_1403_1430.bon")));
}

}   // namespace FileDropPrintersTestUnit
