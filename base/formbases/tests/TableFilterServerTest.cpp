// The table filter window against the real application server: opened by the contragent list's table filter
// command, by the field filter dialog's button and by a catalogue filter that asks for run-time values (the demo
// list 2205); every kind of filter the window makes (each operator, the like caption even when it is "%", the
// empty-or-null pairs and the bracketed value lists) is read by the server, and the rows it answers meet the
// condition.
#include "base/formbases/uTableFilter.h"

#include "base/formbases/BaseBrowse.h"
#include "base/forms/FormClasses.h"
#include "base/forms/Packages.h"
#include "base/forms/uFieldFilter.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Grids.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/ScreenFixture.h"

#include <QtCore/QFileInfo>
#include <gtest/gtest.h>

#include <functional>

// Its own scope: the test files of an executable are compiled together in batches.
namespace TableFilterServerTestUnit {

namespace {
// Screens made from package classes live between LoadPackage and the unloading in TearDown, so
// setup and teardown mirror each other: count the classes, load, log in, then free the screens,
// drop the classes and unload.
class TableFilterServerTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("table-filter"));
        // A fatal assertion inside SetUpScreens returns only from that function, so the failure
        // has to be tested here before going on.
        if (HasFatalFailure()) return;
        // Taken before the package registers its own form classes: TearDown drops the registry
        // from this position on and leaves the earlier classes in place.
        packageClasses = FormClassCount();
        // The link in /proc resolves to the running test executable, so the library is looked for
        // beside it whatever the working directory is.
        const QString folder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
        const QString package = folder + QStringLiteral("/libLexicor.so");
        ASSERT_TRUE(QFileInfo::exists(package)) << "build the nomenclatures package (Lexicor) first";
        LoadPackage(package);
        // Set only once the package is loaded. When the assertion above ends SetUp early, TearDown
        // still runs and must not unload a package that was never loaded.
        loaded = true;
        login();
    }
    void TearDown() override
    {
        // Screens go first: an object whose class lives in the package needs the package's code
        // for its destructor, so it cannot outlive the unloading below.
        FreeScreens<TCustomForm>();
        ScreenServerTest::TearDown();
        if (loaded) {
            DropFormClassesFrom(packageClasses);   // the unloaded packages' classes leave the registry
            UnloadDynamicPackige();
        }
    }
    // The expectation on the request is not fatal, so a refused form can still reach the return
    // with a null pointer; callers assert the result before using it.
    TfBaseBrowse *openList(int formId)
    {
        EXPECT_EQ(RequestForm(formId, {so_Normal}), 0);
        return FindScreen<TfBaseBrowse>();
    }
    // Searches from the newest component back, so a window just opened is found before an older
    // one of the same type. Components already being destroyed are passed over, which lets a test
    // read nullptr as "closed".
    template <class T> static T *ownedBy(TComponent *owner)
    {
        for (int i = owner->ComponentCount() - 1; i >= 0; --i)
            if (auto *c = dynamic_cast<T *>(owner->Components(i)); c && !c->Destroying()) return c;
        return nullptr;
    }
    // Walks the dataset's current rows and returns one text per row, so the size of the result can
    // be compared with a RecordCount. It moves the cursor and leaves it on the first row.
    static QStringList column(TDataSet *ds, const char *field)
    {
        QStringList out;
        ds->First();
        while (!ds->Eof()) {
            out << ds->FieldByName(QString::fromLatin1(field))->AsString();
            ds->Next();
        }
        ds->First();
        return out;
    }
    // A new window over the list's master, filled with rows [field, operator, value, joiner].
    TfTableFilter *windowWith(TfBaseBrowse *list, const QList<QStringList> &rows)
    {
        // Does by hand what the list's command would do, without showing the window: the list owns
        // it, and the field types and descriptions come from the list's own data before the grid
        // is initialised.
        auto *w = New<TfTableFilter>(list);
        w->cdsLocal = list->cdsMaster;
        w->SetFldList(list->cdsMaster);
        w->OleFieldDescr = list->pblUsedCDS.value(0).vFieldsDescr;
        w->InitStrGrid();
        // One row for the header and one empty row at the end: a single criterion gives three grid
        // rows, 0 to 2, with the criterion in row 1. BuildResult has to accept the empty last row.
        w->sgMain->SetRowCount(int(rows.size()) + 2);
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < 4; ++c) w->SetCellText(c, r + 1, rows[r].value(c));
        return w;
    }
    bool loaded = false;
    int packageClasses = 0;
};

// The expectation is a condition on one column, not a list of rows, so a case does not depend on
// which demo rows match, only on their meeting the condition and, where narrows is set, on some
// being left out.
struct ServerCase {
    const char *what;
    QList<QStringList> rows;   // "LIKE" and "AND"/"OR" stand for the window's captions
    const char *field;         // the column the condition is checked on
    std::function<bool(const QString &)> holds;
    bool percentCaption = false;
    bool narrows = true;   // the demo rows hold some that fail the condition
};
}

TEST_F(TableFilterServerTest, TheListsTableFilterCommandOpensTheWindowAndItsFilterReloadsTheList)
{
    TfBaseBrowse *list = openList(410);
    ASSERT_NE(list, nullptr);
    // The unfiltered count, read before the window opens; the filtered list must be strictly
    // shorter.
    const int all = list->cdsMaster->RecordCount();
    list->acTableFilter->Execute();
    auto *window = ownedBy<TfTableFilter>(list);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Caption(), "Табличен филтър");
    EXPECT_TRUE(window->SlFields.contains("Град"));
    window->SetCellText(0, 1, "Град");
    window->SetCellText(1, 1, "=");
    window->SetCellText(2, 1, "Пловдив");
    window->btnOk->Click();
    // Runs what the click left in the message queue before the window is looked for again.
    Application()->ProcessMessages();
    EXPECT_EQ(ownedBy<TfTableFilter>(list), nullptr);   // the window closed
    const QStringList cities = column(list->cdsMaster, "City_Name");
    // Fatal because the loop below would pass on an empty list without checking anything.
    ASSERT_FALSE(cities.isEmpty());
    EXPECT_LT(cities.size(), all);
    for (const QString &c : cities) EXPECT_EQ(c, "Пловдив");
    EXPECT_TRUE(list->pblFiltered);
    // Opened again, the window starts from the list's filter.
    list->acTableFilter->Execute();
    window = ownedBy<TfTableFilter>(list);
    ASSERT_NE(window, nullptr);
    // Only field, operator and value are compared; the joiner and the columns after it are left
    // out.
    EXPECT_EQ(window->sgMain->Rows(1).mid(0, 3), (QStringList{"Град", "=", "Пловдив"}));
    window->Close();
    Application()->ProcessMessages();
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

TEST_F(TableFilterServerTest, EveryKindOfFilterTheWindowMakesIsReadByTheServer)
{
    TfBaseBrowse *list = openList(410);
    ASSERT_NE(list, nullptr);
    const int all = list->cdsMaster->RecordCount();
    auto contains = [](const char *part) {
        return [p = QString::fromUtf8(part)](const QString &v) { return v.contains(p, Qt::CaseInsensitive); };
    };
    // Compares without regard to case, as contains does above. The last branch takes whatever
    // operator is not named before it, here "<>". With the bound K-0003, the value K-0004 gives c
    // > 0, so ">", ">=" and "<>" hold.
    auto compare = [](const char *op, const char *bound) {
        return [o = QString::fromLatin1(op), b = QString::fromUtf8(bound)](const QString &v) {
            const int c = QString::compare(v, b, Qt::CaseInsensitive);
            return o == "=" ? c == 0
                : o == ">"  ? c > 0
                : o == "<"  ? c < 0
                : o == ">=" ? c >= 0
                : o == "<=" ? c <= 0
                            : c != 0;
        };
    };
    // The bracket case means (Пловдив or Варна) and a filled Булстат, or code K-0004. The brackets
    // matter because AND binds tighter than OR: without them a row from Пловдив would pass with an
    // empty Булстат. Yes/no is typed as "Не" but checked as the stored "0".
    const ServerCase cases[] = {
        {"like", {{"Име", "LIKE", "%ООД%", ""}}, "Name", contains("ООД")},
        {"like shown as %", {{"Име", "%", "%ООД%", ""}}, "Name", contains("ООД"), true},
        {"=", {{"Град", "=", "Варна", ""}}, "City_Name", compare("=", "Варна")},
        {">", {{"Код", ">", "K-0003", ""}}, "Code", compare(">", "K-0003")},
        {"<", {{"Код", "<", "K-0003", ""}}, "Code", compare("<", "K-0003")},
        {">=", {{"Код", ">=", "K-0003", ""}}, "Code", compare(">=", "K-0003")},
        {"<=", {{"Код", "<=", "K-0003", ""}}, "Code", compare("<=", "K-0003")},
        {"<>", {{"Град", "<>", "Варна", ""}}, "City_Name", compare("<>", "Варна")},
        {"empty or null", {{"Булстат", "=", "", ""}}, "BULSTAT", [](const QString &v) { return v.isEmpty(); }},
        {"neither empty nor null",
         {{"Булстат", "<>", "", ""}},
         "BULSTAT",
         [](const QString &v) { return !v.isEmpty(); }},
        {"a list of values",
         {{"Град", "=", "Пловдив|Варна|", ""}},
         "City_Name",
         [](const QString &v) { return v == "Пловдив" || v == "Варна"; }},
        {"brackets between joiners",
         {{"Град", "=", "Пловдив|Варна", "AND"}, {"Булстат", "<>", "", "OR"}, {"Код", "=", "K-0004", ""}},
         "Code",
         [](const QString &v) { return v != "K-0003"; }},
        {"yes and no",
         {{"Блокиран", "=", "Не", ""}},
         "Blocked",
         [](const QString &v) { return v == "0"; },
         false,
         false},
    };
    // The start value of -1 makes the sum at the end fail if either of the two cases is renamed
    // and its count is never taken.
    int emptyOrNull = -1, filled = -1;
    for (const ServerCase &c : cases) {
        QList<QStringList> rows = c.rows;
        // A throwaway window, made only to read the captions; they have to be known before the
        // real rows are written. Position 0 of SlOperators is like, positions 1 and 2 of SlUnions
        // are "and" and "or".
        TfTableFilter *w = windowWith(list, {});
        for (QStringList &r : rows) {
            if (r.value(1) == QLatin1String("LIKE")) r[1] = w->SlOperators.value(0);
            if (r.value(3) == QLatin1String("AND")) r[3] = w->SlUnions.value(1);
            if (r.value(3) == QLatin1String("OR")) r[3] = w->SlUnions.value(2);
        }
        FreeComponentNow(w);
        w = windowWith(list, rows);
        // The cell already holds "%"; changing the caption to match makes BuildResult recognise it
        // as the like operator.
        if (c.percentCaption) w->SlOperators[0] = QStringLiteral("%");
        Variant filter, params;
        ASSERT_TRUE(w->BuildResult(filter, params)) << c.what;
        FreeComponentNow(w);
        // A filter the server refused would leave the rows as they were and say so in a box the test fails on.
        list->SetPblFilter(filter, params, false);
        ASSERT_TRUE(list->cdsMaster->Active()) << c.what;
        EXPECT_TRUE(VarIsArray(list->pblFilter)) << c.what;
        const QStringList values = column(list->cdsMaster, c.field);
        // Guards the loop over the values, which would otherwise pass on an empty answer.
        EXPECT_FALSE(values.isEmpty()) << c.what;
        if (c.narrows) EXPECT_LT(values.size(), all) << c.what;
        for (const QString &v : values) EXPECT_TRUE(c.holds(v)) << c.what << ": " << v.toStdString();
        if (QLatin1String(c.what) == QLatin1String("empty or null")) emptyOrNull = int(values.size());
        if (QLatin1String(c.what) == QLatin1String("neither empty nor null")) filled = int(values.size());
    }
    // The two filters are complements, so together they must return the whole list once. If "="
    // with an empty value found only empty strings and not nulls, the sum would fall short. It
    // also shows that a new filter replaces the one before it.
    EXPECT_EQ(emptyOrNull + filled, all);
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

TEST_F(TableFilterServerTest, TheFieldFilterDialogsButtonHandsItsCriterionToTheWindow)
{
    TfBaseBrowse *list = openList(410);
    ASSERT_NE(list, nullptr);
    list->SetActiveControl(list->dbgMaster);
    // The selected column decides which field the dialog filters, so it is set before the command
    // runs.
    list->dbgMaster->SetSelectedIndex(list->dbgMaster->ColumnIndex("Code"));
    list->acFieldFilter->Execute();
    auto *dialog = ownedBy<TfFilterFields>(list);
    ASSERT_NE(dialog, nullptr);
    // A range in the dialog's syntax; the window must split it into a ">=" row and a "<=" row
    // joined by "and".
    dialog->cbxFilter->SetText("K-0002..K-0004");
    dialog->btnTable->Click();
    Application()->ProcessMessages();
    EXPECT_EQ(ownedBy<TfFilterFields>(list), nullptr);
    auto *window = ownedBy<TfTableFilter>(list);
    ASSERT_NE(window, nullptr);
    const QString andWord = window->SlUnions.value(1);
    EXPECT_EQ(window->sgMain->Rows(1).mid(0, 4), (QStringList{"Код", ">=", "K-0002", andWord}));
    EXPECT_EQ(window->sgMain->Rows(2).mid(0, 4), (QStringList{"Код", "<=", "K-0004", QString()}));
    window->btnOk->Click();
    Application()->ProcessMessages();
    QStringList codes = column(list->cdsMaster, "Code");
    // Sorted here so that the check does not depend on the order in which the server returns the
    // rows.
    codes.sort();
    EXPECT_EQ(codes, (QStringList{"K-0002", "K-0003", "K-0004"}));
    // The dialog passes its criterion through this shared variable. Left filled, it would add the
    // same criterion to the next window that opens.
    EXPECT_TRUE(uTableFilter::FieldCaption.isEmpty());
}

TEST_F(TableFilterServerTest, AListThatAsksForRunTimeValuesOpensTheWindowFirstAndShowsWithItsFilter)
{
    EXPECT_EQ(RequestForm(2205, {so_Normal}), 0);
    auto *list = FindScreen<TfBaseBrowse>();
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->Visible());   // waits for the values
    EXPECT_EQ(list->cdsMaster->RecordCount(), 0);
    auto *window = ownedBy<TfTableFilter>(list);
    ASSERT_NE(window, nullptr);
    // The catalogue filter supplies the field and operator, and the value is left for the user.
    EXPECT_EQ(window->sgMain->Rows(1).mid(0, 3), (QStringList{"Град", "=", QString()}));
    window->SetCellText(2, 1, "Варна");
    window->btnOk->Click();
    Application()->ProcessMessages();
    EXPECT_TRUE(list->Visible());
    const QStringList cities = column(list->cdsMaster, "City_Name");
    ASSERT_FALSE(cities.isEmpty());
    for (const QString &c : cities) EXPECT_EQ(c, "Варна");

    // Closed without a filter, the window takes the waiting list with it.
    EXPECT_EQ(RequestForm(2205, {so_Normal}), 0);
    auto *second = FindScreen<TfBaseBrowse>();
    ASSERT_NE(second, nullptr);
    // The first list is still open, so this makes sure that FindScreen returned the new one before
    // its window is closed.
    ASSERT_NE(second, list);
    window = ownedBy<TfTableFilter>(second);
    ASSERT_NE(window, nullptr);
    window->Close();
    Application()->ProcessMessages();
    // The one left is the first list, which already has its values.
    EXPECT_EQ(CountScreens<TfBaseBrowse>(), 1);
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

}   // namespace TableFilterServerTestUnit
