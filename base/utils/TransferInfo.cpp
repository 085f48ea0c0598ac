#include "base/utils/TransferInfo.h"

#include "base/utils/CommonUtilsMessages.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/rtl/RtlException.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtXml/QDomDocument>

#include <cstdint>

namespace {
QString folderOf(const QString &InfoFile)
{
    return QFileInfo(InfoFile).absolutePath();
}

// The text of the child element Name of Entry; raises when Required and there is none.
bool childText(const QDomElement &Entry, const char *Name, bool Required, QString &Value)
{
    const QDomElement e = Entry.firstChildElement(QString::fromLatin1(Name));
    if (e.isNull()) {
        if (Required)
            throw Exception(QStringLiteral("The entry %1 has no element \"%2\"")
                                .arg(Entry.firstChildElement(QStringLiteral("Id")).text(), QString::fromLatin1(Name)));
        return false;
    }
    Value = e.text();
    return true;
}

qint64 number(const QString &Text, const char *Name, qint64 Min, qint64 Max)
{
    bool ok = false;
    const qint64 v = Text.trimmed().toLongLong(&ok);
    if (!ok || v < Min || v > Max)
        throw Exception(QStringLiteral("\"%1\" is no valid value of \"%2\"").arg(Text, QString::fromLatin1(Name)));
    return v;
}
}   // namespace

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
    if (Index >= 0 && Index < Count()) Items.insert(Index, Item);
}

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
    QFile f(Path);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot open file \"%1\". %2").arg(Path, f.errorString()));
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!hash.addData(&f)) throw Exception(QStringLiteral("Cannot read file \"%1\". %2").arg(Path, f.errorString()));
    qint32 sum = 0;
    for (const char b : hash.result()) sum += quint8(b);
    return sum;
}

QString TransferFilePath(const QString &Folder, const QString &Name)
{
    QString name = Name.trimmed();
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
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    file.close();
    if (bytes.trimmed().isEmpty()) return false;
    QDomDocument doc;
    QString message;
    int line = 0, column = 0;
    if (!doc.setContent(bytes, &message, &line, &column))
        throw Exception(QStringLiteral("The file \"%1\" is no XML document: %2 (line %3, column %4)")
                            .arg(FileName, message)
                            .arg(line)
                            .arg(column));
    const QDomElement root = doc.documentElement();
    if (root.isNull()) return false;
    // One record serves every entry: a value an entry leaves out is the previous entry's.
    TTransferRecord r;
    try {
        for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            QString text;
            childText(e, "Id", true, r.Id);
            childText(e, "FileName", true, r.FileName);
            childText(e, "CheckSum", true, text);
            r.CheckSum = qint32(number(text, "CheckSum", INT32_MIN, INT32_MAX));
            if (childText(e, "Status", false, text)) r.Status = qint8(number(text, "Status", -128, 127));
            childText(e, "Error", false, r.Error);
            Info.Add(r);
        }
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral("FillTranferArrayFromFile"));
        return false;
    }
    return true;
}

int CreateTransferInfoFile(const TTransferInfo &Info, const QString &Dir, const QString &FileName)
{
    try {
        QDomDocument doc;
        doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"),
                                                        QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
        QDomElement root = doc.createElement(QStringLiteral("Info"));
        doc.appendChild(root);
        auto add = [&doc](QDomElement &parent, const char *name, const QString &value) {
            QDomElement e = doc.createElement(QString::fromLatin1(name));
            e.appendChild(doc.createTextNode(value));
            parent.appendChild(e);
        };
        for (const TTransferRecord &r : Info.Items) {
            QDomElement t = doc.createElement(QStringLiteral("Table"));
            add(t, "Id", r.Id);
            add(t, "FileName", r.FileName);
            add(t, "Status", QString::number(r.Status));
            add(t, "CheckSum", QString::number(r.CheckSum));
            add(t, "Error", r.Error);
            root.appendChild(t);
        }
        QString dir = Dir;
        if (!dir.endsWith(QLatin1Char('/')) && !dir.endsWith(QLatin1Char('\\'))) dir += QLatin1Char('/');
        QSaveFile out(dir + FileName);
        if (!out.open(QIODevice::WriteOnly))
            throw Exception(QStringLiteral("Cannot create file \"%1\". %2").arg(dir + FileName, out.errorString()));
        out.write(doc.toByteArray(2));
        if (!out.commit())
            throw Exception(QStringLiteral("Cannot write file \"%1\". %2").arg(dir + FileName, out.errorString()));
        return 0;
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral("CreateTransferInfoFile"));
        return -1;
    }
}
