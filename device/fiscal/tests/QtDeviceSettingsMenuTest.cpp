// The settings dialogs of the fiscal printers and of the bank-service e-document provider in the running client,
// in-process against the application server: the case of DeviceSettingsCase.h. Pictures go to <build>/screenshots.
#include "device/fiscal/tests/QtDeviceSettingsCase.h"

#include "testkit/ClientFixture.h"

namespace QtDeviceSettingsMenuTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

class QtDeviceSettingsMenuTest : public ClientServerTest {
protected:
    void SetUp() override
    {
        SetUpClient(QStringLiteral("device-settings-menu-qt"));
        // Three printers, one per slot: the file-drop one (117), the Zeka one (3750) and the COM one (116); no
        // [eDocuments] section yet.
        writeIni(QStringLiteral("[Devices]\nFPName1=Eltrade\nFPType1=TFPEltrade\nFPName2=Zeka\nFPType2=TFPZeka\n"
                                "FPName3=Datecs\nFPType3=TFPDatecs\n"));
    }
    void TearDown() override
    {
        Application()->ClearTerminated();
        Application()->SetExitCode(0);
        ClientServerTest::TearDown();
    }
};

}   // namespace

TEST_F(QtDeviceSettingsMenuTest, ThePrinterAndEDocumentDialogsOpenFromTheSettingsAndShowTheFtpChoiceWhole)
{
    devicesettingscase::Run();
}

}   // namespace QtDeviceSettingsMenuTestUnit
