// Importing files into screens against the real application server, from the edit screen's import command through
// the definition choice, the file choice and the import service to the screen's import loop: text files (Windows-1251
// and UTF-8), workbooks (.xlsx written by openpyxl, .xls by xlwt) and XML files become saved contragents of the card
// (FormID 411, its definitions from the demo data), read back from the server. Bad input (a truncated file, too few
// columns, a value of the wrong type, a workbook that is not one) fails its record with a message naming the line,
// in the import log and the progress window's list, and the records before it are saved; cancelling and answering No
// goes on, "yes to all" asks no more, a silent import with failures frees its window and screen and answers False,
// and lines imported into the open screen leave it open.
#include "base/exchange/uImportEntry.h"
#include "base/exchange/uImportProgress.h"
#include "base/exchange/uImportUtils.h"
#include "base/exchange/uImportWizard.h"

#include "base/connection/DataModule.h"
#include "base/forms/BaseEdit.h"
#include "base/forms/BaseEditMasterDetail.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/FormClasses.h"
#include "base/forms/Packages.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/StringList.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/RichEdit.h"
#include "platform/ui/StdCtrls.h"
#include "controls/datetimepicker/DBDateTimePicker.h"
#include "testkit/Print.h"
#include "testkit/ScreenFixture.h"
#include "testkit/Screens.h"
#include "testkit/TestFolder.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStringDecoder>
#include <QtCore/QStringEncoder>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace ImportLoopTestUnit {

// An edit screen over the contragents under the list's FormID, which has no import definitions.
class TfNoDefinitionsProbe : public TfBaseEdit {
public:
    using TfBaseEdit::TfBaseEdit;
};
static const TScreenDeclaration NoDefinitionsProbeDecl(typeid(TfNoDefinitionsProbe), R"~(
object grdMaster: TwwDBGrid Align=alClient DataSource=dsMaster
)~");

namespace {
const QString kHeader = QStringLiteral("Код;Име;Адрес;Булстат;Кредитен лимит");

// A UI service that answers as a user who presses cancel while the import runs: the first error question is answered
// Yes with the cancel button pressed meanwhile; the cancel question gets `cancelAnswer`.
class TCancellingUI : public TScriptedUIService {
public:
    TModalResult MessageBox(const TMessageBoxRequest &request) override
    {
        Asked << request.Text;
        if (request.Text.contains(QStringLiteral("продължите"))) {
            if (fImportProgress) fImportProgress->pblActionCanceled = true;
            return mrYes;
        }
        if (request.Text.contains(QStringLiteral("прекратите"))) return CancelAnswer;
        return mrOk;
    }
    TModalResult CancelAnswer = mrNo;
    QStringList Asked;
};

class ImportLoopTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        // The contragent card places the date-time picker of the controls library, which the test loads with it.
        ASSERT_NE(typeid(TDBDateTimePicker).name(), nullptr);
        SetUpScreens(QStringLiteral("import-loop"));
        if (HasFatalFailure()) return;
        folder = MakeTestFolder(QStringLiteral("import-loop-files"));
        // The screens the imports fill are the packages' own: the contragent card and the sale document.
        packageClasses = FormClassCount();
        const QString dir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
        for (const char *name : {"libLexicor.so", "libVendara.so"}) {
            const QString package = dir + QLatin1Char('/') + QString::fromLatin1(name);
            ASSERT_TRUE(QFileInfo::exists(package)) << "build the package " << name << " first";
            LoadPackage(package);
        }
        loaded = true;
    }
    void TearDown() override
    {
        if (fImportProgress) FreeComponentNow(fImportProgress);
        FreeScreens();
        peek.reset();
        ScreenServerTest::TearDown();
        if (loaded) {
            DropFormClassesFrom(packageClasses);   // the unloaded packages' classes leave the registry
            UnloadDynamicPackige();
        }
    }
    // The open screens of the class named.
    static int screensOf(const char *cls)
    {
        int n = 0;
        for (int i = 0; i < Screen()->FormCount(); ++i)
            if (auto *f = dynamic_cast<TfBase *>(Screen()->Forms(i)); f && !f->Destroying() && f->ClassName() == cls)
                ++n;
        return n;
    }
    // The contragent card, opened as the menu opens it by the administrator.
    TfBaseEdit *openCard()
    {
        login("SYSADMIN", "admin");
        if (HasFatalFailure()) return nullptr;
        RequestForm(411, {so_Normal});
        auto *card = FindOpenScreen<TfBaseEdit>();
        EXPECT_NE(card, nullptr);
        if (card) EXPECT_EQ(card->ClassName(), "TfEdContragent");
        return card;
    }
    // The sale document card, opened as the menu opens it.
    TfBaseEditMasterDetail *openSale()
    {
        RequestForm(10111, {so_Normal});
        auto *sale = FindOpenScreen<TfBaseEditMasterDetail>();
        EXPECT_NE(sale, nullptr);
        if (sale) EXPECT_EQ(sale->ClassName(), "TfEdSale");
        return sale;
    }
    // The session's texts of the import's last message.
    static QString succeeded() { return DM->GetMessageText(QStringLiteral("inf_OperationSuccess")); }
    static QString failed() { return DM->GetMessageText(QStringLiteral("inf_OperationError")); }
    QString path(const QString &name) const { return folder->path() + QLatin1Char('/') + name; }
    QString write(const QString &name, const QByteArray &bytes) const
    {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path(name);
    }
    static QByteArray cp1251(const QString &text)
    {
        QStringEncoder enc("windows-1251");
        return enc(text);
    }
    // Runs a python3 script with the file name as its argument (the workbooks' writers).
    QString python(const QString &name, const QString &script) const
    {
        QProcess p;
        // The system's interpreter, which has the Debian packages of the writers.
        const QString interpreter = QFile::exists(QStringLiteral("/usr/bin/python3"))
            ? QStringLiteral("/usr/bin/python3")
            : QStringLiteral("python3");
        p.start(interpreter, {QStringLiteral("-c"), script, path(name)});
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return path(name);
    }
    // A workbook with the heading row and the rows (cells in one python list each).
    QString workbook(const QString &name, const QString &rows) const
    {
        const bool old = name.endsWith(QLatin1String(".xls"));
        const QString script = old
            ? QStringLiteral("import sys, xlwt\n"
                             "wb = xlwt.Workbook(); ws = wb.add_sheet('Контрагенти')\n"
                             "rows = [%1] + %2\n"
                             "for r, row in enumerate(rows):\n"
                             "    for c, v in enumerate(row): ws.write(r, c, v)\n"
                             "wb.save(sys.argv[1])\n")
            : QStringLiteral("import sys, openpyxl\n"
                             "wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'Контрагенти'\n"
                             "rows = [%1] + %2\n"
                             "for row in rows: ws.append(row)\n"
                             "wb.save(sys.argv[1])\n");
        QStringList heading;
        for (const QString &h : kHeader.split(QLatin1Char(';'))) heading << QLatin1Char('\'') + h + QLatin1Char('\'');
        return python(name, script.arg(QLatin1Char('[') + heading.join(',') + QLatin1Char(']'), rows));
    }
    // Chooses the definition by its position in the dialog and confirms it.
    void expectDefinition(int index)
    {
        ui.ExpectModal(
            [index](TCustomForm *f) {
                auto *w = dynamic_cast<TfImportWizard *>(f);
                ASSERT_NE(w, nullptr);
                ASSERT_GT(w->lbSelectFilter->Items()->Count(), index);
                w->lbSelectFilter->SetItemIndex(index);
                w->lbSelectFilterChange(w);
                w->SetModalResult(mrOk);
            },
            QStringLiteral("TfImportWizard"));
    }
    QString stored(const QString &select)
    {
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return VarToStr(peek->Value(select));
    }
    QString contragent(const QString &code)
    {
        return stored(
            QStringLiteral("SELECT Name || '|' || IFNULL(Address, '') || '|' || IFNULL(BULSTAT, '') || '|' || "
                           "printf('%.2f', CreditLimit_LCY) FROM N_Contragent WHERE Comp_Id = '1' AND Code = '%1'")
                .arg(code));
    }
    static QString infoLog()
    {
        QFile f(ImportInfoFN());
        if (!f.open(QIODevice::ReadOnly)) return QString();
        QStringDecoder dec("windows-1251");   // the log files are written in the workstation's code page
        return dec(f.readAll());
    }
    // Runs the import of the definition at `index` of 411 through the import service, as the card's command does.
    bool requestImport(const QString &file, int index, QString &errMsg, bool silent, TComponent *owner = nullptr)
    {
        return requestImportOf(411, QStringLiteral("N_Contragent.Id"), file, index, errMsg, silent, owner);
    }
    // The import of the definition at `index` of the screen, its text changed by `edit`, as the screen's command
    // runs it.
    bool requestImportOf(int formId, const QString &keyField, const QString &file, int index, QString &errMsg,
                         bool silent, TComponent *owner = nullptr,
                         const std::function<QString(QString)> &edit = nullptr)
    {
        Variant rows;
        DM->GetServerMethods()->RequestValue(
            0, QStringLiteral("S_DataPort"), QStringLiteral("DataPort"),
            VarArrayOf({VarArrayOf({Variant(QStringLiteral("Form_Id")), Variant(QStringLiteral("=")), Variant(formId),
                                    Variant(QString())})}),
            rows, true);
        filter = std::make_unique<TImportFilter>(formId);
        EXPECT_TRUE(rows.IsArray());
        if (!rows.IsArray()) return false;
        const QString text = VarToStr(rows[rows.LowBound() + index][0]);
        filter->LoadImportParams(edit ? edit(text) : text);
        return RequestImport(formId, filter.get(), file, keyField, QString(), errMsg, TShowOption{so_ImportData},
                             silent, owner);
    }
    // The sale document of the reference (its Comment) as the server keeps it: the contragent's code, the date and
    // the lines "No:item:quantity:price"; empty when there is none.
    QString saleDocument(const QString &ref)
    {
        return stored(QStringLiteral("SELECT c.Code || ' ' || h.DocumentDate || ' ' || IFNULL((SELECT group_concat(x, "
                                     "', ') FROM (SELECT l.Line_No || ':' || l.Code || ':' || printf('%.2f', "
                                     "l.Quantity) || ':' || printf('%.2f', l.UnitPrice_LCY) AS x FROM D_SaleLine l "
                                     "WHERE l.Master_Id = h.Id ORDER BY l.Line_No)), '') FROM D_SaleHeader h JOIN "
                                     "N_Contragent c ON c.Id = h.Contragent_Id WHERE h.Comp_Id = '1' AND "
                                     "h.Comment = '%1'")
                          .arg(ref));
    }

    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<TTestClient> peek;
    std::unique_ptr<TImportFilter> filter;
    bool loaded = false;
    int packageClasses = 0;
};
}   // namespace

// The card's import command: the definition and the file are chosen, the records become contragents (a new code is
// added, an existing one updated), the import's own screen closes and the card shows them after its refresh.
TEST_F(ImportLoopTest, TheCardsImportCommandSavesTextAndWorkbookFilesOnTheServer)
{
    auto *card = openCard();
    ASSERT_NE(card, nullptr);
    struct TCase {
        const char *Kind;
        int Definition;
        std::function<QString(const QString &first, const QString &second)> Make;
    };
    const TCase cases[] = {
        {"Windows-1251 text", 0,
         [&](const QString &a, const QString &b) {
             return write(QStringLiteral("a.txt"),
                          cp1251(kHeader + "\r\n" + a +
                                 QStringLiteral(";Родопа Милк ЕООД;ул. Кирил и Методий 8, Смолян;"
                                                "120098765;1500.50\r\n") +
                                 b + QStringLiteral(";Балкан Транс АД;бул. България 12, София;130011223;0\r\n")));
         }},
        {"UTF-8 text", 0,
         [&](const QString &a, const QString &b) {
             return write(QStringLiteral("b.txt"),
                          QByteArray("\xEF\xBB\xBF") +
                              (kHeader + "\n" + a +
                               QStringLiteral(";Родопа Милк ЕООД;ул. Кирил и Методий 8, Смолян;"
                                              "120098765;1500.50\n") +
                               b + QStringLiteral(";Балкан Транс АД;бул. България 12, София;130011223;0\n"))
                                  .toUtf8());
         }},
        {".xlsx", 1,
         [&](const QString &a, const QString &b) {
             return workbook(QStringLiteral("c.xlsx"),
                             QStringLiteral("[['%1', 'Родопа Милк ЕООД', 'ул. Кирил и Методий 8, Смолян', '120098765', "
                                            "1500.5], ['%2', 'Балкан Транс АД', 'бул. България 12, София', "
                                            "'130011223', 0]]")
                                 .arg(a, b));
         }},
        {"XML", 2,
         [&](const QString &a, const QString &b) {
             return write(QStringLiteral("e.xml"),
                          QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Contragents>\n"
                                         "  <Contragent code=\"%1\"><Name>Родопа Милк ЕООД</Name><Address>ул. Кирил и "
                                         "Методий 8, Смолян</Address><BulStat>120098765</BulStat>"
                                         "<CreditLimit>1500.50</CreditLimit></Contragent>\n"
                                         "  <Contragent code=\"%2\"><Name>Балкан Транс АД</Name><Address>бул. "
                                         "България 12, София</Address><BulStat>130011223</BulStat>"
                                         "<CreditLimit>0</CreditLimit></Contragent>\n</Contragents>\n")
                              .arg(a, b)
                              .toUtf8());
         }},
        {".xls", 1, [&](const QString &a, const QString &b) {
             return workbook(QStringLiteral("d.xls"),
                             QStringLiteral("[['%1', 'Родопа Милк ЕООД', 'ул. Кирил и Методий 8, Смолян', '120098765', "
                                            "1500.5], ['%2', 'Балкан Транс АД', 'бул. България 12, София', "
                                            "'130011223', 0]]")
                                 .arg(a, b));
         }}};
    int n = 0;
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Kind);
        const QString first = QStringLiteral("K-3%1").arg(++n, 2, 10, QLatin1Char('0'));
        const QString file = c.Make(first, QStringLiteral("K-0001"));
        expectDefinition(c.Definition);
        ui.ExpectOpenFile(file);
        ui.ExpectMessage(mrOk, succeeded());
        card->acImport->Execute();
        Application()->ProcessMessages();
        EXPECT_EQ(ui.PendingExpectations(), 0);
        EXPECT_EQ(contragent(first), "Родопа Милк ЕООД|ул. Кирил и Методий 8, Смолян|120098765|1500.50");
        EXPECT_EQ(contragent(QStringLiteral("K-0001")), "Балкан Транс АД|бул. България 12, София|130011223|0.00");
        EXPECT_EQ(screensOf("TfEdContragent"), 1) << "the import's own screen closed";
        EXPECT_EQ(fImportProgress, nullptr);
        EXPECT_TRUE(card->cdsMaster->Locate(QStringLiteral("Code"), Variant(first), 0)) << "the card refreshed";
        EXPECT_FALSE(DM->Gl_ImportData);
    }
    EXPECT_TRUE(infoLog().contains(QStringLiteral("Обработка на запис: K-301 -> Успешна")))
        << ImportInfoFN().toStdString() << ": " << infoLog().toStdString();
}

// A screen without import definitions says so, asks for no file and imports nothing.
TEST_F(ImportLoopTest, AScreenWithoutDefinitionsSaysSoAndAsksForNoFile)
{
    ASSERT_NE(openCard(), nullptr);
    // No screen of the packages is without import definitions: a screen of the test's own stands in for one.
    registerProbes<TfNoDefinitionsProbe>();
    catalogueContragents(410, QStringLiteral("TfNoDefinitionsProbe"));
    RequestForm(410, {so_Normal});
    auto *list = FindOpenScreen<TfNoDefinitionsProbe>();
    ASSERT_NE(list, nullptr);
    ui.ExpectMessage(mrOk, QStringLiteral("Няма регистриран импортен филтър"));
    list->acImport->Execute();
    EXPECT_EQ(ui.PendingExpectations(), 0);
    EXPECT_TRUE(ui.ShownOf(TShownKind::OpenFile).isEmpty());
    EXPECT_FALSE(DM->Gl_ImportData);
    EXPECT_EQ(fImportProgress, nullptr);
}

// Bad input: the failing record is named by its line in the question, the window's list and the import log; the
// records before and after it are saved; the window stays open with the list after the import.
TEST_F(ImportLoopTest, ABadRecordIsNamedByItsLineAndTheOthersAreSaved)
{
    ASSERT_NE(openCard(), nullptr);
    struct TCase {
        const char *Kind;
        QString Name;
        QByteArray Bytes;
        QString Expected;   // a part of the error (the screen's own reason included: it says it in no box)
    };
    const TCase cases[] = {
        {"a value of the wrong type", QStringLiteral("type.txt"),
         cp1251(kHeader +
                QStringLiteral("\r\nK-401;Първа;София;1;10\r\nK-402;Втора;Варна;2;десет\r\nK-403;Трета;Русе;3;"
                               "30\r\n")),
         QStringLiteral("десет")},
        {"too few columns", QStringLiteral("columns.txt"),
         cp1251(kHeader + QStringLiteral("\r\nK-411;Първа;София;1;10\r\nK-412\r\nK-413;Трета;Русе;3;30\r\n")),
         QStringLiteral("Ред 3 от файла има 1 колони: липсва колона 2 „Име“.")},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Kind);
        const QString file = write(c.Name, c.Bytes);
        ImportInitLog();
        logged.clear();
        ui.ExpectMessage(mrYes, QStringLiteral("Желаете ли да продължите импортирането?"));
        ui.ExpectMessage(mrOk, failed());
        QString err;
        EXPECT_FALSE(requestImport(file, 0, err, false));
        ImportCloseLog();
        EXPECT_EQ(ui.PendingExpectations(), 0);
        const QString asked =
            ui.ShownOf(TShownKind::MessageBox).value(ui.ShownOf(TShownKind::MessageBox).size() - 2).Box.Text;
        // The record is named by its line of the file, counted from 1 (the heading is line 1).
        EXPECT_TRUE(asked.contains(QStringLiteral("Ред No: 3"))) << asked.toStdString();
        EXPECT_TRUE(asked.contains(c.Expected)) << asked.toStdString();
        ASSERT_NE(fImportProgress, nullptr) << "the window stays with its list";
        EXPECT_TRUE(fImportProgress->mImportErr->Text().contains(QStringLiteral("Ред No: 3")));
        EXPECT_TRUE(fImportProgress->CancelClosesWindow());
        const QString first = QString::fromLatin1(c.Name == QLatin1String("type.txt") ? "K-401" : "K-411");
        const QString third = QString::fromLatin1(c.Name == QLatin1String("type.txt") ? "K-403" : "K-413");
        EXPECT_FALSE(contragent(first).isEmpty());
        EXPECT_FALSE(contragent(third).isEmpty());
        EXPECT_TRUE(infoLog().contains(QStringLiteral("-> Неуспешна"))) << infoLog().toStdString();
        FreeComponentNow(fImportProgress);
    }
}

// A file that is not what its name says (a workbook that is text, a truncated workbook): said once, nothing saved.
TEST_F(ImportLoopTest, AWorkbookThatIsNoneIsSaidOnceAndNothingIsSaved)
{
    ASSERT_NE(openCard(), nullptr);
    const QString good =
        workbook(QStringLiteral("whole.xlsx"), QStringLiteral("[['K-501', 'Първа', 'София', '1', 10]]"));
    QFile whole(good);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    const QString files[] = {write(QStringLiteral("text.xlsx"), cp1251(kHeader + QStringLiteral("\r\nK-502;Б;В;1;1"))),
                             write(QStringLiteral("truncated.xlsx"), bytes.left(bytes.size() / 2)),
                             write(QStringLiteral("text.xls"), QByteArray("K-503;Б;В;1;1\r\n"))};
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        ui.ExpectMessage(mrOk, failed());
        QString err;
        EXPECT_FALSE(requestImport(file, 1, err, false));
        EXPECT_EQ(ui.PendingExpectations(), 0);
        ASSERT_NE(fImportProgress, nullptr);
        EXPECT_FALSE(fImportProgress->mImportErr->Text().isEmpty());
        FreeComponentNow(fImportProgress);
    }
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM N_Contragent WHERE Code IN ('K-502', 'K-503')")), "0");
}

// Cancel with No goes on to the end; cancel with Yes stops; "yes to all" asks once.
TEST_F(ImportLoopTest, CancelAndNoGoesOnCancelAndYesStopsYesToAllAsksOnce)
{
    ASSERT_NE(openCard(), nullptr);
    for (const TModalResult answer : {mrNo, mrYes}) {
        SCOPED_TRACE(answer == mrNo ? "No" : "Yes");
        const QString p = answer == mrNo ? QStringLiteral("K-60") : QStringLiteral("K-65");
        const QString file = write(p + QStringLiteral(".txt"),
                                   cp1251(kHeader +
                                          QStringLiteral("\r\n@1;Първа;София;1;едно\r\n@2;Втора;"
                                                         "Варна;2;20\r\n@3;Трета;Русе;3;30\r\n")
                                              .replace(QLatin1Char('@'), p)));
        TCancellingUI cancelling;
        cancelling.CancelAnswer = answer;
        TUIService *before = SetUIService(&cancelling);
        QString err;
        EXPECT_FALSE(requestImport(file, 0, err, false));
        SetUIService(before);
        if (answer == mrYes) {
            // A cancelled import says so, with what it saved before (the first record failed).
            EXPECT_EQ(err, QStringLiteral("Импортирането е прекратено. Записани документи: 0."));
            EXPECT_TRUE(cancelling.Asked.contains(err)) << cancelling.Asked.join('|').toStdString();
        }
        EXPECT_EQ(cancelling.Asked.filter(QStringLiteral("прекратите")).size(), 1)
            << cancelling.Asked.join('|').toStdString();
        EXPECT_EQ(contragent(p + QStringLiteral("2")).isEmpty(), answer == mrYes);
        EXPECT_EQ(contragent(p + QStringLiteral("3")).isEmpty(), answer == mrYes);
        if (fImportProgress) FreeComponentNow(fImportProgress);
    }

    const QString bad = write(QStringLiteral("bad.txt"),
                              cp1251(kHeader +
                                     QStringLiteral("\r\nK-611;Първа;София;1;едно\r\nK-612;Втора;Варна;2;"
                                                    "две\r\nK-613;Трета;Русе;3;30\r\n")));
    ui.ExpectMessage(mrYesToAll, QStringLiteral("Ред No: 2"));
    ui.ExpectMessage(mrOk, failed());
    QString err;
    EXPECT_FALSE(requestImport(bad, 0, err, false));
    EXPECT_EQ(ui.PendingExpectations(), 0);
    ASSERT_NE(fImportProgress, nullptr);
    EXPECT_TRUE(fImportProgress->mImportErr->Text().contains(QStringLiteral("Ред No: 3")));
    EXPECT_FALSE(contragent(QStringLiteral("K-613")).isEmpty());
}

// A silent import with failures shows nothing, frees its window and its screen and answers False: a record that
// cannot be written (a value of the wrong type, a line short of the name) is logged with its line, and it goes on.
TEST_F(ImportLoopTest, ASilentImportWithFailuresFreesWindowAndScreenAndAnswersFalse)
{
    ASSERT_NE(openCard(), nullptr);
    const QString file = write(QStringLiteral("silent.txt"),
                               cp1251(kHeader +
                                      QStringLiteral("\r\nK-701;Първа;София;1;10\r\nK-702;Втора;Варна;2;две\r\n"
                                                     "K-703;Трета;Русе;3;30\r\nK-704\r\nK-705;Пета;Бургас;5;50\r\n")));
    QString err;
    ImportInitLog();
    EXPECT_FALSE(requestImport(file, 0, err, true));
    Application()->ProcessMessages();
    // Both failures are named with their lines and reasons in the import's error log, and no box waits for a person.
    QFile errors(ImportLogFileName());
    ASSERT_TRUE(errors.open(QIODevice::ReadOnly));
    const QString log = QStringDecoder("windows-1251")(errors.readAll());   // written in the users' code page
    ImportCloseLog();
    EXPECT_TRUE(log.contains(QStringLiteral("Ред No: 3\r\nСтойността \"две\""))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Ред No: 5\r\nГрешка при запис на импортираните данни!")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Ред 5 от файла има 1 колони: липсва колона 2 „Име“.")))
        << log.toStdString();
    EXPECT_EQ(err, failed());
    EXPECT_EQ(fImportProgress, nullptr);
    EXPECT_EQ(screensOf("TfEdContragent"), 1);
    EXPECT_TRUE(ui.ShownOf(TShownKind::MessageBox).isEmpty());
    EXPECT_FALSE(contragent(QStringLiteral("K-701")).isEmpty());
    EXPECT_TRUE(contragent(QStringLiteral("K-702")).isEmpty());
    EXPECT_FALSE(contragent(QStringLiteral("K-703")).isEmpty());
    EXPECT_TRUE(contragent(QStringLiteral("K-704")).isEmpty());
    EXPECT_FALSE(contragent(QStringLiteral("K-705")).isEmpty()) << "a failed record does not stop a silent import";
}

// A definition for the open screen (ONLY_LINES) imports into the card itself, which stays open and shows the new
// records; the answer is False though every record was saved.
TEST_F(ImportLoopTest, AnImportIntoTheOpenScreenLeavesItOpen)
{
    auto *card = openCard();
    ASSERT_NE(card, nullptr);
    const QString file =
        write(QStringLiteral("open.txt"),
              cp1251(kHeader + QStringLiteral("\r\nK-801;Първа;София;1;10\r\nK-802;Втора;Варна;2;20\r\n")));
    Variant rows;
    DM->GetServerMethods()->RequestValue(
        0, QStringLiteral("S_DataPort"), QStringLiteral("DataPort"),
        VarArrayOf({VarArrayOf(
            {Variant(QStringLiteral("Form_Id")), Variant(QStringLiteral("=")), Variant(411), Variant(QString())})}),
        rows, true);
    ASSERT_TRUE(rows.IsArray());
    filter = std::make_unique<TImportFilter>(411);
    filter->LoadImportParams(
        VarToStr(rows[rows.LowBound()][0])
            .replace(QStringLiteral("IMPORT_ACTION=2"), QStringLiteral("IMPORT_ACTION=2##ONLY_LINES=1")));
    ui.ExpectMessage(mrOk, succeeded());
    QString err;
    EXPECT_FALSE(RequestImport(411, filter.get(), file, QStringLiteral("N_Contragent.Id"), QString(), err,
                               TShowOption{so_ImportData}, false, card));
    Application()->ProcessMessages();
    EXPECT_EQ(err, succeeded());
    EXPECT_EQ(FindOpenScreen<TfBaseEdit>(), card);
    EXPECT_EQ(screensOf("TfEdContragent"), 1);
    EXPECT_FALSE(card->pblShowOption.Contains(so_ImportData));
    EXPECT_TRUE(card->cdsMaster->Locate(QStringLiteral("Code"), Variant(QStringLiteral("K-802")), 0));
    EXPECT_EQ(contragent(QStringLiteral("K-801")), "Първа|София|1|10.00");
}

// The sale document's definitions: two documents (by their reference in the first column), each with its date, its
// contragent found by code and its lines, from a text file, a workbook of each kind and an XML file, through the
// card's import command; header and lines are read back from the server.
TEST_F(ImportLoopTest, SaleDocumentsWithTheirLinesComeFromTextWorkbookAndXmlFiles)
{
    ASSERT_NE(openCard(), nullptr);
    auto *sale = openSale();
    ASSERT_NE(sale, nullptr);
    struct TCase {
        const char *Kind;
        int Definition;
        std::function<QString(const QString &ref)> Make;
    };
    const QString heading =
        QStringLiteral("['Документ', 'Дата', 'Контрагент', 'Код', 'Описание', 'Количество', 'Цена']");
    auto book = [&](const QString &name, const QString &rows) {
        const bool old = name.endsWith(QLatin1String(".xls"));
        return python(name,
                      (old ? QStringLiteral("import sys, xlwt\n"
                                            "wb = xlwt.Workbook(); ws = wb.add_sheet('Продажби')\n"
                                            "rows = [%1] + %2\n"
                                            "for r, row in enumerate(rows):\n"
                                            "    for c, v in enumerate(row): ws.write(r, c, v)\n"
                                            "wb.save(sys.argv[1])\n")
                           : QStringLiteral("import sys, datetime, openpyxl\n"
                                            "wb = openpyxl.Workbook(); ws = wb.active\n"
                                            "rows = [%1] + %2\n"
                                            "for row in rows: ws.append(row)\n"
                                            "wb.save(sys.argv[1])\n"))
                          .arg(heading, rows));
    };
    const TCase cases[] = {
        {"text", 0,
         [&](const QString &r) {
             return write(r + QStringLiteral(".txt"),
                          cp1251(QStringLiteral("Документ;Дата;Контрагент;Код;Описание;Количество;Цена\r\n"
                                                "@-A;03.06.2024;K-0001;A-1001;Цимент;10;9,60\r\n"
                                                "@-A;03.06.2024;K-0001;A-2001;Боя;2;58\r\n"
                                                "@-B;04.06.2024;K-0003;A-1003;Лепило;8;14,90\r\n")
                                     .replace(QLatin1Char('@'), r)));
         }},
        {".xlsx", 1,
         [&](const QString &r) {
             return book(
                 r + QStringLiteral(".xlsx"),
                 QStringLiteral("[['@-A', datetime.datetime(2024, 6, 3), 'K-0001', 'A-1001', 'Цимент', 10, 9.6], "
                                "['@-A', datetime.datetime(2024, 6, 3), 'K-0001', 'A-2001', 'Боя', 2, 58], "
                                "['@-B', datetime.datetime(2024, 6, 4), 'K-0003', 'A-1003', 'Лепило', 8, 14.9]]")
                     .replace(QLatin1Char('@'), r));
         }},
        {".xls", 1,
         [&](const QString &r) {
             return book(r + QStringLiteral(".xls"),
                         QStringLiteral("[['@-A', '03.06.2024', 'K-0001', 'A-1001', 'Цимент', 10, 9.6], "
                                        "['@-A', '03.06.2024', 'K-0001', 'A-2001', 'Боя', 2, 58], "
                                        "['@-B', '04.06.2024', 'K-0003', 'A-1003', 'Лепило', 8, 14.9]]")
                             .replace(QLatin1Char('@'), r));
         }},
        {"XML", 2, [&](const QString &r) {
             return write(
                 r + QStringLiteral(".xml"),
                 QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Sales>\n"
                                "<Sale ref=\"@-A\" date=\"03.06.2024\"><Customer>K-0001</Customer>"
                                "<Line><Item code=\"A-1001\">Цимент</Item><Qty>10</Qty><Price>9.60</Price></Line>"
                                "<Line><Item code=\"A-2001\">Боя</Item><Qty>2</Qty><Price>58</Price></Line>"
                                "</Sale>\n<Sale ref=\"@-B\" date=\"04.06.2024\"><Customer>K-0003</Customer>"
                                "<Line><Item code=\"A-1003\">Лепило</Item><Qty>8</Qty><Price>14.90</Price>"
                                "</Line></Sale>\n</Sales>\n")
                     .replace(QLatin1Char('@'), r)
                     .toUtf8());
         }}};
    int n = 0;
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Kind);
        const QString ref = QStringLiteral("ВНОС%1").arg(++n);
        const QString file = c.Make(ref);
        expectDefinition(c.Definition);
        ui.ExpectOpenFile(file);
        ui.ExpectMessage(mrOk, succeeded());
        sale->acImport->Execute();
        Application()->ProcessMessages();
        EXPECT_EQ(ui.PendingExpectations(), 0);
        auto document = [&](const QString &suffix) {
            return stored(
                QStringLiteral("SELECT c.Code || ' ' || h.DocumentDate || ' ' || (SELECT group_concat(x, ', ') "
                               "FROM (SELECT l.Line_No || ':' || l.Code || ':' || printf('%.2f', l.Quantity) "
                               "|| ':' || printf('%.2f', l.UnitPrice_LCY) AS x FROM D_SaleLine l WHERE "
                               "l.Master_Id = h.Id ORDER BY l.Line_No)) FROM D_SaleHeader h JOIN N_Contragent "
                               "c ON c.Id = h.Contragent_Id WHERE h.Comp_Id = '1' AND h.Comment = '%1'")
                    .arg(ref + suffix));
        };
        EXPECT_EQ(document(QStringLiteral("-A")), "K-0001 20240603 1:A-1001:10.00:9.60, 2:A-2001:2.00:58.00");
        EXPECT_EQ(document(QStringLiteral("-B")), "K-0003 20240604 1:A-1003:8.00:14.90");
        EXPECT_EQ(fImportProgress, nullptr);
        EXPECT_EQ(screensOf("TfEdSale"), 1) << "the import's own screen closed";
    }
}

// IMPORT_ACTION 4: the documents are read to the end first and saved after the last one, each with all its lines;
// a file whose reading is stopped saves none of them.
TEST_F(ImportLoopTest, ActionFourSavesTheDocumentsWithTheirLinesAfterTheLastRecord)
{
    ASSERT_NE(openCard(), nullptr);
    auto together = [](QString text) {
        return text.replace(QStringLiteral("NEW_DOCSEP=1"), QStringLiteral("NEW_DOCSEP=1##IMPORT_ACTION=4"));
    };
    const QString file = write(QStringLiteral("together.txt"),
                               cp1251(QStringLiteral("Документ;Дата;Контрагент;Код;Описание;Количество;Цена\r\n"
                                                     "ЗАЕДНО-A;03.06.2024;K-0001;A-1001;Цимент;10;9,60\r\n"
                                                     "ЗАЕДНО-A;03.06.2024;K-0001;A-2001;Боя;2;58\r\n"
                                                     "ЗАЕДНО-B;04.06.2024;K-0003;A-1003;Лепило;8;14,90\r\n"
                                                     "ЗАЕДНО-B;04.06.2024;K-0003;A-1001;Цимент;1;9,60\r\n")));
    ui.ExpectMessage(mrOk, succeeded());
    QString err;
    EXPECT_TRUE(requestImportOf(10111, QStringLiteral("D_SaleHeader.Id"), file, 0, err, false, nullptr, together))
        << err.toStdString();
    Application()->ProcessMessages();
    EXPECT_EQ(ui.PendingExpectations(), 0);
    EXPECT_EQ(saleDocument(QStringLiteral("ЗАЕДНО-A")), "K-0001 20240603 1:A-1001:10.00:9.60, 2:A-2001:2.00:58.00");
    EXPECT_EQ(saleDocument(QStringLiteral("ЗАЕДНО-B")), "K-0003 20240604 1:A-1003:8.00:14.90, 2:A-1001:1.00:9.60");

    // The second document's contragent is unknown and the user says No to going on: the reading stops before the
    // last record, and the first document is not saved either.
    const QString stopped = write(QStringLiteral("stopped.txt"),
                                  cp1251(QStringLiteral("Документ;Дата;Контрагент;Код;Описание;Количество;Цена\r\n"
                                                        "СПРЯН-A;03.06.2024;K-0001;A-1001;Цимент;10;9,60\r\n"
                                                        "СПРЯН-B;04.06.2024;K-9999;A-1003;Лепило;8;14,90\r\n")));
    ui.ExpectMessage(mrNo, QStringLiteral("Ред No: 3"));
    ui.ExpectMessage(mrOk, failed());
    EXPECT_FALSE(requestImportOf(10111, QStringLiteral("D_SaleHeader.Id"), stopped, 0, err, false, nullptr, together));
    EXPECT_EQ(ui.PendingExpectations(), 0);
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM D_SaleHeader WHERE Comment LIKE 'СПРЯН-%'")), "0");
}

// A record after one whose lookup failed is saved and reported as saved: the failed lookup's report does not
// stay to fail the records after it.
TEST_F(ImportLoopTest, ARecordAfterAFailedLookupIsSavedAndReportedSaved)
{
    ASSERT_NE(openCard(), nullptr);
    const QString file = write(QStringLiteral("lookup.txt"),
                               cp1251(QStringLiteral("Документ;Дата;Контрагент;Код;Описание;Количество;Цена\r\n"
                                                     "СЛЕД-A;03.06.2024;K-9999;A-1001;Цимент;10;9,60\r\n"
                                                     "СЛЕД-B;04.06.2024;K-0003;A-1003;Лепило;8;14,90\r\n")));
    ImportInitLog();
    ui.ExpectMessage(mrYes, QStringLiteral("Ред No: 2"));
    ui.ExpectMessage(mrOk, failed());
    QString err;
    EXPECT_FALSE(requestImportOf(10111, QStringLiteral("D_SaleHeader.Id"), file, 0, err, false));
    ImportCloseLog();
    EXPECT_EQ(ui.PendingExpectations(), 0);
    EXPECT_EQ(saleDocument(QStringLiteral("СЛЕД-A")), QString());
    EXPECT_EQ(saleDocument(QStringLiteral("СЛЕД-B")), "K-0003 20240604 1:A-1003:8.00:14.90");
    EXPECT_TRUE(infoLog().contains(QStringLiteral("Обработка на запис: СЛЕД-B -> Успешна"))) << infoLog().toStdString();
    EXPECT_FALSE(infoLog().contains(QStringLiteral("Обработка на запис: СЛЕД-B -> Неуспешна")));
    ASSERT_NE(fImportProgress, nullptr);
    EXPECT_FALSE(fImportProgress->mImportErr->Text().contains(QStringLiteral("Грешка при приключване на документа!")))
        << fImportProgress->mImportErr->Text().toStdString();
}

// An empty file, a file of its heading alone and a file that cannot be read each say what is wrong in the window's
// list, and nothing is saved.
TEST_F(ImportLoopTest, AnEmptyOrUnreadableFileSaysSo)
{
    TfBaseEdit *card = openCard();
    ASSERT_NE(card, nullptr);
    const struct {
        const char *what;
        QString file;
        const char *said;
    } cases[] = {
        {"empty", write(QStringLiteral("empty.txt"), QByteArray()), "не съдържа данни за импорт"},
        {"heading", write(QStringLiteral("heading.txt"), cp1251(kHeader + QStringLiteral("\r\n\r\n"))),
         "не съдържа данни за импорт"},
        {"missing", path(QStringLiteral("missing.txt")), "Файлът не е отворен!\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ui.ExpectMessage(mrOk, failed());
        QString err;
        EXPECT_FALSE(requestImport(c.file, 0, err, false));
        EXPECT_EQ(ui.PendingExpectations(), 0);
        ASSERT_NE(fImportProgress, nullptr);
        EXPECT_TRUE(fImportProgress->mImportErr->Text().contains(QString::fromUtf8(c.said)))
            << fImportProgress->mImportErr->Text().toStdString();
        FreeComponentNow(fImportProgress);
        // The import's own screen stays after a failed import; the card goes on.
        for (int i = Screen()->FormCount() - 1; i >= 0; --i)
            if (auto *f = dynamic_cast<TfBase *>(Screen()->Forms(i)); f && f != card && !f->Destroying())
                FreeComponentNow(f);
        EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM N_Contragent WHERE Code LIKE 'K-9%'")), "0");
    }
}

// The screen an import opened stays after an import in which nothing was saved, inside the main window with its
// window tab, as a screen opened from the menu.
TEST_F(ImportLoopTest, TheScreenOfAFailedImportStaysInTheMainWindowWithItsTab)
{
    struct TTabs : TNullMainWindow {
        using TNullMainWindow::TNullMainWindow;
        void AddMdiChildInTV(TControl *Control) override { tabs << Control; }
        QList<TControl *> tabs;
    } main(nullptr);
    main.TForm::SetFormStyle(fsMDIForm);
    Application()->SetMainForm(&main);
    TfBaseEdit *card = openCard();
    ASSERT_NE(card, nullptr);
    const QString file =
        write(QStringLiteral("none.txt"), cp1251(kHeader + QStringLiteral("\r\nK-901;Първа;София;1;едно\r\n")));
    ui.ExpectMessage(mrYes, QStringLiteral("Ред No: 2"));
    ui.ExpectMessage(mrOk, failed());
    QString err;
    EXPECT_FALSE(requestImport(file, 0, err, false));
    Application()->ProcessMessages();
    EXPECT_EQ(ui.PendingExpectations(), 0);
    TfBase *left = nullptr;
    for (int i = 0; i < Screen()->FormCount(); ++i)
        if (auto *f = dynamic_cast<TfBase *>(Screen()->Forms(i)); f && f != card && f->ClassName() == "TfEdContragent")
            left = f;
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->FormStyle(), fsMDIChild);
    EXPECT_TRUE(left->Visible());
    EXPECT_FALSE(left->pblShowOption.Contains(so_ImportData));
    EXPECT_TRUE(main.tabs.contains(left));
    FreeScreens();
    Application()->SetMainForm(nullptr);
}

}   // namespace ImportLoopTestUnit
