/*
 * Finds a picture for an image-list entry by trying sources in a fixed order: the picture bytes
 * held by the list, a PNG in the icon theme, a drawing made here for a few text-format names, and
 * last a standard icon of the application's style. A later source is used when the earlier ones
 * gave no picture; the result is then fitted to the list's size and greyed if the list asks for
 * it. The theme folder is shared by the whole process. Nothing else is cached, so each request
 * loads or draws its picture again.
 */
#include "platform/qt/QtImages.h"

#include "platform/ui/ImgList.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QStandardPaths>
#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>

namespace {

// Handed out by reference so that the setter can assign to it; empty means no override.
QString &folderOverride()
{
    static QString folder;
    return folder;
}

QString installedTheme()
{
    // The search runs once, on the first call that has no override; a theme installed later is not
    // noticed while the program runs.
    static const QString folder = [] {
        QString f = QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("icons/Tango"),
                                           QStandardPaths::LocateDirectory);
        if (f.isEmpty() && QFileInfo(QStringLiteral("/usr/share/icons/Tango")).isDir())
            f = QStringLiteral("/usr/share/icons/Tango");
        while (f.endsWith(QLatin1Char('/'))) f.chop(1);
        // Without trailing slashes, since the size folder is appended with its own.
        return f;
    }();
    return folder;
}

// The style's picture that stands in for an icon the theme lacks: one of the same meaning where the style has
// one, else a plain document.
QStyle::StandardPixmap standInFor(const QString &iconName)
{
    static const QHash<QString, QStyle::StandardPixmap> table = {
        {QStringLiteral("document-new"), QStyle::SP_FileIcon},
        {QStringLiteral("document-open"), QStyle::SP_DialogOpenButton},
        {QStringLiteral("document-save"), QStyle::SP_DialogSaveButton},
        {QStringLiteral("document-save-as"), QStyle::SP_DialogSaveButton},
        {QStringLiteral("edit-delete"), QStyle::SP_TrashIcon},
        {QStringLiteral("edit-clear"), QStyle::SP_DialogResetButton},
        {QStringLiteral("edit-undo"), QStyle::SP_DialogCancelButton},
        {QStringLiteral("process-stop"), QStyle::SP_BrowserStop},
        {QStringLiteral("view-refresh"), QStyle::SP_BrowserReload},
        {QStringLiteral("go-first"), QStyle::SP_MediaSkipBackward},
        {QStringLiteral("go-previous"), QStyle::SP_ArrowLeft},
        {QStringLiteral("go-next"), QStyle::SP_ArrowRight},
        {QStringLiteral("go-last"), QStyle::SP_MediaSkipForward},
        {QStringLiteral("go-jump"), QStyle::SP_DialogApplyButton},
        {QStringLiteral("help-browser"), QStyle::SP_DialogHelpButton},
        {QStringLiteral("system-log-out"), QStyle::SP_DialogCloseButton},
        {QStringLiteral("dialog-information"), QStyle::SP_MessageBoxInformation},
        {QStringLiteral("dialog-warning"), QStyle::SP_MessageBoxWarning},
        {QStringLiteral("dialog-error"), QStyle::SP_MessageBoxCritical},
        {QStringLiteral("document-properties"), QStyle::SP_FileDialogDetailedView},
        {QStringLiteral("system-search"), QStyle::SP_FileDialogContentsView},
        {QStringLiteral("edit-find"), QStyle::SP_FileDialogContentsView},
    };
    // A name not in the table gets the plain file icon, so the result is always usable.
    return table.value(iconName, QStyle::SP_FileIcon);
}

// The text-format commands the theme has no pictures for, drawn: a letter over a red bar (text colour), a letter on
// yellow (background colour), x with a raised or a lowered 2 (super- and subscript), three dotted lines (bullets).
// Null for any other name.
QPixmap drawnFormatIcon(const QString &iconName, QSize size)
{
    enum Kind { TextColor, FillColor, Superscript, Subscript, Bullets };
    static const QHash<QString, Kind> kinds = {{QStringLiteral("format-text-color"), TextColor},
                                               {QStringLiteral("format-fill-color"), FillColor},
                                               {QStringLiteral("format-text-superscript"), Superscript},
                                               {QStringLiteral("format-text-subscript"), Subscript},
                                               {QStringLiteral("format-list-unordered"), Bullets}};
    const auto it = kinds.constFind(iconName);
    // An empty size would give an image that cannot be painted on.
    if (it == kinds.constEnd() || size.isEmpty()) return QPixmap();
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it is cleared before drawing.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const int w = size.width(), h = size.height();
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(qMax(6, h * 3 / 4));
    p.setFont(font);
    p.setPen(Qt::black);
    switch (*it) {
    case TextColor:
        p.drawText(QRect(0, 0, w, h * 3 / 4), Qt::AlignCenter, QStringLiteral("A"));
        // The bar starts just below the letter's box: at 16 x 16 the letter has rows 0 to 11 and
        // the bar rows 13 to 15.
        p.fillRect(QRect(w / 8, h * 3 / 4 + 1, w - w / 4, qMax(2, h / 5)), QColor(Qt::red));
        break;
    case FillColor:
        p.fillRect(QRect(1, 1, w - 2, h - 2), QColor(255, 230, 0));
        // An outlined rectangle comes out one pen width larger than its size, hence w - 3 against
        // the fill's w - 2.
        p.drawRect(QRect(1, 1, w - 3, h - 3));
        p.drawText(QRect(0, 0, w, h), Qt::AlignCenter, QStringLiteral("A"));
        break;
    case Superscript:
    case Subscript: {
        p.drawText(QRect(0, h / 8, w * 5 / 8, h * 7 / 8), Qt::AlignCenter, QStringLiteral("x"));
        font.setPixelSize(qMax(5, h / 2));
        p.setFont(font);
        p.setPen(QColor(0, 0, 200));
        // The small 2 takes the upper or lower right quarter: at 16 x 16 it is 8 x 8 at (8, 0) or
        // (8, 8).
        const QRect two = *it == Superscript ? QRect(w / 2, 0, w / 2, h / 2) : QRect(w / 2, h / 2, w / 2, h / 2);
        p.drawText(two, Qt::AlignCenter, QStringLiteral("2"));
        break;
    }
    case Bullets:
        for (int i = 0; i < 3; ++i) {
            // The middle of each third of the height: 2, 8 and 13 for a height of 16.
            const int y = h * (2 * i + 1) / 6;
            p.setBrush(Qt::black);
            p.drawEllipse(QPointF(w / 6.0, y), qMax(1.0, h / 12.0), qMax(1.0, h / 12.0));
            p.fillRect(QRect(w / 3, y - qMax(1, h / 16), w * 2 / 3 - 1, qMax(1, h / 8)), Qt::black);
        }
        break;
    }
    // The painter is still in scope, so it is ended explicitly before the image is read.
    p.end();
    return QPixmap::fromImage(img);
}

QStyle *appStyle()
{
    // Only a QApplication has a widget style; with a plain core or GUI application, or none, the
    // result is null and callers must do without.
    return qobject_cast<QApplication *>(QCoreApplication::instance()) ? QApplication::style() : nullptr;
}

// Grey of the same lightness, half transparent: the look of a disabled picture when no style is at hand.
QPixmap plainGrey(const QPixmap &pm)
{
    // Not premultiplied, so the alpha can be halved without rescaling the colour channels; an
    // opaque pixel ends at alpha 127.
    QImage img = pm.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const int g = qGray(line[x]);
            line[x] = qRgba(g, g, g, qAlpha(line[x]) / 2);
        }
    }
    return QPixmap::fromImage(img);
}

}   // namespace

QString IconThemeFolder()
{
    return folderOverride().isEmpty() ? installedTheme() : folderOverride();
}

void SetIconThemeFolder(const QString &folder)
{
    // Takes effect from the next lookup; pixmaps and icons already handed out keep their picture.
    folderOverride() = folder;
}

QString IconFileName(const QString &iconName, int width, int height)
{
    const QString theme = IconThemeFolder();
    // The name must be a plain file name: a slash or a leading dot could point outside the context
    // folders searched below.
    if (theme.isEmpty() || iconName.isEmpty() || iconName.contains(QLatin1Char('/')) ||
        iconName.startsWith(QLatin1Char('.')))
        return QString();
    // The arg calls bind to the literal before the theme path is added, so a percent sign in the
    // path is left alone.
    const QDir sizeFolder(theme + QStringLiteral("/%1x%2").arg(width).arg(height));
    const QString file = iconName + QStringLiteral(".png");
    // Folders come sorted by name, so when several hold the icon the first in that order wins; a
    // missing size folder yields an empty list and no file.
    for (const QString &context : sizeFolder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QFileInfo fi(sizeFolder.filePath(context + QLatin1Char('/') + file));
        if (fi.isFile()) return fi.filePath();
    }
    return QString();
}

QString ImageFileName(const TImageList &list, int index)
{
    if (!list.HasImage(index)) return QString();
    return IconFileName(list.IconName(index), list.Width(), list.Height());
}

QPixmap ImageListPixmap(const TImageList &list, int index)
{
    if (!list.HasImage(index)) return QPixmap();
    const QSize size(list.Width(), list.Height());
    QStyle *style = appStyle();
    QPixmap pm;
    const QByteArray data = list.PictureData(index);
    // The list's own bytes outrank the theme. If they are present but cannot be decoded, the theme
    // file is not tried and the drawn or style icon follows.
    const QString file = data.isEmpty() ? ImageFileName(list, index) : QString();
    if (!data.isEmpty())
        pm.loadFromData(data);
    else if (!file.isEmpty())
        pm.load(file);
    if (pm.isNull()) pm = drawnFormatIcon(list.IconName(index), size);
    if (pm.isNull() && style) pm = style->standardIcon(standInFor(list.IconName(index))).pixmap(size);
    // Reached when no source worked, for instance without a style for a name that is not drawn
    // here.
    if (pm.isNull()) return pm;
    // The proportions are kept, so the result can be smaller than asked in one direction: 32 x 16
    // fitted into 16 x 16 becomes 16 x 8.
    if (pm.size() != size) pm = pm.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (!list.Grayed()) return pm;
    if (style) {
        QStyleOption opt;
        opt.palette = QApplication::palette();
        const QPixmap grey = style->generatedIconPixmap(QIcon::Disabled, pm, &opt);
        // A style may return no disabled picture; the plain grey below then serves, as it does
        // without a style.
        if (!grey.isNull()) return grey;
    }
    return plainGrey(pm);
}

// The greying is already in the pixmap, so an icon made earlier does not follow a later change of
// the list's greyed state; it has to be requested again.
QIcon ImageListIcon(const TImageList &list, int index)
{
    const QPixmap pm = ImageListPixmap(list, index);
    return pm.isNull() ? QIcon() : QIcon(pm);
}
