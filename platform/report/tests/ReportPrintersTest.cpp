/*
 * Checks how a print job's page choice becomes a list of page indexes, how copies are laid out
 * from such a list, and how printing behaves when no printer service is installed. Pages in a job
 * count from 1 and the resulting indexes from 0, so "1,3,5-7" of 10 pages gives 0, 2, 4, 5, 6.
 */
#include "platform/report/ReportPrinters.h"

#include "testkit/Print.h"

#include <gtest/gtest.h>

namespace ReportPrintersTestUnit {

TEST(ReportPrinters, JobPagesFollowTheListOrTheRange)
{
    const struct {
        const char *list;
        int first, last, count;
        std::vector<int> pages;   // 1-based here
    } cases[] = {
        {"", 1, 99999, 3, {1, 2, 3}},   // every page
        {"", 2, 2, 3, {2}},
        {"", 2, 99, 4, {2, 3, 4}},
        {"", 0, 1, 3, {1}},                       // below the first page counts from the first
        {"1,3,5-7", 1, 1, 10, {1, 3, 5, 6, 7}},   // the list wins over the range
        {"3,1", 1, 99999, 3, {3, 1}},             // in the order asked
        {" 2 - 3 , 9", 1, 99999, 4, {2, 3}},      // pages beyond the document are left out
        {"2-2", 1, 99999, 2, {2}},
    };
    for (const auto &c : cases) {
        TReportPrintJob job;
        job.PageList = QString::fromUtf8(c.list);
        job.FirstPage = c.first;
        job.LastPage = c.last;
        std::vector<int> pages;
        QString error;
        ASSERT_TRUE(ReportJobPages(job, c.count, pages, error)) << c.list << ": " << error.toStdString();
        std::vector<int> want;
        for (int p : c.pages) want.push_back(p - 1);
        EXPECT_EQ(pages, want) << c.list << " " << c.first << "-" << c.last;
    }
}

TEST(ReportPrinters, JobPagesRefuseBadListsAndEmptySelections)
{
    const struct {
        const char *list;
        int first, last, count;
    } cases[] = {
        {"1;2", 1, 99999, 3}, {"a", 1, 99999, 3},           {"1,,2", 1, 99999, 3}, {"-3", 1, 99999, 3},
        {"1-", 1, 99999, 3},  {"5-9", 1, 99999, 3},         {"", 4, 9, 3},         {"", 3, 2, 3},
        {"", 1, 99999, 0},    {"99999999999", 1, 99999, 3},
    };
    // The cases mix malformed text such as "1,,2", a number too large for a 32-bit int, and
    // choices that are well formed but leave no page, such as "5-9" of 3.
    for (const auto &c : cases) {
        TReportPrintJob job;
        job.PageList = QString::fromUtf8(c.list);
        job.FirstPage = c.first;
        job.LastPage = c.last;
        // A leftover value goes in first to show that a failed call empties the list.
        std::vector<int> pages{7};
        QString error;
        EXPECT_FALSE(ReportJobPages(job, c.count, pages, error)) << c.list;
        EXPECT_FALSE(error.isEmpty()) << c.list;
        EXPECT_TRUE(pages.empty()) << c.list;
    }
}

TEST(ReportPrinters, CopiesDrawnByTheServiceAreCollatedOrPageByPage)
{
    // The pages are not sorted, so a result put back into page order would be noticed.
    const std::vector<int> pages{0, 2, 1};
    EXPECT_EQ(ReportCopySequence(pages, 2, true), (std::vector<int>{0, 2, 1, 0, 2, 1}));
    EXPECT_EQ(ReportCopySequence(pages, 2, false), (std::vector<int>{0, 0, 2, 2, 1, 1}));
    EXPECT_EQ(ReportCopySequence(pages, 1, false), pages);
    EXPECT_EQ(ReportCopySequence(pages, 0, true), pages);   // no copies means one
    EXPECT_TRUE(ReportCopySequence({}, 3, true).empty());
}

TEST(ReportPrinters, TheDefaultServiceKnowsNoPrinterAndRefusesToPrint)
{
    // The checks below describe the fallback service, so the test stops if another one has been
    // installed.
    ASSERT_EQ(InstalledReportPrinters(), nullptr);
    IReportPrinters &none = ReportPrinters();
    EXPECT_TRUE(none.Printers().isEmpty());
    EXPECT_TRUE(none.DefaultPrinter().isEmpty());
    TReportDocument doc;
    // With one page in it, the document cannot be refused for being empty.
    doc.Pages.resize(1);
    QString error;
    EXPECT_FALSE(none.Print(doc, TReportPrintJob(), error));
    EXPECT_FALSE(error.isEmpty());
}

}   // namespace ReportPrintersTestUnit
