// The paint-mixing import into a service order (the card's "Импорт бои") against the server program: the mixing
// system's files written here as it writes them, read from a folder and from an FTP server (pyftpdlib on
// 127.0.0.1); each ingredient's item from the server, its quantity amount / density / 1000; summed or one line each;
// unmapped ingredients listed; a file read to its end removed at once (on the FTP server too, and its private copy),
// one with unmapped ingredients kept for the next import, also after the order's save; a file without ingredients
// (removed), an ingredient of density 0 and an unreadable file (kept), and a file without XML declaration.
#include "service/orders/uBrServiceOrder.h"
#include "service/orders/uEdServiceOrder.h"
#include "service/paints/uPaintMixSettings.h"
#include "service/paints/uPaintsMIX.h"

#include "base/connection/DataModule.h"
#include "base/forms/DeviceFactories.h"
#include "base/forms/FormClasses.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "base/utils/CommonUtilsIni.h"
#include "base/utils/uCorvanUtilsIni.h"
#include "base/connection/LocalData.h"
#include "testkit/PythonServer.h"
#include "testkit/ServerProgramFixture.h"
#include "testkit/TestServer.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace PaintsMixImportTestUnit {

namespace {
QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// A mixing file as the system writes it: the root, its container, the ingredients [code, amount, density].
QByteArray mixFile(const QList<std::tuple<const char *, const char *, const char *>> &ingredients,
                   bool declaration = true)
{
    QByteArray x = declaration ? "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" : "";
    x += "<mix><formula><name>RAL 9005</name>";
    for (const auto &[code, amount, density] : ingredients)
        x += QByteArray("<ingredient><code>") + code + "</code><amount>" + amount + "</amount><density>" + density +
            "</density></ingredient>";
    x += "</formula></mix>\n";
    return x;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}
}   // namespace

class PaintsMixImportTest : public ServerProgramTest {
protected:
    void SetUp() override { SetUpProgram(QStringLiteral("paint-mix"), ProgramBeside(), QString()); }
    void TearDown() override
    {
        peek.reset();
        if (dm && dm->PaintMIX) {
            delete dm->PaintMIX;
            dm->PaintMIX = nullptr;
        }
        ServerProgramTest::TearDown();
    }
    // Company 2's workshop: the demo order SO-2-1 (СП00000001, one oil filter C-00010 among its parts).
    TfEdServiceOrder *openOrder()
    {
        dm = std::make_unique<TDM>();
        EXPECT_TRUE(dm->SetUpRemoteCon());
        SetLoginCommandLine({"-u", "DEMO", "-p", "demo", "-c", "2", "-b", "2", "-l", "BUL"});
        EXPECT_TRUE(dm->AutoServerLogin());
        dm->LoadLogInData();
        TIncClientDataSet *tree = dm->cdsTreeView();
        int form = 0;
        for (tree->First(); !tree->Eof() && !form; tree->Next())
            if (tree->FieldByName(QStringLiteral("Caption"))->AsString() == s("Сервизни поръчки"))
                form = tree->FieldByName(QStringLiteral("FormID"))->AsInteger();
        EXPECT_EQ(RequestForm(form, {so_Normal}), 0);
        Application()->ProcessMessages();
        auto *list = FindOpenScreen<TfBrServiceOrder>();
        if (!list || !list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("SO-2-1")))) return nullptr;
        list->acShowCard->Execute();
        Application()->ProcessMessages();
        return FindOpenScreen<TfEdServiceOrder>();
    }
    // Runs "Импорт бои", the options dialog answered (sum or a line each), expecting the message boxes given.
    void import(TfEdServiceOrder *card, bool sum, const QStringList &messages)
    {
        ui.ExpectModal(
            [sum](TCustomForm *f) {
                auto *d = static_cast<TfPaintsSumQty *>(f);
                EXPECT_TRUE(d->rbSumQty->Checked());
                if (!sum) d->rbNewLineForEachItem->Click();
                d->btnOk->Click();
            },
            QStringLiteral("TfPaintsSumQty"));
        for (const QString &m : messages) ui.ExpectMessage(mrOk, m);
        // A line whose item the workshop's store lacks shows the item's figures (its OK taken), as a typed one does.
        shortages = 0;
        ui.OnUnscriptedModal = [this](TCustomForm *f) {
            if (f->ClassName() != QLatin1String("TfItemInfo")) return false;
            ++shortages;
            f->SetModalResult(mrOk);
            return true;
        };
        card->acGetPaintsMIX->Execute();
        Application()->ProcessMessages();
        ui.OnUnscriptedModal = nullptr;
        EXPECT_EQ(ui.PendingExpectations(), 0);
    }
    int shortages = 0;
    // The card's part lines: "code quantity" in line order.
    static QStringList parts(TfEdServiceOrder *card)
    {
        QStringList out;
        TDataSet *l = card->cdsDetail;
        for (l->First(); !l->Eof(); l->Next())
            if (l->FieldByName(QStringLiteral("Type"))->AsInteger() == 1)
                out << l->FieldByName(QStringLiteral("Code"))->AsString() + QLatin1Char(' ') +
                        l->FieldByName(QStringLiteral("Quantity"))->AsString();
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
    std::unique_ptr<TTestClient> peek;
};

TEST_F(PaintsMixImportTest, AFolderFileIsSummedPerItemAndGoesOnlyWhenEveryComponentWasFound)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    TfEdServiceOrder *card = openOrder();
    ASSERT_NE(card, nullptr);
    // Without a driver set up the import says so.
    ui.ExpectMessage(mrOk, s("Не е настроен софтуер за импорт на бои"));
    card->acGetPaintsMIX->Execute();
    Application()->ProcessMessages();

    ASSERT_TRUE(CreatePaintsMIXObject(
        QStringLiteral("TPMixBASFv14"),
        {QStringLiteral("PMixLocation=0"), QStringLiteral("PMixPath=") + folder.path() + QLatin1Char('/')}));
    // No file for the order yet: said once, no success after it.
    import(card, true, {s("Не е намерен файл с рецепта на бои")});

    // Named in lower case; the filter twice (1500 / 1.2 / 1000 = 1.25 and 0.4), one code without an item.
    const QString file = QDir(folder.path()).filePath(s("сп00000001.xml"));
    writeFile(file, mixFile({{"C-00010", "1500", "1,2"}, {"X-999", "10", "1"}, {"C-00010", "400", "1"}}));
    import(card, true, {s("X-999 -> "), s("Операцията")});
    EXPECT_EQ(parts(card), QStringList({QStringLiteral("C-00010 2.65"), QStringLiteral("C-00004 1")}));
    // The workshop's store has no oil filter: its figures were shown.
    EXPECT_GT(shortages, 0);
    // A component was not found: the file stays, also once the order with the lines found is saved.
    EXPECT_TRUE(QFile::exists(file));
    card->acSave->Execute();
    Application()->ProcessMessages();
    ASSERT_TRUE(card->pblSuccessSave);
    EXPECT_EQ(stored(QStringLiteral("SELECT Quantity FROM D_ServiceOrderLine WHERE Id = 'SOL-2-1-1'")),
              QStringLiteral("2.65"));
    EXPECT_TRUE(QFile::exists(file));

    // One line each, from a file without XML declaration, every component found: the file stays until the order
    // holding the lines is saved. Cancelled, the lines are gone and the file is there to be imported again.
    writeFile(file, mixFile({{"C-00005", "300", "2"}, {"C-00005", "100", "1"}}, false));
    import(card, false, {s("успешно")});
    // 25 shock absorbers in the store, one on another order: 0.25 more are no shortage.
    EXPECT_EQ(shortages, 0);
    const QStringList imported({QStringLiteral("C-00010 2.65"), QStringLiteral("C-00004 1"),
                                QStringLiteral("C-00005 0.15"), QStringLiteral("C-00005 0.1")});
    EXPECT_EQ(parts(card), imported);
    EXPECT_TRUE(QFile::exists(file));
    card->acCancel->Execute();
    Application()->ProcessMessages();
    EXPECT_EQ(parts(card), QStringList({QStringLiteral("C-00010 2.65"), QStringLiteral("C-00004 1")}));
    EXPECT_TRUE(QFile::exists(file));
    // A save after the cancel does not take the file with it.
    card->cdsMaster->Edit();
    card->cdsMaster->FieldByName(QStringLiteral("Comment"))->SetAsString(QStringLiteral("след отказ"));
    card->acSave->Execute();
    Application()->ProcessMessages();
    ASSERT_TRUE(card->pblSuccessSave);
    EXPECT_TRUE(QFile::exists(file));
    // Imported again and saved: the lines are stored, then the file goes.
    import(card, false, {s("успешно")});
    EXPECT_EQ(parts(card), imported);
    EXPECT_TRUE(QFile::exists(file));
    card->acSave->Execute();
    Application()->ProcessMessages();
    ASSERT_TRUE(card->pblSuccessSave);
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM D_ServiceOrderLine WHERE Master_Id = 'SO-2-1' AND Code = "
                                    "'C-00005'")),
              QStringLiteral("2"));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

TEST_F(PaintsMixImportTest, NoIngredientADensityOfZeroAndAnUnreadableFileAreSaid)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    TfEdServiceOrder *card = openOrder();
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(CreatePaintsMIXObject(
        QStringLiteral("TPMixBASFv14"),
        {QStringLiteral("PMixLocation=0"), QStringLiteral("PMixPath=") + folder.path() + QLatin1Char('/')}));
    const QString file = QDir(folder.path()).filePath(QStringLiteral("СП00000001.XML"));
    const QStringList before = parts(card);
    struct TCase {
        QByteArray content;
        const char *says;
        bool kept;
    } const cases[] = {
        {mixFile({}), "Няма редове за импортиране", false},
        {mixFile({{"C-00005", "300", "0"}}), "плътност 0", true},
        {"<mix><formula><ingredient><code>C-00005", "не е XML", true},
        {"<?xml version=\"1.0\"?><mix/>", "няма елемент със съставки", true},
    };
    for (const TCase &c : cases) {
        writeFile(file, c.content);
        import(card, true, {s(c.says), s("Операцията")});
        EXPECT_EQ(parts(card), before) << c.says;
        EXPECT_EQ(QFile::exists(file), c.kept) << c.says;
    }
}

TEST_F(PaintsMixImportTest, AnFtpFileIsFetchedToAPrivateFolderAndDeletedRemotelyOnceItsOrderIsSaved)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    TPythonServer ftp(QStringLiteral(CORVAN_SOURCE_DIR "/base/utils/tests/transfer_servers.py"),
                      {QStringLiteral("ftp"), root.path(), QStringLiteral("mix"), QStringLiteral("Mix-secret-7")});
    ASSERT_NE(ftp.port, 0) << ftp.Errors().toStdString();
    const QString remote = QDir(root.path()).filePath(s("СП00000001.xml"));
    writeFile(remote, mixFile({{"C-00005", "2000", "2"}}));

    TfEdServiceOrder *card = openOrder();
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(CreatePaintsMIXObject(QStringLiteral("TPMixBASFv14"),
                                      {QStringLiteral("PMixLocation=1"), QStringLiteral("PMixAddress=127.0.0.1"),
                                       QStringLiteral("PMixUserName=bWl4"),               // "mix"
                                       QStringLiteral("PMixPassword=TWl4LXNlY3JldC03"),   // "Mix-secret-7"
                                       QStringLiteral("PMixPort=%1").arg(ftp.port)}));
    import(card, true, {s("успешно")});
    // A shock absorber's line of 2000 / 2 / 1000.
    EXPECT_EQ(parts(card),
              QStringList({QStringLiteral("C-00010 1"), QStringLiteral("C-00004 1"), QStringLiteral("C-00005 1")}));
    // Read whole: fetched into the user's private folder (owner-only), and kept on the server until the order is
    // saved; then gone from both.
    EXPECT_TRUE(QFile::exists(remote));
    auto *mix = dynamic_cast<TPMixBASFv14 *>(dm->PaintMIX);
    ASSERT_NE(mix, nullptr);
    const QString copies = mix->privateFolder();
    EXPECT_FALSE(copies.startsWith(root.path()));
    EXPECT_EQ(QFileInfo(copies).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());

    card->acSave->Execute();
    Application()->ProcessMessages();
    ASSERT_TRUE(card->pblSuccessSave);
    EXPECT_FALSE(QFile::exists(remote));
    EXPECT_TRUE(QDir(copies).entryList(QDir::Files).isEmpty());
    // A component without its item: the file stays on the server, the found one's quantity summed.
    writeFile(remote, mixFile({{"C-00005", "1000", "1"}, {"X-999", "10", "1"}}));
    import(card, true, {s("X-999 -> "), s("Операцията")});
    EXPECT_TRUE(QFile::exists(remote));
    EXPECT_EQ(parts(card),
              QStringList({QStringLiteral("C-00010 1"), QStringLiteral("C-00004 1"), QStringLiteral("C-00005 2")}));
}

// The settings (4300): a folder without its closing separator is stored with one, an FTP login Base64-encoded (never
// the password as typed), and the driver is made again with what was stored.
TEST_F(PaintsMixImportTest, TheSettingsStoreTheLocationAndMakeTheDriverAgain)
{
    ASSERT_NE(openOrder(), nullptr);
    LocalData.PaintMIXType = QStringLiteral("TPMixBASFv14");
    struct TCase {
        int option;
        const char *expect;
    } const cases[] = {{0, "PMixLocation=0|PMixPath=D:\\mix\\"},
                       {1,
                        "PMixLocation=1|PMixAddress=10.0.0.5/in|PMixUserName=bWl4|PMixPassword=TWl4LXNlY3JldC03|"
                        "PMixPort=2121"}};
    for (const TCase &c : cases) {
        EXPECT_EQ(RequestForm(4300, {so_Normal}), 0);
        Application()->ProcessMessages();
        auto *f = FindOpenScreen<TfPaintMixSettings>();
        ASSERT_NE(f, nullptr);
        f->rgOption->SetItemIndex(c.option);
        f->rgOptionClick(nullptr);
        EXPECT_EQ(f->pFTP->Visible(), c.option == 1);
        if (c.option == 0) {
            f->edtLocalDir->SetText(QStringLiteral("D:\\mix"));
        } else {
            f->edFtpAddress->SetText(QStringLiteral("10.0.0.5/in"));
            f->edPort->SetValue(2121);
            f->edFtpUserName->SetText(QStringLiteral("mix"));
            f->edFtpPass->SetText(QStringLiteral("Mix-secret-7"));
        }
        f->btnOk->Click();
        Application()->ProcessMessages();
        EXPECT_EQ(FindOpenScreen<TfPaintMixSettings>(), nullptr);
        TStringList lines;
        GetSectionFromIni(CorvanClientINIFileName, QStringLiteral("TPMixBASFv14"), lines);
        QStringList got;
        for (int i = 0; i < lines.Count(); ++i)
            if (!lines.Strings(i).startsWith(QLatin1String(c.option == 0 ? "PMixAddress" : "PMixPath")))
                got << lines.Strings(i);
        EXPECT_EQ(got.join(QLatin1Char('|')), QString::fromUtf8(c.expect));
        auto *mix = dynamic_cast<TPMixBASFv14 *>(dm->PaintMIX);
        ASSERT_NE(mix, nullptr);
        EXPECT_EQ(mix->Location, c.option);
        if (c.option == 0)
            EXPECT_EQ(mix->GrazeDirectory, QStringLiteral("D:\\mix\\"));
        else
            EXPECT_EQ(mix->Password, QStringLiteral("Mix-secret-7"));
    }
    LocalData.PaintMIXType.clear();
}

}   // namespace PaintsMixImportTestUnit
