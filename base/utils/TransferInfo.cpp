/*
 * Keeps an ordered list of transfer records, reads and writes it as an information file, and
 * checks the files it names against their check sums. ReadTransferEntries and TransferInfoText
 * convert between bytes and records; the routines here add the file handling and error reports.
 * Validate looks for the files beside InfoFile, which must be set beforehand, as
 * FillTranferArrayFromFile fills only the records.
 */
#include "base/utils/TransferInfo.h"

#include "base/utils/CommonUtilsMessages.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/rtl/RtlException.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>

namespace {
QString folderOf(const QString &InfoFile)
{
    return QFileInfo(InfoFile).absolutePath();
}

}   // namespace

// Takes over the records only, not InfoFile; a null source gives an empty list.
TTransferInfo::TTransferInfo(const TTransferInfo *inTransferInfo)
{
    if (inTransferInfo) Items = inTransferInfo->Items;
}

void TTransferInfo::Add(const TTransferRecord &Item)
{
    Items.append(Item);
}

void TTransferInfo::Insert(const TTransferRecord &Item, int Index)
{
    // An Index equal to Count() is ignored as well: with 3 records 0 to 2 are accepted, and
    // appending is left to Add.
    if (Index >= 0 && Index < Count()) Items.insert(Index, Item);
}

// Expects the list to be sorted by SendIndex already. The record goes before the first larger one,
// so equal values keep their order of arrival: into 1, 3, 3 a 2 goes to position 1, while another
// 3 is appended and gives -1.
int TTransferInfo::InsertSorted(const TTransferRecord &Item)
{
    try {
        for (int i = 0; i < Count(); ++i)
            if (Items.at(i).SendIndex > Item.SendIndex) {
                Items.insert(i, Item);
                return i;
            }
        Items.append(Item);
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral("TTransferInfo.InsertSorted"));
    }
    return -1;
}

void TTransferInfo::Delete(int Index)
{
    if (Index >= 0 && Index < Count()) Items.removeAt(Index);
}

void TTransferInfo::Clear()
{
    while (!Items.isEmpty()) Items.removeLast();
}

int TTransferInfo::IndexOf(const QString &Table_Id) const
{
    for (int i = 0; i < Count(); ++i)
        if (Items.at(i).Id == Table_Id) return i;
    return -1;
}

// The result is a comma-separated list of names, empty when all records match. A missing file or a
// refused name throws and ends the walk, so later records are not checked; the names found so far
// stay in front of the error text.
QString TTransferInfo::Validate() const
{
    QString result;
    try {
        const QString folder = folderOf(InfoFile);
        for (const TTransferRecord &r : Items) {
            if (r.CheckSum == 0) result += r.FileName + QLatin1Char(',');
            const QString path = TransferFilePath(folder, r.FileName);
            if (path.isEmpty())
                throw Exception(
                    QStringLiteral("The file name \"%1\" leaves the folder of the transfer information file")
                        .arg(r.FileName));
            if (TransferFileCheckSum(path) != r.CheckSum) result += r.FileName + QLatin1Char(',');
        }
        if (!result.isEmpty()) result.chop(1);
    } catch (const std::exception &e) {
        result += QStringLiteral("Error during validating check sum : ") + ErrorMessageOf(e);
        TELException(ErrorMessageOf(e), QStringLiteral("TTransferInfo.InsertSorted"));
    }
    return result;
}

// Replaces the whole list by a single record with Status -1 that carries the message.
void TTransferInfo::SetInvalidCheckSum(const QString &inPar)
{
    Clear();
    TTransferRecord r;
    r.Status = -1;
    r.Error = QStringLiteral("Invalid check sum for items : ") + inPar;
    Add(r);
}

qint32 TransferFileCheckSum(const QString &Path)
{
    const QFileInfo about(Path);
    // Checked before opening, because opening a named pipe could block. A missing file passes on
    // to open(), whose error text gives the reason.
    if (about.exists() && !about.isFile()) throw Exception(QStringLiteral("\"%1\" is no regular file").arg(Path));
    QFile f(Path);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot open file \"%1\". %2").arg(Path, f.errorString()));
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!hash.addData(&f)) throw Exception(QStringLiteral("Cannot read file \"%1\". %2").arg(Path, f.errorString()));
    qint32 sum = 0;
    // Adds the 16 bytes of the MD5 digest, so the sum lies between 0 and 4080; an empty file gives
    // 2121. Without the cast, bytes from 128 up would count as negative where char is signed.
    for (const char b : hash.result()) sum += quint8(b);
    return sum;
}

QString TransferFilePath(const QString &Folder, const QString &Name)
{
    QString name = Name.trimmed();
    // Must come before the checks below, or "..\x" would pass as a single step. With folder "/in/"
    // the name "a\b//c.txt" becomes "/in/a/b/c.txt"; a refused name gives an empty text.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || QDir::isAbsolutePath(name)) return QString();
    // A drive ("C:") names another place on the machine the file came from.
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':')) return QString();
    const QStringList steps = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (steps.isEmpty()) return QString();
    for (const QString &s : steps)
        if (s == QLatin1String("..") || s == QLatin1String(".")) return QString();
    QString folder = Folder;
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) folder.chop(1);
    return folder + QLatin1Char('/') + steps.join(QLatin1Char('/'));
}

bool FillTranferArrayFromFile(const QString &FileName, TTransferInfo &Info)
{
    const QFileInfo about(FileName);
    if (about.exists() && !about.isFile()) throw Exception(QStringLiteral("\"%1\" is no regular file").arg(FileName));
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, file.errorString()));
    if (file.size() > kTransferInfoMaxBytes)
        throw Exception(QStringLiteral("The file \"%1\" is larger than %2 MB")
                            .arg(FileName)
                            .arg(kTransferInfoMaxBytes / (1024 * 1024)));
    // One byte more than the limit is asked for, so a file that grew after the size check is still
    // noticed.
    const QByteArray bytes = file.read(kTransferInfoMaxBytes + 1);
    file.close();
    if (bytes.size() > kTransferInfoMaxBytes)
        throw Exception(QStringLiteral("The file \"%1\" is larger than %2 MB")
                            .arg(FileName)
                            .arg(kTransferInfoMaxBytes / (1024 * 1024)));
    QString reason;
    switch (ReadTransferEntries(bytes, Info.Items, reason)) {
    case TTransferRead::Read:
        return true;
    case TTransferRead::NoDocument:
        return false;
    case TTransferRead::NotXml:
        throw Exception(QStringLiteral("Файлът \"%1\" не е XML документ: %2").arg(FileName, reason));
    case TTransferRead::BadEntry:
        break;
    }
    // Built only for the log entry its constructor writes, not thrown: a bad entry ends in False,
    // while an unreadable, oversized or ill-formed file throws.
    TELException(reason, QStringLiteral("FillTranferArrayFromFile"));
    return false;
}

int CreateTransferInfoFile(const TTransferInfo &Info, const QString &Dir, const QString &FileName)
{
    try {
        QByteArray text;
        QString reason;
        if (!TransferInfoText(Info.Items, text, reason)) throw Exception(reason);
        QString dir = Dir;
        if (!dir.endsWith(QLatin1Char('/')) && !dir.endsWith(QLatin1Char('\\'))) dir += QLatin1Char('/');
        // QSaveFile writes to a temporary file and puts it in place at commit(), so a failure
        // before that leaves an existing file of this name unchanged.
        QSaveFile out(dir + FileName);
        if (!out.open(QIODevice::WriteOnly))
            throw Exception(QStringLiteral("Cannot create file \"%1\". %2").arg(dir + FileName, out.errorString()));
        if (out.write(text) != text.size() || !out.commit())
            throw Exception(QStringLiteral("Cannot write file \"%1\". %2").arg(dir + FileName, out.errorString()));
        return 0;
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral("CreateTransferInfoFile"));
        return -1;
    }
}
