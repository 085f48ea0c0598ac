// The table filter window without a server: the filter and parameter lists its rows make (operators, empty
// values, value lists, yes/no, option and date fields, report parameters), the rows it refuses with a message and
// without a result, the rows it shows for a filter (the lists it made itself come back as the rows they came
// from), the field dialog's criterion, report parameter rows and the rules of deleting rows.
#include "base/formbases/uTableFilter.h"

#include "base/forms/BaseTypes.h"
#include "platform/data/DataPacket.h"
#include "platform/ui/Grids.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/UiFixture.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace TableFilterTestUnit {

namespace {
// One description row: [FieldName, Caption, FieldType, Required, ..., Filterable (6), ..., FieldFilter (13),
// DefaultValue (14), OptionCaption (15), SelectorDesc (16)].
Variant description(const char *name, const char *caption, const char *type, const char *filter,
                    const char *options = "", const char *required = "0", const char *defaultValue = "")
{
    // Seventeen places, so that index 16, the last one described above, exists. They start as
    // empty strings and not as unset Variants; a case then fills only what it needs.
    TVariantArray d(17);
    for (auto &v : d) v = Variant(QString());
    d[0] = Variant(QString::fromUtf8(name));
    d[1] = Variant(QString::fromUtf8(caption));
    d[2] = Variant(QString::fromUtf8(type));
    d[3] = Variant(QString::fromUtf8(required));
    // Each description made here is filterable; whether the window offers it as a field then
    // depends on its type, since report parameters are kept out of the field list.
    d[6] = Variant(QStringLiteral("1"));
    d[13] = Variant(QString::fromUtf8(filter));
    d[14] = Variant(QString::fromUtf8(defaultValue));
    d[15] = Variant(QString::fromUtf8(options));
    return Variant(d);
}

// One field for each way a value is handled: plain text and numbers ("0"), options ("1"), yes/no
// ("4"), a date ("7"), and the report parameters ("9" and "8"), which have no filter expression.
// Despite its name, Hidden is an ordinary field that the window offers.
Variant descriptions()
{
    return VarArrayOf({description("Name", "Име", "0", "c.Name"),
                       description("CustomerType", "Вид", "1", "c.CustomerType", "Юридическо лице,Физическо лице"),
                       description("Blocked", "Блокиран", "4", "c.Blocked"),
                       description("DocDate", "Дата", "7", "d.DocDate"), description("Qty", "Брой", "0", "d.Qty"),
                       description("Price", "Цена", "0", "d.Price"),
                       description("FromDate", "От дата", "9", "", "", "1"),
                       description("Store", "Склад", "8", "", "", "0", "<#CURRENTCOMPANY#>"),
                       description("Hidden", "Скрито", "0", "h.Hidden")});
}

// A filter or parameter list as lines "a|b|c|d[|e]".
QStringList lines(const Variant &list)
{
    QStringList out;
    // A Null result gives no lines, so an empty expected list also covers the case where nothing
    // was made.
    if (!VarIsArray(list)) return out;
    for (int i = VarArrayLowBound(list); i <= VarArrayHighBound(list); ++i) {
        QStringList parts;
        const Variant &row = list[i];
        for (int j = VarArrayLowBound(row); j <= VarArrayHighBound(row); ++j) parts << VarToStr(row[j]);
        // The number of bars shows the row's length: four elements with an empty joiner end in a
        // bar, as in "c.Name|LIKE|%лог%|", and a fifth element carries the bracket.
        out << parts.join(u'|');
    }
    return out;
}

// The window has no owner and is never shown by the fixture; tests write its grid and call its
// methods directly. The captions of like, "and" and "or" are read from it, so the cases do not
// depend on their wording.
class TableFilterTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        window = New<TfTableFilter>(nullptr);
        window->OleFieldDescr = descriptions();
        // The keys are in upper case although the descriptions use mixed case. These types decide
        // the number check: Qty takes only whole numbers, while Price also takes a fraction.
        window->FldList.insert(QStringLiteral("QTY"), TFieldType::ftInteger);
        window->FldList.insert(QStringLiteral("PRICE"), TFieldType::ftFloat);
        window->FldList.insert(QStringLiteral("DOCDATE"), TFieldType::ftDate);
        window->FldList.insert(QStringLiteral("NAME"), TFieldType::ftWideString);
        window->InitStrGrid();
        like = window->SlOperators.value(0);
        andWord = window->SlUnions.value(1);
        orWord = window->SlUnions.value(2);
    }
    void TearDown() override
    {
        // These two belong to the unit and not to a window, so a criterion left by a failed test
        // would otherwise show up in the next test's window.
        uTableFilter::FieldCaption.clear();
        uTableFilter::fieldValue.clear();
        FreeComponentNow(window);
        UiTest::TearDown();
    }
    // Writes rows [field, operator, value, joiner] from row 1 on.
    void setRows(const QList<QStringList> &rows)
    {
        // Writes straight into the grid, past SetCellText and its rule that fixed rows take a
        // value only.
        TStringGrid *g = window->sgMain;
        g->SetRowCount(int(rows.size()) + 2);
        // Clears all columns, including those after the joiner, so nothing from the preceding case
        // stays in a reused row.
        for (int r = 1; r < g->RowCount(); ++r)
            for (int c = 0; c < g->ColCount(); ++c) g->SetCells(c, r, QString());
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < 4; ++c) g->SetCells(c, r + 1, rows[r].value(c));
    }
    QString cell(int c, int r) const { return window->sgMain->Cells(c, r); }
    TfTableFilter *window = nullptr;
    QString like, andWord, orWord;
};

struct ResultCase {
    const char *what;
    QList<QStringList> rows;   // "AND" / "OR" / "LIKE" in a row stand for the window's captions
    QStringList filter;
    QStringList params;
};
}

TEST_F(TableFilterTest, TheRowsMakeTheFilterAndTheParameters)
{
    // An empty value becomes two bracketed conditions: "=" gives "= '' or is null", another
    // operator gives "and is not null". A value list opens the bracket on its first piece and
    // closes it on its last, where the row's own joiner goes: "a|b|c|" with AND gives a OR, b OR,
    // c AND. A single piece needs no bracket. Options count from 0, so the second one is sent as
    // 1.
    const ResultCase cases[] = {
        {"like", {{"Име", "LIKE", "%лог%", ""}}, {"c.Name|LIKE|%лог%|"}, {}},
        {"equal and a joiner; the last row's joiner is never sent",
         {{"Име", "=", "Агро", "OR"}, {"Брой", ">=", " 5", "AND"}},
         {"c.Name|=|Агро|OR", "d.Qty|>=|5|"},
         {}},
        {"an empty value with = is empty or null",
         {{"Име", "=", "", "AND"}, {"Брой", "<", "3", ""}},
         {"c.Name|=||OR|(", "c.Name|is|null|AND|)", "d.Qty|<|3|"},
         {}},
        {"an empty value with another operator is neither empty nor null",
         {{"Име", "<>", "", ""}},
         {"c.Name|<>||AND|(", "c.Name|is not|null||)"},
         {}},
        {"three pieces and a trailing bar",
         {{"Име", "=", "a|b|c|", "AND"}, {"Брой", "=", "1", ""}},
         {"c.Name|=|a|OR|(", "c.Name|=|b|OR", "c.Name|=|c|AND|)", "d.Qty|=|1|"},
         {}},
        {"two pieces", {{"Име", "LIKE", "a%|b%", ""}}, {"c.Name|LIKE|a%|OR|(", "c.Name|LIKE|b%||)"}, {}},
        {"one piece and a bar", {{"Брой", "=", "7|", ""}}, {"d.Qty|=|7|"}, {}},
        {"yes and no",
         {{"Блокиран", "=", "Да", "OR"}, {"Блокиран", "=", "Не", ""}},
         {"c.Blocked|=|1|OR", "c.Blocked|=|0|"},
         {}},
        {"an option is sent by its position", {{"Вид", "=", "Физическо лице", ""}}, {"c.CustomerType|=|1|"}, {}},
        {"a date", {{"Дата", ">=", "15.03.2026", ""}}, {"d.DocDate|>=|20260315|"}, {}},
        {"a number is sent as the server reads it", {{"Цена", ">", "12.50", ""}}, {"d.Price|>|12.5|"}, {}},
        {"report parameters go apart",
         {{"От дата", "=", "01.02.2026", "AND"}, {"Склад", "=", "S1", "AND"}, {"Име", "=", "x", ""}},
         {"c.Name|=|x|"},
         {"FromDate|20260201", "Store|S1"}},
        {"no rows", {}, {}, {}},
    };
    for (const ResultCase &c : cases) {
        // The table is const, so the placeholder words are replaced in a copy.
        QList<QStringList> rows = c.rows;
        for (QStringList &r : rows) {
            if (r.value(1) == QLatin1String("LIKE")) r[1] = like;
            if (r.value(3) == QLatin1String("AND")) r[3] = andWord;
            if (r.value(3) == QLatin1String("OR")) r[3] = orWord;
        }
        setRows(rows);
        Variant filter, params;
        ASSERT_TRUE(window->BuildResult(filter, params)) << c.what;
        EXPECT_EQ(lines(filter), c.filter) << c.what;
        EXPECT_EQ(lines(params), c.params) << c.what;
        // An empty result must be Null and not an array without elements; the same holds for the
        // parameters, which are checked apart because a case can fill one and not the other.
        EXPECT_EQ(VarIsNull(filter), c.filter.isEmpty()) << c.what;
        EXPECT_EQ(VarIsNull(params), c.params.isEmpty()) << c.what;
    }
}

TEST_F(TableFilterTest, TheLikeCaptionIsSentAsLikeEvenWhenItIsThePercentSign)
{
    // Changes the caption only. The row's operator matches it, and what is sent must still be the
    // word LIKE.
    window->SlOperators[0] = QStringLiteral("%");
    setRows({{"Име", "%", "%а%", ""}});
    Variant filter, params;
    ASSERT_TRUE(window->BuildResult(filter, params));
    EXPECT_EQ(lines(filter), QStringList{"c.Name|LIKE|%а%|"});
}

TEST_F(TableFilterTest, RowsThatCannotBeSentAreRefusedWithTheFieldAndNothingIsMade)
{
    struct Refusal {
        QList<QStringList> rows;
        const char *message;
    };
    // Each refusal names the field first. A value list is checked piece by piece, so "1|x" fails
    // on its second piece; a number takes a point and not a comma; and a row followed by another
    // needs a joiner. Among the placeholders, an unclosed one and one with text before it are
    // refused, although the complete relative date is accepted elsewhere.
    const Refusal refusals[] = {
        {{{"Брой", "=", "abc", ""}}, "Брой - Въведената стойност трябва да е целочислена"},
        {{{"Цена", "=", "1,5", ""}}, "Цена - Въведената стойност трябва да е дробно число"},
        {{{"Брой", "=", "1|x", ""}}, "Брой - Въведената стойност трябва да е целочислена"},
        {{{"Дата", "=", "32.13.2026", ""}}, "Дата - "},
        {{{"Име", "=", "a", ""}, {"Брой", "=", "1", ""}}, "Име - Невалиден съюз"},
        {{{"Име", "!=", "a", ""}}, "Име - Не валиден оператор"},
        {{{"Непознато", "=", "a", ""}}, "Непознато - Невалидно поле!"},
        {{{"От дата", "=", "", ""}}, "От дата - Няма въведена стойност за логическото условие"},
        // A placeholder in a list's date gives a date or is refused, never sent as its text.
        {{{"Дата", "=", "<#Param(NOSUCH)#>", ""}}, "Дата - Грешно въведена дата"},
        {{{"Дата", "=", "<#Param(COMPANY_ID)#>", ""}}, "Дата - Грешно въведена дата"},
        {{{"Дата", "=", "<#Field(DocDate)#>", ""}}, "Дата - Грешно въведена дата"},
        {{{"Дата", "=", "<#Param(-1M", ""}}, "Дата - Грешно въведена дата"},
        {{{"Дата", "=", "x<#Param(-1M)#>", ""}}, "Дата - Грешно въведена дата"},
        {{{"От дата", "=", "<#Param(USER_ID)#>", ""}}, "От дата - Грешно въведена дата"},
    };
    for (const Refusal &r : refusals) {
        setRows(r.rows);
        // Announced before the call because BuildResult shows the message itself and waits for its
        // answer.
        ui.ExpectMessage(mrOk, QString::fromUtf8(r.message));
        // The marker text shows that a refused build leaves the caller's filter as it was, so an
        // earlier filter survives a mistake.
        Variant filter = Variant(QStringLiteral("untouched")), params;
        EXPECT_FALSE(window->BuildResult(filter, params)) << r.message;
        EXPECT_EQ(VarToStr(filter), "untouched") << r.message;
    }
}

TEST_F(TableFilterTest, AFilterShowsAsRowsAndTheWindowsOwnListsComeBackAsTheirRows)
{
    // The five rows make eight conditions: two for the empty value, three for the like list and
    // one for each of the others. Reading them back has to fold the bracketed groups into single
    // rows again. The date is typed in the form the server reads.
    setRows({{"Име", "=", "", andWord},
             {"Вид", "=", "Физическо лице", orWord},
             {"Име", like, "a%|b%|c%", andWord},
             {"Блокиран", "=", "Да", andWord},
             {"Дата", "<=", "20260331", ""}});
    Variant filter, params;
    ASSERT_TRUE(window->BuildResult(filter, params));
    const QStringList sent = lines(filter);

    // A second window, so that nothing left in the first one's grid can help the reading. Its
    // field types are not filled, so these rows come back from the descriptions alone.
    auto *again = New<TfTableFilter>(nullptr);
    again->OleFieldDescr = descriptions();
    again->InitStrGrid();
    // Passed in as the first row to write and handed back as the next free one: five rows from row
    // 1 give 6.
    int row = 1;
    again->FillGridFromFilter(filter, row);
    EXPECT_EQ(row, 6);
    EXPECT_EQ(again->sgMain->RowCount(), 6);   // no empty row after the last one
    const QStringList expected[] = {{"Име", "=", "", andWord},
                                    {"Вид", "=", "Физическо лице", orWord},
                                    {"Име", like, "a%|b%|c%", andWord},
                                    {"Блокиран", "=", "Да", andWord},
                                    // A day comes back as the user types it; the filter sent again is the same.
                                    {"Дата", "<=", "31.03.2026", ""}};
    for (int r = 0; r < 5; ++r) EXPECT_EQ(again->sgMain->Rows(r + 1).mid(0, 4), expected[r]) << r;
    Variant filter2, params2;
    // The typed texts may differ after the round trip, as the date does, but the conditions sent
    // must be identical.
    ASSERT_TRUE(again->BuildResult(filter2, params2));
    EXPECT_EQ(lines(filter2), sent);
    FreeComponentNow(again);
}

TEST_F(TableFilterTest, TheFieldDialogsCriterionBecomesRowsAfterTheFilter)
{
    struct Preset {
        const char *value;
        QList<QStringList> rows;   // from row 2 (row 1 holds the screen's filter)
    };
    // Two dots make a range that may lack its lower end, a leading operator is taken over, stars
    // become percent signs with like, and a bare value means "=".
    const Preset presets[] = {
        {"10..20", {{"Брой", ">=", "10", andWord}, {"Брой", "<=", "20", ""}}},
        {"..20", {{"Брой", "<=", "20", ""}}},
        {">5", {{"Брой", ">", "5", ""}}},
        {"*лог*", {{"Брой", like, "%лог%", ""}}},
        {"7", {{"Брой", "=", "7", ""}}},
    };
    for (const Preset &p : presets) {
        auto *w = New<TfTableFilter>(nullptr);
        w->OleFieldDescr = descriptions();
        // The joiner is empty because this is the filter's only row; once the criterion is added
        // below it, the window has to put "and" there.
        w->lcPblFilter = VarArrayOf({VarArrayOf({Variant("c.Name"), Variant("="), Variant("x"), Variant("")})});
        w->InitStrGrid();
        // Both variables are filled before the window is shown, since DoShowTableFilter is what
        // reads and clears them.
        uTableFilter::FieldCaption = QStringLiteral("Брой");
        uTableFilter::fieldValue = QString::fromUtf8(p.value);
        w->DoShowTableFilter();
        EXPECT_EQ(w->sgMain->Rows(1).mid(0, 4), (QStringList{"Име", "=", "x", andWord})) << p.value;
        for (int r = 0; r < p.rows.size(); ++r) EXPECT_EQ(w->sgMain->Rows(r + 2).mid(0, 4), p.rows[r]) << p.value;
        w->Close();
        Application()->ProcessMessages();
        // The criterion is used once.
        EXPECT_TRUE(uTableFilter::FieldCaption.isEmpty());
        EXPECT_TRUE(uTableFilter::fieldValue.isEmpty());
    }
}

TEST_F(TableFilterTest, AReportFilterFixesItsParameterAndMandatoryRows)
{
    TVariantArray d = descriptions().Elements();
    // Required like FromDate but with a filter expression, so it is a mandatory row of the filter
    // and not a report parameter. InitStrGrid runs again below, after the descriptions have
    // changed.
    d.append(description("Stock_Id", "Склад на документа", "0", "d.Stock_Id", "", "1"));
    window->OleFieldDescr = Variant(d);
    window->InitStrGrid();
    window->lcPblParams = VarArrayOf({VarArrayOf({Variant("FromDate"), Variant("01.01.2026")})});
    window->lcPblFilter = VarArrayOf({VarArrayOf({Variant("d.Stock_Id"), Variant("="), Variant("S2"), Variant("AND")}),
                                      VarArrayOf({Variant("c.Name"), Variant("LIKE"), Variant("А%"), Variant("")})});
    window->DoShowReportFilter();
    TStringGrid *g = window->sgMain;
    // The two parameters and the mandatory filter field come first and are fixed; the free row for
    // the name follows them. The fifth column holds the colour that marks a mandatory row.
    EXPECT_EQ(window->pblFreezedRows, 3);
    EXPECT_EQ(g->Rows(1).mid(0, 5), (QStringList{"От дата", "=", "01.01.2026", andWord, "clRed"}));
    EXPECT_EQ(g->Rows(2).mid(0, 5), (QStringList{"Склад", "=", QString(), andWord, QString()}));
    EXPECT_EQ(g->Rows(3).mid(0, 5), (QStringList{"Склад на документа", "=", "S2", andWord, "clRed"}));
    EXPECT_EQ(g->Rows(4).mid(0, 4), (QStringList{"Име", like, "А%", QString()}));

    // A fixed row takes a value only; a mandatory row cannot be deleted; an optional parameter row can.
    window->SetCellText(0, 1, "Име");
    window->SetCellText(1, 1, ">");
    // Of the three writes only this one takes effect; the field and the operator of a fixed row
    // stay as they are.
    window->SetCellText(2, 1, "15.01.2026");
    EXPECT_EQ(g->Rows(1).mid(0, 3), (QStringList{"От дата", "=", "15.01.2026"}));
    // Deleting the mandatory row is answered with a message, so the expectation has to stand
    // before the call.
    ui.ExpectMessage(mrOk);
    window->DeleteRow(1, true);
    EXPECT_EQ(g->Cells(0, 1), "От дата");
    window->DeleteRow(2, true);
    EXPECT_EQ(g->Cells(0, 2), "Склад на документа");
    // Removing the optional parameter moves the rows below it up, so the fixed count must drop
    // with it; otherwise the free row would become fixed.
    EXPECT_EQ(window->pblFreezedRows, 2);

    Variant filter, params;
    ASSERT_TRUE(window->BuildResult(filter, params));
    // Store is gone with its row, and the date typed into the fixed row replaces the one the
    // report came with.
    EXPECT_EQ(lines(params), QStringList{"FromDate|20260115"});
    EXPECT_EQ(lines(filter), (QStringList{"d.Stock_Id|=|S2|AND", "c.Name|LIKE|А%|"}));
}

TEST_F(TableFilterTest, DeletingRowsKeepsOneRowAndEmptiesTheJoinerAboveTheLast)
{
    setRows({{"Име", "=", "a", andWord}, {"Брой", "=", "1", ""}});
    // setRows leaves an empty row at the end; without it the second criterion is the last row,
    // which is the case tested here.
    window->sgMain->SetRowCount(3);
    window->DeleteRow(2, true);
    EXPECT_EQ(window->sgMain->RowCount(), 2);
    EXPECT_EQ(cell(3, 1), QString());   // the joiner above the deleted last row
    window->DeleteRow(1, true);
    EXPECT_EQ(window->sgMain->RowCount(), 2);   // the only row is cleared, not removed
    EXPECT_EQ(window->sgMain->Rows(1).mid(0, 4), (QStringList{"", "", "", ""}));
    // A new criterion joins the rows above with "and".
    window->SetCellText(0, 1, "Име");
    window->SetCellText(1, 1, "=");
    window->SetCellText(2, 1, "x");
    window->AddRow();
    EXPECT_EQ(window->sgMain->RowCount(), 3);
    // The joiner above was empty while its row was the last one; adding a row fills it, because
    // BuildResult refuses a row that has a successor and no joiner.
    EXPECT_EQ(cell(3, 1), andWord);
    EXPECT_EQ(window->sgMain->Row(), 2);
    EXPECT_EQ(window->sgMain->Col(), 0);
    window->miDeleteAllRowClick(window);
    EXPECT_EQ(window->sgMain->RowCount(), 2);
    EXPECT_EQ(cell(0, 1), QString());
}

TEST_F(TableFilterTest, TheRowEditorFollowsTheFieldsKind)
{
    setRows({{"Блокиран", "=", "Да", ""}, {"Дата", "=", "", ""}, {"Име", "=", "", ""}});
    struct Kind {
        int row;
        TfTableFilter::TValueEditor editor;
        bool button;
        QStringList items;
    };
    // The value editor is shared by the rows, so their order matters: the date row must remove the
    // Да/Не items left by the yes/no row, and the text row must hide the button that the date row
    // showed.
    const Kind kinds[] = {{1, TfTableFilter::veList, false, {"Да", "Не"}},
                          {2, TfTableFilter::veEditButton, true, {}},
                          {3, TfTableFilter::veEdit, false, {}}};
    for (const Kind &k : kinds) {
        window->sgMain->SelectCell(2, k.row);
        EXPECT_EQ(window->sgMainGetEditorType(2, k.row), k.editor) << k.row;
        EXPECT_EQ(window->btnValue->Visible(), k.button) << k.row;
        EXPECT_EQ(window->cbxValue->Items()->ToStringList(), k.items) << k.row;
    }
    // The editor writes the cell; a field chosen in it starts its row with "=".
    window->sgMain->SelectCell(0, 3);
    // The position is looked up in SlFields, the list behind this editor; the change handler is
    // then called directly, as if the user had chosen the entry.
    window->cbxField->SetItemIndex(int(window->SlFields.indexOf("Брой")));
    window->cbxFieldChange(window->cbxField);
    EXPECT_EQ(cell(0, 3), "Брой");
    window->cbxValue->SetText("42");
    window->cbxValueChange(window->cbxValue);
    EXPECT_EQ(cell(2, 3), "42");
    // Only filterable fields that are no report parameters are offered, sorted after an empty entry.
    EXPECT_EQ(window->SlFields, (QStringList{"", "Блокиран", "Брой", "Вид", "Дата", "Име", "Скрито", "Цена"}));
}

TEST_F(TableFilterTest, ASecurityFilterKeepsRelativeDatesAndTheSessionsPlaceholders)
{
    window->ReturnSecurityFilter = true;
    setRows({{"Дата", ">=", "-1M", andWord}, {"Брой", "=", "", andWord}, {"Дата", "<=", "15.03.2026", ""}});
    // The menu command writes into the selected row, so the value cell of Брой is selected first.
    window->sgMain->SelectCell(2, 2);
    window->miCurrUserClick(window);
    EXPECT_EQ(cell(2, 2), "<#Param(USER_ID)#>");
    Variant filter, params;
    ASSERT_TRUE(window->BuildResult(filter, params));
    // In a security filter the relative date is wrapped as a placeholder, and a fixed date still
    // becomes its eight digits. The user placeholder passes although Брой otherwise takes only
    // whole numbers.
    EXPECT_EQ(
        lines(filter),
        (QStringList{"d.DocDate|>=|<#Param(-1M)#>|AND", "d.Qty|=|<#Param(USER_ID)#>|AND", "d.DocDate|<=|20260315|"}));
    // Shown again, the relative date is the bare interval.
    auto *again = New<TfTableFilter>(nullptr);
    // Set before the filter is read, because this mode is what shows the wrapped date as the bare
    // interval.
    again->ReturnSecurityFilter = true;
    again->OleFieldDescr = descriptions();
    again->InitStrGrid();
    int row = 1;
    again->FillGridFromFilter(filter, row);
    EXPECT_EQ(again->sgMain->Cells(2, 1), "-1M");
    EXPECT_EQ(again->sgMain->Cells(2, 2), "<#Param(USER_ID)#>");
    FreeComponentNow(again);
    // Outside a security filter the interval is a date like any other.
    window->ReturnSecurityFilter = false;
    setRows({{"Дата", ">=", "-1M", ""}});
    ASSERT_TRUE(window->BuildResult(filter, params));
    const QString sent = lines(filter).value(0);
    // The date depends on the day the test runs, so only its form is checked: a year that begins
    // with 2 and eight digits in all.
    EXPECT_TRUE(sent.startsWith("d.DocDate|>=|2")) << sent.toStdString();
    EXPECT_EQ(sent.section(u'|', 2, 2).size(), 8);
    // ... and so is its placeholder, in a filter row and in a parameter.
    setRows({{"Дата", ">=", "<#Param(-1M)#>", andWord}, {"От дата", "=", "<#Param(-1M)#>", ""}});
    ASSERT_TRUE(window->BuildResult(filter, params));
    // The bare interval and its placeholder must give the same day; the result of the first build
    // serves as the expected value.
    EXPECT_EQ(lines(filter), QStringList{"d.DocDate|>=|" + sent.section(u'|', 2, 2) + "|"});
    EXPECT_EQ(lines(params), QStringList{"FromDate|" + sent.section(u'|', 2, 2)});
}

}   // namespace TableFilterTestUnit
