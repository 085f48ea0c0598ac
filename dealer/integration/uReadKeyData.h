// TfReadKeyData: the key-card reader dialog. The reader program (outside the system) reads a vehicle's key card
// into "readdata.xml" in its folder; the dialog empties that file, looks at it every 2 s on a timer (the window
// stays live between looks), and after a successful read holds the card's fields in Nodes and ends with OK. No
// card within 15 looks, a read error or the user's Cancel end it with Cancel; every end deletes the file.
//
// The reader folder: CardReaderPath of the edition's setup (C_VostrelDMSSetup) of the current company, else the
// workstation's setting written by the settings screen's "Запиши в регистрите" (section DMS, key
// CardReaderXMLPath, in the place the reader program's registry value has on its own platform).
#pragma once

#include "dealer/DealrixExport.h"
#include "platform/rtl/StringList.h"
#include "platform/ui/Forms.h"

class TButton;
class TLabel;
class TProgressBar;
class TTimer;

class DEALRIX_API TfReadKeyData : public TForm {
public:
    explicit TfReadKeyData(TComponent *AOwner);
    ~TfReadKeyData() override;

    static constexpr int kMaxAttempts = 15;
    static constexpr int kPollMs = 2000;

    TLabel *lbInfo = nullptr;
    TProgressBar *pgAtempts = nullptr;
    TButton *btnCancel = nullptr;
    TTimer *tmrCardRead = nullptr;

    TStringList Nodes;   // name=value of the last card read
    QString FilePath;    // the reader folder, with a trailing separator; empty when none is set
    int Attemt = 0;

    // The value of a field of the last read, empty when absent or "-".
    QString GetNodeValue(const QString &NodeName) const;
    // Writes a field's value (neither empty nor "-") into an edit control's text or a dataset field.
    void SetValueFromNode(const QString &NodeName, TComponent *Target) const;
    void DeleteKeyFile();
    // One look at the file: false after an error (shown); true otherwise, with the dialog ending OK after a read.
    bool ReadKeyCard();

    void FormShow(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void tmrCardReadTimer(TObject *Sender);

private:
    void fail(const QString &Message);
};

namespace keycard {
// The exchange file's name and the workstation's folder setting.
DEALRIX_API extern const QString kExchangeFile;   // "readdata.xml"
DEALRIX_API extern const QString kIniKey;         // "CardReaderXMLPath" of section DMS

// Creates or empties the exchange file in Folder (a separator is added when missing); raises on failure.
DEALRIX_API void CreateBlancKeyCardFile(const QString &Folder);
// The file's size in bytes, -1 when it does not exist.
DEALRIX_API qint64 KeyFileSize(const QString &FileName);
// The workstation's reader folder (section DMS); true only when it is set.
DEALRIX_API bool GetKeyCardReaderFilePath(QString &Folder);
// The folder with a trailing separator ("/" unless it ends in "/" or "\").
DEALRIX_API QString WithTrailingSeparator(const QString &Folder);
// The reader folder, first found: the edition's setup of the current company, then the workstation's setting;
// empty when neither has one.
DEALRIX_API QString ReaderFolder();
// Parses a filled exchange file: its fields (text neither empty nor "-"), dates converted to dd.mm.yyyy. Raises
// with the message to show on a read status other than "0", a malformed date or a file that is not XML.
DEALRIX_API void ParseKeyCardFile(const QByteArray &Content, TStringList &Nodes);
}   // namespace keycard
