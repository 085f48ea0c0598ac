// The e-shop promotions (10910, 10911) against the server program: the pictures of the demo decode; a JPEG, an ICO
// and a BMP loaded from files are shown, a WMF and an EMF are kept byte for byte behind a placeholder, and each is
// saved as loaded; a file above the server's value limit is refused before it is read; the picture is written to a
// file under the extension of the chosen filter; a new promotion takes the next number of the setup's series, an
// existing one keeps its number, and without a series the card asks for the number and saves nothing.
#include "commerce/promotions/uEdPromotion.h"

#include "base/utils/FilterRows.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/ServerProgramFixture.h"
#include "testkit/TestServer.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtGui/QImage>
#include <gtest/gtest.h>

namespace QtPromotionScreensTestUnit {

namespace {
QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

QByteArray encoded(const char *format)
{
    QImage img(8, 6, QImage::Format_RGB32);
    img.fill(qRgb(200, 40, 40));
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    img.save(&b, format);
    return out;
}

class PromotionScreensTest : public ServerProgramTest {
protected:
    void SetUp() override { SetUpProgram(QStringLiteral("commerce-promotions"), ProgramBeside(), QString()); }
    void TearDown() override
    {
        peek.reset();
        ServerProgramTest::TearDown();
    }
    QString stored(const QString &select)
    {
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return VarToStr(peek->Value(select));
    }
    TfEdPromotion *openPromotion(const QString &id)
    {
        EXPECT_EQ(
            RequestForm(10911, {so_Normal, so_Card},
                        FilterRows().Where(QStringLiteral("N_EShopPromotion.Id"), QStringLiteral("="), Variant(id))),
            0);
        Application()->ProcessMessages();
        return FindOpenScreen<TfEdPromotion>();
    }
    QString file(const QString &name, const QByteArray &bytes)
    {
        QFile f(root + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    std::unique_ptr<TTestClient> peek;
};
}   // namespace

TEST_F(PromotionScreensTest, PicturesAreShownOrKeptByteForByteAndSavedAsLoaded)
{
    login("DEMO", "demo", "1");
    ASSERT_EQ(RequestForm(10910, {so_Normal}), 0);
    auto *list = FindOpenScreen<TfBrPromotion>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->cdsMaster->RecordCount(), 2);
    FreeScreens();
    TfEdPromotion *card = openPromotion(s("ПР000001"));
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->PictureShown());   // the demo's BMP

    const QByteArray wmf = QByteArray::fromHex("D7CDC69A0000000000000010E803000000000000") + QByteArray(40, '\x7f');
    const QByteArray emf = QByteArray::fromHex("0100000058000000") + QByteArray(60, '\0') + QByteArray("\xff\x01", 2);
    const struct {
        const char *name;
        QByteArray bytes;
        bool shown;
    } pictures[] = {
        {"p.jpg", encoded("JPG"), true}, {"p.ico", encoded("ICO"), true}, {"p.bmp", encoded("BMP"), true},
        {"p.wmf", wmf, false},           {"p.emf", emf, false},
    };
    for (const auto &p : pictures) {
        SCOPED_TRACE(p.name);
        ASSERT_FALSE(p.bytes.isEmpty());
        ASSERT_TRUE(card->LoadPictureFile(file(QString::fromLatin1(p.name), p.bytes)));
        EXPECT_EQ(card->PictureShown(), p.shown);
        EXPECT_EQ(card->lbPicture->Caption().contains(s("не може да бъде показана")), !p.shown);
        card->acSave->Execute();
        Application()->ProcessMessages();
        EXPECT_EQ(stored(s("SELECT hex(Picture) FROM N_EShopPromotion WHERE Comp_Id = '1' AND Id = 'ПР000001'")),
                  QString::fromLatin1(p.bytes.toHex().toUpper()));
    }
    // Saved to a file: the bytes as kept under the filter's extension.
    const struct {
        int filter;
        const char *ext;
    } saves[] = {{1, ".jpg"}, {2, ".ico"}, {3, ".bmp"}, {4, ".wmf"}, {7, ".jpg"}};
    for (const auto &sv : saves) {
        const QString written = card->SavePictureFile(root + QStringLiteral("out%1").arg(sv.filter), sv.filter);
        EXPECT_EQ(written, root + QStringLiteral("out%1%2").arg(sv.filter).arg(QString::fromLatin1(sv.ext)));
        QFile f(written);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), emf);
    }
    // Cleared and saved: no picture.
    card->acClearPictureExecute(card);
    card->acSave->Execute();
    Application()->ProcessMessages();
    EXPECT_EQ(stored(s("SELECT ifnull(length(Picture), 0) FROM N_EShopPromotion WHERE Id = 'ПР000001'")),
              QStringLiteral("0"));

    // Above the server's value limit: said, nothing read, the picture as it was.
    QFile big(root + QStringLiteral("big.bmp"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(kPromotionPictureLimit + 1));
    big.close();
    ASSERT_TRUE(card->LoadPictureFile(file(QStringLiteral("small.bmp"), encoded("BMP"))));
    ui.ExpectMessage(mrOk, s("байта"));
    EXPECT_FALSE(card->LoadPictureFile(big.fileName()));
    EXPECT_EQ(card->PictureBytes(), encoded("BMP"));
}

TEST_F(PromotionScreensTest, ANewPromotionIsNumberedByTheSetupsSeriesOrRefusedWithoutOne)
{
    login("DEMO", "demo", "1");
    // An existing promotion keeps its number; no number is drawn.
    TfEdPromotion *card = openPromotion(s("ПР000002"));
    ASSERT_NE(card, nullptr);
    card->cdsMaster->Edit();
    card->cdsMaster->FieldByName(QStringLiteral("Caption"))->SetAsString(s("Инструменти за градината"));
    card->acSave->Execute();
    Application()->ProcessMessages();
    EXPECT_EQ(stored(s("SELECT Caption FROM N_EShopPromotion WHERE Id = 'ПР000002'")), s("Инструменти за градината"));
    const QString lastNo =
        QStringLiteral("SELECT LastNo FROM N_SeriesNo WHERE Serie_Id = 'PROM1' AND BusinessGroup_Id = '1'");
    EXPECT_EQ(stored(lastNo), QStringLiteral("2"));
    FreeScreens();

    auto newPromotion = [this](const char *caption) {
        EXPECT_EQ(RequestForm(10911, {so_Normal, so_NewRecord}), 0);
        Application()->ProcessMessages();
        TfEdPromotion *p = FindOpenScreen<TfEdPromotion>();
        EXPECT_NE(p, nullptr);
        if (!p) return;
        EXPECT_EQ(p->cdsMaster->State(), dsInsert);
        p->cdsMaster->FieldByName(QStringLiteral("Caption"))->SetAsString(s(caption));
        p->acSave->Execute();
        Application()->ProcessMessages();
        FreeScreens();
    };
    newPromotion("Лятна разпродажба");
    EXPECT_EQ(stored(s("SELECT Id FROM N_EShopPromotion WHERE Caption = 'Лятна разпродажба'")), s("ПР000003"));
    EXPECT_EQ(stored(lastNo), QStringLiteral("3"));

    // Without a series: the number is asked for and nothing is saved.
    stored(QStringLiteral("SELECT 1"));
    ASSERT_EQ(peek->S().ExecuteSQLScript(
                  QStringLiteral("UPDATE C_CommerceSetup SET PromotionSeries_Id = NULL WHERE Id = '1'")),
              0);
    ui.ExpectMessage(mrOk, s("няма серия за промоции"));
    newPromotion("Есенна разпродажба");
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM N_EShopPromotion WHERE Comp_Id = '1'")), QStringLiteral("3"));
}

}   // namespace QtPromotionScreensTestUnit
