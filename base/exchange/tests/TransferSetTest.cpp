// Transfer sets against the real application server and its demo transfer list: the entries of an information file
// are imported silently into the screens the list names (the contragent card, 411, a probe card here), each with the
// first of its definitions that maps XML; the outcome of every entry is written back into the information file in
// the set's folder beside the program, and one entry's failure never stops the next.
#include "base/exchange/uImportXMLSet.h"

#include "base/connection/DataModule.h"
#include "base/forms/BaseEdit.h"
#include "base/forms/FormCatalogue.h"
#include "base/utils/TransferInfo.h"
#include "testkit/LogSpy.h"
#include "testkit/ScreenFixture.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <gtest/gtest.h>

#include <memory>

namespace TransferSetTestUnit {

// The card the sets fill: an edit screen over the contragents (the catalogue's entry 411 points at it here).
class TfTransferSetCard : public TfBaseEdit {
public:
    using TfBaseEdit::TfBaseEdit;
};
static const TScreenDeclaration TransferSetCardDecl(typeid(TfTransferSetCard), R"~(
object grdMaster: TwwDBGrid Align=alClient DataSource=dsMaster
)~");

namespace {
QByteArray contragentsXml(const QString &code, const QString &name)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Contragents>\n"
                          "  <Contragent code=\"%1\"><Name>%2</Name><Address>ул. Шипка 3, Плевен</Address>"
                          "<BulStat>200112233</BulStat><CreditLimit>250.00</CreditLimit></Contragent>\n"
                          "</Contragents>\n")
        .arg(code, name)
        .toUtf8();
}

struct TEntry {
    const char *Id;
    const char *FileName;
    int Status;
    int CheckSum;
    const char *Error;
};

class TransferSetTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        registerProbes<TfTransferSetCard>();
        SetUpScreens(QStringLiteral("transfer-set"));
        if (HasFatalFailure()) return;
        login("SYSADMIN", "admin");
        if (HasFatalFailure()) return;
        AddFormData(QStringLiteral("411"),
                    TFormData(QStringLiteral("Контрагент"), QStringLiteral("TfTransferSetCard"), "", 411, "",
                              QStringLiteral("N_Contragent"), 0, "", QStringLiteral("Code"), "", false));
    }
    void TearDown() override
    {
        peek.reset();
        ScreenServerTest::TearDown();
    }
    QString setFolder(const QString &set) const { return root + QStringLiteral("bin/") + set + QLatin1Char('/'); }
    void write(const QString &path, const QByteArray &bytes) const
    {
        QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        f.write(bytes);
    }
    // An information file of the entries at path.
    void writeInfo(const QString &path, std::initializer_list<TEntry> entries) const
    {
        TTransferInfo info;
        for (const TEntry &e : entries) {
            TTransferRecord r;
            r.Id = QString::fromUtf8(e.Id);
            r.FileName = QString::fromUtf8(e.FileName);
            r.Status = qint8(e.Status);
            r.CheckSum = e.CheckSum;
            r.Error = QString::fromUtf8(e.Error);
            info.Add(r);
        }
        QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
        ASSERT_EQ(CreateTransferInfoFile(info, path.left(path.lastIndexOf(QLatin1Char('/'))),
                                         path.mid(path.lastIndexOf(QLatin1Char('/')) + 1)),
                  0);
    }
    static TTransferInfo readInfo(const QString &path)
    {
        TTransferInfo info;
        EXPECT_TRUE(FillTranferArrayFromFile(path, info)) << path.toStdString();
        return info;
    }
    QString contragent(const QString &code)
    {
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return VarToStr(
            peek->Value(QStringLiteral("SELECT Name FROM N_Contragent WHERE Comp_Id = '1' AND Code = '%1'").arg(code)));
    }

    std::unique_ptr<TTestClient> peek;
};
}   // namespace

// Every way an entry can end, in one set: a file that is no XML fails (its error kept, its status left as read),
// an id the transfer list does not know, an entry whose definitions map no XML, a file name that would leave the
// set's folder; the entries after each failure are still imported and get status 1, the checksums are carried
// through, and the written information file holds every outcome.
TEST_F(TransferSetTest, EachEntryEndsWithItsOwnOutcomeAndAFailureNeverStopsTheNext)
{
    const QString folder = setFolder(QStringLiteral("Sales"));
    write(folder + QStringLiteral("broken.xml"), "<Contragents><Contragent code=\"TS-0\">");
    write(folder + QStringLiteral("good.xml"),
          contragentsXml(QStringLiteral("TS-1"), QStringLiteral("Плевен Агро ООД")));
    write(folder + QStringLiteral("other.xml"), contragentsXml(QStringLiteral("TS-2"), QStringLiteral("Дунав Лес АД")));
    // A file outside the set's folder that the escaping name points at: never read.
    write(root + QStringLiteral("bin/outside.xml"), contragentsXml(QStringLiteral("TS-9"), QStringLiteral("Извън")));
    writeInfo(folder + QStringLiteral("Info_Sales.xml"),
              {{"CONTRAGENTS", "broken", 0, 11, ""},
               {"CONTRAGENTS", "good", 0, 22, ""},
               {"NO_SUCH_ENTRY", "good", 0, 33, ""},
               {"CONTRAGENTS_TXT", "good", 0, 44, ""},
               {"CONTRAGENTS", "../outside", 0, 55, ""},
               {"CONTRAGENTS", "other", 1, 66, "earlier error"}});
    TImportXMLSet set(folder + QStringLiteral("Info_Sales.xml"));
    ASSERT_EQ(set.TransferInfo->Count(), 6);
    EXPECT_EQ(set.SetFolder(), folder);
    EXPECT_EQ(set.ImportTranfer(), -1);
    EXPECT_FALSE(DM->Gl_ImportData);
    Application()->ProcessMessages();
    EXPECT_EQ(CountScreens<TfTransferSetCard>(), 0) << "the silent imports leave no screen behind";

    const TTransferInfo written = readInfo(folder + QStringLiteral("Info_Sales.xml"));
    ASSERT_EQ(written.Count(), 6);
    struct TOutcome {
        int Status;
        const char *ErrorContains;   // empty: the error as read
        bool ExactError;
    };
    const TOutcome expected[] = {{0, "", false},
                                 {1, "", true},
                                 {0, "No found Form_Id, Dataport, DPSchema", true},
                                 {0, " All DPSchema is null", true},
                                 {0, "leaves the folder", false},
                                 {1, "earlier error", true}};
    const int checksums[] = {11, 22, 33, 44, 55, 66};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const TTransferRecord &r = written.Items[i];
        EXPECT_EQ(r.Status, expected[i].Status);
        EXPECT_EQ(r.CheckSum, checksums[i]);
        const QString want = QString::fromUtf8(expected[i].ErrorContains);
        if (expected[i].ExactError)
            EXPECT_EQ(r.Error, want);
        else if (!want.isEmpty())
            EXPECT_TRUE(r.Error.contains(want)) << r.Error.toStdString();
    }
    EXPECT_FALSE(written.Items[0].Error.isEmpty()) << "the broken file's import says why it failed";
    EXPECT_EQ(contragent(QStringLiteral("TS-1")), QStringLiteral("Плевен Агро ООД"));
    EXPECT_EQ(contragent(QStringLiteral("TS-2")), QStringLiteral("Дунав Лес АД"));
    EXPECT_EQ(contragent(QStringLiteral("TS-9")), QString());
    EXPECT_EQ(contragent(QStringLiteral("TS-0")), QString());
}

// The information file may lie anywhere (the main window's command picks it): the data files are still read from,
// and the answer written into, the folder named after the set beside the program. Two items, the first failing.
TEST_F(TransferSetTest, TheSetsFolderIsBesideTheProgramWhereverTheInformationFileLies)
{
    const QString elsewhere = root + QStringLiteral("incoming/Info_Daily.xml");
    writeInfo(elsewhere, {{"SALES", "missing", 0, 0, ""}, {"CONTRAGENTS", "new", 0, 0, ""}});
    write(setFolder(QStringLiteral("Daily")) + QStringLiteral("new.xml"),
          contragentsXml(QStringLiteral("TS-D1"), QStringLiteral("Дневен Пренос ЕООД")));
    DM->DoXmlTransfer(elsewhere);
    const TTransferInfo written = readInfo(setFolder(QStringLiteral("Daily")) + QStringLiteral("Info_Daily.xml"));
    ASSERT_EQ(written.Count(), 2);
    EXPECT_EQ(written.Items[0].Status, 0);
    EXPECT_FALSE(written.Items[0].Error.isEmpty());
    EXPECT_EQ(written.Items[1].Status, 1);
    EXPECT_EQ(contragent(QStringLiteral("TS-D1")), QStringLiteral("Дневен Пренос ЕООД"));
    // The file that was picked is left as it was.
    EXPECT_EQ(readInfo(elsewhere).Items[1].Status, 0);
}

// Information files that give nothing to import. A missing one gives an empty set and an answer without entries.
// One that exists but cannot be read whole (no XML, broken off, nested without end, an entry without its file
// name) imports nothing and is left byte for byte, also where it lies in the set's own folder. A name that is no
// "Info_<set>.xml" of a plain folder name writes nothing anywhere.
TEST_F(TransferSetTest, InformationFilesThatGiveNothingToImport)
{
    {
        TImportXMLSet s(root + QStringLiteral("in/Info_Missing.xml"));
        EXPECT_EQ(s.TransferInfo->Count(), 0);
        EXPECT_EQ(s.ImportTranfer(), 0);
        EXPECT_EQ(readInfo(setFolder(QStringLiteral("Missing")) + QStringLiteral("Info_Missing.xml")).Count(), 0);
    }
    const QByteArray whole =
        "<Info><Table><Id>CONTRAGENTS</Id><FileName>a</FileName><Status>0</Status><CheckSum>7</CheckSum>"
        "<Error/></Table><Table><Id>CONTRAGENTS</Id><FileName>b</FileName><CheckSum>8</CheckSum></Table></Info>";
    const struct {
        const char *set;
        QByteArray content;
    } unreadable[] = {
        {"Text", "Id;FileName\r\n1;a\r\n"},
        {"Cut", whole.left(whole.size() - 20)},
        {"Deep", QByteArray("<Info>") + QByteArray("<Table>").repeated(100000)},
        {"NoName", "<Info><Table><Id>CONTRAGENTS</Id><CheckSum>7</CheckSum></Table></Info>"},
    };
    for (const auto &u : unreadable) {
        SCOPED_TRACE(u.set);
        write(setFolder(QString::fromUtf8(u.set)) + QStringLiteral("a.xml"),
              contragentsXml(QStringLiteral("TS-U"), QStringLiteral("Непрочетен")));
        const QString info =
            setFolder(QString::fromUtf8(u.set)) + QStringLiteral("Info_%1.xml").arg(QString::fromUtf8(u.set));
        write(info, u.content);
        TLogSpy log;
        TImportXMLSet s(info);
        EXPECT_EQ(s.TransferInfo->Count(), 0);
        EXPECT_FALSE(s.ReadError.isEmpty());
        EXPECT_EQ(s.ImportTranfer(), -1);
        QFile f(info);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), u.content) << "the file is left as it was";
        EXPECT_GE(log.lines.size(), 2) << "the reading and the refused import are both logged";
    }
    EXPECT_EQ(contragent(QStringLiteral("TS-U")), QString());
    for (const char *name : {"Info_...xml", "Info_.xml", "x.xml"}) {
        SCOPED_TRACE(name);
        const QString info = root + QStringLiteral("in/") + QString::fromUtf8(name);
        writeInfo(info, {{"CONTRAGENTS", "a", 0, 0, ""}});
        TImportXMLSet s(info);
        EXPECT_EQ(s.SetFolder(), QString());
        EXPECT_EQ(s.ImportTranfer(), -1);
    }
    EXPECT_EQ(QDir(root + QStringLiteral("bin")).entryList(QDir::Files), QStringList());
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("Info_...xml")));
}
}
