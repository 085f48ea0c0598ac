// Text printing of the base screen against the real application server, from a list over the demo contragents
// (410): the page lines with their placeholders (widths, alignment, missing fields, parameters, bad lines), the
// template's datasets (copies of the screen's data, server queries, shadowed sources, missing sections), the
// output file with its detail bands in the DOS code page, and the whole command: the form chosen in the dialog,
// the file sent byte for byte to a file target or a print queue, a target that cannot be written, a cancelled
// choice and a user without the print right.
#include "base/forms/Base.h"

#include "base/connection/LocalData.h"
#include "base/forms/BaseUtils.h"
#include "base/print/ImageListBox.h"
#include "base/print/uSelectPF.h"
#include "base/utils/CommonUtilsIds.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/ScreenFixture.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace BaseTextPrintTestUnit {

// A list over the contragents with nothing of its own.
class TfTextPrintList : public TfBase {
public:
    using TfBase::TfBase;
};
// Built at namespace scope and keyed by typeid, so the layout text belongs to exactly this class;
// a renamed or copied screen class needs its own declaration.
static const TScreenDeclaration TextPrintListDecl(typeid(TfTextPrintList), R"~(
object grdMaster: TwwDBGrid Align=alClient DataSource=dsMaster
)~");

// A card over one contragent.
class TfTextPrintCard : public TfBase {
public:
    using TfBase::TfBase;
};
static const TScreenDeclaration TextPrintCardDecl(typeid(TfTextPrintCard), R"~(
object pnlClient: TPanel Align=alClient
)~");

// The bytes a line has in the Bulgarian DOS code page (the Cyrillic alphabet А..я on 128..191, ASCII as it is),
// ended by CR LF.
QByteArray dosLine(const QString &Line)
{
    // Built by hand as an independent encoder, so the expected bytes do not come from the code
    // under test. 'Ц' is U+0426, so it becomes 0x80 + 0x16 = 0x96; 'я', U+044F, gives the highest
    // byte, 0xBF.
    QByteArray out;
    for (QChar c : Line) {
        const ushort u = c.unicode();
        // A character outside both ranges adds no byte and records a non-fatal failure, so the
        // test goes on and reports the offending code point.
        if (u < 128)
            out.append(char(u));
        else if (u >= 0x410 && u <= 0x44F)
            out.append(char(0x80 + (u - 0x410)));
        else
            ADD_FAILURE() << "no DOS byte in the test for U+" << std::hex << u;
    }
    return out + "\r\n";
}

// The text of lines in the Bulgarian DOS code page (the inverse of dosLine).
QStringList dosText(const QByteArray &Bytes)
{
    QString text;
    for (char b : Bytes) {
        // char may be signed, so without the cast the bytes from 128 up could compare as negative
        // and pass for ASCII.
        const uchar u = uchar(b);
        // Bytes from 192 up have no letter in this mapping and become U+FFFD, which makes a text
        // comparison fail visibly instead of dropping the byte.
        text += u < 128 ? QChar(u) : u < 192 ? QChar(0x410 + (u - 0x80)) : QChar(0xFFFD);
    }
    QStringList lines = text.split(QStringLiteral("\r\n"));
    // A file whose last line ends with CR LF leaves one empty element after the split. Only that
    // one is removed, so real blank lines at the end still count; empty input gives an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

QByteArray readAll(const QString &FileName)
{
    QFile f(FileName);
    // The marker keeps a file that cannot be opened apart from one that exists but is empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Each test starts from a logged-in session with the list of form 410 open and its master loaded.
// The tests then either call the print steps of the screen one by one or run the whole print
// action with a prepared answer for the dialog.
class BaseTextPrintTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("textprint"));
        // A fatal assertion inside a helper only leaves that helper, so SetUp has to check for it
        // and stop by itself.
        if (HasFatalFailure()) return;
        // The order matters: the screen classes are registered and the user logged in before form
        // 410 is tied to the class name and requested.
        registerProbes<TfTextPrintList, TfTextPrintCard>();
        login("DEMO", "demo");
        if (HasFatalFailure()) return;
        catalogueContragents(410, QStringLiteral("TfTextPrintList"));
        ASSERT_EQ(RequestForm(410, {so_Normal}), 0);
        list = FindOpenScreen<TfTextPrintList>();
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(list->cdsMaster->Active());
        // Several records are wanted, so that the printed list is compared over more than one
        // contragent line.
        ASSERT_GT(list->cdsMaster->RecordCount(), 3);
        // The path the tests expect CreateDOSFile to answer. The name is fixed, so each print
        // overwrites the previous one, and a test that checks whether the file exists must remove
        // it first.
        outputFile = GetMyDocumentsCorvanDir() + QStringLiteral("BDSFile.txt");
    }
    void TearDown() override
    {
        // TearDown runs even when SetUp stopped early, and list is still null then. The datasets
        // that addItems put into CreatedCDS are freed while the screen still exists.
        if (list) list->DestroyCreatedDataSets();
        ScreenServerTest::TearDown();
    }
    // A dataset of the screen's created list with the given text rows of the fields Code, Price (a number) and
    // Big; answers its index.
    int addItems(const QList<QStringList> &Rows)
    {
        auto *ds = new TIncClientDataSet(list);
        ds->AddFieldDef(QStringLiteral("Code"), TFieldType::ftWideString, 20);
        ds->AddFieldDef(QStringLiteral("Price"), TFieldType::ftFloat);
        ds->AddFieldDef(QStringLiteral("Big"), TFieldType::ftWideString, 20);
        ds->CreateDataSet();
        for (const QStringList &r : Rows) {
            ds->Append();
            // value() answers an empty string for a column the row does not have, so short rows
            // are allowed.
            ds->FieldByName(QStringLiteral("Code"))->SetAsString(r.value(0));
            ds->FieldByName(QStringLiteral("Price"))->SetAsString(r.value(1));
            ds->FieldByName(QStringLiteral("Big"))->SetAsString(r.value(2));
            ds->Post();
        }
        // After the appends the cursor stands on the last record, while the page lines read the
        // current one; going back to the first makes the first row the one printed.
        ds->First();
        list->CreatedCDS.append(ds);
        // The index is what a line such as "items=0" holds: the print code finds a dataset by its
        // position in CreatedCDS, so entries before it must not be removed while a test uses it.
        return int(list->CreatedCDS.size() - 1);
    }
    // The message of the exception a call raises; empty when it raises none.
    template <class F> static QString failureOf(F &&Call)
    {
        // Only the platform's Exception is turned into text; anything else passes through and
        // fails the test.
        try {
            Call();
        } catch (const Exception &e) {
            return e.Message();
        }
        return QString();
    }
    // The text print form of the screen chosen by its description in the dialog and confirmed (or the dialog
    // cancelled).
    void chooseForm(const QString &Description, bool Confirm = true)
    {
        // The answer is prepared before the print starts, because the dialog is modal and blocks
        // the caller. The handler runs after chooseForm has returned, hence the captures by value.
        ui.ExpectModal([Description, Confirm](TCustomForm *form) {
            auto *d = dynamic_cast<TfSelectPF *>(form);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->Caption(), "Текстови форми");
            // IndexOf gives -1 for a description that is not offered, so the check must come
            // before the index is used.
            const int i = d->lbPrintForms->Items()->IndexOf(Description);
            ASSERT_GE(i, 0) << Description.toStdString();
            EXPECT_EQ(d->lbPrintForms->ItemImageIndex(i), 0);
            // The form is selected in both cases, so a cancelled choice differs from a confirmed
            // one only in the button.
            d->lbPrintForms->ClickItem(i);
            (Confirm ? d->btnOk : d->btnCancel)->Click();
        });
    }
    TfTextPrintList *list = nullptr;
    QString outputFile;
};

// A placeholder is as wide as its text with both brackets and any blanks inside: [PRICE] takes 7
// places, so "12.5" gets three blanks in front, and [BIG  ], also 7, cuts "1234567890" to
// "1234567".
TEST_F(BaseTextPrintTest, APageLineTakesItsValuesInThePlaceholdersWidthsOrFailsOnABadLine)
{
    // The second record holds a value in brackets; it is reached further down by moving the
    // dataset on.
    const int items = addItems({{"A-1", "12.5", "1234567890"}, {"[X]", "3", ""}});
    // A name leads to an index into CreatedCDS; 99 is beyond its end and stands for a broken
    // reference.
    const QStringList names = {"items=" + QString::number(items), "nothing=99"};
    // A tag line reads name=dataset;field;alignment. The dataset part is looked up in names, which
    // gives the index of the dataset whose current record supplies the value.
    const QStringList tags = {"PRICE=items;Price;R",  "PRICEL=items;Price;L",   "PRICEN=items;Price",
                              "PRICEC=items;Price;c", "BIG=items;Big;L",        "MISS=items;NoSuchField;R",
                              "CODE=items;Code",      " Spaced = items;Code;L", "LOST=nowhere;Code;L",
                              "GONE=nothing;Code;L"};
    const QString today = FormatDateTime(QStringLiteral("dd.mm.yyyy"), Now());
    struct TCase {
        const char *Name;
        QString Line;
        QString Printed;   // empty: the line fails
    };
    // The widths can be counted from the line: [MISS     ] has 11 characters, so the 7 of
    // "Invalid" get four blanks in front, and [@SYS_CURRENT_DATE] has 19, so the 10 of the date
    // get nine behind.
    const TCase cases[] = {
        {"right-aligned: blanks in front", "[PRICE]", "   12.5"},
        {"left-aligned: blanks behind", "[PRICEL]", "12.5    "},
        {"no alignment: left", "[PRICEN]", "12.5    "},
        {"C (any case) aligns right", "[PRICEC]", "    12.5"},
        {"a longer value is cut to the width", "[BIG  ]", "1234567"},
        {"a missing field prints Invalid, cut", "[MISS]", "Invali"},
        {"a missing field prints Invalid, padded as aligned", "[MISS     ]", "    Invalid"},
        {"the tag name is trimmed and of any case", "[ pricel ]", "12.5      "},
        {"the tag line's name is trimmed too", "[spaced]", "A-1     "},
        {"text around and two placeholders", "Цена: [CODE][PRICE] лв.", "Цена: A-1      12.5 лв."},
        {"the current date", "[@SYS_CURRENT_DATE]", today + QString(9, QLatin1Char(' '))},
        {"the printer's name in small letters", "[@sys_printed_by ]", "DEMO              "},
        {"another parameter prints its own text", "[@OTHER]", "@OTHER  "},
        {"a line without placeholders", "Списък [ без край", "Списък [ без край"},
        {"a tag nobody defined", "[NOPE]", QString()},
        {"a tag over no template dataset", "[LOST]", QString()},
        {"a tag over a dataset index the screen does not have", "[GONE]", QString()},
        {"a closing bracket before the opening one", "] [PRICE]", QString()},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // An empty expected text marks a failing line, so a line that prints nothing cannot be
        // expressed in this table. All the bad lines share one message, whatever their cause.
        if (c.Printed.isEmpty()) {
            EXPECT_EQ(failureOf([&] { list->ParsePFLine(c.Line, names, tags); }), "Bad cds index");
        } else {
            EXPECT_EQ(list->ParsePFLine(c.Line, names, tags), c.Printed);
        }
    }
    // The seconds move on between two calls, so the shape is checked, not the value: the
    // placeholder is 25 characters wide, the stamp takes 19 and six blanks follow.
    const QString stamp = list->ParsePFLine("[@SYS_CURRENT_DATETIME  ]", names, tags);
    EXPECT_TRUE(QRegularExpression("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d      $").match(stamp).hasMatch())
        << stamp.toStdString();
    // Brackets in the data are printed as they are, not read as a placeholder.
    list->CreatedCDS[items]->Next();
    // If the text were scanned again after a replacement, [X] would count as an undefined tag and
    // raise "Bad cds index". The ten blanks are three from [CODE], one from the line and six from
    // [PRICE].
    EXPECT_EQ(list->ParsePFLine("[CODE] [PRICE]", names, tags), "[X]          3");
    EXPECT_TRUE(logged.filter("Bad cds index").size() >= 1) << "a failing line is logged";
}

// The number after the equals sign chooses the source: 0 copies the data of the screen's component
// of that name, another number is the code of a server query. Each dataset made is appended to
// CreatedCDS and its index written to names.
TEST_F(BaseTextPrintTest, TheTemplateDatasetsAreCopiesOfTheScreensDataOrServerQueries)
{
    struct TCase {
        const char *Name;
        QStringList Template;
        int Result;
        QStringList Names;
    };
    // New datasets go to the end, so the expected indexes count from here. The two failing cases
    // must add none, or the indexes of the third would be shifted.
    const int before = int(list->CreatedCDS.size());
    const TCase cases[] = {
        {"no DATASETS section", {"<TAGS>", "</TAGS>", "<PRINT_FORM>", "</PRINT_FORM>"}, -1, {}},
        {"an unclosed DATASETS section", {"<DATASETS>", "dscMaster=0"}, -1, {}},
        {"markers of any case, blanks around, lines outside ignored",
         {"dscOutside=0", " <datasets> ", "dscMaster=0", "", "dscCompany=169", "other=0", "</DataSets>", "x=1"},
         0,
         {"dscMaster=" + QString::number(before), "dscCompany=" + QString::number(before + 1),
          "other=" + QString::number(before + 2)}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // The list starts with an old entry to show that it is emptied even when the call answers
        // -1.
        QStringList names = {"stale=1"};
        EXPECT_EQ(list->CreateTextPFDataSets(c.Template, names), c.Result);
        EXPECT_EQ(names, c.Names);
    }
    EXPECT_TRUE(logged.filter("Missing dataset section!").size() >= 2);
    // Fatal, because the lines below index the three new datasets directly.
    ASSERT_EQ(list->CreatedCDS.size(), before + 3);
    TIncClientDataSet *master = list->CreatedCDS[before];
    ASSERT_TRUE(master->Active());
    EXPECT_EQ(master->RecordCount(), list->cdsMaster->RecordCount()) << "a copy of the screen's master";
    // A separate object has its own cursor, so walking through the copy leaves the record shown on
    // the screen alone.
    EXPECT_NE(master, list->cdsMaster);
    TIncClientDataSet *company = list->CreatedCDS[before + 1];
    ASSERT_TRUE(company->Active());
    EXPECT_EQ(company->FieldByName("Name")->AsString(), "Демо Трейд ООД") << "the session's company, query 169";
    EXPECT_FALSE(list->CreatedCDS[before + 2]->Active()) << "another name: an empty dataset";

    // A source given earlier in the template under the same name shadows the dataset's own line.
    QStringList names;
    // The first line with the name in the whole template decides, even inside another section: 169
    // from the TAGS part wins over 0 in DATASETS. The line still has to stand in DATASETS for the
    // dataset to be made.
    ASSERT_EQ(
        list->CreateTextPFDataSets(
            {"<TAGS>", "dscShadow=169", "</TAGS>", "<DATASETS>", "dscShadow=0", "dscDetail=0", "</DATASETS>"}, names),
        0);
    ASSERT_EQ(names.size(), 2);
    // The call appended two datasets, so the one for dscShadow is second from the end.
    TIncClientDataSet *shadow = list->CreatedCDS[list->CreatedCDS.size() - 2];
    ASSERT_TRUE(shadow->Active());
    EXPECT_EQ(shadow->FieldByName("Name")->AsString(), "Демо Трейд ООД");
    // A copy of a component the screen lacks has no data: the first tag that reads it fails the line.
    EXPECT_FALSE(failureOf([&] { list->ParsePFLine("[D]", names, {"D=dscDetail;Code;L"}); }).isEmpty());
    // A query the server does not have fails the datasets.
    EXPECT_EQ(list->CreateTextPFDataSets({"<DATASETS>", "dscNone=9876", "</DATASETS>"}, names), -1);
}

// CreateDOSFile takes a template and the names of datasets already in CreatedCDS, expands the page
// line by line and answers the path of the file it wrote.
TEST_F(BaseTextPrintTest, TheOutputFileRepeatsBandsPerRecordAndIsWrittenInTheDosCodePage)
{
    // The third code begins with a Cyrillic letter, so values from the data go through the code
    // page too, not only the fixed text of the page.
    const int three = addItems({{"A-1", "1", ""}, {"B-2", "2", ""}, {"В-3", "3", ""}});
    const QStringList names = {"items=" + QString::number(three)};
    const QStringList tail = {"</PRINT_FORM>", "ignored after the page"};
    struct TCase {
        const char *Name;
        QStringList Page;
        QStringList Printed;
    };
    // In the first case [C ] is 4 wide and [P] is 3, so the first record prints "A-1 ", the blank
    // between them and "  1". Bands do not nest: the first closing line ends the band, whatever
    // opening lines stand inside it.
    const TCase cases[] = {
        {"a band over three records",
         {"Начало", "<Detail_Band;items>", "[C ] [P]", "ред", "</DETAIL_BAND>", "Край"},
         {"Начало", "A-1    1", "ред", "B-2    2", "ред", "В-3    3", "ред", "Край"}},
        {"a band over a name missing from DATASETS writes nothing and the page goes on",
         {"Начало", "<DETAIL_BAND;missing>", "[C ]", "</DETAIL_BAND>", "Край"},
         {"Начало", "Край"}},
        {"an unclosed band runs to the end of the page", {"<DETAIL_BAND;items>", "[C ]"}, {"A-1 ", "B-2 ", "В-3 "}},
        {"an inner opening line is printed as text; a stray closing line is not printed",
         {"<DETAIL_BAND;items>", "<DETAIL_BAND;items>", "</DETAIL_BAND>", "</DETAIL_BAND>", "Край"},
         {"<DETAIL_BAND;items>", "<DETAIL_BAND;items>", "<DETAIL_BAND;items>", "Край"}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // Here TAGS follows the page, while the failing templates below put it first, so the
        // sections are found in either order.
        const QStringList tmpl = QStringList{"<PRINT_FORM>"} + c.Page + tail +
            QStringList{"<TAGS>", "C=items;Code;L", "P=items;Price;R", "</TAGS>"};
        list->CreatedCDS[three]->Last();   // a band starts at the first record
        EXPECT_EQ(list->CreateDOSFile(tmpl, names), outputFile);
        QByteArray expected;
        for (const QString &line : c.Printed) expected += dosLine(line);
        EXPECT_EQ(readAll(outputFile), expected);
    }
    struct TFailure {
        const char *Name;
        QStringList Template;
        const char *Message;
    };
    // The messages are compared exactly, spelling included. The bad line has to stay the last
    // case, because the check after the loop reads the file it leaves behind.
    const TFailure failures[] = {
        {"no TAGS section", {"<PRINT_FORM>", "x", "</PRINT_FORM>"}, "Missing Tags description!"},
        {"no PRINT_FORM section", {"<TAGS>", "</TAGS>"}, "Missing PringForm description!"},
        {"a bad line", {"<TAGS>", "</TAGS>", "<PRINT_FORM>", "ok", "][", "</PRINT_FORM>"}, "Bad cds index"},
    };
    for (const TFailure &f : failures) {
        SCOPED_TRACE(f.Name);
        // Without removing the file left by the previous case, the check that it exists would
        // prove nothing.
        QFile::remove(outputFile);
        EXPECT_EQ(failureOf([&] { list->CreateDOSFile(f.Template, names); }), f.Message);
        EXPECT_TRUE(QFileInfo::exists(outputFile)) << "the file was created before the failure";
    }
    // The failing call has closed or flushed the file by the time its exception arrives here, so
    // "ok" can be read back.
    EXPECT_EQ(readAll(outputFile), dosLine("ok")) << "the lines before a bad line stay";
    EXPECT_TRUE(logged.filter("Missing PringForm description!").size() >= 1);
}

// Goes the whole way: the action opens the dialog, the chosen form gives the template, its
// datasets are made, the page is written to the output file and that file is sent to the target.
TEST_F(BaseTextPrintTest, TheDemoListIsPrintedThroughTheDialogToAFileTargetByteForByte)
{
    // A plain path makes the target a file in the test's own folder, so the bytes sent can be read
    // back.
    LocalData.TxtPrintPath = root + QStringLiteral("printer.prn");
    LocalData.UserName = QStringLiteral("DEMO");
    chooseForm(QStringLiteral("Списък на контрагентите (матричен принтер)"));
    // Counted before the action, so a dialog left alive afterwards shows as one form too many.
    const int forms = Screen()->FormCount();
    list->acTextPrint->Execute();
    EXPECT_TRUE(list->CreatedCDS.isEmpty()) << "the datasets of the print are freed";
    EXPECT_EQ(Screen()->FormCount(), forms) << "the dialog is freed";
    EXPECT_EQ(Screen()->Cursor(), crDefault);

    // What the page must hold, from the screen's data: the header, one line per contragent, the footer.
    QStringList lines = {QStringLiteral("Демо Трейд ООД").leftJustified(40), "СПИСЪК НА КОНТРАГЕНТИТЕ",
                         "Отпечатан от: " + QStringLiteral("DEMO").leftJustified(17) + " на " +
                             FormatDateTime("dd.mm.yyyy", Now()) + QString(9, ' '),
                         "Код    Име                       Булстат    Град            Кр. лимит",
                         "------ ------------------------- ---------- --------------- ---------"};
    // Walking through the master itself is fine here, since the print is already over when the
    // expected lines are built.
    TIncClientDataSet *m = list->cdsMaster;
    for (m->First(); !m->Eof(); m->Next()) {
        // The last argument of the justify calls cuts longer values, the same rule the
        // placeholders follow. The columns are 6, 25, 10, 15 and 9 wide with a blank between them,
        // matching the dashed lines.
        auto text = [m](const char *f) { return m->FieldByName(f)->AsString(); };
        lines << text("Code").leftJustified(6, ' ', true) + " " + text("Name").leftJustified(25, ' ', true) + " " +
                text("BULSTAT").leftJustified(10, ' ', true) + " " + text("City_Name").leftJustified(15, ' ', true) +
                " " + QString::number(m->FieldByName("CreditLimit_LCY")->AsFloat()).rightJustified(9, ' ', true);
    }
    lines << "------ ------------------------- ---------- --------------- ---------";
    QByteArray expected;
    for (const QString &l : lines) expected += dosLine(l);
    // Comparing whole files also covers line ends, the order of records and anything extra at the
    // end.
    EXPECT_EQ(readAll(outputFile), expected);
    EXPECT_EQ(readAll(LocalData.TxtPrintPath), expected) << "the printer got the file as it is";
}

// The same command on a screen with one record. The file is decoded and checked line by line, so a
// failure shows which field is wrong.
TEST_F(BaseTextPrintTest, TheDemoCardIsPrintedWithTheCardsContragent)
{
    catalogueContragents(411, QStringLiteral("TfTextPrintCard"), QStringLiteral("Контрагент"));
    // The filter limits the query to the contragent with Id 2, and the card's master must then
    // hold exactly one record.
    ASSERT_EQ(RequestForm(411, {so_Normal}, FilterRows().Where(QStringLiteral("c.Id"), QStringLiteral("="), "2")), 0);
    auto *card = FindOpenScreen<TfTextPrintCard>();
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(card->cdsMaster->RecordCount(), 1);
    LocalData.TxtPrintPath = root + QStringLiteral("card.prn");
    LocalData.UserName = QStringLiteral("DEMO");
    chooseForm(QStringLiteral("Картон на контрагент (матричен принтер)"));
    card->acTextPrint->Execute();
    // Read from the target, not from the output file, so the sending is covered as well.
    const QStringList lines = dosText(readAll(LocalData.TxtPrintPath));
    auto text = [card](const char *f) { return card->cdsMaster->FieldByName(f)->AsString(); };
    // Fatal, because the checks below use fixed line indexes up to 10.
    ASSERT_EQ(lines.size(), 11) << lines.join('|').toStdString();
    // Values are padded to the width of their placeholders, so trimmed() removes the blanks before
    // comparing.
    EXPECT_EQ(lines[0].trimmed(), "Демо Трейд ООД");
    EXPECT_EQ(lines[1], "КАРТОН НА КОНТРАГЕНТ");
    EXPECT_EQ(lines[2].trimmed(), "Код:            " + text("Code"));
    EXPECT_EQ(lines[3].trimmed(), "Име:            " + text("Name"));
    // This line carries two fields, so its start and the second label are checked separately.
    EXPECT_TRUE(lines[4].startsWith("Булстат:        " + text("BULSTAT")));
    EXPECT_TRUE(lines[4].contains("ДДС No: " + text("VATRegistrationNo")));
    EXPECT_EQ(lines[5].trimmed(), "Град:           " + text("City_Name"));
    EXPECT_EQ(lines[6].trimmed(), "Адрес:          " + text("Address"));
    EXPECT_EQ(lines[7].trimmed(), "Телефон:        " + text("PhoneNo"));
    EXPECT_EQ(lines[8].trimmed(), "e-mail:         " + text("E_Mail"));
    EXPECT_TRUE(lines[9].endsWith(QString::number(card->cdsMaster->FieldByName("CreditLimit_LCY")->AsFloat())));
    EXPECT_TRUE(lines[10].startsWith("Отпечатан от: DEMO"));
    // A tag whose field is missing prints "Invalid" without failing the line, so only the text
    // shows a template that does not match the data.
    EXPECT_FALSE(lines.join('\n').contains("Invalid"));
    EXPECT_TRUE(card->CreatedCDS.isEmpty());
}

// The target names a queue, and the file is handed to the lp command found through PATH; the test
// puts a script of that name in front.
TEST_F(BaseTextPrintTest, ThePrintGoesToAPrintQueueThroughItsCommandWithItsArguments)
{
    // A stand-in for the queue command: it keeps its arguments and the file it was given.
    const QString bin = root + QStringLiteral("fakebin/");
    QDir().mkpath(bin);
    {
        // The inner block closes the file before the command is started, so the script is complete
        // on disk by then.
        QFile lp(bin + QStringLiteral("lp"));
        ASSERT_TRUE(lp.open(QIODevice::WriteOnly));
        // The arguments go to args, one per line; the loop leaves the last one, the file name, in
        // f, and that file is copied to received. The second argument is the queue, the value
        // after -d, and Busy makes the script write to the error output and exit with 1.
        lp.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args\"\nfor a; do f=\"$a\"; done\n"
                 "cp \"$f\" \"$(dirname \"$0\")/received\"\n[ \"$2\" = Busy ] && { echo 'queue Busy is stopped' >&2; "
                 "exit 1; }\n"
                 "exit 0\n");
        lp.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Kept to be put back after the last print, since the environment is shared by all the tests
    // of the process.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.toLocal8Bit() + ":" + path);
    LocalData.TxtPrintPath = QStringLiteral("lp:Epson_LX");
    chooseForm(QStringLiteral("Списък на контрагентите (матричен принтер)"));
    list->acTextPrint->Execute();
    // The prefix "lp:" is dropped and the rest becomes the queue name. The raw option comes before
    // the file, which must stay last for the script to copy it.
    EXPECT_EQ(QString::fromUtf8(readAll(bin + "args")).split('\n', Qt::SkipEmptyParts),
              (QStringList{"-d", "Epson_LX", "-o", "raw", outputFile}));
    EXPECT_EQ(readAll(bin + "received"), readAll(outputFile));

    // A queue that refuses the file: the message names the target, and the refusal is logged.
    LocalData.TxtPrintPath = QStringLiteral("Busy");
    // The name without the prefix reaches the same command, as the logged text of the script
    // shows. Each print needs its own prepared answer for the dialog.
    chooseForm(QStringLiteral("Списък на контрагентите (матричен принтер)"));
    // The handler is called directly, so its exception reaches failureOf and the message can be
    // compared.
    const QString failure = failureOf([&] { list->acTextPrintExecute(list); });
    // Restored before the checks. No fatal assertion of the test body stands between the two
    // changes of PATH, because an early return would leave the folder of the script in it.
    qputenv("PATH", path);
    EXPECT_TRUE(failure.startsWith("Няма достъп до файл Busy")) << failure.toStdString();
    EXPECT_FALSE(logged.filter("queue Busy is stopped").isEmpty());
    EXPECT_TRUE(list->CreatedCDS.isEmpty());
}

// The first part runs up to the sending and fails there; the other two stop earlier, at the dialog
// and before it.
TEST_F(BaseTextPrintTest, ATargetThatCannotBeWrittenACancelledChoiceAndNoPrintRightPrintNothing)
{
    struct TCase {
        const char *Name;
        QString Target;
    };
    for (const TCase &c : {TCase{"a folder that does not exist", root + "no/such/folder/printer.prn"},
                           TCase{"a folder, not a file", root}, TCase{"no target set", QString()},
                           TCase{"a queue name that could be read as an option", "lp:-x"}}) {
        SCOPED_TRACE(c.Name);
        LocalData.TxtPrintPath = c.Target;
        chooseForm(QStringLiteral("Списък на контрагентите (матричен принтер)"));
        const QString failure = failureOf([&] { list->acTextPrintExecute(list); });
        // The target is quoted as it was set, with its prefix: "lp:-x" appears whole. With no
        // target the message simply has nothing after its fixed beginning.
        EXPECT_TRUE(failure.startsWith("Няма достъп до файл " + c.Target)) << failure.toStdString();
        EXPECT_TRUE(failure.contains("системния администратор"));
        // The datasets are freed and the cursor is restored on the failing way out too, so the
        // next round starts from a clean screen.
        EXPECT_TRUE(list->CreatedCDS.isEmpty());
        EXPECT_EQ(Screen()->Cursor(), crDefault);
    }
    EXPECT_FALSE(logged.filter("Няма достъп до файл").isEmpty()) << "each failure is logged";

    // A cancelled choice writes nothing.
    LocalData.TxtPrintPath = root + QStringLiteral("cancelled.prn");
    // An earlier print may have left the output file, and the check below has to show that the
    // cancelled one made none.
    QFile::remove(outputFile);
    chooseForm(QStringLiteral("Списък на контрагентите (матричен принтер)"), false);
    list->acTextPrint->Execute();
    EXPECT_FALSE(QFileInfo::exists(outputFile));
    EXPECT_FALSE(QFileInfo::exists(LocalData.TxtPrintPath));
    EXPECT_TRUE(list->CreatedCDS.isEmpty());

    // Without the print right no dialog opens.
    list->pblFormRights.PrintRight = false;
    // No answer for a dialog is prepared here, as the refusal must come before one is shown.
    const QString refused = failureOf([&] { list->acTextPrintExecute(list); });
    EXPECT_TRUE(refused.contains("няма права за печат за форма с код : 410")) << refused.toStdString();
    // The cancelled print left no file, so one found here could only come from the refused print.
    EXPECT_FALSE(QFileInfo::exists(outputFile));
}

}   // namespace BaseTextPrintTestUnit
