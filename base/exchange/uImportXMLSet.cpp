#include "base/exchange/uImportXMLSet.h"

#include "base/connection/DataModule.h"
#include "base/connection/uServerMethods.h"
#include "base/exchange/uImportEntry.h"
#include "base/exchange/uImportUtils.h"
#include "base/forms/BaseTypes.h"
#include "base/utils/CommonUtilsIni.h"
#include "base/utils/CommonUtilsMessages.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/TransferInfo.h"
#include "platform/rtl/RtlException.h"
#include "platform/ui/Forms.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace {
// The first row of the transfer list's answer whose DPSchema is not empty: its Form_Id, Dataport and DPSchema.
struct TTransferTarget {
    int FormId = 0;
    QString Dataport, DpSchema;
};

// Looks the entry up in the server's transfer list; the error text of the entry when it names no import.
QString findTarget(const QString &EntryId, TTransferTarget &Target)
{
    if (!DM) throw Exception(QStringLiteral("The client has no connection to the server"));
    Variant rows;
    const int found = DM->GetServerMethods()->RequestValue(
        kTransferListQuery, QString(), QStringLiteral("Form_Id, Dataport, DPSchema"),
        FilterRows().Where(QStringLiteral("S_TransferList.Id"), QStringLiteral("="), Variant(EntryId)), rows, true);
    if (found < 0)
        TELException(QStringLiteral("The transfer list could not be read for the entry %1").arg(EntryId),
                     QStringLiteral("TImportXMLSet.ImportTranfer"));
    if (found <= 0 || !VarIsArray(rows) || VarArrayHighBound(rows) < VarArrayLowBound(rows))
        return QStringLiteral("No found Form_Id, Dataport, DPSchema");
    for (int i = VarArrayLowBound(rows); i <= VarArrayHighBound(rows); ++i) {
        const Variant row = rows[i];
        if (!VarIsArray(row) || VarArrayHighBound(row) - VarArrayLowBound(row) < 2) continue;
        const int low = VarArrayLowBound(row);
        const QString schema = VarToStr(row[low + 2]);
        if (schema.trimmed().isEmpty()) continue;
        Target.FormId = VarToStr(row[low]).trimmed().toInt();
        Target.Dataport = VarToStr(row[low + 1]);
        Target.DpSchema = schema;
        return QString();
    }
    return QStringLiteral(" All DPSchema is null");
}
}   // namespace

TImportXMLSet::TImportXMLSet(const QString &inInfoFile) : TransferInfo(std::make_unique<TTransferInfo>())
{
    TransferInfo->InfoFile = inInfoFile;
    if (!QFileInfo::exists(inInfoFile)) {
        TELException(QStringLiteral("The transfer information file \"%1\" does not exist").arg(inInfoFile),
                     QStringLiteral("TImportInfoXML.Create"));
        return;
    }
    try {
        if (!FillTranferArrayFromFile(inInfoFile, *TransferInfo))
            ReadError = QStringLiteral("The transfer information file \"%1\" could not be read whole").arg(inInfoFile);
    } catch (const std::exception &e) {
        ReadError = ErrorMessageOf(e);
    }
    if (!ReadError.isEmpty()) {
        TELException(ReadError, QStringLiteral("TImportInfoXML.Create"));
        TransferInfo->Clear();
    }
}

TImportXMLSet::~TImportXMLSet() = default;

QString TImportXMLSet::SetFolder() const
{
    // "Info_" + the set's name + ".xml": the name is the file's name without its first five and last four
    // characters, and it must be a plain folder name (the set's folder never lies anywhere but beside the program).
    const QString file = QFileInfo(TransferInfo->InfoFile).fileName();
    const QString name = file.size() > 9 ? file.mid(5, file.size() - 9) : QString();
    if (name.trimmed().isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return QString();
    return ExecutableDir() + name + QLatin1Char('/');
}

int TImportXMLSet::ImportTranfer()
{
    const QString folder = SetFolder();
    const QString infoName = QFileInfo(TransferInfo->InfoFile).fileName();
    if (!ReadError.isEmpty()) {
        TELException(QStringLiteral("Nothing was imported and the transfer information file is left as it is: %1")
                         .arg(ReadError),
                     QStringLiteral("TImportXMLSet.ImportTranfer"));
        return -1;
    }
    if (folder.isEmpty()) {
        TELException(QStringLiteral("The transfer information file \"%1\" names no transfer set (Info_<set>.xml)")
                         .arg(TransferInfo->InfoFile),
                     QStringLiteral("TImportXMLSet.ImportTranfer"));
        return -1;
    }
    bool allImported = true;
    uImportUtils::ImportInitLog();
    try {
        for (TTransferRecord &item : TransferInfo->Items) {
            TImportFilter filter(0);
            try {
                TTransferTarget target;
                const QString missing = findTarget(item.Id, target);
                if (!missing.isEmpty()) {
                    item.Error = missing;
                    allImported = false;
                    continue;
                }
                const QString file = TransferFilePath(folder, item.FileName + QStringLiteral(".xml"));
                if (file.isEmpty())
                    throw Exception(QStringLiteral("The file name \"%1\" leaves the folder of the transfer set")
                                        .arg(item.FileName));
                filter.LoadImportParams(target.Dataport);
                filter.DpSchema = target.DpSchema;
                DM->Gl_ImportData = true;
                QString err;
                if (RequestImport(target.FormId, &filter, file, QString(), QString(), err, TShowOption{so_ImportData},
                                  true, nullptr)) {
                    item.Status = 1;
                } else {
                    // An import that failed without a text (a screen the catalogue does not know) is still said.
                    if (err.trimmed().isEmpty())
                        err = QStringLiteral("The file %1 was not imported into screen %2")
                                  .arg(item.FileName)
                                  .arg(target.FormId);
                    item.Error = err;
                    allImported = false;
                    TELException(err, QStringLiteral("TImportXMLSet.ImportTranfer"));
                }
            } catch (const std::exception &e) {
                item.Error = ErrorMessageOf(e);
                allImported = false;
                TELException(item.Error, QStringLiteral("TImportXMLSet.ImportTranfer"));
            }
            // The screen a silent import made is freed once its import is over: here, while the connection it
            // closes its datasets on still exists (a transfer run ends the program right after the set).
            Application()->ProcessDeferred();
        }
    } catch (const std::exception &e) {
        allImported = false;
        TELException(ErrorMessageOf(e), QStringLiteral("TImportXMLSet.ImportTranfer"));
    }
    if (DM) DM->Gl_ImportData = false;
    uImportUtils::ImportCloseLog();
    // A set whose folder is missing (its information file named nothing to import) still gets its answer.
    QDir().mkpath(folder);
    const int written = CreateTransferInfoFile(*TransferInfo, folder, infoName);
    return allImported && written == 0 ? 0 : -1;
}
