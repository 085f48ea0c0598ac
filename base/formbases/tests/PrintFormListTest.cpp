// The print-form lists against the real application server: a form added from a file, its content replaced and
// written back to a file byte for byte, read back from the database; the cancelled and failed paths change nothing.
#include "base/formbases/uBrSelectPrintForm.h"
#include "base/formbases/uGetPrintFormFromFile.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/Print.h"
#include "testkit/ScreenFixture.h"
#include "testkit/TestFolder.h"
#include "testkit/TestServer.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <memory>

// Its own scope: the test files of an executable are compiled together in batches.
namespace PrintFormListTestUnit {

namespace {
// Fixture shared by all the tests here: a scratch folder for form files, the screens of the client
// under test, and a second session that looks into the database independently. Answers to dialogs
// and message boxes are queued on ui before the action that shows them, because the checks follow
// directly after Execute and by then the dialogs must have been answered.
class PrintFormListTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("print-form-list"));
        scratch = MakeTestFolder(QStringLiteral("print-forms"));
        folder = scratch->path();
    }
    // The screens go first, then the second session, and the base class last, so that both are
    // gone before the base class tears down what it set up.
    void TearDown() override
    {
        FreeScreens();
        peek.reset();
        ScreenServerTest::TearDown();
    }
    // Returns a pointer, so it cannot use ASSERT macros, which need a void function. It yields
    // nullptr after a failed login and whatever the search finds otherwise; callers must check the
    // result with ASSERT_NE before using it.
    TfBrSelectPrintForm *open(int formId)
    {
        login("SYSADMIN", "admin");
        if (HasFatalFailure()) return nullptr;
        EXPECT_EQ(RequestForm(formId, {so_Normal}), 0);
        auto *f = FindOpenScreen<TfBrSelectPrintForm>();
        EXPECT_NE(f, nullptr);
        return f;
    }
    // Opened without the Text flag, so line ends reach the disk unchanged, and WriteOnly cuts an
    // existing file to nothing first. The QFile closes when it leaves scope, so the content is
    // complete by the time the path is returned.
    QString file(const QString &name, const QByteArray &content)
    {
        const QString path = QDir(folder).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }
    // The marker keeps a file that cannot be opened apart from an empty one, which gives an empty
    // array.
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // What the database holds, read by a session of its own.
    QString stored(const QString &select)
    {
        // The session is opened at the first question and kept for the rest of the test, so tests
        // that never ask the database do not pay for a second login.
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return VarToStr(peek->Value(select));
    }
    // The bytes the database holds in a column ("<column> FROM <table> WHERE ..."); "<not a blob>" when it holds
    // another kind of value.
    QByteArray storedBytes(const QString &columnFromWhere)
    {
        // Splits at the first space: "PrintForm FROM S_AppPrintForms WHERE Id = 7" gives the
        // column "PrintForm" and the rest "FROM S_AppPrintForms WHERE Id = 7", from which both
        // queries are built. The column must therefore be a plain name without spaces.
        const QString column = columnFromWhere.section(QLatin1Char(' '), 0, 0);
        const QString rest = columnFromWhere.section(QLatin1Char(' '), 1);
        // The type is asked first because hex() also gives digits for a text value, which would
        // hide that the content was stored as text.
        if (stored(QStringLiteral("SELECT typeof(%1) %2").arg(column, rest)) != "blob") return "<not a blob>";
        // The bytes travel as hex digits, so the passage through QString cannot alter them: the
        // byte CF arrives as the two characters "CF" and is turned back here.
        return QByteArray::fromHex(stored(QStringLiteral("SELECT hex(%1) %2").arg(column, rest)).toLatin1());
    }
    // The add/replace dialog's answer: the caption it showed, a path and a description, then OK.
    void answerDialog(const QString &path, const QString &description, QString *caption = nullptr,
                      QString *shownDescription = nullptr)
    {
        // The handler runs later, inside the action that opens the dialog, so it copies path and
        // description. The two out pointers are copied as pointers only: the variables behind them
        // must live until that action has run, and are filled only then.
        ui.ExpectModal(
            [=](TCustomForm *form) {
                auto *d = dynamic_cast<TfGetPrintFormFromFile *>(form);
                // Leaves the handler only; the test itself goes on after the action returns.
                ASSERT_NE(d, nullptr);
                if (caption) *caption = d->Caption();
                // Read before the new description is set below, so it is the text the dialog
                // opened with.
                if (shownDescription) *shownDescription = d->edDescription->Text();
                d->edFilePath->SetText(path);
                d->edDescription->SetText(description);
                d->SetModalResult(mrOk);
            },
            QStringLiteral("TfGetPrintFormFromFile"));
    }

    std::unique_ptr<QTemporaryDir> scratch;
    QString folder;
    std::unique_ptr<TTestClient> peek;
};

// Multi-line with plain LF ends and a Cyrillic name, while the second content has a CRLF end, a
// dash and a euro sign. A conversion of line ends or of the encoding on the way would make at
// least one of them differ.
const QByteArray kFirst = QByteArray("{\n  \"format\": \"corvan-print-form\",\n  \"version\": 1,\n  \"name\": \"") +
    QStringLiteral("Проба").toUtf8() + "\",\n  \"reports\": []\n}\n";
const QByteArray kSecond = QByteArray("{ \"format\": \"corvan-print-form\", \"version\": 1, \"name\": \"") +
    QStringLiteral("Втора проба – €").toUtf8() + "\", \"reports\": [] }\r\n";
}   // namespace

TEST_F(PrintFormListTest, AGraphicFormIsAddedReplacedAndSavedToAFileByteForByte)
{
    TfBrSelectPrintForm *f = open(2300);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->IsGraphicList());
    // Counted in the list but compared at the end with the database's rows for Comp_Id '1' as
    // well, so the list has to show exactly those rows.
    const int before = f->cdsMaster->RecordCount();
    // Taken before the insert: the new form must get the next number, so a highest of 12 makes 13
    // the expected PrintForm_Id.
    const int highest =
        stored(QStringLiteral("SELECT max(PrintForm_Id) FROM S_AppPrintForms WHERE Comp_Id = '1'")).toInt();

    // Add: the path chosen through the drop-down's file dialog, the description typed.
    const QString first = file(QStringLiteral("first.rav"), kFirst);
    // Capturing by reference is fine here, because the handler runs during acInsertRecord below,
    // while the locals still exist.
    ui.ExpectModal(
        [&](TCustomForm *form) {
            auto *d = dynamic_cast<TfGetPrintFormFromFile *>(form);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->Caption(), "Графична форма");
            // Must be queued before DropDown, which opens the file dialog at once.
            ui.ExpectOpenFile(first);
            d->edFilePath->DropDown();
            EXPECT_EQ(d->edFilePath->Text(), first);
            d->edDescription->SetText(QStringLiteral("Проба на списъка"));
            d->SetModalResult(mrOk);
            ui.ExpectMessage(mrOk, QStringLiteral("незаписани"));   // the refresh after the post says what waits
        },
        QStringLiteral("TfGetPrintFormFromFile"));
    f->acInsertRecord->Execute();
    // These three checks look at the client's data set before acSave; the database is asked only
    // after it.
    EXPECT_EQ(f->cdsMaster->RecordCount(), before + 1);
    EXPECT_EQ(f->cdsMaster->FieldByName(QStringLiteral("PFDescr"))->AsString(), "Проба на списъка");
    EXPECT_EQ(f->cdsMaster->FieldByName(QStringLiteral("PrintForm"))->AsBytes(), kFirst);
    f->acSave->Execute();
    ASSERT_TRUE(f->pblSuccessSave);
    // The replacement below changes the description, so the later queries address the record by
    // its Id.
    const QString id =
        stored(QStringLiteral("SELECT Id FROM S_AppPrintForms WHERE PFDescr = 'Проба на списъка' AND Comp_Id = '1'"));
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(storedBytes(QStringLiteral("PrintForm FROM S_AppPrintForms WHERE Id = %1").arg(id)), kFirst);
    EXPECT_EQ(stored(QStringLiteral("SELECT PrintForm_Id FROM S_AppPrintForms WHERE Id = %1").arg(id)).toInt(),
              highest + 1);

    // Replace: the same record takes the new content and description.
    ASSERT_TRUE(f->cdsMaster->Locate(QStringLiteral("PFDescr"), Variant(QStringLiteral("Проба на списъка"))));
    const QString second = file(QStringLiteral("second.rav"), kSecond);
    QString caption, shownDescription;
    answerDialog(second, QStringLiteral("Проба, заменена"), &caption, &shownDescription);
    ui.ExpectMessage(mrOk, QStringLiteral("незаписани"));
    f->acEditPrintForm->Execute();
    EXPECT_EQ(caption, "Графична форма");
    EXPECT_EQ(shownDescription, "Проба на списъка");
    f->acSave->Execute();
    ASSERT_TRUE(f->pblSuccessSave);
    EXPECT_EQ(storedBytes(QStringLiteral("PrintForm FROM S_AppPrintForms WHERE Id = %1").arg(id)), kSecond);
    EXPECT_EQ(stored(QStringLiteral("SELECT PFDescr FROM S_AppPrintForms WHERE Id = %1").arg(id)), "Проба, заменена");
    // Still one more than at the start: the replacement updated the row and did not add a second
    // one.
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM S_AppPrintForms WHERE Comp_Id = '1'")).toInt(), before + 1);

    // Save to a file: the stored content byte for byte, over an older file of that name.
    ASSERT_TRUE(f->cdsMaster->Locate(QStringLiteral("PFDescr"), Variant(QStringLiteral("Проба, заменена"))));
    // The file exists beforehand with other content, so reading back the second form proves that
    // the save really wrote over it.
    const QString out = file(QStringLiteral("saved.rav"), "an older file");
    ui.ExpectSaveFile(out);
    f->acSavePFToFile->Execute();
    EXPECT_EQ(read(out), kSecond);
    EXPECT_TRUE(logged.isEmpty()) << logged.join(QLatin1Char('|')).toStdString();
}

// Sends content that is not valid UTF-8 through both lists, once as an added form and once as a
// replacement, and compares the bytes at every stop. Any step that treats the content as text
// would change or cut it.
TEST_F(PrintFormListTest, FormsThatAreNoUtf8TextKeepTheirBytesThroughTheServer)
{
    // Built byte by byte because a QByteArray made from a C string ends at the first zero, and
    // zero is the first value here.
    QByteArray allBytes;
    for (int b = 0; b < 256; ++b) allBytes.append(char(b));
    // "Проба" and "Ред № 1" in Windows-1251.
    const QByteArray cp1251Form = "{ \"format\": \"corvan-print-form\", \"version\": 1, \"name\": "
                                  "\"\xCF\xF0\xEE\xE1\xE0\", \"reports\": [] }\r\n";
    // The space after \xB9 also ends the escape: a hex escape takes every hex digit that follows,
    // so "\xB91" would be read as one number too large for a char.
    const QByteArray cp1251Text = "<PRINT_FORM>\r\n\xD0\xE5\xE4 \xB9 1\r\n</PRINT_FORM>\r\n";
    const struct {
        const char *Name;
        int FormId;
        QByteArray Added, Replacement;
    } cases[] = {{"graphic: every byte value, then a form in Windows-1251", 2300, allBytes, cp1251Form},
                 {"text: a form in Windows-1251, then every byte value", 2302, cp1251Text, allBytes}};
    // Logs in once for both rounds; open() would log in again for each screen.
    login("SYSADMIN", "admin");
    ASSERT_FALSE(HasFatalFailure());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_EQ(RequestForm(c.FormId, {so_Normal}), 0);
        auto *f = FindOpenScreen<TfBrSelectPrintForm>();
        ASSERT_NE(f, nullptr);
        const bool graphic = c.FormId == 2300;
        const QString table = graphic ? QStringLiteral("S_AppPrintForms") : QStringLiteral("S_TextPrintForms");
        const QString descr = graphic ? QStringLiteral("PFDescr") : QStringLiteral("Description");
        // Asked from the screen, because the two lists keep their content in different columns:
        // PrintForm for graphic forms, PFDescription for text forms.
        const QString column = f->ContentField();
        // What the database, the list read anew from the server and a file saved from it hold.
        const auto check = [&](const QString &description, const QByteArray &content) {
            EXPECT_EQ(storedBytes(QStringLiteral("%1 FROM %2 WHERE %3 = '%4' AND Comp_Id = '1'")
                                      .arg(column, table, descr, description)),
                      content);
            // Reads the list anew, so the bytes compared next come from the server and not from
            // the client's own edited copy.
            f->acRefresh->Execute();
            ASSERT_TRUE(f->cdsMaster->Locate(descr, Variant(description)));
            EXPECT_EQ(f->cdsMaster->FieldByName(column)->AsBytes(), content);
            // Only graphic lists can save to a file; the test of the text list shows what happens
            // there.
            if (!graphic) return;
            const QString out = QDir(folder).filePath(QStringLiteral("saved.rav"));
            ui.ExpectSaveFile(out);
            f->acSavePFToFile->Execute();
            EXPECT_EQ(read(out), content);
        };
        answerDialog(file(QStringLiteral("added.bin"), c.Added), QStringLiteral("Байтове"));
        ui.ExpectMessage(mrOk, QStringLiteral("незаписани"));
        f->acInsertRecord->Execute();
        f->acSave->Execute();
        ASSERT_TRUE(f->pblSuccessSave);
        check(QStringLiteral("Байтове"), c.Added);

        // Replaced: the record is found by the bytes it was read with.
        answerDialog(file(QStringLiteral("replacement.bin"), c.Replacement), QStringLiteral("Байтове, заменени"));
        ui.ExpectMessage(mrOk, QStringLiteral("незаписани"));
        f->acEditPrintForm->Execute();
        f->acSave->Execute();
        ASSERT_TRUE(f->pblSuccessSave);
        check(QStringLiteral("Байтове, заменени"), c.Replacement);
        EXPECT_TRUE(logged.isEmpty()) << logged.join(QLatin1Char('|')).toStdString();
        // FindOpenScreen searches by type, and both rounds use the same screen class, so the first
        // list must be gone before the second is opened.
        FreeScreens();
    }
}

// Runs five ways of not completing an insert against one open list, so a case that left something
// behind would also show in the cases after it.
TEST_F(PrintFormListTest, CancelledDialogsAndAFileThatCannotBeReadChangeNothing)
{
    TfBrSelectPrintForm *f = open(2300);
    ASSERT_NE(f, nullptr);
    const int before = f->cdsMaster->RecordCount();
    // Answer plays the user in the add dialog; Message is a part of the expected error text, or
    // nullptr when no box may be expected.
    struct Case {
        const char *Name;
        std::function<void(TfGetPrintFormFromFile *)> Answer;
        const char *Message;   // the error box, when one is shown
    };
    const QString missing = QDir(folder).filePath(QStringLiteral("missing.rav"));
    // A FIFO nobody writes to would block the reading, a device would never end it: neither is opened.
    const QString fifo = QDir(folder).filePath(QStringLiteral("fifo.rav"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Builds an answer that differs only in the path. The inner lambda copies the path, because
    // the cases are run long after pick has returned.
    const auto pick = [](const QString &path) {
        return [path](TfGetPrintFormFromFile *d) {
            d->edFilePath->SetText(path);
            d->edDescription->SetText(QStringLiteral("Не е файл"));
            d->SetModalResult(mrOk);
        };
    };
    const QList<Case> cases = {
        {"a FIFO", pick(fifo), "не е обикновен файл"},
        {"a device", pick(QStringLiteral("/dev/zero")), "не е обикновен файл"},
        {"the file dialog cancelled, then the add dialog",
         [this](TfGetPrintFormFromFile *d) {
             // The text entered before the file dialog is cancelled must still be there
             // afterwards.
             d->edFilePath->SetText(QStringLiteral("kept.rav"));
             ui.ExpectOpenFile(QString());
             d->edFilePath->DropDown();
             EXPECT_EQ(d->edFilePath->Text(), "kept.rav");
             d->SetModalResult(mrCancel);
         },
         nullptr},
        {"a file that cannot be opened",
         [missing](TfGetPrintFormFromFile *d) {
             d->edFilePath->SetText(missing);
             d->edDescription->SetText(QStringLiteral("Липсва"));
             d->SetModalResult(mrOk);
         },
         "missing.rav"},
        {"no description",
         [this](TfGetPrintFormFromFile *d) {
             // The file exists and can be read, so the untouched description is the only thing
             // left to object to.
             d->edFilePath->SetText(file(QStringLiteral("any.rav"), kFirst));
             d->SetModalResult(mrOk);
         },
         "описание"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // The case is captured by reference, which holds because acInsertRecord uses the handler
        // within the same round.
        ui.ExpectModal([&c](TCustomForm *form) { c.Answer(dynamic_cast<TfGetPrintFormFromFile *>(form)); },
                       QStringLiteral("TfGetPrintFormFromFile"));
        if (c.Message) ui.ExpectMessage(mrOk, QString::fromUtf8(c.Message));
        f->acInsertRecord->Execute();
        // The count alone is not enough: an insert begun but not cancelled would show in State,
        // and a posted change waiting to be saved in ChangeCount.
        EXPECT_EQ(f->cdsMaster->RecordCount(), before);
        EXPECT_EQ(f->cdsMaster->State(), dsBrowse);
        EXPECT_EQ(f->cdsMaster->ChangeCount(), 0);
    }
    // Only the files that could not be read are logged.
    ASSERT_EQ(logged.size(), 3);
    EXPECT_TRUE(logged[0].contains(QStringLiteral("fifo.rav"))) << logged[0].toStdString();
    EXPECT_TRUE(logged[1].contains(QStringLiteral("/dev/zero"))) << logged[1].toStdString();
    EXPECT_TRUE(logged[2].contains(QStringLiteral("missing.rav"))) << logged[2].toStdString();
    logged.clear();
}

// Takes a text form through the same add and save path as a graphic one, then tries the action
// that works only for graphic lists.
TEST_F(PrintFormListTest, TheTextListTakesTextFormsAndCannotSaveThemAsGraphicFiles)
{
    TfBrSelectPrintForm *f = open(2302);
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->IsGraphicList());
    EXPECT_EQ(f->ContentField(), "PFDescription");
    const QString path = file(QStringLiteral("form.txt"), QStringLiteral("<PRINT_FORM>\r\nРед\r\n").toUtf8());
    QString caption;
    answerDialog(path, QStringLiteral("Текстова проба"), &caption);
    ui.ExpectMessage(mrOk, QStringLiteral("незаписани"));
    f->acInsertRecord->Execute();
    EXPECT_EQ(caption, "Текстова форма");
    // Exactly one change waits for acSave; if the insert failed, the log printed here tells why.
    EXPECT_EQ(f->cdsMaster->ChangeCount(), 1) << logged.join(QLatin1Char('|')).toStdString();
    f->acSave->Execute();
    ASSERT_TRUE(f->pblSuccessSave);
    EXPECT_EQ(storedBytes(QStringLiteral("PFDescription FROM S_TextPrintForms WHERE Description = 'Текстова проба'")),
              QStringLiteral("<PRINT_FORM>\r\nРед\r\n").toUtf8());

    // Saving to a file reads PrintForm, which a text list lacks: said and logged, no file made.
    ASSERT_TRUE(f->cdsMaster->Locate(QStringLiteral("Description"), Variant(QStringLiteral("Текстова проба"))));
    // Only a path, with no file created there, so the check after the action can tell whether one
    // was made.
    const QString out = QDir(folder).filePath(QStringLiteral("text.rav"));
    ui.ExpectSaveFile(out);
    ui.ExpectMessage(mrOk, QStringLiteral("PrintForm"));
    f->acSavePFToFile->Execute();
    EXPECT_FALSE(QFile::exists(out));
    ASSERT_EQ(logged.size(), 1);
    logged.clear();
}

// Changes the Origin of the Id field by hand on one open screen. The answers must follow each
// change, so the kind has to be worked out from the field at every call and not remembered from
// the opening.
TEST_F(PrintFormListTest, TheKindFollowsTheOriginOfTheIdWhateverItsCase)
{
    TfBrSelectPrintForm *f = open(2300);
    ASSERT_NE(f, nullptr);
    // Two tables count as graphic, S_WinPrintForms and S_AppPrintForms; the lower-case row shows
    // that the comparison ignores case.
    const struct {
        const char *Origin;
        bool Graphic;
    } cases[] = {{"S_WinPrintForms.Id", true},
                 {"s_winprintforms.id", true},
                 {"S_AppPrintForms.Id", true},
                 {"S_TextPrintForms.Id", false},
                 {"", false}};
    TField *id = f->cdsMaster->FieldByName(QStringLiteral("Id"));
    for (const auto &c : cases) {
        id->SetOrigin(QString::fromLatin1(c.Origin));
        EXPECT_EQ(f->IsGraphicList(), c.Graphic) << c.Origin;
        EXPECT_EQ(f->ContentField(), c.Graphic ? "PrintForm" : "PFDescription") << c.Origin;
    }
    // On a list with no edits, and with the first two arguments false, the result follows the
    // third argument.
    EXPECT_TRUE(f->CheckDataModification(false, false, true));
    EXPECT_FALSE(f->CheckDataModification(false, false, false));
}

}   // namespace PrintFormListTestUnit
