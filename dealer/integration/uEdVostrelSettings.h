// TfEdVostrelSettings (FormID 860124): the dealer edition's settings card. The company's setup row
// (C_VostrelDMSSetup) on its pages, and on page "Външни интерфейси" the workstation's own settings of the outside
// interfaces, five plain edits bound to section DMS of the client ini (not to the dataset): read after the card
// shows, after every change of page and after a save; written by the save whatever the server said. The
// parts-catalogue folder is written under both names later screens read (MirthexExePath, DialtrexExePath).
// "Тест А2А/QXT" asks the A2A gateway once with the fixed key "1"; "Запиши в регистрите" stores the key-card
// reader's folder as the workstation's reader setting (section DMS, CardReaderXMLPath) and says so.
#pragma once

#include "dealer/DealrixExport.h"
#include "base/forms/BaseEditMaster.h"

#include <functional>

class TAction;
class TButton;
class TEdit;
class TImage;

class DEALRIX_API TfEdVostrelSettings : public TfBaseEditMaster {
public:
    using TfBaseEditMaster::TfBaseEditMaster;
    ~TfEdVostrelSettings() override;

    CORVAN_DECLARED(TTabSheet, tsForeign);
    CORVAN_DECLARED(TEdit, edCardReaderFolder);
    CORVAN_DECLARED(TEdit, edA2AServerIp);
    CORVAN_DECLARED(TEdit, edA2AServerPort);
    CORVAN_DECLARED(TEdit, edDealerID);
    CORVAN_DECLARED(TEdit, edMirthexExePath);
    CORVAN_DECLARED(TButton, btnTestA2A);
    CORVAN_DECLARED(TButton, btnImportRegistry);
    CORVAN_DECLARED(TButton, btnLocalDir);
    CORVAN_DECLARED(TButton, btnMirthexDir);
    CORVAN_DECLARED(TAction, acTestA2A);
    CORVAN_DECLARED(TAction, acDealerLogoLoad);
    CORVAN_DECLARED(TAction, acDealerLogoExport);
    CORVAN_DECLARED(TAction, acDealerLogoClear);
    CORVAN_DECLARED(TImage, imgDealerLogo);

    bool pblIsLoadFromINI = false;
    QString strA2ATest;

    void FormShow(TObject *Sender) override;
    void pcMasterChange(TObject *Sender) override;
    void acSaveExecute(TObject *Sender) override;

    void GetForeignIntfSettings();
    void edForeignChange(TObject *Sender);
    void acTestA2AExecute(TObject *Sender);
    void btnImportRegistryClick(TObject *Sender);
    void btnLocalDirClick(TObject *Sender);
    void btnMirthexDirClick(TObject *Sender);
    void acDealerLogoLoadExecute(TObject *Sender);
    void acDealerLogoExportExecute(TObject *Sender);
    void acDealerLogoClearExecute(TObject *Sender);
    void cdsMasterAfterScrollLogo(TDataSet *DataSet);

private:
    void chooseFolder(TEdit *Edit);
    void showLogo();
};

namespace vostrel {
// The outcome of the settings screen's gateway test: the text shown, and whether it is an error.
struct DEALRIX_API TA2ATestResult {
    QString Text;   // empty: nothing shown
    bool Error = false;
};
// Connects to Host:Port, sends the request with key "1", waits WaitMs for the first answer bytes and reads the
// envelope start tag (ReadTimeoutMs in all); classifies the return code. Only an A2A envelope with return code 0000
// is a success; a stop by the user (the application ending, Stopped answering true) gives an empty result.
DEALRIX_API TA2ATestResult TestA2AConnection(const QString &Host, const QString &Port, const QString &DealerId,
                                             int WaitMs, int ReadTimeoutMs, const std::function<bool()> &Stopped = {});
}   // namespace vostrel
