// Import lookups against the real application server over the demo contragents (company 1: K-0001 .. K-0006,
// company 2: K-0001; София: 4 and 5 of company 1, 7 of company 2): one match fills the targets, several or none
// fail unless FORCE_SELECT or a fallback of DEFAULT_SELECTOR decides, the failure is reported to the progress
// window's sink with the row and the filter, and the values of the file are values of the filter, nothing else.
#include "base/exchange/uImportUtils.h"

#include "ImportFixture.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanCommonUtilsFilters.h"
#include "testkit/ScreenFixture.h"

#include <gtest/gtest.h>

namespace ImportLookupTestUnit {

namespace {

const QString kLinks = QStringLiteral("src=Id,Name##trg=Contragent_Id,Contragent_Name##one=Id##bad=Id,Name,Code");

class ImportLookup : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("import-lookup"));
        if (HasFatalFailure()) return;
        connectAs("SYSADMIN", "admin");
        if (HasFatalFailure()) return;
        uImportUtils::ImportInitLog();
        SetImportMessageSink(
            [this](int code, const QString &m) { reports << QStringLiteral("%1 %2").arg(code).arg(m); });
    }
    void TearDown() override
    {
        SetImportMessageSink(nullptr);
        uImportUtils::ImportCloseLog();
        ScreenServerTest::TearDown();
    }
    std::unique_ptr<TImportFilter> lookupFilter(const QString &Options, const QString &Defaults = QString())
    {
        auto f = std::make_unique<TImportFilter>(10111);
        f->LoadImportParams(definition(Options, QString(), QString(), kLinks, Defaults));
        return f;
    }
    // Runs one lookup; the cells it appended to a line that held one cell already.
    bool run(const QString &Description, TImportFilter *F, QString &Cells, const QString &Defaults = QString(),
             int RowNo = 5)
    {
        TImportLine line;
        TImportCell first;
        first.FldName = QStringLiteral("Before");
        first.FldData = QStringLiteral("x");
        line << first;
        const bool ok = ExecImportSelector(Description, F, line, RowNo, Defaults);
        line.removeFirst();
        Cells = cellsText(line);
        return ok;
    }
    QString importErrors() const
    {
        QDir dir(root + QStringLiteral("docs/Corvan/ImportLog"));
        QString out;
        for (const QString &n : dir.entryList({QStringLiteral("*.LOG")}, QDir::Files))
            if (!n.startsWith(QLatin1String("Info_"))) {
                QFile f(dir.filePath(n));
                if (f.open(QIODevice::ReadOnly)) out += Win1251ToString(f.readAll());
            }
        return out;
    }
    QStringList reports;
};

const QString kNotFound = QStringLiteral("Не са намерени записи отговарящи на посочения критерий.");
const QString kMulti = QStringLiteral("Броят записи, отговарящи на посочения критерий, е повече от 1!");
const QString kDescr = QStringLiteral("Грешно описание на полетата за избор");

TEST_F(ImportLookup, OneMatchFillsTheTargetsAndOtherCountsFailAsTheOptionsSay)
{
    const struct {
        const char *options;
        const char *description;
        bool found;
        const char *cells;   // the cells appended when found
        QString report;      // the first line of the report when not found
    } cases[] = {
        {"", "9=2|1||||src;trg|0|N_Contragent|Code#=#8#K-0003", true,
         "*Contragent_Id=3; *Contragent_Name=Агро Дунав ЕООД", QString()},
        {"", "9=2|0||||one;one|0|N_Contragent|Code#=#8#K-0003##", true, "Id=3", QString()},
        // Two companies have a K-0001; the first row is taken only when FORCE_SELECT names this query (0, the
        // table).
        {"", "9=2|0||||src;trg|0|N_Contragent|Code#=#8#K-0001", false, "", kMulti},
        {"FORCE_SELECT=0", "9=2|0||||src;trg|0|N_Contragent|Code#=#8#K-0001", true,
         "Contragent_Id=1; Contragent_Name=Тракия Трейд ООД", QString()},
        {"FORCE_SELECT=410", "9=2|0||||src;trg|0|N_Contragent|Code#=#8#K-0001", false, "", kMulti},
        {"SKIP_INVALID_ROWS=1", "9=2|0||||src;trg|0|N_Contragent|Code#=#8#K-0001", false, "", kNotFound},
        // The numbered query of the contragent list reads the session's company only.
        {"", "9=2|0||||src;trg|410||Code#=#8#K-0001", true, "Contragent_Id=1; Contragent_Name=Тракия Трейд ООД",
         QString()},
        {"", "9=2|0||||src;trg|410||City_Name#=#8#София", false, "", kMulti},
        {"FORCE_SELECT=410", "9=2|0||||src;trg|410||City_Name#=#8#София", true,
         "Contragent_Id=5; Contragent_Name=Балкан Логистик ООД", QString()},
        // Two conditions, both bound.
        {"", "9=2|0||||src;trg|0|N_Contragent|City_Name#=#8#София;Comp_Id#=#8#2", true,
         "Contragent_Id=7; Contragent_Name=Автоцентър Витоша ЕООД", QString()},
        {"", "9=2|0||||src;trg|0|N_Contragent|Code#=#8#K-9999", false, "", kNotFound},
        {"", "9=2|0||||src;bad|0|N_Contragent|Code#=#8#K-0003", false, "", kDescr},
        {"", "9=2|0||||src;missing|0|N_Contragent|Code#=#8#K-0003", false, "", kDescr},
        // An SQL text of the definition is read as the server's guard allows.
        {"", "9=2|0||||src;trg|-1|SELECT Id, Name FROM N_Contragent WHERE Comp_Id = '1'|Code#=#8#K-0001", true,
         "Contragent_Id=1; Contragent_Name=Тракия Трейд ООД", QString()},
        // Without conditions the read has no filter.
        {"", "9=2|0||||src;trg|-1|SELECT Id, Name FROM N_Contragent WHERE Id = 6|", true,
         "Contragent_Id=6; Contragent_Name=Донау Техник ГмбХ", QString()},
        {"", "9=2|0||||src;trg|0|N_Contragent|", false, "", kMulti},
        // A value that does not convert to its type fails the lookup instead of widening it.
        {"", "9=2|0||||src;trg|0|N_Contragent|Code#=#8#K-0003;Id#=#3#три", false, "", QString()},
    };
    for (const auto &c : cases) {
        reports.clear();
        auto f = lookupFilter(QString::fromUtf8(c.options));
        QString cells;
        EXPECT_EQ(run(QString::fromUtf8(c.description), f.get(), cells), c.found) << c.options << c.description;
        if (c.found) {
            EXPECT_EQ(cells, QString::fromUtf8(c.cells)) << c.description;
            EXPECT_TRUE(reports.isEmpty()) << c.description;
        } else {
            EXPECT_TRUE(cells.isEmpty()) << c.description;
            ASSERT_EQ(reports.size(), 1) << c.description;
            if (!c.report.isEmpty())
                EXPECT_TRUE(reports[0].startsWith(QStringLiteral("-1 ") + c.report + QStringLiteral("\r\n")))
                    << reports[0].toStdString();
        }
    }
}

TEST_F(ImportLookup, TheReportNamesTheRowAndTheFilterWithTheQuerysCaptions)
{
    auto f = lookupFilter(QString());
    QString cells;
    EXPECT_FALSE(run(QStringLiteral("9=2|0||||src;trg|410||c.City_Name#=#8#София;Code#<>#8#K-0001"), f.get(), cells,
                     QString(), 8));
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0],
              QStringLiteral("-1 ") + kMulti +
                  QStringLiteral("\r\nРед No: 7\r\nФилтър: Код<>K-0001\r\nГрад=София\r\n"));
    // The same text went to the import log under the lookup's name.
    EXPECT_TRUE(importErrors().contains(QStringLiteral("Процедура: ExecImportSelector]\r\n[Грешка]: ") + kMulti));

    // Without the progress window's sink a failure is silent and not logged.
    SetImportMessageSink(nullptr);
    uImportUtils::ImportCloseLog();
    QDir(root + QStringLiteral("docs/Corvan/ImportLog")).removeRecursively();
    uImportUtils::ImportInitLog();
    EXPECT_FALSE(run(QStringLiteral("9=2|0||||src;trg|0|N_Contragent|Code#=#8#K-9999"), f.get(), cells));
    EXPECT_TRUE(importErrors().isEmpty());
}

TEST_F(ImportLookup, AFailedLookupFallsBackOnTheDefaultSelectorItemItNames)
{
    const QString byBulstat = QStringLiteral("1=2|0||||src;trg|0|N_Contragent|BULSTAT#=#8#117015933");
    const QString byMissing = QStringLiteral("2=2|0||||src;trg|0|N_Contragent|BULSTAT#=#8#000000000");
    const QString defaults = byMissing + QStringLiteral("##") + byBulstat;
    const struct {
        const char *p4;
        bool found;
        const char *reportFilter;   // the filter the report describes
    } cases[] = {
        {"2", true, ""},
        {"1", false, "BULSTAT=000000000"},   // the fallback's own failure, with its own filter
        {"", false, "BULSTAT=000000000"},    // no number: the first item
        {"3", false, "Code=K-9999"},         // past the last item: no fallback
        {"x", false, "BULSTAT=000000000"},
    };
    for (const auto &c : cases) {
        reports.clear();
        auto f = lookupFilter(QString());
        QString cells;
        const QString description =
            QStringLiteral("9=2|0|||%1|src;trg|0|N_Contragent|Code#=#8#K-9999").arg(QString::fromUtf8(c.p4));
        EXPECT_EQ(run(description, f.get(), cells, defaults), c.found) << c.p4;
        if (c.found) {
            EXPECT_EQ(cells, QStringLiteral("Contragent_Id=3; Contragent_Name=Агро Дунав ЕООД"));
            EXPECT_TRUE(reports.isEmpty());
        } else {
            ASSERT_EQ(reports.size(), 1) << c.p4;
            EXPECT_TRUE(reports[0].endsWith(QStringLiteral("Филтър: ") + QString::fromUtf8(c.reportFilter) +
                                            QStringLiteral("\r\n")))
                << reports[0].toStdString();
        }
    }
}

TEST_F(ImportLookup, TheTextReaderFillsLookupsFromItsColumnsAndFileValuesStayValues)
{
    // Column 2 is the contragent's code; a DEFAULT_SELECTOR item reads its value from column 3 (the BULSTAT).
    const QString options = QStringLiteral("TXTFILE_SEP=TAB");
    const QString master = QStringLiteral("1=1|1|DocNo##9=2|0|||1|src;trg|0|N_Contragent|Code#=#8#2;Comp_Id#=#8#@1##"
                                          "8=3|0|||9|src;trg|0|N_Contragent|Code#=#8#-1");
    const QString defaults = QStringLiteral("7=2|0||||src;trg|0|N_Contragent|BULSTAT#=#8#3");
    const QString text = QStringLiteral("D1\tK-0002\t\r\n"
                                        "D2\tK-9999\t131245785\r\n"
                                        "D3\tK-0003;Code#<>#8#x\t\r\n"
                                        "D4\tK-0003|<>|8|x##Code|<>|8|y\t\r\n");
    auto f = std::make_unique<TImportFilter>(10111);
    f->LoadImportParams(definition(options, master, QString(), kLinks, defaults));
    const QString path = root + QStringLiteral("lookups.txt");
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(StringToWin1251(text));
    }
    TImportTxt r(path, f.get());
    const auto answers = readAll(r);
    ASSERT_EQ(answers.size(), 4u);
    EXPECT_EQ(answers[0].master, QStringLiteral("*DocNo=D1; Contragent_Id=2; Contragent_Name=Стройинвест Варна АД"));
    EXPECT_EQ(answers[1].master, QStringLiteral("*DocNo=D2; Contragent_Id=5; Contragent_Name=Балкан Логистик ООД"));
    // A value holding the separators of the description is one value: no contragent has that code.
    EXPECT_EQ(answers[2].rc, -1);
    EXPECT_EQ(answers[2].err, QStringLiteral("Ред No: 3\r\nГрешка при извличане на данни."));
    EXPECT_EQ(answers[3].rc, -1);
    // Kind "3" failures are reported too, with the file's line (from 1).
    EXPECT_TRUE(reports.value(0).contains(QStringLiteral("\r\nРед No: 1\r\nФилтър: Code=\r\n")))
        << reports.value(0).toStdString();

    // Without a fallback the report shows the whole value of the file as the one value of its condition.
    reports.clear();
    auto plain = std::make_unique<TImportFilter>(10111);
    plain->LoadImportParams(definition(
        options, QStringLiteral("1=1|1|DocNo##9=2|0||||src;trg|0|N_Contragent|Code#=#8#2"), QString(), kLinks));
    TImportTxt again(path, plain.get());
    const auto failed = readAll(again);
    ASSERT_EQ(failed.size(), 4u);
    EXPECT_EQ(failed[2].rc, -1);
    EXPECT_EQ(failed[3].rc, -1);
    ASSERT_EQ(reports.size(), 3);
    EXPECT_TRUE(reports[1].endsWith(QStringLiteral("Филтър: Code=K-0003;Code#<>#8#x\r\n"))) << reports[1].toStdString();
    EXPECT_TRUE(reports[2].endsWith(QStringLiteral("Филтър: Code=K-0003|<>|8|x##Code|<>|8|y\r\n")))
        << reports[2].toStdString();
}

TEST_F(ImportLookup, AddAdvFilterPutsNewConditionsFirstAndKeepsTheFilterOnABadOne)
{
    Variant filter = Variant::Null();
    AddAdvFilter(filter, QStringLiteral("Code|=|8|K-0001|"));
    AddAdvFilter(filter, QStringLiteral("Comp_Id|=|8|1|OR##Id|>|3|0|"));
    ASSERT_TRUE(filter.IsArray());
    const Variant expected =
        GetAllFilter(FilterRows().Where(QStringLiteral("Code"), QStringLiteral("="), QStringLiteral("K-0001")),
                     FilterRows()
                         .Where(QStringLiteral("Comp_Id"), QStringLiteral("="), QStringLiteral("1"))
                         .And(QStringLiteral("Id"), QStringLiteral(">"), 0));
    EXPECT_EQ(BuildStrFilter(filter), BuildStrFilter(expected));
    EXPECT_EQ(VarType(filter[filter.LowBound() + filter.Count() - 1][2]), varUString);

    const QString before = BuildStrFilter(filter);
    logged.clear();
    AddAdvFilter(filter, QStringLiteral("Id|=|x|1|"));
    AddAdvFilter(filter, QStringLiteral("Id|=|3|один|"));
    AddAdvFilter(filter, QStringLiteral("   "));
    EXPECT_EQ(BuildStrFilter(filter), before);
    EXPECT_EQ(logged.size(), 2);
}

}   // namespace

}   // namespace ImportLookupTestUnit
