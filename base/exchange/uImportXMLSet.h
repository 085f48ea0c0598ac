// Transfer sets (unit uImportUtils): a batch of XML files produced elsewhere with an information file that lists
// them (base/utils/TransferInfo.h), imported without questions. The set named S has the information file
// "Info_S.xml"; its data files lie in the folder S beside the program, each as the entry's FileName + ".xml". The
// server's transfer list (stored query 216: Form_Id, Dataport, DPSchema of an entry of S_TransferList) names the
// screen and the import definition of each entry; each file goes through RequestImport in silent mode, and the
// outcome of every entry (Status 1, or the Error) is written back as the information file in the set's folder.
#pragma once

#include "base/StemwerkExport.h"

#include <QtCore/QString>
#include <memory>

class TTransferInfo;

// The stored query of the transfer list.
inline constexpr int kTransferListQuery = 216;

class STEMWERK_API TImportXMLSet {
public:
    // Reads the entries of the information file. A missing file gives an empty set; a file that exists but cannot
    // be read whole (not XML, too large, an entry it cannot read) is logged, gives an empty set and is left as it
    // is: ImportTranfer then imports nothing and writes nothing.
    explicit TImportXMLSet(const QString &inInfoFile);
    ~TImportXMLSet();
    TImportXMLSet(const TImportXMLSet &) = delete;
    TImportXMLSet &operator=(const TImportXMLSet &) = delete;

    // Imports every entry in list order and writes the information file back into the set's folder, also after a
    // failure. 0 when every entry was imported and the file written, -1 otherwise.
    int ImportTranfer();
    // The set's folder ("<program folder>/<set name>/"), or an empty text when the information file's name gives
    // no plain folder name.
    QString SetFolder() const;

    std::unique_ptr<TTransferInfo> TransferInfo;
    // Why the information file could not be read; empty when it was read (or does not exist).
    QString ReadError;
};
