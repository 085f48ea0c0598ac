// The folder picker drawn by the Qt renderer: the toolkit's file dialog in its folder mode, titled and labelled with
// the session's texts; a chosen folder is the answer, a cancelled dialog gives back the folder it started in.
#include "base/utils/uSelectDirectory.h"

#include "testkit/Print.h"
#include "testkit/QtFixture.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFileDialog>
#include <QtGui/QFileSystemModel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace QtSelectDirectoryTestUnit {

::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

class QtSelectDirectoryTest : public QtTest {};

TEST_F(QtSelectDirectoryTest, TheChosenFolderIsTheAnswerAndACancelKeepsTheStartingOne)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString start = root.path();
    const QString reports = start + QStringLiteral("/Отчети");
    ASSERT_TRUE(QDir().mkpath(reports));

    bool seen = false;
    whenShown<QFileDialog>([&](QFileDialog *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Изберете папка"));
        EXPECT_EQ(d->labelText(QFileDialog::Accept), QStringLiteral("Избери"));
        EXPECT_EQ(d->fileMode(), QFileDialog::Directory);
        EXPECT_TRUE(d->testOption(QFileDialog::ShowDirsOnly));
        EXPECT_EQ(QDir(d->directory()).canonicalPath(), QDir(start).canonicalPath());
        // The dialog lists the folder as its file system model reads it, after it is shown: the user picks the
        // folder once it is listed, by typing its name and pressing the confirming button.
        auto *model = d->findChild<QFileSystemModel *>();
        ASSERT_NE(model, nullptr);
        ASSERT_TRUE(waitUntil([&] { return model->index(reports).isValid(); }, "the folder listed"));
        save(d->grab().toImage(), QStringLiteral("select_directory"));
        auto *name = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setFocus();
        typeText(name, QStringLiteral("Отчети"));
        auto *buttons = d->findChild<QDialogButtonBox *>();
        ASSERT_NE(buttons, nullptr);
        QPushButton *ok = buttons->button(QDialogButtonBox::Open);
        ASSERT_NE(ok, nullptr);
        ASSERT_TRUE(ok->isEnabled());
        QTest::mouseClick(ok, Qt::LeftButton);
        seen = true;
    });
    EXPECT_EQ(QDir(SelectDirecoryDlg(start)).canonicalPath(), QDir(reports).canonicalPath());
    EXPECT_TRUE(seen);

    whenShown<QFileDialog>([](QFileDialog *d) { d->reject(); });
    EXPECT_EQ(SelectDirecoryDlg(start), start);
}

}   // namespace QtSelectDirectoryTestUnit
