/*
 * Turns stored attachment names into safe local file names and puts attachment bytes on disk.
 * WriteAttachmentForOpening ties the parts together: it gets the session folder, joins the cleaned
 * name to it, checks the result and writes the file. The folder is shared state, made once and
 * reused by later calls. The extension helpers work on strings alone and never touch the disk.
 */
#include "nomenclatures/attachments/AttachmentFiles.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QTemporaryDir>

#include <memory>

QString AttachmentExtension(const QString &FileName)
{
    const qsizetype dot = FileName.lastIndexOf(u'.');
    return dot < 0 ? QString() : FileName.mid(dot + 1);
}

QString AttachmentSaveName(const QString &Chosen, const QString &Extension)
{
    const qsizetype slash = std::max(Chosen.lastIndexOf(u'/'), Chosen.lastIndexOf(u'\\'));
    const qsizetype dot = Chosen.lastIndexOf(u'.');
    // A point counts only after the last separator: in "/home/u.d/copy" the point is at 7 and the
    // slash at 9, so there is no extension. With neither present both are -1, which also gives
    // none.
    const bool hasExtension = dot > slash;
    const QString chosenExtension = hasExtension ? Chosen.mid(dot + 1) : QString();
    if (chosenExtension == Extension) return Chosen;
    return (hasExtension ? Chosen.left(dot) : Chosen) + u'.' + Extension;
}

QString AttachmentSaveFilter(const QString &Extension)
{
    return Extension.toUpper() + QStringLiteral("|*.") + Extension;
}

QString CleanAttachmentName(const QString &Stored)
{
    const qsizetype slash = std::max(Stored.lastIndexOf(u'/'), Stored.lastIndexOf(u'\\'));
    QString name;
    // Without a separator slash is -1, so the copy starts at 0 and takes the whole name.
    for (const QChar c : Stored.mid(slash + 1)) {
        if (c.unicode() < 0x20 || c == QChar(0x7f) || QStringLiteral("<>:\"|?*").contains(c)) continue;
        name += c;
    }
    name = name.trimmed();
    while (name.startsWith(u'.')) name.remove(0, 1);
    // Cut from the front, so the extension at the end survives.
    if (name.size() > 200) name = name.right(200);
    return name.isEmpty() ? QStringLiteral("attachment") : name;
}

QString AttachmentSessionFolder()
{
    static std::unique_ptr<QTemporaryDir> dir;
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/corvan-attachments-XXXXXX"));
        if (!dir->isValid()) {
            // Dropping the failed object lets the next call try again.
            dir.reset();
            return QString();
        }
        QFile::setPermissions(dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    return dir->path();
}

QString WriteAttachmentForOpening(const QString &StoredName, const QByteArray &Bytes, QString *Error)
{
    auto fail = [Error](const QString &why) {
        if (Error) *Error = why;
        return QString();
    };
    const QString folder = AttachmentSessionFolder();
    if (folder.isEmpty()) return fail(QStringLiteral("the private folder of the session cannot be made"));
    const QString path = QDir(folder).filePath(CleanAttachmentName(StoredName));
    // The cleaned name is a plain name: the file lies in the folder itself.
    if (QFileInfo(path).absolutePath() != QFileInfo(folder).absoluteFilePath())
        return fail(QStringLiteral("the name leaves the private folder"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return fail(file.errorString());
    // A short write counts as failure. Until commit succeeds, an earlier file at this path stays
    // as it was.
    if (file.write(Bytes) != Bytes.size() || !file.commit()) return fail(file.errorString());
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
}
