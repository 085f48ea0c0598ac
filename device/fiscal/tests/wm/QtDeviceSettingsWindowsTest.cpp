// The settings dialogs of the fiscal printers and of the bank-service e-document provider in the running client under
// a real window manager (openbox on the virtual display of the label "xvfb"), against the server program: the case
// of DeviceSettingsCase.h. Pictures go to <build>/screenshots.
#include "device/fiscal/tests/QtDeviceSettingsCase.h"

#include "testkit/ServerProgramFixture.h"

#include <QtCore/QFile>

namespace QtDeviceSettingsWindowsTestUnit {

namespace {
[[maybe_unused]] ::testing::Environment *const displayEnv =
    ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);
}   // namespace

class QtDeviceSettingsWindowsTest : public ServerProgramTest {
protected:
    void SetUp() override
    {
        SetUpProgram(QStringLiteral("device-settings-windows-wm"), ProgramBeside(), QString());
        if (HasFatalFailure()) return;
        // Three printers, one per slot: the file-drop one (117), the Zeka one (3750) and the COM one (116); no
        // [eDocuments] section yet.
        QFile ini(root + QStringLiteral("docs/Corvan/CorvanClient.ini"));
        ASSERT_TRUE(ini.open(QIODevice::Append));
        ini.write(QStringLiteral("\n[Devices]\nFPName1=Eltrade\nFPType1=TFPEltrade\nFPName2=Zeka\nFPType2=TFPZeka\n"
                                 "FPName3=Datecs\nFPType3=TFPDatecs\n")
                      .toUtf8());
    }
    void TearDown() override
    {
        Application()->ClearTerminated();
        Application()->SetExitCode(0);
        ServerProgramTest::TearDown();
    }
};

TEST_F(QtDeviceSettingsWindowsTest, ThePrinterAndEDocumentDialogsOpenFromTheSettingsAndShowTheFtpChoiceWhole)
{
    devicesettingscase::Run();
}

}   // namespace QtDeviceSettingsWindowsTestUnit
