// The folder picker drawn by the Qt renderer: the toolkit's file dialog in its folder mode, titled and labelled with
// the session's texts; a chosen folder is the answer, a cancelled dialog gives back the folder it started in.
#include "base/utils/uSelectDirectory.h"

#include "testkit/Print.h"
#include "testkit/QtFixture.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QFileDialog>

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
        save(d->grab().toImage(), QStringLiteral("select_directory"));
        d->selectFile(reports);
        static_cast<QDialog *>(d)->accept();   // as the dialog's confirming button does
        seen = true;
    });
    EXPECT_EQ(QDir(SelectDirecoryDlg(start)).canonicalPath(), QDir(reports).canonicalPath());
    EXPECT_TRUE(seen);

    whenShown<QFileDialog>([](QFileDialog *d) { d->reject(); });
    EXPECT_EQ(SelectDirecoryDlg(start), start);
}

}   // namespace QtSelectDirectoryTestUnit
