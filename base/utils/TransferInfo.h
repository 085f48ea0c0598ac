// The transfer information file: the list of table files a data transfer hands over, each with its status, a
// checksum of its content and an error text, read from and written to a small XML file:
//
//   <Info>
//     <Table><Id>..</Id><FileName>..</FileName><Status>1</Status><CheckSum>2040</CheckSum><Error>..</Error></Table>
//     ...
//   </Info>
//
// The file names are relative to the folder of the information file; a name that leaves that folder (an absolute
// name, a ".." step) is an error of its record: nothing outside the folder is ever read.
#pragma once

#include "base/StemwerkExport.h"

#include <QtCore/QList>
#include <QtCore/QString>

// One table of a transfer, copied by value.
struct STEMWERK_API TTransferRecord {
    QString Id;            // the table's id (the key of the entry)
    QString FileName;      // relative to the folder of the information file
    qint8 Status = 0;      // -1: the checksum failed
    qint32 CheckSum = 0;   // the sum of the 16 bytes of the MD5 digest of the file's content (0 to 4080)
    qint32 CurrentTransferNo = 0;
    QString Filter;
    QString CommonFilter;
    quint8 TransferType = 0;
    qint32 SendIndex = 0;   // the sending order InsertSorted keeps
    QString Error;
    bool HasCheckSum = true;   // false for an entry read without one: it is written back without one
};

class STEMWERK_API TTransferInfo {
public:
    TTransferInfo() = default;
    // A list holding copies of the other list's records (none for a null list).
    explicit TTransferInfo(const TTransferInfo *inTransferInfo);

    QString InfoFile;   // the full name of the information file; its folder holds the table files
    QList<TTransferRecord> Items;

    void Add(const TTransferRecord &Item);
    // Inserts at Index when Index < Count; nothing otherwise.
    void Insert(const TTransferRecord &Item, int Index);
    // Inserts before the first record with a greater SendIndex and answers that position; appends and answers -1
    // when there is none (equal SendIndex values keep their order of arrival).
    int InsertSorted(const TTransferRecord &Item);
    void Delete(int Index);
    void Clear();
    int Count() const { return int(Items.size()); }
    // The first record whose Id equals Table_Id exactly (case-sensitive), or -1.
    int IndexOf(const QString &Table_Id) const;
    // The comma-separated names of the files whose checksum fails (a record with checksum 0 is named as well), or
    // an empty text; a file that cannot be read ends the check with "Error during validating check sum : " and
    // the reason appended.
    QString Validate() const;
    // Replaces the list by one failure record: Status -1, Error "Invalid check sum for items : " + inPar.
    void SetInvalidCheckSum(const QString &inPar);
};

// The checksum of a file's content (the sum of the bytes of its MD5 digest); raises when it cannot be read.
STEMWERK_API qint32 TransferFileCheckSum(const QString &Path);
// The full name of a table file named in an information file of Folder, or an empty text when the name is empty
// or leaves the folder (absolute, a drive, a ".." step). Both separators are accepted in Name.
STEMWERK_API QString TransferFilePath(const QString &Folder, const QString &Name);

// The bounds of an information file: its size, read only when within it, and the nesting of its elements.
inline constexpr qint64 kTransferInfoMaxBytes = 16 * 1024 * 1024;
inline constexpr int kTransferInfoMaxDepth = 256;

enum class TTransferRead {
    Read,         // every entry was read (also none)
    NoDocument,   // an empty text: no document element
    NotXml,       // not well-formed, a document type, or nested deeper than kTransferInfoMaxDepth: nothing read
    BadEntry,     // an entry lacks its Id or FileName or has a value that is no number in range: the entries
                  // before it were read
};

// Reads the entries of an information file's text, in one pass without recursion, appending them to Items;
// Reason says what went wrong. An entry without CheckSum is read with HasCheckSum false and CheckSum 0.
STEMWERK_API TTransferRead ReadTransferEntries(const QByteArray &Text, QList<TTransferRecord> &Items, QString &Reason);
// The information file as text: the XML declaration and an element "Info" with one "Table" per record (Id,
// FileName, Status, CheckSum unless the record has none, Error). A character XML cannot carry (a control
// character, a lone surrogate) is written as \xHH (\uHHHH) in Error; in Id or FileName it would change the
// entry: False with the Reason, and nothing in Out.
STEMWERK_API bool TransferInfoText(const QList<TTransferRecord> &Items, QByteArray &Out, QString &Reason);

// Appends the entries of the information file to Info. Raises when the file is missing, is no regular file, is
// larger than kTransferInfoMaxBytes (refused before it is read) or is no XML document (see ReadTransferEntries);
// False when the document has no document element, or when an entry could not be read (logged; the entries
// before it stay in Info); True otherwise, also for a document without entries.
STEMWERK_API bool FillTranferArrayFromFile(const QString &FileName, TTransferInfo &Info);
// Writes Info as an information file Dir + FileName (TransferInfoText), replacing the old file only once the new
// one is whole; 0 when written, -1 on a failure (logged; the old file stays).
STEMWERK_API int CreateTransferInfoFile(const TTransferInfo &Info, const QString &Dir, const QString &FileName);
