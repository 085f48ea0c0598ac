// The about box opened as the Help menu opens it (screen 11990 through RequestForm), for a user without rights on
// it too: the version, Escape and "Изход", the maker's link.
#include "shell/About.h"

#include "base/connection/DataModule.h"
#include "base/connection/uLogin.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/FormClasses.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "base/utils/ErrLogUtils.h"
#include "testkit/ScreenFixture.h"
#include "testkit/Print.h"

#include <QtCore/QSet>
#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace AboutTestUnit {

namespace {
// Runs the about box as a modal screen with its address opener swapped for a probe, so no browser
// is needed. TfAbout::OpenAddress() gives access to an opener that outlives the test, so SetUp
// keeps the old one and TearDown puts it back. Each pass first queues a script with
// ui.ExpectModal, then calls RequestForm, which runs it and returns the modal result.
class AboutTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("about"));
        registerProbes<>();
        RegisterAboutBox();
        login();
        // A fatal assertion inside login() ends only that helper, so the fixture has to stop here
        // itself.
        if (HasFatalFailure()) return;
        previousOpen = TfAbout::OpenAddress();
    }
    void TearDown() override
    {
        TfAbout::OpenAddress() = previousOpen;
        ScreenServerTest::TearDown();
    }
    std::function<void(const QString &)> previousOpen;
};
}   // namespace

TEST_F(AboutTest, TheBoxShowsTheVersionOpensTheMakersSiteAndClosesWithEscapeOrExit)
{
    QStringList opened;
    // Holds the local list by reference, so this opener must be replaced before the test body
    // ends.
    TfAbout::OpenAddress() = [&](const QString &a) { opened << a; };
    ui.ExpectModal(
        [&](TCustomForm *form) {
            auto *about = dynamic_cast<TfAbout *>(form);
            ASSERT_NE(about, nullptr);
            EXPECT_EQ(about->BorderStyle(), bsNone);
            EXPECT_EQ(about->FormStyle(), fsStayOnTop);
            EXPECT_EQ(about->Width(), 440);
            EXPECT_EQ(about->lbTitle->Caption(), QStringLiteral("ИНТЕГРИРАНА СИСТЕМА ЗА ФИРМЕНО УПРАВЛЕНИЕ - КОРВАН"));
            EXPECT_EQ(about->lbVersionInfo->Caption(), QStringLiteral("Версия ") + ClientVersionText());
            EXPECT_EQ(about->lbExit->Cursor(), crHandPoint);
            // Both pictures are there: PNG pictures of their controls' size.
            for (TImage *image : {about->imgLogo, about->imgQuillaset}) {
                const QByteArray png = image->PictureData();
                // Fatal, because the reads below index up to byte 23: 8 signature bytes, 4 of
                // chunk length, 4 of chunk type, then width and height.
                ASSERT_GT(png.size(), 24) << image->Name().toStdString();
                EXPECT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n")) << image->Name().toStdString();
                const auto be32 = [&](int at) {
                    // PNG stores numbers high byte first: 00 00 01 B8 gives 256 + 184 = 440.
                    // Without the uchar casts, a byte from 0x80 up could turn negative where char
                    // is signed.
                    return (uchar(png[at]) << 24) | (uchar(png[at + 1]) << 16) | (uchar(png[at + 2]) << 8) |
                        uchar(png[at + 3]);
                };
                EXPECT_EQ(png.mid(12, 4), QByteArray("IHDR"));
                EXPECT_EQ(be32(16), image->Width()) << image->Name().toStdString();
                EXPECT_EQ(be32(20), image->Height()) << image->Name().toStdString();
            }
            EXPECT_EQ(about->imgQuillaset->Cursor(), crHandPoint);
            about->lbLink->Click();
            about->imgQuillaset->Click();
            // Character 27 is Escape; the handler is called directly, and its effect shows as the
            // mrCancel checked below.
            QChar esc(27);
            about->OnKeyPress(about, esc);
        },
        QStringLiteral("TfAbout"));
    EXPECT_EQ(RequestForm(11990, {so_ShowModal}), int(mrCancel));
    // One entry comes from the link label and one from the picture, so a dead control or a double
    // opening fails here.
    EXPECT_EQ(opened, (QStringList{TfAbout::MakerSite(), TfAbout::MakerSite()}));

    // "Изход"; a link that cannot be opened is logged, the box stays.
    TfAbout::OpenAddress() = [](const QString &) { throw Exception(QStringLiteral("no desktop opener")); };
    ui.ExpectModal(
        [&](TCustomForm *form) {
            auto *about = static_cast<TfAbout *>(form);
            // The opener's exception must not leave this click, or the steps after it would not
            // run.
            about->lbLink->Click();
            EXPECT_TRUE(about->Visible());
            about->lbExit->Click();
        },
        QStringLiteral("TfAbout"));
    EXPECT_EQ(RequestForm(11990, {so_ShowModal}), int(mrCancel));
    EXPECT_TRUE(logged.contains(QStringLiteral("no desktop opener"))) << logged.join('\n').toStdString();
    // A failed opening must not leave a changed cursor on the whole screen.
    EXPECT_EQ(Screen()->Cursor(), crDefault);
}
}
