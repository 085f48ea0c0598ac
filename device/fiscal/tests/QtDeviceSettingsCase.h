// The case of the fiscal printers' and the e-document provider's settings dialogs in the running client, used
// through real window events: the client settings opened from the main window's menu "Настройки"; on "Периферия"
// each slot's printer chosen by its button and its settings opened by "Настройки" over the settings; on "еФактури"
// the bank service picked in the provider box and configured by "Настройки" before anything is saved. "FTP сървър"
// is shown whole and clicked; its "Тест" against a server that does not answer tells why. The in-process program and
// the one against the server program under a window manager run it after their own set-up (three printers in the
// client ini, no [eDocuments] section).
#pragma once

#include "base/exchange/ueDocBankServiceSettings.h"
#include "base/settings/uSettings.h"
#include "device/fiscal/uFiscalDialogs.h"
#include "shell/ClientStartup.h"
#include "shell/uMain.h"

#include "platform/qt/QtUIService.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "testkit/Screens.h"
#include "testkit/TestServer.h"

#include <QtCore/QTimer>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabBar>

#include <functional>

#include <memory>
#include <vector>

namespace devicesettingscase {

namespace re = realevents;

struct QtHelpers : QtTest {
    using QtTest::save;
    using QtTest::waitUntil;
};

// One step of the case: it waits until `ready` answers true, then does `act`.
struct Step {
    const char *what;
    std::function<bool()> ready;
    std::function<void()> act;
};

// Runs the steps in order, each looked at every 50 ms for at most 15 s; the loops of the modal windows run
// meanwhile. `done` is called after the last step or the first one that never got ready.
inline void run(std::shared_ptr<std::vector<Step>> steps, size_t at, std::function<void()> done, int tries = 300)
{
    QTimer::singleShot(50, qApp, [steps, at, done, tries] {
        if (at >= steps->size()) return done();
        const Step &s = (*steps)[at];
        if (s.ready()) {
            s.act();
            run(steps, at + 1, done);
        } else if (tries > 0) {
            run(steps, at, done, tries - 1);
        } else {
            ADD_FAILURE() << "never happened: " << s.what;
            done();
        }
    });
}
inline TfSettings *settings()
{
    for (int i = 0; i < Screen()->FormCount(); ++i)
        if (auto *f = dynamic_cast<TfSettings *>(Screen()->Forms(i)); f && !f->Destroying() && re::IsWindowShown(f))
            return f;
    return nullptr;
}
inline bool clickTab(TfSettings *f, TTabSheet *page)
{
    auto *tabs = TQtUIService::WidgetOf(f->pcSettings)->findChild<QTabBar *>();
    if (!tabs) return false;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == page->Caption()) return re::ClickWidget(tabs, tabs->tabRect(i).center());
    return false;
}
// A dialog of the settings opens over them: its middle lies inside the settings' window.
inline void expectOverSettings(const TCustomForm *dialog, const char *name)
{
    QWidget *d = TQtUIService::WindowOf(dialog);
    QWidget *f = settings() ? TQtUIService::WindowOf(settings()) : nullptr;
    ASSERT_NE(d, nullptr) << name;
    ASSERT_NE(f, nullptr) << name;
    const QRect over = f->frameGeometry();
    const QPoint middle = d->frameGeometry().center();
    EXPECT_TRUE(over.contains(middle)) << name << ": the dialog's middle " << middle.x() << "," << middle.y()
                                       << " outside the settings at " << over.x() << "," << over.y() << " "
                                       << over.width() << "x" << over.height();
}
// "FTP сървър" lies whole inside its group; a click on it shows the FTP panel.
inline void clickFtp(TRadioGroup *group, TPanel *ftp, const char *name)
{
    auto *box = qobject_cast<QGroupBox *>(TQtUIService::WidgetOf(group));
    ASSERT_NE(box, nullptr);
    QRadioButton *item = nullptr;
    for (QRadioButton *b : box->findChildren<QRadioButton *>())
        if (b->text() == QStringLiteral("FTP сървър")) item = b;
    ASSERT_NE(item, nullptr) << name;
    EXPECT_GE(item->height(), item->sizeHint().height()) << name;
    EXPECT_LE(item->geometry().bottom(), box->contentsRect().bottom()) << name;
    EXPECT_LE(item->geometry().right(), box->contentsRect().right()) << name;
    EXPECT_TRUE(re::ClickWidget(item, QPoint(8, item->height() / 2)));
    EXPECT_TRUE(QtHelpers::waitUntil([ftp] { return ftp->Visible(); }, "the FTP panel shown")) << name;
}

// The case itself: the client run as the demo administrator of company 1, the steps above driven while it runs.
inline void Run()
{
    bool started = false;
    bool finished = false;
    bool eDocConfigured = false;
    QString testTold;
    int printersSeen = 0;
    auto steps = std::make_shared<std::vector<Step>>();
    auto &s = *steps;

    // "Настройки..." of the menu "Настройки" opens the client settings modally.
    s.push_back({"the settings dialog shown", [] { return settings() != nullptr; },
                 [] { EXPECT_TRUE(clickTab(settings(), settings()->tsDevices)); }});
    // Each printer slot: its button, "Настройки", the dialog over the settings, FTP shown whole, closed by Esc.
    for (int slot = 1; slot <= 3; ++slot) {
        s.push_back({"the devices page", [] { return settings()->pcSettings->ActivePage() == settings()->tsDevices; },
                     [slot] {
                         TButton *b = slot == 1 ? settings()->btnFiscalPrinter1
                             : slot == 2        ? settings()->btnFiscalPrinter2
                                                : settings()->btnFiscalPrinter3;
                         EXPECT_TRUE(re::Click(b));
                     }});
        s.push_back(
            {"the slot's printer chosen",
             [slot] {
                 return settings()->cbxFiscalPrinter->Text() == (slot == 1 ? "Eltrade" : slot == 2 ? "Zeka" : "Datecs");
             },
             [] { EXPECT_TRUE(re::Click(settings()->btnFiscalSettings)); }});
        if (slot < 3) {
            s.push_back({"the printer's settings shown",
                         [] {
                             auto *d = FindOpenScreen<TfFiscalPrinterSettings>();
                             return d && re::IsWindowShown(d);
                         },
                         [slot, &printersSeen] {
                             auto *d = FindOpenScreen<TfFiscalPrinterSettings>();
                             expectOverSettings(d, slot == 1 ? "117" : "3750");
                             clickFtp(d->rgOption, d->pFTP, slot == 1 ? "117" : "3750");
                             QtHelpers::save(TQtUIService::Grab(d),
                                             slot == 1 ? QStringLiteral("fiscal_settings_117")
                                                       : QStringLiteral("fiscal_settings_3750"));
                             ++printersSeen;
                             EXPECT_TRUE(re::PressKey(d, Qt::Key_Escape));
                         }});
            s.push_back(
                {"the printer's settings closed", [] { return !FindOpenScreen<TfFiscalPrinterSettings>(); }, [] {}});
        } else {
            s.push_back({"the COM printer's settings shown",
                         [] {
                             auto *d = FindOpenScreen<TfDatecsFiscalPrinterSettings>();
                             return d && re::IsWindowShown(d);
                         },
                         [&printersSeen] {
                             auto *d = FindOpenScreen<TfDatecsFiscalPrinterSettings>();
                             expectOverSettings(d, "116");
                             ++printersSeen;
                             EXPECT_TRUE(re::PressKey(d, Qt::Key_Escape));
                         }});
            s.push_back({"the COM printer's settings closed",
                         [] { return !FindOpenScreen<TfDatecsFiscalPrinterSettings>(); }, [] {}});
        }
    }
    // "еФактури": the bank service picked in the provider box by a click on its item.
    s.push_back({"the settings again", [] { return settings() != nullptr; },
                 [] { EXPECT_TRUE(clickTab(settings(), settings()->tseDocuments)); }});
    s.push_back({"the e-documents page",
                 [] { return settings()->pcSettings->ActivePage() == settings()->tseDocuments; },
                 [] {
                     // A click on the box's arrow drops its list down.
                     QWidget *combo = TQtUIService::WidgetOf(settings()->cbxeDocProvider);
                     EXPECT_TRUE(re::ClickWidget(combo, QPoint(combo->width() - 8, combo->height() / 2)));
                 }});
    s.push_back({"the provider list dropped down",
                 [] {
                     auto *combo = qobject_cast<QComboBox *>(TQtUIService::WidgetOf(settings()->cbxeDocProvider));
                     return combo && combo->view()->isVisible() &&
                         combo->findText(QStringLiteral("Банкова услуга за еФактури")) >= 0;
                 },
                 [] {
                     auto *combo = qobject_cast<QComboBox *>(TQtUIService::WidgetOf(settings()->cbxeDocProvider));
                     QAbstractItemView *view = combo->view();
                     const QModelIndex at =
                         view->model()->index(combo->findText(QStringLiteral("Банкова услуга за еФактури")), 0);
                     view->scrollTo(at);
                     EXPECT_TRUE(re::ClickWidget(view->viewport(), view->visualRect(at).center()));
                 }});
    // With no saved section the pick opens the provider's settings at once; "Отказ" closes them.
    s.push_back({"the provider's settings after the pick",
                 [] {
                     auto *d = FindOpenScreen<TfeDocBankServiceSettings>();
                     return d && re::IsWindowShown(d);
                 },
                 [] {
                     auto *d = FindOpenScreen<TfeDocBankServiceSettings>();
                     EXPECT_TRUE(re::Click(d->btnCancelLocal));
                 }});
    // "Настройки" configures the picked provider before the settings are saved.
    s.push_back({"the provider's settings closed", [] { return !FindOpenScreen<TfeDocBankServiceSettings>(); },
                 [] { EXPECT_TRUE(re::Click(settings()->btneDocSettings)); }});
    s.push_back({"the provider's settings by Настройки",
                 [] {
                     auto *d = FindOpenScreen<TfeDocBankServiceSettings>();
                     return d && re::IsWindowShown(d);
                 },
                 [&eDocConfigured, &testTold] {
                     auto *d = FindOpenScreen<TfeDocBankServiceSettings>();
                     expectOverSettings(d, "3740");
                     clickFtp(d->rgOption, d->pFTP, "3740");
                     QtHelpers::save(TQtUIService::Grab(d), QStringLiteral("edoc_bank_service_settings_ftp"));
                     eDocConfigured = true;
                     // "Тест" against a port nobody listens on: the error box says why, and is answered.
                     d->edFtpAddress->SetText(QStringLiteral("127.0.0.1"));
                     d->edPort->SetValue(1);
                     QTimer boxes;
                     QObject::connect(&boxes, &QTimer::timeout, [&testTold] {
                         auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                         if (!box || !testTold.isEmpty()) return;
                         testTold = box->text();
                         if (QAbstractButton *ok = box->button(QMessageBox::Ok); !ok || !re::ClickWidget(ok))
                             box->reject();
                     });
                     boxes.start(50);
                     EXPECT_TRUE(re::Click(d->btnTest));
                     EXPECT_TRUE(QtHelpers::waitUntil([&testTold] { return !testTold.isEmpty(); }, "the test's box"));
                     boxes.stop();
                     EXPECT_TRUE(re::PressKey(d, Qt::Key_Escape));
                 }});
    s.push_back({"the provider's settings closed by Esc", [] { return !FindOpenScreen<TfeDocBankServiceSettings>(); },
                 [] { EXPECT_TRUE(re::Click(settings()->btnCancel)); }});

    auto finish = [&finished] {
        finished = true;
        if (TfSettings *f = settings()) re::Click(f->btnCancel);
        QTimer::singleShot(200, qApp, [] {
            if (!fMain) return;
            fMain->ConfirmExit = false;
            fMain->Close();
        });
    };
    std::function<void(int)> start = [&, steps](int tries) {
        QTimer::singleShot(50, qApp, [&, steps, tries] {
            if (!fMain || !TQtUIService::WindowOf(fMain) || !TQtUIService::WindowOf(fMain)->isVisible()) {
                if (tries > 0) return start(tries - 1);
                ADD_FAILURE() << "the main window was never shown";
                QCoreApplication::exit(1);
                return;
            }
            started = true;
            fMain->SetWindowState(wsNormal);
            fMain->SetBounds(0, 0, 1280, 800);
            re::ProcessPending();
            // The menu bar's "Настройки", then its item "Настройки..." in the menu it drops down.
            auto *bar = TQtUIService::WindowOf(fMain)->findChild<QMenuBar *>();
            ASSERT_NE(bar, nullptr);
            QAction *top = nullptr;
            for (QAction *a : bar->actions())
                if (a->text().remove(u'&') == QStringLiteral("Настройки")) top = a;
            ASSERT_NE(top, nullptr);
            run(steps, 0, finish);
            auto item = std::make_shared<Step>(
                Step{"the menu Настройки dropped down",
                     [] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()) != nullptr; },
                     [] {
                         auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                         bool clicked = false;
                         for (QAction *a : menu->actions())
                             if (a->text().remove(u'&').section(u'\t', 0, 0) == QStringLiteral("Настройки..."))
                                 clicked = re::ClickWidget(menu, menu->actionGeometry(a).center());
                         EXPECT_TRUE(clicked);
                     }});
            run(std::make_shared<std::vector<Step>>(std::vector<Step>{*item}), 0, [] {});
            EXPECT_TRUE(re::ClickWidget(bar, bar->actionGeometry(top).center()));
        });
    };
    start(600);
    const int code = RunClient({"-u", "SYSADMIN", "-p", "admin", "-c", "1", "-b", "1", "-l", "BUL"});
    EXPECT_TRUE(started);
    EXPECT_TRUE(finished);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(printersSeen, 3);
    EXPECT_TRUE(eDocConfigured);
    // The failed "Тест" names its cause: the server it could not reach, beside the error's own text.
    EXPECT_TRUE(testTold.contains(QStringLiteral("Няма връзка с FTP сървъра 127.0.0.1:1"))) << testTold.toStdString();
}

}   // namespace devicesettingscase
