// Pictures of image lists: the theme's file of each name at the list's size, a style icon for a name the theme
// lacks, and greyed pictures for a greyed list.
#include "platform/qt/QtImages.h"
#include "platform/rtl/RtlException.h"
#include "platform/ui/ImgList.h"

#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtImagesTestUnit {

namespace {

// Writes a square PNG of one strong colour.
void writePng(const QString &path, int size, QColor colour)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(colour);
    ASSERT_TRUE(img.save(path, "PNG")) << path.toStdString();
}

// True when every visible pixel of the picture is a grey (red, green and blue within a few steps).
bool allGrey(const QPixmap &pm)
{
    const QImage img = pm.toImage().convertToFormat(QImage::Format_ARGB32);
    bool any = false;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            if (qAlpha(p) == 0) continue;
            any = true;
            if (qAbs(qRed(p) - qGreen(p)) > 3 || qAbs(qGreen(p) - qBlue(p)) > 3) return false;
        }
    return any;
}

class QtImagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(qobject_cast<QApplication *>(QCoreApplication::instance()))
            << "the renderer tests make the application";
        ASSERT_TRUE(theme.isValid());
        writePng(theme.filePath("16x16/actions/document-save.png"), 16, Qt::red);
        writePng(theme.filePath("32x32/actions/document-save.png"), 32, Qt::blue);
        writePng(theme.filePath("16x16/status/dialog-warning.png"), 16, Qt::green);
        SetIconThemeFolder(theme.path());
    }
    void TearDown() override { SetIconThemeFolder(QString()); }

    QTemporaryDir theme;
};

TEST_F(QtImagesTest, EachNameIsTheThemeFileOfTheListSize)
{
    TImageList small(nullptr), large(nullptr);
    large.SetSize(32, 32);
    for (TImageList *l : {&small, &large}) {
        l->Add(QStringLiteral("document-save"));
        l->Add(QStringLiteral("dialog-warning"));
        l->Add(QStringLiteral("no-such-icon"));
        l->Add(QStringLiteral("../16x16/actions/document-save"));
    }
    EXPECT_EQ(ImageFileName(small, 0), theme.filePath("16x16/actions/document-save.png"));
    EXPECT_EQ(ImageFileName(large, 0), theme.filePath("32x32/actions/document-save.png"));
    EXPECT_EQ(ImageFileName(small, 1), theme.filePath("16x16/status/dialog-warning.png"));
    EXPECT_EQ(ImageFileName(large, 1), QString());   // the theme has it at 16 only
    EXPECT_EQ(ImageFileName(small, 2), QString());
    EXPECT_EQ(ImageFileName(small, 3), QString());   // a name is no path
    EXPECT_EQ(ImageFileName(small, -1), QString());
    EXPECT_EQ(ImageFileName(small, 4), QString());

    const QImage red = ImageListPixmap(small, 0).toImage();
    ASSERT_EQ(red.size(), QSize(16, 16));
    EXPECT_EQ(red.pixelColor(8, 8), QColor(Qt::red));
    const QPixmap blue = ImageListPixmap(large, 0);
    ASSERT_EQ(blue.size(), QSize(32, 32));
    EXPECT_EQ(blue.toImage().pixelColor(16, 16), QColor(Qt::blue));
    EXPECT_TRUE(ImageListPixmap(small, 4).isNull());
    EXPECT_TRUE(ImageListIcon(small, -1).isNull());
}

TEST_F(QtImagesTest, ANameTheThemeLacksIsDrawnWithAStyleIcon)
{
    TImageList list(nullptr);
    list.SetSize(32, 32);
    list.Add(QStringLiteral("dialog-warning"));   // the theme has no 32 px file of it
    list.Add(QStringLiteral("made-up-name"));
    const QImage warning = ImageListPixmap(list, 0).toImage();
    const QImage expected = QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32).toImage();
    ASSERT_FALSE(warning.isNull());
    EXPECT_EQ(warning.size(), QSize(32, 32));
    EXPECT_EQ(warning.convertToFormat(QImage::Format_ARGB32),
              expected.scaled(32, 32).convertToFormat(QImage::Format_ARGB32));
    const QPixmap other = ImageListPixmap(list, 1);
    EXPECT_FALSE(other.isNull());
    EXPECT_EQ(other.size(), QSize(32, 32));

    SetIconThemeFolder(theme.filePath("not-there"));   // no theme at all: still pictures
    EXPECT_EQ(ImageFileName(list, 0), QString());
    EXPECT_FALSE(ImageListIcon(list, 0).isNull());
}

// The text-format commands the theme lacks get pictures of their own: each differs from the others and from the
// plain document that stands in for an unknown name, at 16 and at 24 pixels.
TEST_F(QtImagesTest, TheFormatCommandsTheThemeLacksAreDrawnEachItsOwn)
{
    const QStringList names = {QStringLiteral("format-text-color"),       QStringLiteral("format-fill-color"),
                               QStringLiteral("format-text-superscript"), QStringLiteral("format-text-subscript"),
                               QStringLiteral("format-list-unordered"),   QStringLiteral("made-up-name")};
    for (int side : {16, 24}) {
        SCOPED_TRACE(side);
        TImageList list(nullptr);
        list.SetSize(side, side);
        for (const QString &n : names) list.Add(n);
        QList<QImage> pictures;
        for (int i = 0; i < names.size(); ++i) {
            const QImage img = ImageListPixmap(list, i).toImage().convertToFormat(QImage::Format_ARGB32);
            ASSERT_EQ(img.size(), QSize(side, side)) << names[i].toStdString();
            pictures << img;
        }
        for (int i = 0; i < names.size(); ++i)
            for (int j = i + 1; j < names.size(); ++j)
                EXPECT_NE(pictures[i], pictures[j]) << names[i].toStdString() << " and " << names[j].toStdString();
        // The colour commands show their colour: red under the letter, yellow behind it.
        auto has = [](const QImage &img, auto test) {
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    if (test(img.pixelColor(x, y))) return true;
            return false;
        };
        EXPECT_TRUE(has(pictures[0], [](QColor c) { return c.alpha() > 200 && c.red() > 200 && c.green() < 60; }));
        EXPECT_TRUE(has(pictures[1],
                        [](QColor c) { return c.alpha() > 200 && c.red() > 200 && c.green() > 200 && c.blue() < 60; }));
    }
}

TEST_F(QtImagesTest, AGreyedListDrawsTheSamePicturesGreyed)
{
    TImageList normal(nullptr), greyed(nullptr);
    greyed.SetGrayed(true);
    for (TImageList *l : {&normal, &greyed}) {
        l->Add(QStringLiteral("document-save"));
        l->Add(QStringLiteral("made-up-name"));
    }
    for (int i = 0; i < 2; ++i) {
        const QPixmap n = ImageListPixmap(normal, i), g = ImageListPixmap(greyed, i);
        ASSERT_FALSE(g.isNull()) << i;
        EXPECT_EQ(g.size(), n.size()) << i;
        EXPECT_NE(g.toImage().convertToFormat(QImage::Format_ARGB32),
                  n.toImage().convertToFormat(QImage::Format_ARGB32))
            << i;
        EXPECT_TRUE(allGrey(g)) << i;
    }
    EXPECT_FALSE(allGrey(ImageListPixmap(normal, 0)));
}

TEST_F(QtImagesTest, AnImageGivenAsBytesIsDrawnFromThemAndDeletingMovesTheLaterOnesUp)
{
    TImageList list(nullptr);
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(Qt::magenta);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(img.save(&buffer, "PNG"));
    ASSERT_EQ(list.Add(QStringLiteral("document-save")), 0);
    ASSERT_EQ(list.AddPicture(png), 1);
    ASSERT_EQ(list.AddPicture(QByteArray("no picture")), 2);
    EXPECT_TRUE(list.PictureData(0).isEmpty());
    EXPECT_EQ(list.PictureData(1), png);
    EXPECT_EQ(ImageListPixmap(list, 1).toImage().pixel(8, 8), QColor(Qt::magenta).rgb());
    // Bytes no reader takes: a picture all the same (the style's), never an empty cell.
    EXPECT_FALSE(ImageListPixmap(list, 2).isNull());
    list.Delete(1);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.PictureData(1), QByteArray("no picture"));
    EXPECT_THROW(list.Delete(5), EListError);
    TImageList copy(nullptr);
    copy.Assign(list);
    EXPECT_EQ(copy.PictureData(1), QByteArray("no picture"));
}

TEST_F(QtImagesTest, TheInstalledThemeHasTheCommonActionIcons)
{
    SetIconThemeFolder(QString());
    ASSERT_FALSE(IconThemeFolder().isEmpty()) << "the Tango icon theme (tango-icon-theme) is not installed";
    for (int size : {16, 32})
        for (const char *name : {"document-save", "edit-delete", "view-refresh", "document-print"}) {
            const QString file = IconFileName(QString::fromLatin1(name), size, size);
            ASSERT_FALSE(file.isEmpty()) << name << " " << size;
            EXPECT_EQ(QImage(file).size(), QSize(size, size)) << name;
        }
}

}   // namespace
}
