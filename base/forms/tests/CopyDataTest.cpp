// Copying a document of one screen into another by a copy template (TfBase::ProcessCopyData) against the real
// application server, over the template probe screens (TemplateProbes.h) and the demo contragents: the master and
// its lines reach the screen and nothing the server; the master's values go into the current record or a new one as
// the flags and the number of source datasets say; a detail filter replaces the lines' Master_Id; the screen's
// defaults come first and a mapped value wins; a template that does not fit the screens is said and copies nothing;
// a row a field cannot take is logged and skipped; a source query that names its table by an alias is read too.
#include "TemplateProbes.h"

#include "appserver/db/PackageData.h"
#include "base/connection/DataModule.h"
#include "base/forms/BaseEditMasterDetail.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/Packages.h"
#include "base/forms/uSaveOperationTemplate.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/FilterRows.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/ActnList.h"
#include "testkit/Print.h"
#include "testkit/ScreenFixture.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

// A card over the demo contragents (catalogue entry 411 pointed at it by the test).
class TfCopyContragentCard : public TfBaseEdit {
public:
    using TfBaseEdit::TfBaseEdit;
};

// Only Code and Name get edits here. The copy test also reads fields such as Address and City_Name
// from cdsMaster, so a copy is not limited to the fields that have a control on the card.
CORVAN_SCREEN(TfCopyContragentCard, R"~(
dataset cdsMaster
field Code "Код" edit
field Name "Име" edit
)~");

// Its own scope: the test files of an executable are compiled together in batches.
namespace CopyDataTestUnit {

namespace {
// Sets up a server that knows the probe's server files and a client that knows the probe's
// classes. The server directories and the form classes are shared by the whole program, so
// TearDown takes back both.
class CopyDataTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetPackageServerDirs({});
        // The probe's directory is added to the list as it stands after the reset above, and this
        // happens before SetUpScreens so that it is in place when the server side is prepared.
        SetPackageServerDirs(PackageServerDirs()
                             << QStringLiteral(CORVAN_SOURCE_DIR "/base/forms/tests/TemplateProbe/server"));
        // The returned mark is kept so that TearDown can drop the classes registered from here on
        // and leave the earlier ones.
        classesBefore = RegisterTemplateProbes<TfTemplateProbe, TfTemplateProbeList, TfCopyContragentCard>();
        SetUpScreens(QStringLiteral("copy-data"));
    }
    void TearDown() override
    {
        // The screens go first, while their classes are still registered and the server still
        // runs; then the second client, before the server it is connected to.
        FreeScreens();
        peek.reset();
        DropFormClassesFrom(classesBefore);
        ScreenServerTest::TearDown();
        SetPackageServerDirs({});
    }
    // The probe, opened by the demo sales user.
    TfTemplateProbe *open()
    {
        login("DEMO", "demo");
        // A failed assertion inside login only leaves login itself, so the failure is asked for
        // here. Callers get a null pointer and check it with an assertion of their own.
        if (HasFatalFailure()) return nullptr;
        RequestForm(49930, {so_Normal});
        auto *probe = FindOpenScreen<TfTemplateProbe>();
        EXPECT_NE(probe, nullptr);
        return probe;
    }
    // A new document of the probe, numbered, without lines.
    static void newDocument(TfTemplateProbe *probe)
    {
        probe->acInsertRecord->Execute();
        ASSERT_EQ(probe->cdsMaster->State(), dsInsert);
        // The number is written so that the test can see a copy leave it alone: it is a field the
        // template does not fill.
        probe->cdsMaster->FieldByName("DocumentNo")->SetAsString(QStringLiteral("D-0100"));
        ASSERT_EQ(probe->cdsLines->RecordCount(), 0);
    }
    static QString text(TDataSet *ds, const char *field) { return ds->FieldByName(field)->AsString(); }
    static QStringList column(TDataSet *ds, const char *field)
    {
        QStringList out;
        // Walking the rows moves the cursor, so after this call the dataset stands past its last
        // row.
        for (ds->First(); !ds->Eof(); ds->Next()) out << text(ds, field);
        return out;
    }
    QString stored(const QString &select)
    {
        // A second client, logged in on first use and kept for the rest of the test, asks the
        // server directly. The answer therefore shows what is saved and not what the screen holds
        // unsaved.
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return VarToStr(peek->Value(select));
    }
    int savedRows()
    {
        // Packs two counts into one number: three documents with three lines give 303. A change in
        // either count shows, as long as there are fewer than a hundred lines.
        return stored(QStringLiteral("SELECT (SELECT count(*) FROM T_TemplateProbe) * 100 + "
                                     "(SELECT count(*) FROM T_TemplateProbeLine)"))
            .toInt();
    }
    // The flags and the controls are back after every copy.
    static void expectSettled(TfTemplateProbe *probe)
    {
        // Run after failed copies as well as successful ones. A flag left up would make later
        // field changes look like part of a copy, and controls left disabled would stop following
        // the data.
        EXPECT_FALSE(probe->ifInCopyData());
        EXPECT_FALSE(probe->GetSelectorWithoutLikeFlag());
        EXPECT_FALSE(probe->cdsMaster->ControlsDisabled());
        EXPECT_FALSE(probe->cdsLines->ControlsDisabled());
        // The source datasets made for the copy must be gone from the screen's list too.
        EXPECT_EQ(probe->CreatedCDS.size(), 0);
    }

    std::unique_ptr<TTestClient> peek;
    int classesBefore = 0;
};

// Records, when a field changes, whether the screen said it was copying.
class TCopyWatch : public TObject {
public:
    TfBase *Screen = nullptr;
    QStringList Seen;
    // The flags are written as 1 or 0, so a change of Name during a copy reads "Name:1:1".
    void Changed(TField *f)
    {
        Seen << QStringLiteral("%1:%2:%3")
                    .arg(f->FieldName())
                    .arg(Screen->ifInCopyData())
                    .arg(Screen->GetSelectorWithoutLikeFlag());
    }
};
}   // namespace

TEST_F(CopyDataTest, TheMasterAndItsLinesReachTheNewDocumentAndNothingTheServer)
{
    auto *probe = open();
    ASSERT_NE(probe, nullptr);
    const int saved = savedRows();
    newDocument(probe);
    TCopyWatch watch;
    watch.Screen = probe;
    // The handler is attached after the new document is made, so that only changes caused by the
    // copy are recorded.
    probe->cdsMaster->FieldByName("Name")->OnChange = TFieldNotifyEvent(&watch, &TCopyWatch::Changed);

    // The last argument is the filter for the lines; null means they are read by the id of the
    // source document.
    EXPECT_TRUE(probe->ProcessCopyData(QStringLiteral("TP-1"), QStringLiteral("CT-P1"), 49930, false, false, nullptr));
    // The master stays in edit for the save with the mapped values (the price is not mapped); the lines are posted.
    EXPECT_EQ(probe->cdsMaster->State(), dsInsert);
    // The number typed before the copy survives, because the mapped values are written into the
    // record already being inserted.
    EXPECT_EQ(text(probe->cdsMaster, "DocumentNo"), "D-0100");
    EXPECT_EQ(text(probe->cdsMaster, "Name"), "Първи документ");
    EXPECT_EQ(probe->cdsMaster->FieldByName("Qty")->AsInteger(), 3);
    EXPECT_EQ(probe->cdsMaster->FieldByName("DocDate")->AsDateTime(), EncodeDate(2024, 1, 15));
    EXPECT_TRUE(probe->cdsMaster->FieldByName("Price")->IsNull());
    EXPECT_EQ(probe->cdsLines->State(), dsBrowse);
    EXPECT_EQ(column(probe->cdsLines, "Item"), QStringList({"A-100", "B-200"}));
    EXPECT_EQ(column(probe->cdsLines, "Quantity"), QStringList({"2", "1"}));
    EXPECT_EQ(column(probe->cdsLines, "Price"), QStringList({"5.5", "14"}));
    // Field handlers saw the copy under way.
    EXPECT_EQ(watch.Seen, QStringList{"Name:1:1"});
    expectSettled(probe);
    // The lines are posted in the client's dataset only; the counts on the server stay as they
    // were before the copy.
    EXPECT_EQ(savedRows(), saved);
}

TEST_F(CopyDataTest, TheMastersValuesGoIntoTheCurrentRecordOrANewOneAsTheFlagsAndTheSourcesSay)
{
    auto *probe = open();
    ASSERT_NE(probe, nullptr);
    struct Case {
        const char *what;
        const char *templateId;
        bool onlyLines;
        bool alwaysAppend;
        TDataSetState state;   // the master after the copy: the current record edited, or a new one
        int lines;
    } cases[] = {
        {"master and lines, no flag", "CT-P1", false, false, dsEdit, 2},
        {"only lines", "CT-P1", true, false, dsInsert, 2},
        {"always append", "CT-P1", false, true, dsInsert, 2},
        {"a master-only template: one source dataset", "CT-P-MASTER", false, false, dsInsert, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // TP-3 has no lines of its own, so the count after the copy is the number of lines copied.
        // Locating it again gives each case the same start.
        ASSERT_TRUE(probe->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("TP-3")), {}));
        ASSERT_EQ(probe->cdsLines->RecordCount(), 0);
        EXPECT_TRUE(probe->ProcessCopyData(QStringLiteral("TP-1"), QString::fromLatin1(c.templateId), 49930,
                                           c.onlyLines, c.alwaysAppend, nullptr));
        EXPECT_EQ(probe->cdsMaster->State(), c.state);
        EXPECT_EQ(text(probe->cdsMaster, "Name"), "Първи документ");
        // Both sides are truth values: the record must still be TP-3 when it was edited, and must
        // not be TP-3 when a new one was inserted.
        EXPECT_EQ(probe->cdsMaster->FieldByName("Id")->AsString() == QLatin1String("TP-3"), c.state == dsEdit);
        EXPECT_EQ(probe->cdsLines->RecordCount(), c.lines);
        expectSettled(probe);
        // The copy is thrown away before the next case; three records afterwards show that neither
        // the edit nor the insert left anything behind.
        probe->acCancel->Execute();
        ASSERT_EQ(probe->cdsMaster->State(), dsBrowse);
        EXPECT_EQ(probe->cdsMaster->RecordCount(), 3);
    }
}

TEST_F(CopyDataTest, ADetailFilterReadsTheLinesInsteadOfTheMastersId)
{
    auto *probe = open();
    ASSERT_NE(probe, nullptr);
    newDocument(probe);
    // The filter names another document than the one copied. The master still comes from TP-1
    // while the single line C-300 comes from TP-2, so the filter takes the place of the usual
    // condition and is not added to it.
    Variant lines = FilterRows().Where(QStringLiteral("T_TemplateProbeLine.Master_Id"), QStringLiteral("="),
                                       Variant(QStringLiteral("TP-2")));
    EXPECT_TRUE(probe->ProcessCopyData(QStringLiteral("TP-1"), QStringLiteral("CT-P1"), 49930, false, false, &lines));
    EXPECT_EQ(text(probe->cdsMaster, "Name"), "Първи документ");
    EXPECT_EQ(column(probe->cdsLines, "Item"), QStringList({"C-300"}));
    expectSettled(probe);
}

TEST_F(CopyDataTest, TheScreensDefaultsAreWrittenFirstAndAMappedValueWins)
{
    auto *probe = open();
    ASSERT_NE(probe, nullptr);
    newDocument(probe);
    // The last value of each default picks its target: 0 is the master and 1 the lines. Item and
    // Name are also mapped by the template and so get overwritten; Note and the master's Price are
    // not, and keep their defaults. A name that is no field is passed over.
    probe->pblDefaultValues = {TDefaultValue{QStringLiteral("Item"), Variant(QStringLiteral("ПО ПОДРАЗБИРАНЕ")), 1},
                               TDefaultValue{QStringLiteral("Note"), Variant(QStringLiteral("от копие")), 1},
                               TDefaultValue{QStringLiteral("Name"), Variant(QStringLiteral("Име по подразбиране")), 0},
                               TDefaultValue{QStringLiteral("Price"), Variant(9.5), 0},
                               TDefaultValue{QStringLiteral("NotAField"), Variant(1), 1}};
    EXPECT_TRUE(probe->ProcessCopyData(QStringLiteral("TP-1"), QStringLiteral("CT-P1"), 49930, false, false, nullptr));
    EXPECT_EQ(text(probe->cdsMaster, "Name"), "Първи документ");
    EXPECT_DOUBLE_EQ(probe->cdsMaster->FieldByName("Price")->AsFloat(), 9.5);
    EXPECT_EQ(column(probe->cdsLines, "Item"), QStringList({"A-100", "B-200"}));
    EXPECT_EQ(column(probe->cdsLines, "Note"), QStringList({"от копие", "от копие"}));
    expectSettled(probe);
}

TEST_F(CopyDataTest, ATemplateThatDoesNotFitTheScreensIsSaidAndCopiesNothing)
{
    auto *probe = open();
    ASSERT_NE(probe, nullptr);
    newDocument(probe);
    struct Case {
        const char *what;
        const char *document;
        const char *templateId;
        int srcFormId;
        const char *message;
    } cases[] = {
        {"a target field the screen lacks", "TP-1", "CT-BAD-TRG", 49930, "NoSuchField"},
        {"a source field the source query lacks", "TP-1", "CT-BAD-SRC", 49930, "NoSuchColumn"},
        {"a source screen nobody knows", "TP-1", "CT-BAD-FORM", 49939, "49939"},
        {"a template without a map", "TP-1", "CT-NONE", 49930, "няма полета"},
        {"no template chosen", "TP-1", "", 49930, "Избери шаблон за копиране!"},
        {"no document chosen", "", "CT-P1", 49930, "документ"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The message has to be expected before the call, which shows it and waits for the answer.
        ui.ExpectMessage(mrOk, QString::fromUtf8(c.message));
        EXPECT_FALSE(probe->ProcessCopyData(QString::fromLatin1(c.document), QString::fromLatin1(c.templateId),
                                            c.srcFormId, false, false, nullptr));
        // The new document stays open and empty after a refusal, so the next case can use it again
        // without being set up anew.
        EXPECT_EQ(probe->cdsMaster->State(), dsInsert);
        EXPECT_TRUE(probe->cdsMaster->FieldByName("Name")->IsNull());
        EXPECT_EQ(probe->cdsLines->RecordCount(), 0);
        expectSettled(probe);
    }
    // One message for each of the six cases: a refusal is said once.
    EXPECT_EQ(ui.ShownOf(TShownKind::MessageBox).size(), 6);
}

TEST_F(CopyDataTest, ARowAFieldCannotTakeIsLoggedAndSkippedAndTheRestIsCopied)
{
    auto *probe = open();
    ASSERT_NE(probe, nullptr);
    newDocument(probe);
    // The lines' notes into the quantity: "3" is a number, "много" is not.
    EXPECT_TRUE(
        probe->ProcessCopyData(QStringLiteral("TP-1"), QStringLiteral("CT-BAD-VALUE"), 49930, false, false, nullptr));
    // The second line is dropped whole and not kept with an empty quantity, while the first stays.
    // The copy still reports success, so the log is the only trace of the loss.
    EXPECT_EQ(column(probe->cdsLines, "Item"), QStringList({"A-100"}));
    EXPECT_EQ(column(probe->cdsLines, "Quantity"), QStringList({"3"}));
    // The failing line is logged with its value.
    EXPECT_EQ(logged.filter(QStringLiteral("много")).size(), 1) << logged.join(QLatin1Char('\n')).toStdString();
    expectSettled(probe);
}

TEST_F(CopyDataTest, TheDemoContragentTemplateCopiesAnotherContragentsAddressIntoANewOne)
{
    login("DEMO", "demo");
    // The catalogue entry is pointed at the card before the form is requested by that number,
    // since the request finds the class through the catalogue.
    catalogueContragents(411, QStringLiteral("TfCopyContragentCard"), QStringLiteral("Контрагент"));
    ASSERT_EQ(RequestForm(411, {so_Normal}), 0);
    auto *card = FindOpenScreen<TfCopyContragentCard>();
    ASSERT_NE(card, nullptr);
    // The source must have an address and a city, otherwise those comparisons could pass with both
    // sides empty. Ordering by id makes the choice repeatable.
    const QString source =
        stored(QStringLiteral("SELECT Id FROM N_Contragent WHERE Comp_Id = '1' AND Address IS NOT NULL "
                              "AND City_Name IS NOT NULL ORDER BY Id LIMIT 1"));
    ASSERT_FALSE(source.isEmpty());
    card->acInsertRecord->Execute();
    ASSERT_EQ(card->cdsMaster->State(), dsInsert);
    // The card's query names its table by an alias: the source is read by the query's own key column.
    EXPECT_TRUE(card->ProcessCopyData(source, QStringLiteral("CT-411-1"), 411, false, false, nullptr));
    for (const char *field : {"Address", "City_Name", "Country_Name", "PaymentTermsCode"}) {
        SCOPED_TRACE(field);
        // A null field reads as an empty string on the screen, so the query turns null into an
        // empty string as well before the two are compared.
        EXPECT_EQ(text(card->cdsMaster, field),
                  stored(QStringLiteral("SELECT ifnull(%1, '') FROM N_Contragent WHERE Id = '%2'")
                             .arg(QString::fromLatin1(field), source)));
    }
    // The source's Name arrives in Name2: a template can map a field to one of another name.
    EXPECT_EQ(text(card->cdsMaster, "Name2"),
              stored(QStringLiteral("SELECT Name FROM N_Contragent WHERE Id = '%1'").arg(source)));
    EXPECT_EQ(card->cdsMaster->State(), dsInsert);
    card->acCancel->Execute();
}

// ---------------------------------------------------------------------------------------------------------------
// The sale document of the sales package (loaded as the client loads it): a card with lines

namespace {
// Runs the same kind of test against a screen that lives in a separately loaded library. That adds
// one duty: everything made from the library's code has to be gone before the library is unloaded.
class SaleDocumentTemplatesTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("sale-templates"));
        // SetUpScreens may have failed with an assertion that left only that function, so loading
        // stops here.
        if (HasFatalFailure()) return;
        // The number of classes before loading marks where the package's own classes begin in the
        // registry.
        packageClasses = FormClassCount();
        // The link is resolved to the running executable, so the library is looked for beside it
        // whatever the current directory is.
        const QString folder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
        const QString package = folder + QStringLiteral("/libVendara.so");
        ASSERT_TRUE(QFileInfo::exists(package)) << "build the sales package (Vendara) first";
        LoadPackage(package);
        // Set only after loading, so that TearDown does not try to unload a package when SetUp
        // stopped early.
        loaded = true;
    }
    void TearDown() override
    {
        // The screens are objects of classes from the package; their destructors need its code, so
        // they are freed long before it is unloaded.
        FreeScreens();
        peek.reset();
        ScreenServerTest::TearDown();
        if (loaded) {
            // Done before the unloading, since entries left in the registry would refer to code
            // that is no longer in memory.
            DropFormClassesFrom(packageClasses);   // the unloaded package's classes leave the registry
            UnloadDynamicPackige();
        }
    }
    // The sale document card opened as the menu opens it, on the company's first document.
    TfBaseEditMasterDetail *open()
    {
        login("DEMO", "demo");
        if (HasFatalFailure()) return nullptr;
        EXPECT_EQ(RequestForm(10111, {so_Normal}), 0);
        auto *card = FindOpenScreen<TfBaseEditMasterDetail>();
        EXPECT_NE(card, nullptr);
        // The test knows the card only through its base class, so the actual class is checked by
        // name.
        if (card) EXPECT_EQ(card->ClassName(), "TfEdSale");
        return card;
    }
    static QString text(TDataSet *ds, const char *field) { return ds->FieldByName(field)->AsString(); }
    static QStringList column(TDataSet *ds, const char *field)
    {
        QStringList out;
        for (ds->First(); !ds->Eof(); ds->Next()) out << text(ds, field);
        return out;
    }
    QString stored(const QString &select)
    {
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return VarToStr(peek->Value(select));
    }
    // The lines saved with the document of that number, "code x quantity" in line order.
    QString savedLines(const QString &number)
    {
        // The inner query sorts the lines before they are joined, so the text shows their order
        // too. The %g format drops needless decimals: a quantity of 10 reads "A-4001 x 10".
        return stored(QStringLiteral("SELECT group_concat(l, '|') FROM (SELECT Code || ' x ' || printf('%g', Quantity) "
                                     "AS l FROM D_SaleLine WHERE Master_Id = (SELECT Id FROM D_SaleHeader WHERE "
                                     "DocumentNo = '%1') ORDER BY Line_No)")
                          .arg(number));
    }

    std::unique_ptr<TTestClient> peek;
    bool loaded = false;
    int packageClasses = 0;
};
}   // namespace

TEST_F(SaleDocumentTemplatesTest, TheCardStoresItsDocumentWithAllLinesAndTheDemoTemplateFillsANewDocument)
{
    TfBaseEditMasterDetail *card = open();
    ASSERT_NE(card, nullptr);
    // The document with two lines is picked by its id, so the number of lines to be stored is
    // known.
    ASSERT_TRUE(card->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("SD-1-0001")), {}));
    ASSERT_EQ(card->cdsDetail->RecordCount(), 2);
    // Both the dialog and the message after it are announced before the action is executed,
    // because the action runs through them without returning to the test.
    ui.ExpectModal(
        [](TCustomForm *f) {
            auto *d = dynamic_cast<TfSaveOperationTemplate *>(f);
            ASSERT_NE(d, nullptr);
            EXPECT_TRUE(d->cbxCopyOnlyLines->Visible());
            d->edTemplateName->SetText(QStringLiteral("Доставка до склада"));
            d->btnOK->Click();
        },
        QStringLiteral("TfSaveOperationTemplate"));
    ui.ExpectMessage(mrOk, QStringLiteral("Записването приключи успешно"));
    card->acSaveOperationTemplate->Execute();
    const QString id = stored(QStringLiteral("SELECT Id FROM S_OperationTemplateHeader WHERE Description = "
                                             "'Доставка до склада' AND Form_Id = 10111"));
    ASSERT_FALSE(id.isEmpty());
    // The current document only, with every line.
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(DISTINCT Line_No) FROM S_OperationTemplateLine WHERE "
                                    "Master_Id = '%1' AND DsIndex = 0")
                         .arg(id)),
              "0");
    // A template keeps one row for each field, with the name in FldName and the value as text in
    // strFldValue.
    EXPECT_EQ(stored(QStringLiteral("SELECT strFldValue FROM S_OperationTemplateLine WHERE Master_Id = '%1' AND "
                                    "DsIndex = 0 AND FldName = 'Comment'")
                         .arg(id)),
              "Доставка до склада на клиента");
    // DsIndex 1 is the lines. Both item codes come back in line order, which shows that storing
    // does not stop at the current line.
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(strFldValue, '|') FROM (SELECT strFldValue FROM "
                                    "S_OperationTemplateLine WHERE Master_Id = '%1' AND DsIndex = 1 AND FldName = "
                                    "'Code' ORDER BY Line_No)")
                         .arg(id)),
              "A-1001|A-2001");

    // The demo template into a new document, which is then saved with its lines.
    card->acInsertRecord->Execute();
    ASSERT_EQ(card->cdsMaster->State(), dsInsert);
    // The contragent is entered by hand on the new record, and the template is then loaded into
    // that same record.
    card->cdsMaster->FieldByName("N_Contragent_Code")->SetAsString(QStringLiteral("K-0003"));
    card->DoLoadOperationTemplate(QStringLiteral("OT-10111-1"));
    EXPECT_EQ(text(card->cdsMaster, "PayMethod_Id"), "В БРОЙ");
    EXPECT_EQ(text(card->cdsMaster, "Comment"), "Продажба по шаблон");
    // The expected lines are the template's own, 10 and 2 pieces, and not those of the document
    // stored above.
    EXPECT_EQ(column(card->cdsDetail, "Code"), QStringList({"A-4001", "A-1003"}));
    EXPECT_EQ(column(card->cdsDetail, "Quantity"), QStringList({"10", "2"}));
    card->acSave->Execute();
    ASSERT_TRUE(card->pblSuccessSave);
    // The lines are read back from the server by the document's number, so this checks what was
    // saved and not what the grid shows.
    EXPECT_EQ(savedLines(text(card->cdsMaster, "DocumentNo")), "A-4001 x 10|A-1003 x 2");
}

TEST_F(SaleDocumentTemplatesTest, TheDemoCopyTemplateCopiesAnotherDocumentWithItsLinesIntoANewOne)
{
    TfBaseEditMasterDetail *card = open();
    ASSERT_NE(card, nullptr);
    card->acInsertRecord->Execute();
    ASSERT_EQ(card->cdsMaster->State(), dsInsert);
    // Unlike an operation template, which carries its own values, the copy template only says
    // which fields go where; the values come from document SD-1-0002.
    EXPECT_TRUE(
        card->ProcessCopyData(QStringLiteral("SD-1-0002"), QStringLiteral("CT-10111-1"), 10111, false, false, nullptr));
    EXPECT_EQ(text(card->cdsMaster, "Contragent_Id"), "3");
    EXPECT_EQ(text(card->cdsMaster, "PayMethod_Id"), "В БРОЙ");
    EXPECT_EQ(column(card->cdsDetail, "Code"), QStringList({"A-1003", "A-4001"}));
    card->acSave->Execute();
    ASSERT_TRUE(card->pblSuccessSave);
    // The number is read after saving and must not be empty, since it is the key for finding the
    // document on the server.
    const QString number = text(card->cdsMaster, "DocumentNo");
    EXPECT_FALSE(number.isEmpty());
    // The saved text also checks the quantities, 8 and 12, which were not compared on the screen.
    EXPECT_EQ(savedLines(number), "A-1003 x 8|A-4001 x 12");
    EXPECT_EQ(stored(QStringLiteral("SELECT Contragent_Id FROM D_SaleHeader WHERE DocumentNo = '%1'").arg(number)),
              "3");
}

}   // namespace CopyDataTestUnit
