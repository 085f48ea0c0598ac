// The reconnection dialog drawn offscreen with its status log: a failed attempt in red, the success in green.
#include "base/connection/uReconnect.h"

#include "platform/ui/RichEdit.h"
#include "platform/ui/StdCtrls.h"
#include "platform/qt/QtUIService.h"
#include "testkit/QtFixture.h"

#include <QtGui/QImage>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtReconnectTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);
class QtReconnectTest : public QtTest {};
}   // namespace

TEST_F(QtReconnectTest, TheDialogShowsItsAttemptsInTheirColours)
{
    auto *d = New<TfReconnect>(nullptr);   // no data module: the first attempt only writes its line
    EXPECT_TRUE(d->mStatus->Text().startsWith(QStringLiteral("Нов опит за връзка след 5 секунди...\r\n[")));
    d->AddToStatus(QStringLiteral(" Връзката със сървъра не може да бъде възстановена."), 1, clRed, true);
    d->AddToStatus(QStringLiteral("[10:42] Възстановяване на връзката със сървъра"), 0, clBlack, false);
    d->AddToStatus(QStringLiteral(" Връзката със сървъра е възстановена."), 1, clGreen, true);
    d->btnCancel->SetCaption(QStringLiteral("Затвори"));
    EXPECT_FALSE(d->btnOk->Visible());
    EXPECT_FALSE(d->btnHelp->Visible());
    d->Show();
    settle(80);
    const QImage img = TQtUIService::Grab(d);
    ASSERT_FALSE(img.isNull());
    save(img, QStringLiteral("reconnect_dialog"));
    EXPECT_EQ(d->mStatus->ColorRuns().size(), 5);   // two black lines, red, black, green
    d->Hide();
    FreeComponentNow(d);
}
}
